#pragma once
// Free functions of the picking procedures: point, line and plane references made from a pick
// or from a command's arguments, the count of edges lying in a plane, the mesh node of a point
// reference, and copying and releasing arrays of picks.
//
// Arrays of picks are omu_Varray<void*> whose entries are gdy_HitRecord pointers: geometry
// (brp_HitRecord), datum (dtf_HitRecord), mesh (bmg_HitRecord), interesting point
// (ipe_HitRecord), reference point (brp_RefHitRecord), or a whole composite hit set standing as
// one entry (psl_HitSetRecord). The record's dynamic type decides what is done with it. Every
// reference and record made here is new and belongs to the caller.
#include <memory>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/g3d/g3d_Point.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_Varray.h"

class ftr_EvaluatedRep;
class ftr_FeatureList;
class ftr_PrimaryObject;
class gdy_DisplayRep;
class gdy_Editor;
class dtu_DatumPlane;
class gml_FaceGI;
class gru_DirectionArrow;
class gsl_Dot;
class gsl_Matrix;
class gsl_Plane;
class gsl_StLine;
class omu_Arguments;
class omu_PrimTuple;

// A composite hit set carried in an array of picks as one entry (record kind 1008). The entry
// owns its set.
class psl_HitSetRecord : public gdy_HitRecord {
public:
    psl_HitSetRecord() : gdy_HitRecord(kNoKind) {}
    psl_HitSetRecord(const psl_HitSetRecord& other);
    ~psl_HitSetRecord() override;
    gdy_HitRecord* CopyRecord() const override { return new psl_HitSetRecord(*this); }
    gdy_CompositeHitSet& Set() { return m_Set; }
    const gdy_CompositeHitSet& Set() const { return m_Set; }

private:
    gdy_CompositeHitSet m_Set;
};

// --- references from a pick; null for an absent record and every case not listed
// Geometry: a vertex pick gives its vertex reference (an edge or face pick none); datum: a datum
// point or coordinate system gives a point at it; mesh: a node pick a point at the node;
// interesting point: a point at it; reference point: a point at it.
gsl_Dot* psl_CreateGslDot(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const gdy_HitRecord* hit);
// Geometry: an edge pick; datum: an axis or a coordinate system (its picked axis); mesh: an
// element edge of an instance with a mesh.
gsl_StLine* psl_CreateGslLine(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const gdy_HitRecord* hit);
// Geometry: a face pick (flip with `a`, planar faces only with `b`); datum: a plane; mesh: an
// element face of an instance with a mesh (flipped with `a`).
gsl_Plane* psl_CreateGslPlane(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const gdy_HitRecord* hit,
                              bool a, bool b);

// --- a point from a command's arguments (under the keyword, positionally when it is empty)
// The first kind present decides: a vertex object, a mesh node object (on an instance with a
// mesh), a reference point object, then three coordinates. Coordinates above 1e15 in magnitude
// or not finite throw nex_TextException "Coordinates out of range." from psl/impl/psl_Utils
// line 295 and make nothing. Null without a primary object or when no kind is present.
gsl_Dot* psl_CreateGslDot(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword);
inline constexpr int psl_kCoordinateRangeLine = 295;
// A line or plane from the arguments, read as the scene utilities read them (gcu_CreateGslLine,
// gcu_CreateGslPlane): `path` receives the argument's script path and side; the forms without
// it drop the path. (psl_UtilsArguments.cpp)
gsl_StLine* psl_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool side);
gsl_StLine* psl_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, bool side);
gsl_Plane* psl_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool side, bool planarOnly);
gsl_Plane* psl_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, bool side, bool planarOnly);

// --- queries
// The number of edges (each edge once) whose two end vertices lie on the plane, over every
// instance of the representation; counting stops as soon as the count passes the threshold
// (exceeded true). A single instance with fewer coedges than the threshold answers 0 at once.
// featureLimit -1 counts edges of every feature; otherwise edges made or touched by a feature
// of that id or a later one are passed over.
int psl_GetApproxNumberOfCoplanarEdges(const ftr_EvaluatedRep& rep, const gsl_Plane& plane, int threshold,
                                       bool& exceeded, int featureLimit);

// The mesh node a point reference stands at: instance := the dot's instance. A vertex reference
// answers the node of the part mesh's discrete vertex on that vertex; a mesh-node reference the
// node's label (with `label`) or its index (without). False for any other reference or when no
// node is found.
bool psl_GetNode(const ftr_FeatureList& list, const gsl_Dot& point, int& instance, int& node, bool label);

