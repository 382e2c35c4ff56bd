#pragma once
// The three ways the system names a piece of part geometry, and the moves between them: a
// geometry hit record (brp_HitRecord: instance, body, 1-based index, type, side, soft flag), a
// composite hit of the viewer (record kind 1000; its indices are viewer ids: a cell's, face's or
// vertex's index in the model, an edge's number for a coedge; codes 9 cells, 10 faces, 11 edges,
// 12 vertices) and a component of the part's model, alone or with its instance id. Beside them
// the geometric services picking needs: growing a pick by curvature or feature angle or
// reinforcement name, bounding tests, kernel entities of displayed entities, copies of instance
// bodies and the reinforcements on a component.
//
// Files: brp_Utils.cpp (lookups and conversions), brp_UtilsPicks.cpp (growing picks),
// brp_UtilsBodies.cpp (bodies and reinforcements). brp_GeomUtils.h has the side helpers.
//
// Soft virtual topology: on a model whose integrator has virtual components, a soft vertex is
// numbered among the integrator's virtual vertices and a soft edge among its soft edges; the
// record's soft flag says which numbering its index follows.
#include <vector>

#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Handles.h"
#include "gml/impl/gml_InstanceGC.h"

class brp_HitRecord;
class cow_String;
class ftr_EvaluatedRep;
class ftr_FeatureList;
class ftr_PrimaryObject;
class gdy_CompositeHit;
class gdy_CompositeHitSet;
class gdy_DisplayRep;
class gdy_HitRecord;
class gdy_SingleCompHit;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;
class gsl_Matrix;
class gsl_Vector;
class omi_BlkBitVect;
struct gdy_Reinforcement;

// --- models of an evaluated representation
// The instance's model through its evaluated geometry; null for a null representation or an
// instance without evaluated geometry.
const gml_GeometricModel* brp_ConstGetGM(const ftr_EvaluatedRep* rep, unsigned instanceId);
gml_GeometricModel* brp_GetGM(ftr_EvaluatedRep* rep, unsigned instanceId);
int brp_NumDatums(const ftr_EvaluatedRep* rep, unsigned instanceId);

// --- model and index to component: null for index 0 or beyond the list. With the soft flag the
// index counts the vertices virtual topology hid (the integrator's soft-vertex list), or its
// soft edges (each the soft coedge the integrator's table names); null without an integrator.
// The displayed body and the hit records number soft components the same way.
const gml_VertexGI* brp_GetVertexGI(const gml_GeometricModel& model, unsigned vertex, bool soft = false);
const gml_CoedgeGI* brp_GetCoedgeGI(const gml_GeometricModel& model, unsigned edge, bool soft = false);

// --- hit record to component, through the evaluated representation: null when the instance
// has no model, the record is of another type or its index names nothing.
const gml_VertexGI* brp_GetVertexGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
const gml_CoedgeGI* brp_GetCoedgeGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
const gml_FaceGI* brp_GetFaceGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
const gml_CellGI* brp_GetCellGI(const ftr_EvaluatedRep* rep, const brp_HitRecord& hit);
// Any of them by the record's type (null for types 1004 to 1007).
const gml_GeometricComponent* brp_GetGC(const ftr_EvaluatedRep& rep, const brp_HitRecord& hit);

