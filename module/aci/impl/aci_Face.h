#pragma once
// Topological services of the kernel layer on one face: its loops, coedges and vertices, the
// coedge of an edge that lies on it, the coedges two faces share, its sense, sides and
// containment, the 3-D cells on either side of it, and the copy of a face into a body of its
// own.

#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Entity.h"
#include "cax/impl/cax_Types.h"
//
// Terms: a point loop is a loop whose first coedge starts and ends at one vertex and whose edge
// carries no curve (the apex of a cone, the pole of a sphere); every other coedge is
// curve-bearing. A sheet face is double-sided with containment outside, an internal face
// double-sided with containment inside, a boundary face single-sided. Loop indices are 1-based.
//
// Where an operation hands a topological entity to the flat interface it returns the entity's
// interface object (the one of its back-pointer attribute; null when it has none). Apart from
// the outside-loop test and the copy, every operation reads the topology in the caller's frame.

class ENTITY;
class ENTITY_LIST;
class BODY;
class FACE;
class LOOP;
class COEDGE;
class CELL3D;
class SPAbox;
class outcome;
class aci_ValidMesh;

class aci_Face {
public:
    // --- loops and coedges
    static int CountLoops(const FACE* face);
    // 0 without loops; 1 for one loop (no kernel call); else the index of the first loop the
    // kernel calls external (each test in its own call frame; a failed test counts as not
    // external), 0 when none is.
    static int GetOutsideLoopIndex(const FACE* face);
    // The n-th loop (n <= 1: the first); null past the last loop.
    static LOOP* GetNthLoop(const FACE* face, int n);
    // Interface object of the first coedge of the n-th loop; null past the last loop or for a
    // point loop.
    static void* GetLoop(const FACE* face, int n);
    // Interface object of the vertex of the n-th loop when it is a point loop, else null.
    static void* GetLoopVertex(const FACE* face, int n);
    // Appends every curve-bearing coedge, loop by loop from each loop's first coedge (each once).
    static void GetCoedges(const FACE* face, ENTITY_LIST& list);
    // Appends the first coedge met of every curve-bearing edge.
    static void GetCoedgesUnique(const FACE* face, ENTITY_LIST& list);
    // Appends the start vertex of every curve-bearing coedge and the vertex of every point loop.
    static void GetVertices(const FACE* face, ENTITY_LIST& list);
    // The coedge of the coedge's partner ring (starting with the coedge itself) whose loop is on
    // the face, as an interface object; null for a wire coedge or when none is.
    static void* GetPartnerCoedge(const FACE* face, const COEDGE* coedge);
    // The coedges of face a whose partner rings reach face b, in loop and coedge order. None:
    // count 0, false, the array untouched. Else a new array (application allocator, owned by
    // the caller) of their interface objects.
    static bool InBetween(const FACE* a, const FACE* b, int* count, void*** array);
    // Whether a coedge of the face's list (GetCoedges) is a tolerant coedge.
    static bool HasTolerantCoedges(const FACE* face);
    // The other separation loop of kind k (the kernel's loop kind, 4 or 5) on the loop's face, and
    // in P the point of the loop's first edge on the iso-parameter line (constant u for kind 4,
    // constant v for 5) through that loop's vertex. Null when the face has one loop, no such
    // loop, the loops are aligned already or the line does not cross the edge. On a face of two
    // loops the other one is returned at once (P unchanged) when the kernel does not call it
    // external. (aci_VertexMerge.cpp)
    static LOOP* FindOppositeSeparationLoop(LOOP* loop, int k, cax_Point* point);

    // --- sense, sides, containment
    static int GetSense(const FACE* face);   // 1 for a forward face, else 0
    static void GetSides(const FACE* face, int* sides, int* containment);
    static bool IsSolidOutside(const FACE* face);   // single-sided
    static bool IsSolidInside(const FACE* face);    // internal face
    static bool IsShell(const FACE* face);          // sheet face (null: false)

    // --- cells on either side
    // The 3-D cell in front of (behind) the face: null without message for a face that has no
    // cell on that side or no cell-face attribute; null with a message in the current error for
    // a broken cell face.
    static CELL3D* FrontCell(const FACE* face);
    static CELL3D* BackCell(const FACE* face);
    static bool HasBackCell(const FACE* face);    // only the back side bounds a valid cell
    static bool HasBothCells(const FACE* face);   // both sides do
    static bool HasNoCells(const FACE* face);     // neither side does, or no cell-face attribute
    // True unless the cell lies behind the face; false for a null cell or a face without
    // cell-face attribute.
    static bool IsNormalInwards(const CELL3D* cell, const FACE* face);

