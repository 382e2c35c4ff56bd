/*
 * Answers flat calls about an edge: points and parameters on its curve, facets, curve and spline
 * data, and its place in the topology. Most functions run a lambda inside a guard (aci_CaxF or
 * aci_CaxN); the lambda checks its handles, calls aci_Edge, aci_Coedge or the kernel, and its
 * return value becomes the status. Some questions are put to the edge and others to its first
 * coedge, so an edge without a coedge can be measured but not classified. Results are mostly built
 * in locals and copied to the caller's pointers at the end, and null output pointers are generally
 * skipped.
 */
#include "aci/impl/aci_caxEdge.h"

#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_caxGuard.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Point.h"
#include "kernel/edge_geom.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Null for a null edge as well as for an edge without geometry, so one test of the result covers
// both cases.
const curve* CurveOf(const EDGE* e) { return (e && e->geometry()) ? &e->geometry()->equation() : nullptr; }

// Gives the B-spline only for curves of intcurve type. Straight lines and ellipses give null,
// which callers treat either as an error or as a plain "not a spline".
bs3_curve SplineOf(const EDGE* e) {
    const curve* c = CurveOf(e);
    return (c && c->type() == intcurve_type) ? static_cast<const intcurve*>(c)->cur() : nullptr;
}

// The coedge the edge itself points to. Null for a null handle and for an edge that no coedge
// uses, so functions relying on it return 1 in both cases.
COEDGE* CoedgeOf(cax_EDGE* h) {
    EDGE* e = AcisOrNull(h);
    return e ? e->coedge() : nullptr;
}

// Returns 0 so that a lambda can end with "return Flag(...)": the answer goes to out and the
// status says only that the question could be answered.
int Flag(int* out, bool value) {
    if (out) *out = cax_BoolToInt(value);
    return 0;
}

// Releases each point block, then empties the list so that no freed pointer stays in it.
void FreeBlocks(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

void Put(cax_Point* out, const SPAposition& p) {
    if (out) *out = cax_Point{p.x(), p.y(), p.z()};
}

void Put(cax_Vector* out, const SPAvector& v) {
    if (out) *out = cax_Vector{v.x(), v.y(), v.z()};
}

// The edge with a curve, or status 1 from the caller.
#define NEED_CURVE(e) \
    if (!CurveOf(e)) return 1
// Returns from the enclosing lambda, not from the public function, so the guard still finishes
// normally. It expands to a bare if without braces; an else written after it would attach to that
// if.
#define NEED(x) \
    if (!(x)) return 1

}  // namespace

// --- evaluation and parameters ------------------------------------------------------------------

int cax_Edge_EvalPosition(cax_EDGE* edge, double t, cax_Point* out) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        aci_Edge::EvalPosition(AcisOrNull(edge), t, out);
        return 0;
    });
}

int cax_Edge_EvalPoint(cax_EDGE* edge, double fraction, cax_Point* out, double* param) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        aci_Edge::EvalPoint(AcisOrNull(edge), fraction, out, param);
        return 0;
    });
}

int cax_Edge_EvalParam(cax_EDGE* edge, cax_Point* point, double* out) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        // The point is dereferenced below, so a null one has to be turned away first.
        NEED(point);
        const double t = aci_Coedge::EvalParam(AcisOrNull(edge), *point);
        if (out) *out = t;
        return 0;
    });
}

int cax_Edge_FindParameter(cax_EDGE* edge, double unused, cax_Point* point, double* out) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        NEED(point);
        return aci_Edge::FindParameter(AcisOrNull(edge), unused, *point, out) ? 0 : 1;
    });
}

int cax_Edge_EvalFootParam(cax_EDGE* edge, cax_Point* point, cax_Point* guess, cax_Point* foot, double* param,
                           int useGuess) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        NEED(point);
        // Without a guess the point itself serves as the guess, so a null guess is allowed even
        // when useGuess is 1.
        const cax_Point g = guess ? *guess : *point;
        return aci_Edge::EvalFootParam(AcisOrNull(edge), *point, g, foot, param, cax_IntToBool(useGuess)) ? 0 : 1;
    });
}

// The yes or no result goes to inside while the status stays 0, so a caller has to read inside to
// learn about t; status 1 means only that there was no curve.
int cax_Edge_EvalNormalizedParam(cax_EDGE* edge, double t, double* fraction, int* inside) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        return Flag(inside, aci_Edge::EvalNormalizedParam(AcisOrNull(edge), t, fraction));
    });
}