// --- hit record to component, through the display representation: the record's instance's
// display geometry, its body of the record's body id and that body's model. A null record, or
// a missing link, gives null (the pair forms: instance 0 and no component).
const gml_VertexGI* brp_GetVertexGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
const gml_CoedgeGI* brp_GetCoedgeGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
const gml_FaceGI* brp_GetFaceGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
const gml_CellGI* brp_GetCellGI(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
gml_VertexIGC brp_GetVertex(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
gml_CoedgeIGC brp_GetCoedge(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
gml_FaceIGC brp_GetFace(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
gml_CellIGC brp_GetCell(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
const gml_GeometricComponent* brp_GetGC(const gdy_DisplayRep* rep, const brp_HitRecord* hit);
// The component and the record's instance id (filled even when there is no component).
gml_InstanceGC brp_GetInstanceGC(const gdy_DisplayRep* rep, const brp_HitRecord* hit);

// --- component to hit record
// The body id (the model's persistent id) and the index of the component: an edge's number for a
// coedge (its soft-edge number when it is soft virtual topology), a soft vertex's place in the
// integrator's soft-vertex list (1-based). Outputs untouched for null.
void brp_GetBrpIds(const gml_GeometricComponent* component, unsigned& bodyId, unsigned& index);
// A new record of the component on the instance, no side (the caller owns it); null for null.
brp_HitRecord* brp_CreateHitRecord(unsigned instanceId, const gml_GeometricComponent* component);

// --- hit sets
// Appends a new record (brp_HitRecord, or brp_RefHitRecord for reference-point hits) for every
// entity of every geometry or reference-point hit; the records are the caller's. Returns how
// many were appended.
int brp_ConvertCompHitSetToBrp(const gdy_CompositeHitSet& hits, omu_Varray<void*>& records);
// Appends (component, instance id) for every entity of every geometry hit of the set. True when
// every hit was converted (also for a null or empty set); a hit of another record kind, or an
// entity without a component, makes the result false while the others are still appended.
bool brp_ConvertCompHitSetToGml(const gdy_CompositeHitSet* hits, const ftr_EvaluatedRep& rep,
                                cow_List<gml_InstanceGC>& out);
// One hit per pair (its component's viewer id, depth 0) in the set.
void brp_ConvertGmlToCompHitSet(gdy_CompositeHitSet& hits, const cow_List<gml_InstanceGC>& components);
// Sorts geometry records by type and reference-point records apart (shared, not copied).
void brp_splitOmuArray(const omu_Varray<void*>& records, omu_Varray<void*>& vertices, omu_Varray<void*>& edges,
                       omu_Varray<void*>& faces, omu_Varray<void*>& cells, omu_Varray<void*>& refPoints);

// --- growing picks (brp_UtilsPicks.cpp)
// A face hit grows to the faces smoothly connected to it: the set then holds that one bit-vector
// hit. Any other hit: 0, the set untouched.
int brp_HitsByCurvature(const gml_GeometricModel& model, const gdy_CompositeHit& hit, const gdy_DisplayRep* rep,
                        gdy_CompositeHitSet& out, bool first, bool second);
// A face or edge hit grows to what the model's feature-angle selection reaches within the angle
// (degrees); with reinforcementsOnly only components carrying reinforcements stay. The set is
// cleared first; any other hit: 0, the set untouched. Returns the set's hit count.
int brp_propagateHitsByAngle(const gml_GeometricModel& model, double angle, const gdy_SingleCompHit& hit,
                             bool pickThru1, bool pickThru2, bool reinforcementsOnly, const gdy_DisplayRep* rep,
                             int compHitCode, gdy_CompositeHitSet& out, const omu_Varray<cax_ENTITY>& entities);
// Grows every seed of the hit not yet in the propagated set into it, and records the seed.
int brp_AmbiguousHitsByAngle(const gml_GeometricModel& model, double angle, const gdy_CompositeHit& hit,
                             bool pickThru1, bool pickThru2, bool reinforcementsOnly, const gdy_DisplayRep* rep,
                             gdy_CompositeHitSet& propagated, gdy_CompositeHitSet& seeds);
// Adds every face or edge carrying a reinforcement of the hit's name.
int brp_HitsByReinforcementName(const gml_GeometricModel& model, const gdy_CompositeHit& hit,
                                const gdy_DisplayRep* rep, gdy_CompositeHitSet& out);
bool brp_isBoundingEntity(const gml_GeometricModel& model, const gdy_SingleCompHit& a, const gdy_SingleCompHit& b);
// The kernel entities of the displayed entities of a code: faces by face number, edges by edge
// number (every coedge of the edge), a virtual component's children in its place.
void brp_GetAcisEntities(const omi_BlkBitVect* ids, int compHitCode, const gml_GeometricModel& model,
                         omu_Varray<cax_ENTITY>& out);
// The model component type of a hit's code (0 for a code without one).
int brp_CompTypeOfHit(const gdy_CompositeHit& hit);
void brp_FlipForFaceSense(const gml_FaceGI& face, gsl_Vector& v);

// --- bodies and reinforcements (brp_UtilsBodies.cpp)
// Copies of the instance bodies of an assembly (every instance but 1000 with geometry) or of a
// part (instance 1000), each with its transform appended (a part's: a new identity the caller
// owns). 1 on success; 0 when a copy failed or for another kind of object. The caller releases
// the list with cax_ClearEntityList whatever the result. The transforms are handed as values:
// the representation keeps its own, and a part's is the identity.
int brp_GetCopiedAcisBodyList(const ftr_PrimaryObject& object, std::vector<gsl_Matrix>& transforms,
                              cax_ENTITY_LIST& bodies);
bool brp_HasReinforcements(const ftr_FeatureList& list, unsigned instanceId);
// The names of the reinforcements (in list order) attached to the component: with the edge flag
// an edge counts the set marks of every coedge of its edge.
cow_List<cow_String> brp_GetReinforcementsOnGC(const gml_GeometricComponent* component,
                                               const std::vector<gdy_Reinforcement>* reinforcements, bool edges);
cow_List<cow_String> brp_GetReinforcementsOnGC(const gml_GeometricComponent* component, int instanceId,
                                               const ftr_FeatureList& list, bool edges);
// Appends the set id and name of each attached reinforcement (the lists are not cleared).
void brp_GetReinforcementsOnGC(const gml_GeometricComponent* component, int instanceId, const ftr_FeatureList& list,
                               bool edges, cow_List<cow_String>& names, cow_List<int>& setIds);
bool brp_GCHasReinforcement(const gml_GeometricComponent* component, int instanceId, const ftr_FeatureList& list,
                            bool edges);
// The set ids of every coedge of an edge; false (list untouched) for any other component.
bool brp_GetEdgeSetIds(const gml_GeometricComponent* component, cow_List<int>& setIds);
