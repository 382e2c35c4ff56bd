#pragma once
// The parent feature id a reference on model geometry records for each entity it is made on:
// the feature that made the entity, or the part instance that holds it when that instance is
// locked (its features are out of reach, so the instance itself is the parent).
class ftr_FeatureList;
class geu_GeomDescriptor;
class gml_GeometricComponent;

// The feature that made the component (its modification mark), or the instance id when the
// instance is not the part (1000 or 0) and the list reports it locked (bit 4).
unsigned gmu_GetOwnerFeatId(const ftr_FeatureList& list, const gml_GeometricComponent& component, unsigned instanceId);
// The same rule with the feature decoded from the feature half of the descriptor's persistent
// id and the descriptor's instance.
unsigned gmu_GetOwnerFeatId(const ftr_FeatureList& list, const geu_GeomDescriptor& descriptor);