    // --- copy
    // A new body (one lump, one shell) holding a double-sided copy of the face (API bracket
    // without update); null, the kernel error stored, when the copy fails.
    static BODY* CopyToBody(FACE* face);

    // --- evaluation (aci_FaceEval.cpp). Positions in the body's own frame unless stated. The
    // evaluators without a bracket raise a kernel error for a face without surface.
    // Surface kind: 1 plane, 2 cone (cylinders included), 3 sphere, 4 torus, 5 spline, 0 none.
    static int GetSurfaceType(const FACE* face);
    static bool IsPlanar(const FACE* face);
    // Period and true when periodic in u (v); else period 0 and false.
    static bool IsParamPeriodicU(const FACE* face, double* period);
    static bool IsParamPeriodicV(const FACE* face, double* period);
    static bool IsClosedInU(const FACE* face);
    static bool IsClosedInV(const FACE* face);
    static bool IsSingularU(const FACE* face, double u);   // false for a plane
    static bool IsSingularV(const FACE* face, double v);
    static void EvalParamRange(const FACE* face, const SPAbox& box, double* us, double* ue, double* vs, double* ve);
    // Unbounded ranges, except a plane (both within the face box) and a cone (u within it).
    static void GetSurfaceRange(const FACE* face, double* us, double* ue, double* vs, double* ve);
    // The flags of the range borders where the surface is singular and the border point lies on
    // the face; true when any is set. A plane: false, all flags false.
    static bool HasSingularity(const FACE* face, bool* us, bool* ue, bool* vs, bool* ve);
    // Whether the surface point at (u, v) lies inside the face or on its boundary; a kernel
    // failure is raised again to the caller's bracket.
    static bool IsParamPointOnFace(const FACE* face, double u, double v);
    static void EvalPosition(const FACE* face, cax_Point* out, double u, double v);
    // The unit normal, negated for a reversed face.
    static void EvalNormalAtParam(const FACE* face, cax_Vector* out, double u, double v);
    // The surface's principal curvatures with its signs (the face's sense not applied).
    static void EvalPrincipalCurvature(const FACE* face, double* k1, double* k2, double u, double v);
    // The same with their unit directions, in the kernel's order.
    static void EvalPrincipalCurvatureVectors(const FACE* face, double* k1, double* k2, double u, double v,
                                              cax_Vector* d1, cax_Vector* d2);
    // (u, v, 0) of the position: the direct inversion, else the parameters of its foot point;
    // the kernel error of each failed attempt stored; out untouched when both fail.
    static void EvalParams(const FACE* face, cax_Point* out, const cax_Point& position);
    // The same reached from the known parameters `near` of a foot nearby, clamped to `range`
    // (u low, u high, v low, v high; the surface's own when null): the general inversion only
    // where that iteration fails. True when the local foot served.
    static bool EvalParamsNear(const FACE* face, cax_Point* out, const cax_Point& position, double nearU, double nearV,
                               const double* range);
    static void EvalNormalAtPoint(const FACE* face, cax_Vector* out, const cax_Point& position);
    // Foot point on the surface; out untouched (kernel error stored) on failure.
    static void GetPointPerpendicular(const FACE* face, const cax_Point& position, cax_Point* out);
    // Closest point of the trimmed face; false, nothing written, on failure.
    static bool ClosestPoint(FACE* face, const cax_Point& position, cax_Point* out);
    // aci_Entity::IsPointWithinTol on a face, and whether the position was found plainly inside
    // the face on the way (its foot within the tolerance and clear of the boundary): the closest
    // point is then inside as aci_Entity::ClassifyPoint finds it, which need not run again.
    // inside is false on any other answer or a failure.
    static bool IsPointWithinTol(FACE* face, const cax_Point& position, cax_Point* closest, bool* inside);
    // Box of a face, or of a coedge's edge, in the body's frame. Any other entity or a failure:
    // "failed to get enity bounding SPAbox " stored, false, the box untouched.
    static bool GetBBox(ENTITY* entity, cax_BBox* out);
    // Corners of the face's box (the kept one when the kernel kept it) in world coordinates.
    // Failure: "failed to calculate face's SPAbox " stored, false, outputs untouched.
    static bool GetBBoxPoints(FACE* face, cax_Point* low, cax_Point* high);
    // Centroid of a planar face (else the foot point of the box centre) and the face normal
    // there; after a failure the surface point at (0, 0).
    static void GetCentroid(FACE* face, cax_Point* position, cax_Vector* normal, double accuracy);
    // Points of n isolines in u and n in v (chord tolerance 1 % of each line's length); lines
    // shorter than the curve tolerance are skipped. Points are new mem_Malloc blocks.
    static void GetIsolineFacets(FACE* face, int n, aci_DynArray<int>& counts, aci_DynArray<void*>& points);
    // The same, the coordinates appended to the flat interface's point array.
    static void EvalIsolines(FACE* face, int n, aci_DynArray<int>& counts, cax_PointArray* array);