// --- arrays of picks
// Appends a copy of every geometry, reference-point and datum record and of every hit-set entry;
// mesh and interesting-point records are not copied.
void psl_CopyRegionHitRecords(const omu_Varray<void*>& from, omu_Varray<void*>& to);
// Adds every record to the set as a bit-vector hit of its context: geometry and interesting
// points by their index, datums and reference points by their feature id, mesh records by their
// entity index; a hit-set entry's set whole. Null entries are passed over. (psl_UtilsRecords.cpp)
void psl_ConvertVarrayToHitSet(const omu_Varray<void*>& records, gdy_CompositeHitSet& set);
// The vector of the tuple's first three reals, read from its start; a missing or non-real
// component is 0 and ends the reading.
gsl_Vector psl_CreateVector(const omu_PrimTuple& args);
// Deletes every record present and empties the array.
void psl_DeleteHitRecords(omu_Varray<void*>& records);

// Adds to `neighbours` the faces next to the picked faces: for picked model faces their
// connected faces (one bit-vector hit in the picked hit's context); for picked element faces
// of an instance with a mesh every element face sharing a node with them, the picked ones left
// out (side 100 + the local face number). Other picks add nothing.
void psl_FindNeighboringFaces(const ftr_FeatureList& list, const gdy_CompositeHitSet& picks,
                              gdy_CompositeHitSet& neighbours);

// --- single picks (psl_UtilsQueries.cpp)
// The signed distance of the point from the face's plane (carried through the transform) or from
// the datum plane; 0 for a face that is not planar. The flag is always set false and the
// tolerance is not used (the forms without it take the application's tolerance).
double psl_DistanceBetweenPlaneAndPoint(const gml_FaceGI* face, const gsl_Matrix& transform, const gsl_Dot* point,
                                        bool& flag, double tolerance);
double psl_DistanceBetweenPlaneAndPoint(const gml_FaceGI* face, const gsl_Matrix& transform, const gsl_Dot* point,
                                        bool& flag);
double psl_DistanceBetweenPlaneAndPoint(const dtu_DatumPlane* plane, const gsl_Dot* point, bool& flag,
                                        double tolerance);
double psl_DistanceBetweenPlaneAndPoint(const dtu_DatumPlane* plane, const gsl_Dot* point, bool& flag);
// The point a reference shows at, once it regenerates and names a pick; false when it does not,
// or when its instance (an active one, not the part) has a name in `excluded`.
bool psl_GetGslDotDisplayPoint(const ftr_FeatureList& list, gsl_Dot* point, const cow_List<cow_String>& excluded,
                               g3d_Point& out);
// The feature that owns the pick: a locked instance (not the part) itself; otherwise the feature
// that made the picked component (geometry, interesting point), the picked datum or reference
// point feature on the part (the instance elsewhere), the instance of a mesh pick; 0 else.
int psl_GetOwnerFeatId(const gdy_HitRecord* hit, const ftr_FeatureList& list);
// Whether the pick must say which side it took: geometry by its entity (models of the current
// scene), every datum, a mesh pick by the mesh the representation shows for its instance.
bool psl_HitNeedsSideInfo(const gdy_HitRecord* hit, gdy_DisplayRep* rep);
// Whether the pick lies inside: geometry by its entity, a mesh pick or any mesh entity of a
// hit-set entry inside the instance's mesh.
bool psl_HitIsInterior(const gdy_HitRecord* hit, const ftr_FeatureList* list);
// Whether any record is a beam: a geometry pick of a wire edge, or a hit-set entry holding a line
// element (or one of its faces or edges) of an instance's mesh.
bool psl_HitsContainBeams(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const omu_Varray<void*>& hits);
// The arrow drawn on a geometry or mesh pick (mid-parameter on edges; `a` turns it, `b` takes the
// edge's tangent itself); a null arrow for any other record.
gru_DirectionArrow psl_CreateArrow(const gdy_HitRecord& hit, const ftr_FeatureList& list, const gdy_DisplayRep& rep,
                                   bool a, bool b);

// --- highlighting (psl_Highlight.cpp); `editor` is the viewer editor, `colour` the highlight
// level. A refresh asks the current scene to be drawn again when it shows that editor.
// Every record present to the editor of its kind, a hit-set entry to every editor.
void psl_HighlightHits(omu_Varray<void*>& records, gdy_Editor* editor, bool on, bool refresh, int colour);
// The whole instance in the b-rep display and in the mesh editor.
void psl_HighlightInstance(int instance, gdy_Editor* editor, bool on, bool refresh, int colour);
// The entity the point stands at, in the current scene; a point of coordinates is marked with a
// sphere of radius 0.2 in the scene's transient editor (off clears the spheres).
void psl_HighlightDot(gsl_Dot* point, bool on, int colour);
// Clears the level in the b-rep display and every highlight of the other editors; a refresh also
// clears the spheres of the current scene.
void psl_ClearHighlights(gdy_Editor* editor, int colour, bool refresh);