int cax_Edge_EvalPointIn(cax_EDGE* edge, cax_Point* point, int* out) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        NEED(point);
        const int code = aci_Edge::EvalPointIn(AcisOrNull(edge), *point);
        if (out) *out = code;
        return 0;
    });
}

// The status itself carries the converted result of the test; there is no separate flag. A null
// edge or point gives 1 before any test is made.
int cax_Edge_PointContained(cax_EDGE* edge, cax_Point* point, cax_Point* foot) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        NEED(point);
        return cax_ConvertStatusToInt(aci_Edge::PointContained(AcisOrNull(edge), *point, foot));
    });
}

int cax_Edge_GetStartParam(cax_EDGE* edge, double* out) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        if (out) *out = aci_Edge::GetStartParam(AcisOrNull(edge));
        return 0;
    });
}

int cax_Edge_GetEndParam(cax_EDGE* edge, double* out) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        if (out) *out = aci_Edge::GetEndParam(AcisOrNull(edge));
        return 0;
    });
}

// Goes through the coedge, unlike the start and end parameter functions above, so an edge without
// a coedge gives 1 here although those two still accept it.
int cax_Edge_GetCurveParamRange(cax_EDGE* edge, double* start, double* end) {
    return aci_CaxF([&] {
        NEED(CoedgeOf(edge));
        aci_Edge::GetCurveParamRange(CoedgeOf(edge), start, end);
        return 0;
    });
}

int cax_Edge_GetStartPoint(cax_EDGE* edge, cax_Point* out) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        aci_Coedge::GetStartPoint(AcisOrNull(edge), out);
        return 0;
    });
}

int cax_Edge_GetEndPoint(cax_EDGE* edge, cax_Point* out) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        aci_Coedge::GetEndPoint(AcisOrNull(edge), out);
        return 0;
    });
}

int cax_Edge_GetMidPoint(cax_EDGE* edge, cax_Point* out) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        aci_Edge::GetMidPoint(AcisOrNull(edge), out);
        return 0;
    });
}

int cax_Edge_GetUnitTangent(cax_EDGE* edge, double t, cax_Vector* out) {
    return aci_CaxF([&] {
        NEED_CURVE(AcisOrNull(edge));
        aci_Edge::GetUnitTangent(AcisOrNull(edge), t, out);
        return 0;
    });
}

// Uses a query bracket directly instead of the guard, and the bracket's outcome does not reach the
// status, which is 0 whenever this returns. The length is computed before out is touched, so out
// changes only once a value exists.
int cax_Edge_GetLength(cax_EDGE* edge, double* out) {
    aci_KernelBracket bracket(aci_KernelBracket::Query);
    bracket.Run([&](outcome&) {
        const double l = aci_Edge::GetLength(AcisOrNull(edge));
        if (out) *out = l;
    });
    return 0;
}

// Fills an array the caller has already allocated with n points evenly spaced in parameter, not in
// arc length. Both ends of the range are included.
int cax_Edge_GetDiscretizedEdge(cax_EDGE* edge, cax_PointArray* array, int n) {
    return aci_CaxF([&] {
        // The array counts doubles, three to a point, so n = 5 needs a count of 15. At least two
        // points are required because the step divides by n - 1.
        NEED(array && n >= 2 && array->count == 3 * n);
        EDGE* e = AcisOrNull(edge);
        NEED_CURVE(e);
        double t0 = aci_Edge::GetStartParam(e), t1 = aci_Edge::GetEndParam(e);
        // A reversed edge runs against its curve, and its parameters are the negated ones. A range
        // of -4 to -1 becomes 4 to 1 here and 1 to 4 after the swap; with n = 4 the step is 1 and
        // the samples lie at 1, 2, 3 and 4. The edge's start parameter therefore comes last for
        // such an edge.
        if (aci_Edge::IsSenseReversed(e)) {
            t0 = -t0;
            t1 = -t1;
        }
        if (t1 < t0) std::swap(t0, t1);
        const double step = (t1 - t0) / (n - 1);
        for (int i = 0; i < n; ++i) {
            cax_Point p{};
            aci_Edge::EvalPosition(e, t0 + i * step, &p);
            cax_PointArray_Set(array, i, p.x, p.y, p.z);
        }
        return 0;
    });
}