    // --- faceting marks and refinement (aci_FaceFacets.cpp). A mark is the entity's
    // aci_ValidMesh; one whose valid flag is clear counts as absent. Every change is backed up.
    // The state (0 none, 1 facets not valid, 2 valid) and attempted flag of the entity, tested
    // through its boundary (coedges and their vertices; a 3-D cell's faces); the mark's mesh, or
    // null when the boundary spoils the result.
    static void* FacetingIsValid(ENTITY* entity, int* state, bool* attempted);
    // Marks the entity valid with the mesh (and a face's coedges valid); true.
    static bool SetFacetingValid(ENTITY* entity, void* mesh);
    // Marks the entity as tried: (null, 1, attempted) unless its mark is not in use or is
    // already a (null, 1) mark. Returns the mark.
    static aci_ValidMesh* MarkFacetingAttempted(ENTITY* entity, bool attempted);
    // The same for every face and coedge of the list, in one modifying bracket.
    static void MarkFacetingAttemptedList(const ENTITY_LIST& list, bool attempted);
    // Sets the attempted flag of a mark in use (modifying bracket).
    static void RecordFacetingAttempt(ENTITY* entity);
    // Removes the marks of the face, of its coedges and of their vertices.
    static void InvalidateMesh(FACE* face);
    // Sets the entity's refinement from a normal tolerance and mode (removes it, with every
    // cached facet, for a negative one); each kernel call in a call frame.
    static outcome SetRefinementTol(ENTITY* entity, const cax_BBox& box, double normalTol, int mode);
    // Settles the parameter range of the edge of every coedge of the face.
    static void PrepareEdgeRanges(FACE* face);

    // --- selection and comparison (aci_FaceSelect.cpp). Angles in radians. Kernel calls run in
    // the caller's frame, except the ray tests of Overlap (one query bracket per ray).
    // The feature angle across the edge of coedges a and b (two coedges of one edge) at the
    // edge parameter t: 0 where the faces continue each other smoothly, pi/2 at a right angle,
    // near pi where they fold back. 0 when a direction cannot be formed.
    static double FeatureAngle(const COEDGE* a, const COEDGE* b, double t);
    // Whether the feature angle exceeds the limit at one of the samples of the edge: the
    // midpoint only between two planes, else also the quarter and eighth points (7 samples).
    static bool AngleGreaterThan(const COEDGE* a, const COEDGE* b, double limit);
    // The start face and the faces reached from it, breadth first, across edges whose feature
    // angle stays within the limit (every reachable face for a limit of pi or more). Ordinary
    // faces are crossed only with takeOrdinary, internal faces only with takeInternal; a
    // non-empty candidate list restricts the faces added (the start face is always added).
    static void SelectFaceByFeatAngle(FACE* face, double limit, bool takeOrdinary, bool takeInternal,
                                      ENTITY_LIST& result, const ENTITY_LIST& candidates);
    // One step of the selection: the neighbours of the face that join.
    static void AddFeatAngleNeighbours(FACE* face, double limit, bool takeOrdinary, bool takeInternal,
                                       ENTITY_LIST& result, const ENTITY_LIST& candidates);
    // The ray radius fitted to the entities: for each, in order, whose box diagonal d is below
    // 10 r, r becomes d / 10, or 0.001 (and the fitting stops) when d is at most 0.01. An entity
    // whose box cannot be had leaves r as it is.
    static double FitRayRadius(int count, ENTITY* const* entities, double radius);
    // Ray tests from the starts along the directions against the entities with the fitted
    // radius. Faces only: true as soon as a ray hits a face (the rays stop). Else every hit is
    // added to the hit list and the result is whether that list is not empty. A failed ray test
    // stores its kernel error and counts as no hit.
    static bool Overlap(int rayCount, const cax_Point* starts, const cax_Vector* directions, int count,
                        ENTITY* const* entities, ENTITY_LIST& hits, double radius, bool facesOnly);
    // Of a list of exactly two entities, adds the smaller (the second at equal areas) to the
    // result; other lists add nothing.
    static void PickSliver(const ENTITY_LIST& list, ENTITY_LIST& result);
    // Whether the two faces lie on the same surface, whatever their senses.
    static bool SameSurface(const FACE* a, const FACE* b);
};

// The valid 3-D cells on the two sides of the face (both set to null first): 0 only the front
// side has one, 1 only the back side, 2 both, -1 neither or no cell-face attribute.
int aci_GetFaceCellSides(const FACE* face, CELL3D** front, CELL3D** back);
