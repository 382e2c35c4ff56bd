#pragma once
// Coedge services of the kernel layer: walks around a coedge (loop, partner ring, vertices,
// faces, cells), its senses and parameter ranges, evaluations on its edge's curve, arc lengths
// and facets. They read the kernel model directly and change nothing; only the faceting and the
// loop test open a kernel bracket of their own.
//
// Where an operation takes an ENTITY, a coedge stands for its edge and an edge for itself (any
// other entity gives the empty answer). Curve parameters are the kernel curve's own parameters.
// Point lists are growable arrays of mem_Malloc blocks of three doubles, owned (blocks included)
// by the caller.

#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"

struct cax_EDGE;

class ENTITY;
class COEDGE;
class EDGE;
class FACE;
class VERTEX;
class CELL3D;
class WIRE;
class ENTITY_LIST;
struct cax_DisplayMesh;

class aci_Coedge {
public:
    // --- topology
    static int CountLoopCoedges(const COEDGE* coedge);
    // next: the next coedge of the loop or wire, else the previous one; null at the open end of
    // a wire chain (where the kernel's link points back at the coedge itself).
    static COEDGE* GetAdjacent(const COEDGE* coedge, bool next);
    // a's start vertex when it is an end of b, else a's end vertex when it is, else null.
    static VERTEX* GetCommonVertex(const COEDGE* a, const COEDGE* b);
    static FACE* GetFace(const COEDGE* coedge);   // null for a wire coedge
    // The next coedge of the partner ring (the coedge itself excluded) whose face has the cell
    // in front of or behind it.
    static COEDGE* GetNextOnCell(const COEDGE* coedge, const CELL3D* cell);
    // The same test over the previous-coedge links of the coedge's loop instead of the partners.
    static COEDGE* GetPreviousOnCell(const COEDGE* coedge, const CELL3D* cell);
    static COEDGE* GetNextOnEdge(const COEDGE* coedge);   // null when none or its own partner
    static VERTEX* GetVertex(const COEDGE* coedge, bool start);
    static bool GetSense(const COEDGE* coedge);       // forward on its edge
    static bool IsIncreasing(const COEDGE* coedge);   // runs with the curve's parameter
    static bool SameEdge(const COEDGE* a, const COEDGE* b);
    static bool SameLoop(const COEDGE* a, const COEDGE* b);
    static bool SameCurve(const COEDGE* a, const COEDGE* b);
    static bool IsSeam(const COEDGE* coedge);
    static bool IsShell(const COEDGE* coedge);
    static bool IsPureShell(const COEDGE* coedge);
    static bool IsPureSolid(const COEDGE* coedge, bool allRound);
    // True when the coedge lies on a loop that the kernel does not call external (modifying
    // bracket).
    static bool InternalLoopType(COEDGE* coedge);
    static bool HasPcurve(const COEDGE* coedge);
    static bool IsCurveClosed(const COEDGE* coedge);
    // Largest angle (radians) between the normals of the faces of a and b along the edge.
    static bool GetApproxAngleBetweenFaces(const COEDGE* a, const COEDGE* b, double* angle);

    // --- senses, ranges, classification (aci_CoedgeEval.cpp)
    // The edge's range in curve parameters, negated for a reversed edge, swapped for a reversed
    // coedge.
    static void GetParamRange(const COEDGE* coedge, double* start, double* end);
    static void GetPcurveParamRange(const COEDGE* coedge, double* start, double* end);
    // Classifies t against [min(a, b), max(a, b)] (0 inside, 1 outside, 2 near an end), first
    // moving t by at most one period on a periodic curve (period != 0); t is written back.
    static int ClassifyParam(double* t, double a, double b, double period);

    // --- evaluation (aci_CoedgeEval.cpp)
    static void EvalPosition(const ENTITY* entity, cax_Point* out, double t);
    static void EvalTangent(const COEDGE* coedge, cax_Vector* out, double t);
    static void EvalCurvature(const COEDGE* coedge, cax_Vector* out, double t);
    static void EvalPcurvePositionUV(const COEDGE* coedge, cax_Point* out, double t);
    static double EvalParam(const ENTITY* entity, const cax_Point& point);
    static void EvalPoint(const ENTITY* entity, double fraction, cax_Point* out, double* param);
    static double EvalArcLengthParam(const COEDGE* coedge, double t0, double length);
    static double EvalBoundedLength(const ENTITY* entity, double t0, double t1);
    static cax_Point EvalPointAtDistance(const COEDGE* coedge, cax_Point* out, double distance, double offset,
                                         bool percent);
    static void GetStartPoint(const ENTITY* entity, cax_Point* out);
    static void GetEndPoint(const ENTITY* entity, cax_Point* out);

