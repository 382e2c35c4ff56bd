#pragma once
// Edge services of the kernel layer: parameters and the curve interval of an edge, evaluation at
// curve parameters and at arc-length fractions, the parameter of a point, foot points, the
// relation of a point to the edge, lengths, spacing walks and the division of edge chains, curve
// kinds and data, and the feature-angle selection of edges.
//
// Where an operation takes an ENTITY, a coedge stands for its edge. The curve interval (lo, hi)
// of an edge is the part of the curve's own parameter line that the edge occupies: for an edge
// reversed on its curve lo is the curve parameter of the edge's end vertex. Positions, tangents
// and arc lengths are taken along the curve. Point lists are growable arrays of mem_Malloc
// blocks of three doubles, owned (blocks included) by the caller.

#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"

class ENTITY;
class COEDGE;
class EDGE;
class VERTEX;
class ENTITY_LIST;
class FACE;
class WIRE;
class LOOP;
class BODY;
class SPAunit_vector;
class outcome;
struct cax_Transform;

class aci_Edge {
public:
    // --- parameters
    static double GetStartParam(const EDGE* edge);   // EDGE::start_param (edge's sense)
    static double GetEndParam(const EDGE* edge);
    // The curve interval: EDGE::param_range, negated and swapped for an edge reversed on its
    // curve. A coedge stands for its edge (its own sense plays no part). Nothing is written for an
    // edge without a range.
    static void GetParamRange(const ENTITY* entity, double* lo, double* hi);
    static bool IsSenseReversed(const EDGE* edge);
    // The whole curve's parameter range (modifying bracket without update); outputs untouched
    // when the kernel fails.
    static void GetCurveParamRange(const COEDGE* coedge, double* start, double* end);

    // --- evaluation
    static void EvalPosition(const ENTITY* entity, double t, cax_Point* out);
    static void GetUnitTangent(const ENTITY* entity, double t, cax_Vector* out);
    // The point at arc-length fraction s of the curve interval and its curve parameter: the
    // linear guess corrected by at most 5 damped Newton steps (each of at most 5 halving tries)
    // on the arc length, never leaving the interval.
    static void EvalPoint(const ENTITY* entity, double s, cax_Point* out, double* t);
    static void GetMidPoint(const ENTITY* entity, cax_Point* out);
    // Arc-length fraction of curve parameter t; false (nothing written) beyond the interval's
    // end; 0 for an edge shorter than the linear tolerance.
    static bool EvalNormalizedParam(const ENTITY* entity, double t, double* fraction);
    // The parameter of the point by the curve's point test: with the fixed tolerance 0.001 when
    // the environment variable TOL is set (any value), else the kernel's default. The double
    // is not used.
    static bool FindParameter(const ENTITY* entity, double unused, const cax_Point& point, double* t);
    // The curve parameter of the point, brought into the interval by one period on a periodic
    // curve ("aci_Coedge::EvalParam param out of range" stored when it stays outside).
    static double EvalParam(const ENTITY* entity, const cax_Point& point);
    static bool EvalFootParam(const ENTITY* entity, const cax_Point& point, const cax_Point& guess, cax_Point* foot,
                              double* t, bool useGuess);
    // True when the point lies within the linear tolerance of the entity (modifying bracket);
    // the foot point is written whenever the kernel gave one.
    static bool PointContained(ENTITY* entity, const cax_Point& point, cax_Point* foot);
    // 0 inside, 1 outside or failure, 2 within the linear tolerance of an end vertex.
    static int EvalPointIn(EDGE* edge, const cax_Point& point);

    // --- lengths, spacing, chains
    static double GetLength(const ENTITY* entity);                 // 0 without an edge
    static double GetLengthTo(const ENTITY* entity, double t);     // from the interval's start to t
    // Points along the edge about h apart, keeping the facet points of curved edges. False (list
    // untouched) for h <= 0 or an entity without a curve-bearing edge.
    static bool DiscretizeAtSpacing(const ENTITY* entity, double h, aci_DynArray<void*>& points);
    // The points cutting the chain into n pieces of equal arc length, in chain order; the chain's
    // start is not repeated at its end when closed. False (list untouched) for n <= 0, no edges
    // or a chain of length 0.
    static bool DivideChain(const ENTITY_LIST& edges, int n, aci_DynArray<void*>& points, bool closed);

