#pragma once
// Conversions between the viewer's geometry picks and the components of a part's geometric
// model. A geometry pick is a composite hit of record kind 1000 whose indices are viewer ids: a
// cell's, face's or vertex's index in the model, an edge's index for a coedge (composite-hit codes
// 9 cells, 10 faces, 11 edges, 12 vertices).

#include "app/cow/cow_List.h"

class brp_HitRecord;
class cow_String;
class ftr_EvaluatedRep;
class ftr_FeatureList;
class gml_CellGI;
class gml_FaceGI;
class gml_VertexGI;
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

// The component of the hit's kind and index in the model of the hit's instance; null when the
// instance has no model, the hit is of another kind or the index is outside the model.
const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);

// The names of the instance's reinforcements (the feature list's reinforcement table, in the
// order it keeps them) whose set marks the component's entity carries; with the edge flag, a
// coedge stands for every coedge of its edge. Empty when the instance has none listed.
cow_List<cow_String> brp_GetReinforcementsOnGC(const gml_GeometricComponent* component, int instanceId,
                                               const ftr_FeatureList& list, bool edges);