    // --- facets (aci_CoedgeFacets.cpp)
    // The faceting core: a one-polyline display mesh of the curve between from and to; points
    // and params (either may be null) receive copies of the positions and their parameters.
    static cax_DisplayMesh* FacetCurveRange(const ENTITY* entity, double from, double to, double tol,
                                            aci_DynArray<void*>* points, aci_DynArray<double>* params,
                                            bool* reachedEnd);
    // Empties the lists (the point blocks are not freed) and facets between from and to.
    static bool FacetRange(const ENTITY* entity, double from, double to, double tol, aci_DynArray<void*>& points,
                           aci_DynArray<double>& params);
    // Facets the whole edge; reversed: the points are appended from the last to the first.
    static bool GetFacets(const ENTITY* entity, double tol, aci_DynArray<void*>& points, bool reverse);
    // A display mesh of the edge facetted with factor x 0.0004 x its length; null without edge.
    static cax_DisplayMesh* GetWireFacets(const ENTITY* entity, double factor);

    // --- edge helpers
    static EDGE* ToEdge(const ENTITY* entity);   // a coedge's edge, an edge itself, else null
    // ToEdge as a flat-interface edge handle (a null edge for any other entity).
    static cax_EDGE ToEdgeHandle(const ENTITY* entity);
    static bool IsAtStartVertex(const COEDGE* coedge, const cax_Point& point);   // within get_resabs
    static bool IsAtEndVertex(const COEDGE* coedge, const cax_Point& point);

    // --- point relations (aci_CoedgeEval.cpp)
    // 0 on the edge inside its range, 1 off it (or when the kernel cannot relate the point:
    // "Error : failed to establish point in coedge relationship" stored), 2 within the linear
    // tolerance of an end vertex. Query bracket; the temporary point does not remain.
    static int ClassifyPoint(const COEDGE* coedge, const cax_Point& point);
    // The shared steps of ClassifyPoint and aci_Edge::EvalPointIn; failure stores the text.
    static int ClassifyPointOnEdge(EDGE* edge, const cax_Point& point, const char* failureText);
    // The arc-length fraction of curve parameter t along the coedge's edge (aci_Edge's steps).
    static bool EvalNormalizedParam(const COEDGE* coedge, double t, double* fraction);
    // Foot of the perpendicular from the point and its parameter (query bracket): false with
    // "aci_Coedge::EvalFootParam param out of range" on a periodic curve when the parameter stays
    // outside the range, foot and parameter written all the same.
    static bool EvalFootParam(const ENTITY* entity, const cax_Point& point, const cax_Point& guess, cax_Point* foot,
                              double* t, bool useGuess);

    // --- faces about the edge
    static FACE* GetLoopFace(const COEDGE* coedge);   // null without a loop
    // Exactly two coedges on the edge: their loop faces, true when both exist; else null, false.
    static bool GetTwoFaces(const COEDGE* coedge, FACE** f1, FACE** f2);
    // The loop faces of the partner ring, up to the first coedge without a loop.
    static void GetFacesAroundEdge(const COEDGE* coedge, ENTITY_LIST& list);

    // --- wire numbers (aci_BoolMark (0, n, 10))
    static int GetWireNumber(const ENTITY* entity);   // the first mark's number, 0 without
    static int GetWireNumberMarks(const ENTITY* entity, ENTITY_LIST& list);
    static void SetWireNumber(ENTITY* entity, int n);
    static void AddVertices(const COEDGE* coedge, ENTITY_LIST& list);

    // The first vertex of the iso-parameter lines of the coedge's face at the value (v lines for
    // code 5, u lines otherwise) that lies on the coedge's edge (query bracket).
    static bool FindIsoLineCrossing(const COEDGE* coedge, double value, int code, cax_Point* out);

    // --- topology edits (aci_EdgeSplit.cpp)
    // The wire coedges meeting at the vertex (k of them, a coedge starting and ending there listed
    // twice) are linked into one cycle through their next and previous links; the vertex lists
    // the first one's edge in place of the wire's edges. Runs in the caller's bracket.
    static void RelinkWireAtVertex(WIRE* wire, VERTEX* vertex, COEDGE* const* coedges, int k);
    // Removes the coedge's edge and merges its end vertex into its start vertex, which becomes
    // tolerant with the edge's length as tolerance; every loop through the edge loses one
    // coedge. Refused (false, nothing changed) for an edge with a coedge outside a loop, a closed
    // edge or an edge without both vertices. Modifying bracket without update.
    static bool CollapseEdge(COEDGE* coedge);
};

// Counts over lists of coedges (an edge stands for its first coedge): without a loop; with a
// loop and no partner.
int aci_CountWireCoedges(const ENTITY_LIST& list);
int aci_CountFreeCoedges(const ENTITY_LIST& list);
// Adds the edge of each coedge to the second list; the first list's count.
int aci_CoedgesToEdges(const ENTITY_LIST& coedges, ENTITY_LIST& edges);