    // --- curve kinds and data (a coedge stands for its edge)
    static int GetCurveType(const ENTITY* entity);   // 1 straight, 2 ellipse, 3 intcurve, 0 other
    static bool GetArcCenter(const ENTITY* entity, cax_Point* out);
    static bool GetNormal(const ENTITY* entity, cax_Vector* out);
    static bool GetMajorAxis(const ENTITY* entity, cax_Vector* out);
    static bool GetRadiusRatio(const ENTITY* entity, double* out);
    static int CountSegment(const COEDGE* coedge);   // B-spline spans of an intcurve, else 1
    static bool IsCurvePeriodic(const COEDGE* coedge);
    static bool IsPeriodic(const COEDGE* coedge);    // closed coedge on a periodic curve
    // A circle centred on the axis (direction A through P) and normal to it.
    static bool IsRevolved(const COEDGE* coedge, const cax_Vector& axis, const cax_Point& point);

    // --- faces about the edge
    static bool IsWire(const COEDGE* coedge);
    static bool IsSolid(const COEDGE* coedge);

    // --- feature-angle selection
    // The coedges of the edges reached from the coedge's edge across vertices without turning by
    // more than the limit (radians); restriction (may be empty) limits the coedges taken.
    static void SelectEdgeByFeatAngle(COEDGE* coedge, double limit, ENTITY_LIST& out, const ENTITY_LIST& restriction);
    static void GrowByFeatAngle(EDGE* edge, double limit, ENTITY_LIST& list, const ENTITY_LIST& restriction);
    static bool IsSharpAtVertex(const SPAunit_vector& dir, const VERTEX* vertex, const EDGE* edge, double limit);

    // --- intersections
    // The intersection points of the two edges' curves (bounded: within the edges only) as a new
    // mem_Malloc array of cax_Point; its count (0 and *out untouched when none).
    static int IntersectCurves(EDGE* a, EDGE* b, bool bounded, cax_Point** out);

    // --- splitting (aci_EdgeSplit.cpp)
    // Splits the coedge's edge at the point. A point at an end vertex (within get_resabs) splits
    // nothing: true when that vertex was hidden by a soft virtual-topology mark (the mark is
    // lost, the vertex becomes real), false otherwise. A point off the edge gives false; a failed
    // split changes nothing.
    static bool SplitAtPoint(COEDGE* coedge, const cax_Point& point);
    // Splits the coedge's edge at every usable point, in one transaction: a point that an earlier
    // split moved onto a cut-off piece is found on that piece; points on no piece are passed
    // over. False when nothing at all could be done (n < 1 included).
    static bool SplitAtPoints(COEDGE* coedge, const cax_Point* points, int n);
    // The isolated points where the coedge's edge meets the face (overlaps passed over): a new
    // mem_Malloc array of count mem_Malloc'd points, or null with count 0 when there is none or
    // the kernel failed ("Error: failed to intersect edge with face" stored). The kernel's
    // intersection entities do not remain in the model.
    static cax_Point** IntersectWithFace(COEDGE* coedge, FACE* face, int* count);
    // Splits coedge i at arc-length fraction fractions[i], all or none: a fraction outside
    // [0, 1] ("Error: attempt to split edge at invalid parameter" stored) or a failed split
    // undoes every split of the call.
    static bool SplitAtParams(COEDGE* const* coedges, int n, const double* fractions);
    static bool SplitAtParam(COEDGE* const* coedges, int n, double fraction);
    // Splits the edge at a new vertex on the point (a tolerant vertex of the edge's tolerance on a
    // tolerant edge); a wire edge's coedges are linked again so that the wire runs through the
    // new piece. False (nothing changed) when the kernel refused.
    static bool SplitAtNewVertex(EDGE* edge, const cax_Point& point);
    // The wire of a wire edge, with every coedge connected to the edge's coedge through next and
    // previous links added to the list; null (list untouched) for a loop edge or a free coedge.
    static WIRE* CollectWireCoedges(EDGE* edge, ENTITY_LIST& coedges);

