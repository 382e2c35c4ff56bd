#pragma once
// Conversions between the viewer's geometry picks and the components of a part's geometric
// model. A geometry pick is a composite hit of record kind 1000 whose indices are viewer ids: a
// cell's, face's or vertex's index in the model, an edge's index for a coedge (composite-hit codes
// 9 cells, 10 faces, 11 edges, 12 vertices).

#include "app/cow/cow_List.h"

class ftr_EvaluatedRep;
class gdy_CompositeHitSet;
class gml_CoedgeGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_InstanceGC;

// The instance's model through its evaluated geometry; null for a null representation or an
// instance without evaluated geometry.
const gml_GeometricModel* brp_ConstGetGM(const ftr_EvaluatedRep* rep, unsigned instanceId);

// The first coedge of the edge of that index (1-based), null when there is none.
const gml_CoedgeGI* brp_GetCoedgeGI(const gml_GeometricModel& model, unsigned edge);

// The component a composite-hit code (9 to 12) and viewer id name in the model; null for any
// other code or an index outside the model.
const gml_GeometricComponent* brp_GetGC(const gml_GeometricModel& model, int compHitCode, int index);

// Appends (component, instance id) for every entity of every geometry hit of the set. True when
// every hit was converted (also for a null or empty set); a hit of another record kind, or an
// entity without a component, makes the result false while the others are still appended.
bool brp_ConvertCompHitSetToGml(const gdy_CompositeHitSet* hits, const ftr_EvaluatedRep& rep,
                                cow_List<gml_InstanceGC>& out);