int cax_Edge_GetEdgeFacets(cax_EDGE* edge, double tol, cax_PointArray* out) {
    // Declared outside the guard so that the blocks can be released after it, whichever way the
    // lambda ends.
    aci_DynArray<void*> points;
    const int status = aci_CaxF([&] {
        EDGE* e = AcisOrNull(edge);
        NEED_CURVE(e);
        // A tolerance of exactly 0 asks for a default in proportion to the edge: 0.006 of its
        // length, so a length of 50 gives 0.3. Any other value is passed on as it is.
        const double chord = tol != 0.0 ? tol : 0.006 * aci_Edge::GetLength(e);
        const bool reached = aci_Coedge::GetFacets(e, chord, points, false);
        // Must happen before the blocks are freed below. The points are delivered even when the
        // faceting stopped early and the status is 1.
        if (out) aci_ToCaxPointArray(points, out);
        return reached ? 0 : 1;
    });
    FreeBlocks(points);
    return status;
}

int cax_Edge_EdgeEdgeDistance(cax_EDGE* a, cax_EDGE* b, cax_Point* onA, cax_Point* onB, double* distance) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(a) && AcisOrNull(b));
        SPAposition pa, pb;
        double d = 0.0;
        const outcome r = aci_InQueryBracket(
            [&](outcome& result) { result = api_entity_entity_distance(AcisOrNull(a), AcisOrNull(b), pa, pb, d); });
        // The three outputs are written only after this test, so a failed query leaves them as
        // they were.
        if (!r.ok()) return 1;
        Put(onA, pa);
        Put(onB, pb);
        if (distance) *distance = d;
        return 0;
    });
}

// Returns the number of intersections, not a status. A missing curve also gives 0, since the
// guard's own result is dropped, so a caller cannot tell it from curves that do not meet.
int cax_Edge_IntersectCurves(cax_EDGE* a, cax_EDGE* b, int bounded, cax_Point** out) {
    int n = 0;
    aci_CaxF([&] {
        if (!CurveOf(AcisOrNull(a)) || !CurveOf(AcisOrNull(b))) return 1;
        n = aci_Edge::IntersectCurves(AcisOrNull(a), AcisOrNull(b), cax_IntToBool(bounded), out);
        return 0;
    });
    return n;
}

// --- curve data ----------------------------------------------------------------------------------

int cax_Edge_GetCurveType(cax_EDGE* edge, int* out) {
    return aci_CaxN([&] {
        NEED(AcisOrNull(edge));
        if (out) *out = aci_Edge::GetCurveType(AcisOrNull(edge));
        return 0;
    });
}

int cax_Edge_IsSpline(cax_EDGE* edge, int* out) {
    return aci_CaxN([&] {
        NEED_CURVE(AcisOrNull(edge));
        // True only when a B-spline is present. A line or an ellipse gives 0 in out with status 0,
        // not an error.
        return Flag(out, SplineOf(AcisOrNull(edge)) != nullptr);
    });
}

int cax_Edge_CountSegment(cax_EDGE* edge, int* out) {
    return aci_CaxF([&] {
        NEED(CoedgeOf(edge));
        if (out) *out = aci_Edge::CountSegment(CoedgeOf(edge));
        return 0;
    });
}

// This function and the next three make no check of their own: the edge goes straight to aci_Edge,
// whose false result becomes status 1.
int cax_Edge_GetArcCenter(cax_EDGE* edge, cax_Point* out) {
    return aci_CaxF([&] { return aci_Edge::GetArcCenter(AcisOrNull(edge), out) ? 0 : 1; });
}

int cax_Edge_GetNormal(cax_EDGE* edge, cax_Vector* out) {
    return aci_CaxF([&] { return aci_Edge::GetNormal(AcisOrNull(edge), out) ? 0 : 1; });
}

int cax_Edge_GetMajorAxis(cax_EDGE* edge, cax_Vector* out) {
    return aci_CaxF([&] { return aci_Edge::GetMajorAxis(AcisOrNull(edge), out) ? 0 : 1; });
}

int cax_Edge_GetRadiusRatio(cax_EDGE* edge, double* out) {
    return aci_CaxF([&] { return aci_Edge::GetRadiusRatio(AcisOrNull(edge), out) ? 0 : 1; });
}

int cax_Edge_GetEllipseData(cax_EDGE* edge, double* ratio, cax_Point* centre, cax_Vector* majorAxis,
                            cax_Vector* normal, double* startAngle, double* endAngle) {
    return aci_CaxF([&] {
        SPAposition c;
        SPAunit_vector n;
        SPAvector major;
        double r = 0.0, a0 = 0.0, a1 = 0.0;
        // The kernel call lists the normal before the major axis, the reverse of this function's
        // parameters. It fills locals so that a failure leaves all six outputs untouched.
        if (!api_get_ellipse_parameters(AcisOrNull(edge), c, n, major, r, a0, a1).ok()) return 1;
        if (ratio) *ratio = r;
        Put(centre, c);
        Put(majorAxis, major);
        Put(normal, n);
        if (startAngle) *startAngle = a0;
        if (endAngle) *endAngle = a1;
        return 0;
    });
}