    // --- chains and wires from edges (aci_EdgeChain.cpp)
    // One wire body of the listed edges (single: api_make_ewire; otherwise api_make_ewires, which
    // must give exactly one wire), cleaned; with copy the wire is built from copies and the given
    // edges stay where they were. API bracket without update: a failure (copy, wire making, more
    // than one wire, cleaning) stores the kernel error and leaves nothing.
    static bool MakeWire(ENTITY_LIST& edges, BODY*& body, bool single, bool copy);
    // One wire body per connected chain into a new array (delete[] by the caller); with check
    // every wire must pass the self-intersection test. Code on failure only (when given): 1 a copy
    // failed, 2 the wires could not be made, 3 a wire intersects itself (count 0 then).
    static bool SortAndMakeWires(ENTITY_LIST& edges, int& count, BODY**& bodies, bool copy, bool check, int* code);
    // MakeWire on copies, then the wire body's edges appended to the out list.
    static bool MakeWireAndGetEdges(ENTITY_LIST& edges, BODY*& body, ENTITY_LIST& out, bool single);
    // Adds the edge and every edge reached from it through vertices with exactly two edges (closed
    // edges left out). False for a closed edge (list untouched) or a failed vertex query.
    static bool CollectChain(EDGE* edge, ENTITY_LIST& list);
    // Orders the list into one chain (directions +1/-1 appended per edge, the first edge's own
    // direction setting the chain's). False for an empty list, edges not forming one chain (list
    // emptied), a branching vertex inside the chain, or a closed chain (a single edge included).
    static bool OrderChain(ENTITY_LIST& edges, aci_DynArray<int>& directions);
    // Steps over the edge from the chain-end vertex: the vertex becomes the edge's other end;
    // metAtEnd tells whether the edge was entered at its curve interval's end.
    static bool ContinueChain(VERTEX*& vertex, EDGE* edge, bool& metAtEnd);
    // The edge's coedge or its partner when it lies in the loop; else null.
    static COEDGE* GetCoedgeInLoop(EDGE* edge, LOOP* loop);
    // The coedges of the loop just after and just before the chain (>= 2 edges); holdsStart is set
    // (never cleared) when a chain coedge is the loop's start.
    static bool FindChainNeighbours(const ENTITY_LIST& chain, LOOP* loop, COEDGE*& after, COEDGE*& before,
                                    bool& holdsStart);
    // Links a new coedge of the edge into the coedge's loop in place of the run of replaced edges
    // (one edge, or a chain in loop order either way): reversed when the edge ends where the run
    // starts, the loop's start moved to it when the run held the start, partnered with the edge's
    // existing coedge (or made the edge's coedge). The run's coedges stay for the caller to
    // delete. False (nothing changed) when a replaced edge is not in the loop, the run is not
    // consecutive there, or it is the whole loop. Runs in the caller's bracket.
    static bool SpliceIntoLoop(EDGE* edge, const ENTITY_LIST& replaced, COEDGE* coedge);
    // Merges each listed edge away where its faces allow (kernel merge_edge_list); an edge lying
    // twice on one face with a valid mesh clears that face's mesh-valid flag when it goes. With
    // mergeVertices the end vertices are merged afterwards. API bracket without update.
    static const outcome& MergeEdgeList(outcome& result, ENTITY_LIST& edges, ENTITY_LIST& merged, bool mergeVertices);
    static bool MergeEdges(ENTITY_LIST& edges, ENTITY_LIST& merged, bool mergeVertices);

    // --- construction and editing (aci_EdgeBuild.cpp). New edges are free edges of the caller.
    static void Delete(ENTITY* entity);
    // A free copy with new vertices at the edge's end positions (reverse: from its end to its
    // start, on the negated curve, same sense flag); null on failure.
    static EDGE* Copy(EDGE* edge, bool reverse);
    static void Transform(EDGE* edge, const cax_Transform& transform);
    static bool FilletCurves(EDGE* a, const cax_Point& pickA, EDGE* b, const cax_Point& pickB, double radius,
                             EDGE*& fillet);
    // Trims edge a against edge b: WPJ_TRIM2 set: the two-curve trim; else WPJ_TRIM1 set: the
    // curve trim by pick b; else a trimmed at the intersection nearest pick b (false without one;
    // a failed trim stores the kernel error). The variables are read on every call.
    static bool TrimCurves(EDGE* a, const cax_Point& pickA, EDGE* b, const cax_Point& pickB, int bounded);
    // The pieces of the split at the position and/or by the splitting edge, less those that are
    // the edge (or the splitting edge) itself; dropped pieces are deleted. True when the kernel
    // split succeeded.
    static bool SplitCurve(EDGE* edge, const cax_Point* position, EDGE* splitter, ENTITY_LIST& pieces);
    static bool CreateEllipse(const cax_Point& centre, const cax_Vector& majorAxis, double ratio, double start,
                              double end, const cax_Vector& normal, EDGE*& edge);
    // Cubic through the points; a closed list (first point repeated) gets equal end tangents from
    // the circle through the last distinct point, the first and the second.
    static bool CreateSpline(const cax_Point* const* points, int n, bool reverse, EDGE*& edge);
    static cax_Vector EndTangentFromThreePoints(const cax_Point& b, const cax_Point& c, const cax_Point& d);
    // The edge's curve projected onto the plane (T1 before, T2 after); null when it cannot be made
    // or its one-edge wire fails the check at level 70. Always true.
    static bool ProjectToPlane(EDGE* edge, const cax_Point& planePoint, const cax_Vector& planeNormal,
                               const cax_Transform* before, const cax_Transform* after, EDGE*& out);
    // A new Boolean mark (-1, -1, kind) on each entity.
    static void MarkEntities(ENTITY* const* entities, int n, int kind);
};
