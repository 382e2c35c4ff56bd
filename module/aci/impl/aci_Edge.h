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
class SPAunit_vector;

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
};