int cax_Edge_IsRational(cax_EDGE* edge, int* out) {
    return aci_CaxF([&] {
        const bs3_curve bs = SplineOf(AcisOrNull(edge));
        // A curve that is not a spline gives status 1 here, so 0 in out always means a spline that
        // is not rational.
        NEED(bs);
        return Flag(out, bs3_curve_rational(bs));
    });
}

// Three outcomes need telling apart. No curve gives status 1 and degree 0; a curve that is not a
// spline gives status 0 and degree 0; a cubic spline gives status 0 and degree 3. A spline
// reporting degree 0 counts as a failure.
int cax_Edge_GetDegree(cax_EDGE* edge, int* out) {
    return aci_CaxF([&] {
        if (out) *out = 0;
        NEED_CURVE(AcisOrNull(edge));
        const bs3_curve bs = SplineOf(AcisOrNull(edge));
        if (!bs) return 0;
        const int degree = bs3_curve_degree(bs);
        if (out) *out = degree;
        return degree == 0 ? 1 : 0;
    });
}

int cax_Edge_GetKnots(cax_EDGE* edge, cax_DoubleArray* knots, int* count) {
    return aci_CaxF([&] {
        // Cleared before any check, so every early return leaves a count of 0 and the caller need
        // not preset it.
        if (count) *count = 0;
        const bs3_curve bs = SplineOf(AcisOrNull(edge));
        NEED(bs);
        std::vector<double> k;
        bs3_curve_knots(bs, k);
        // Tested before the array is created, so an empty knot vector returns 1 without allocating
        // anything.
        NEED(!k.empty());
        if (knots) {
            *knots = cax_CreateDoubleArray(static_cast<int>(k.size()));
            for (std::size_t i = 0; i < k.size(); ++i) knots->values[i] = k[i];
        }
        if (count) *count = static_cast<int>(k.size());
        return 0;
    });
}

// The count is in points while the point array is sized in doubles: 4 control points give a count
// of 4 and an array of 12.
int cax_Edge_GetControlPoints(cax_EDGE* edge, cax_PointArray* points, cax_DoubleArray* weights, int* count) {
    return aci_CaxF([&] {
        if (count) *count = 0;
        const bs3_curve bs = SplineOf(AcisOrNull(edge));
        NEED(bs);
        std::vector<SPAposition> p;
        bs3_curve_control_points(bs, p);
        NEED(!p.empty());
        const int n = static_cast<int>(p.size());
        if (points) {
            *points = cax_CreatePointArray(3 * n);
            for (int i = 0; i < n; ++i) cax_PointArray_Set(points, i, p[i].x(), p[i].y(), p[i].z());
        }
        // Weights are delivered only for a rational spline. Otherwise the caller's struct is left
        // as it was although the status is 0, so it should be preset, or cax_Edge_IsRational asked
        // first.
        if (weights && bs3_curve_rational(bs)) {
            std::vector<double> w;
            bs3_curve_weights(bs, w);
            *weights = cax_CreateDoubleArray(n);
            // Bounded by both sizes, so neither the new array nor the weight vector is overrun if
            // their lengths differ.
            for (int i = 0; i < n && i < static_cast<int>(w.size()); ++i) weights->values[i] = w[i];
        }
        if (count) *count = n;
        return 0;
    });
}

int cax_Edge_IsPeriodic(cax_EDGE* edge, int* out) {
    return aci_CaxF([&] {
        EDGE* e = AcisOrNull(edge);
        NEED(e);
        // With a coedge the question goes to aci_Edge; a free edge falls back on the curve's own
        // periodic flag, and an edge without a curve answers 0.
        if (e->coedge()) return Flag(out, aci_Edge::IsPeriodic(e->coedge()));
        const curve* c = CurveOf(e);
        return Flag(out, c && c->periodic());
    });
}

// Has no fallback for a free edge, unlike cax_Edge_IsPeriodic: without a coedge the status is 1
// and out is untouched.
int cax_Edge_IsCurvePeriodic(cax_EDGE* edge, int* out) {
    return aci_CaxF([&] {
        NEED(CoedgeOf(edge));
        return Flag(out, aci_Edge::IsCurvePeriodic(CoedgeOf(edge)));
    });
}

int cax_Edge_IsRevolved(cax_EDGE* edge, cax_Vector* axis, cax_Point* point, int* out) {
    return aci_CaxF([&] {
        // axis and point are inputs here and are dereferenced below, so both are required; only
        // out receives a result.
        NEED(CoedgeOf(edge) && axis && point);
        return Flag(out, aci_Edge::IsRevolved(CoedgeOf(edge), *axis, *point));
    });
}

// --- topology and classification ---------------------------------------------------------------

int cax_Edge_GetCoedge(cax_EDGE* edge, cax_COEDGE* out) {
    return aci_CaxN([&] {
        NEED(CoedgeOf(edge));
        if (out) *out = Cax(CoedgeOf(edge));
        return 0;
    });
}

// Lists the first coedge and then the ring of partners around the edge. With coedges A, B, C the
// walk adds all three and stops when C's partner is A again.
int cax_Edge_GetCoedges(cax_EDGE* edge, cax_ENTITY_LIST* out) {
    return aci_CaxN([&] {
        COEDGE* first = CoedgeOf(edge);
        NEED(first);
        ENTITY_LIST list;
        for (COEDGE* c = first; c;) {
            list.add(c);
            // Advancing before the tests lets a null partner end the loop, so an edge with a
            // single coedge gives a list of one. The limit below ends the walk once more than
            // 1,000,000 coedges are listed.
            c = c->partner();
            if (c == first) break;
            if (list.count() > 1000000) break;
        }
        if (out) Cax(list, out);
        return 0;
    });
}

// An ENTITY_LIST keeps an entity once, so two coedges of the same edge yield a single entry and
// the result can be shorter than the input.
int cax_Edge_GetEdgesFromCoedges(cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* out) {
    return aci_CaxN([&] {
        NEED(coedges);
        ENTITY_LIST edges;
        for (int i = 0; i < coedges->count && coedges->items; ++i) {
            // Null entries, entities that are not coedges and coedges without an edge are skipped
            // rather than reported; if nothing remains, the list is empty and the status is still
            // 0.
            ENTITY* c = coedges->items[i];
            if (c && is_COEDGE(c) && static_cast<COEDGE*>(c)->edge()) edges.add(static_cast<COEDGE*>(c)->edge());
        }
        if (out) Cax(edges, out);
        return 0;
    });
}

int cax_Edge_IsSenseReversed(cax_EDGE* edge, int* out) {
    return aci_CaxF([&] {
        NEED(AcisOrNull(edge));
        return Flag(out, aci_Edge::IsSenseReversed(AcisOrNull(edge)));
    });
}

int cax_Edge_IsWire(cax_EDGE* edge, int* out) {
    return aci_CaxN([&] {
        // An edge without a coedge cannot be classified and gives status 1, which is different
        // from a 0 in out.
        NEED(CoedgeOf(edge));
        return Flag(out, aci_Edge::IsWire(CoedgeOf(edge)));
    });
}

int cax_Edge_IsSolid(cax_EDGE* edge, int* out) {
    return aci_CaxN([&] {
        NEED(CoedgeOf(edge));
        return Flag(out, aci_Edge::IsSolid(CoedgeOf(edge)));
    });
}

int cax_Edge_SelectEdgeByFeatAngle(cax_EDGE* edge, double limit, cax_ENTITY_LIST* out, cax_ENTITY_LIST* allowed) {
    return aci_CaxF([&] {
        NEED(CoedgeOf(edge));
        ENTITY_LIST restriction, selected;
        // A null allowed list leaves the restriction empty, so it acts exactly like passing an
        // empty list.
        if (allowed) Acis(allowed, restriction);
        aci_Edge::SelectEdgeByFeatAngle(CoedgeOf(edge), limit, selected, restriction);
        if (out) Cax(selected, out);
        return 0;
    });
}

// The status is the answer: 0 means the entity is a TEDGE, 1 means it is not or the handle is
// null.
int cax_Entity_Is_Tedge(cax_ENTITY* entity) {
    return aci_CaxN([&] {
        const ENTITY* e = entity ? Acis(entity) : nullptr;
        return (e && is_TEDGE(e)) ? 0 : 1;
    });
}

int cax_Entity_Tedge_Tolerance(cax_ENTITY* entity, double* out) {
    return aci_CaxF([&] {
        const ENTITY* e = entity ? Acis(entity) : nullptr;
        // The type test has to precede the cast, because only a TEDGE carries the tolerance read
        // below; an ordinary edge gives 1.
        NEED(e && is_TEDGE(e));
        if (out) *out = static_cast<const TEDGE*>(e)->get_tolerance();
        return 0;
    });
}
