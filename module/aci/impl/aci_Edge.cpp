/*
 * Evaluates, measures, divides and classifies edges of the kernel model, and selects chains of
 * them by angle. Most queries turn the entity into an edge with aci_Coedge::ToEdge and take its
 * curve from CurveOf; a null curve leads to the method's neutral answer. Evaluation works in the
 * curve's own parameters, so GetParamRange, which converts from the edge's direction, is the base
 * for lengths, fractions and range checks. DivideChain builds on GetLength and
 * DiscretizeAtSpacing, and passes the point blocks on to its caller. Methods that may raise kernel
 * errors run in brackets and copy results out afterwards or at the end.
 */
#include "aci/impl/aci_Edge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/aio/aio_Streams.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Util.h"
#include "kernel/edge_geom.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_intersect.h"
#include "kernel/occ/occ_query.h"
#include "kernel/topology.h"

namespace {

// The single guard for missing edges and missing geometry that most methods here rely on before
// they touch a curve.
const curve* CurveOf(const EDGE* edge) { return (edge && edge->geometry()) ? &edge->geometry()->equation() : nullptr; }

// Output pointers are optional throughout; a null one is skipped.
void Put(cax_Point* out, const SPAposition& p) {
    if (out) *out = cax_Point{p.x(), p.y(), p.z()};
}

void Put(cax_Vector* out, const SPAvector& v) {
    if (out) *out = cax_Vector{v.x(), v.y(), v.z()};
}

SPAposition Pos(const cax_Point& p) { return SPAposition(p.x, p.y, p.z); }

// The block belongs to whoever receives it and goes back with mem_Free.
double* NewBlock(const double* xyz) {
    double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
    block[0] = xyz[0];
    block[1] = xyz[1];
    block[2] = xyz[2];
    return block;
}

double BlockDistance(const void* a, const void* b) {
    const double* p = static_cast<const double*>(a);
    const double* q = static_cast<const double*>(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Clearing after the release keeps the array from holding pointers to freed blocks.
void FreeBlocks(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

// Circles pass as well, being ellipses with a radius ratio of 1.
const ellipse* EllipseOf(const ENTITY* entity) {
    const curve* c = CurveOf(aci_Coedge::ToEdge(entity));
    return (c && c->type() == ellipse_type) ? static_cast<const ellipse*>(c) : nullptr;
}

// A sheet has two sides that both face the outside, so it bounds no material.
bool IsSheetFace(const FACE* f) { return f && f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE; }

bool Zero(double v) { return cax_RealEqual(v, 0.0, cax_Util_Get_LinTol()); }

}  // namespace

// --- parameters ------------------------------------------------------------------------------------

double aci_Edge::GetStartParam(const EDGE* edge) { return edge ? edge->start_param() : 0.0; }

double aci_Edge::GetEndParam(const EDGE* edge) { return edge ? edge->end_param() : 0.0; }

// Gives the edge's range in the parameters of the underlying curve. The outputs stay untouched
// without an edge or with an empty range, which is why callers set them to 0 beforehand.
void aci_Edge::GetParamRange(const ENTITY* entity, double* lo, double* hi) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    if (!edge) return;
    const SPAinterval r = edge->param_range();
    if (r.empty()) return;
    double s = r.start_pt(), e = r.end_pt();
    // A reversed edge runs against its curve, so its parameters are the curve's negated. An edge
    // range of 2 to 5 becomes -5 to -2; swapping the ends as well keeps the low value first.
    if (edge->sense() == REVERSED) {
        const double t = -e;
        e = -s;
        s = t;
    }
    if (lo) *lo = s;
    if (hi) *hi = e;
}

bool aci_Edge::IsSenseReversed(const EDGE* edge) { return edge && edge->sense() == REVERSED; }

// The range of the whole curve, not of the part the edge uses. Locals take the values so that a
// kernel error leaves the outputs unchanged.
void aci_Edge::GetCurveParamRange(const COEDGE* coedge, double* start, double* end) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    if (!c) return;
    double s = 0.0, e = 0.0;
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome&) {
        const SPAinterval range = c->param_range();
        s = range.start_pt();
        e = range.end_pt();
    });
    if (!r.ok()) return;
    if (start) *start = s;
    if (end) *end = e;
}

// --- evaluation ------------------------------------------------------------------------------------

void aci_Edge::EvalPosition(const ENTITY* entity, double t, cax_Point* out) {
    const curve* c = CurveOf(aci_Coedge::ToEdge(entity));
    if (c) Put(out, c->eval_position(t));
}

// The tangent follows the curve, so on a reversed edge it points against the edge's direction.
void aci_Edge::GetUnitTangent(const ENTITY* entity, double t, cax_Vector* out) {
    const curve* c = CurveOf(aci_Coedge::ToEdge(entity));
    if (c) Put(out, c->eval_direction(t));
}

// Finds the point at the fraction s of the arc length, not of the parameter range, by a damped
// Newton search. The fraction counts from the low curve parameter, so for a reversed edge s = 0 is
// at its end vertex.
void aci_Edge::EvalPoint(const ENTITY* entity, double s, cax_Point* out, double* tOut) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    const curve* c = CurveOf(edge);
    if (!c) return;
    double lo = 0.0, hi = 0.0;
    GetParamRange(edge, &lo, &hi);
    // The first guess treats length as proportional to the parameter, which is already exact on a
    // straight line.
    double t = (1.0 - s) * lo + s * hi;
    if (tOut) *tOut = t;
    const double target = s * c->length(lo, hi);
    double err = target - c->length(lo, t);
    const double half = 0.5 * cax_Util_Get_LinTol();
    const double low = std::min(lo, hi), high = std::max(lo, hi);
    // Stops within half the linear tolerance or after five steps, so a difficult curve gives its
    // best approximation rather than a failure.
    for (int k = 0; std::fabs(err) > half && k < 5; ++k) {
        const double v = c->eval_deriv(t).len();
        // A zero speed would make the division below meaningless; the negated test also catches a
        // NaN.
        if (!(v > 0.0)) break;
        // The derivative of arc length is the speed, so length error over speed is the Newton
        // step. A shortfall of 0.5 at speed 2.5 moves the parameter by 0.2.
        const double d = err / v;
        double f = 1.0;
        double cand = t, candErr = err;
        bool converged = false;
        for (int j = 0;;) {
            // The clamp keeps trial parameters on the edge. At an end, a step pointing outwards
            // shrinks to nothing and the test below stops the search.
            cand = std::clamp(t + f * d, low, high);
            if (v * std::fabs(cand - t) < half) {
                converged = true;   // the step no longer moves the point
                break;
            }
            candErr = target - c->length(lo, cand);
            f /= 2.0;
            ++j;
            // Rejects a step that jumps past the target and lands almost as far away. With an
            // error of 1.0, a trial error of -0.9 is retried at half the step, while -0.7 is
            // accepted. The fifth trial is accepted regardless.
            const bool overshot = candErr * err < 0.0 && std::fabs(candErr) > 0.8 * std::fabs(err);
            if (!(overshot && j < 5)) break;
        }
        if (converged) break;
        t = cand;
        err = candErr;
    }
    Put(out, c->eval_position(t));
    if (tOut) *tOut = t;
}

// Halfway by length, which on an unevenly parametrised curve differs from the middle parameter.
void aci_Edge::GetMidPoint(const ENTITY* entity, cax_Point* out) { EvalPoint(entity, 0.5, out, nullptr); }

// The reverse of EvalPoint: turns a curve parameter into a fraction of the edge's length. With a
// total of 8 and a part of 2 the answer is 0.25. A part longer than the edge gives false.
bool aci_Edge::EvalNormalizedParam(const ENTITY* entity, double t, double* fraction) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    const curve* c = CurveOf(edge);
    if (!c) return false;
    double lo = 0.0, hi = 0.0;
    GetParamRange(edge, &lo, &hi);
    const double total = c->length(lo, hi);
    const double part = c->length(lo, t);
    if (part > total) return false;
    // An edge shorter than the tolerance has no useful fraction; 0 avoids dividing by almost
    // nothing.
    if (fraction) *fraction = total < cax_Util_Get_LinTol() ? 0.0 : part / total;
    return true;
}

// Tests the point against the whole curve, not the edge's bounds. The parameter is written even
// when the answer is false, so check the answer before using it.
bool aci_Edge::FindParameter(const ENTITY* entity, double /*unused*/, const cax_Point& point, double* t) {
    const curve* c = CurveOf(aci_Coedge::ToEdge(entity));
    if (!c) return false;
    const SPAposition p = Pos(point);
    const double guess = c->param(p);
    double actual = guess;
    // Read on every call: the variable's presence alone selects the fixed tolerance.
    const bool ok = std::getenv("TOL") ? c->test_point_tol(p, 0.001, &guess, &actual)
                                       : c->test_point(p, &guess, &actual);
    if (t) *t = actual;
    return ok;
}

double aci_Edge::EvalParam(const ENTITY* entity, const cax_Point& point) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    const curve* c = CurveOf(edge);
    if (!c) return 0.0;
    double t = c->param(Pos(point));
    // Without a period there is no other equivalent parameter to choose, so the value goes back
    // unchecked even when it lies outside the edge.
    if (!c->periodic()) return t;
    double lo = 0.0, hi = 0.0;
    GetParamRange(edge, &lo, &hi);
    // The parameter goes in by address together with the period, and its value after the call is
    // what is returned. The out-of-range result 1 is recorded as a message but does not change the
    // return.
    if (aci_Coedge::ClassifyParam(&t, lo, hi, c->param_period()) == 1)
        aci_StoreErrorMessage("aci_Coedge::EvalParam param out of range");
    return t;
}

// Drops a perpendicular from the point onto the curve. The guess point is turned into a parameter
// that steers the search when useGuess is set, which matters where several feet exist.
bool aci_Edge::EvalFootParam(const ENTITY* entity, const cax_Point& point, const cax_Point& guess, cax_Point* foot,
                             double* tOut, bool useGuess) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    const curve* c = CurveOf(edge);
    if (!c) return false;
    bool answer = false;
    const outcome r = aci_InQueryBracket([&](outcome&) {
        const double g = c->param(Pos(guess));
        SPAposition f;
        SPAunit_vector tangent;
        double t = 0.0;
        c->point_perp(Pos(point), f, tangent, useGuess ? &g : nullptr, &t);
        answer = true;
        if (c->periodic()) {
            double lo = 0.0, hi = 0.0;
            GetParamRange(edge, &lo, &hi);
            if (aci_Coedge::ClassifyParam(&t, lo, hi, c->param_period()) == 1) {
                aci_StoreErrorMessage("aci_Coedge::EvalFootParam param out of range");
                // Out of range makes the answer false, yet the foot and parameter are still
                // written below.
                answer = false;
            }
        }
        Put(foot, f);
        if (tOut) *tOut = t;
    });
    if (!r.ok()) {
        aci_StoreAcisError(r.error_number());
        return false;
    }
    return answer;
}

// The closest point is reported even when the point lies too far away to count as contained; only
// a failed kernel call leaves it unwritten.
bool aci_Edge::PointContained(ENTITY* entity, const cax_Point& point, cax_Point* foot) {
    SPAposition closest;
    double d = 0.0;
    const outcome r = aci_InModifyBracket(
        [&](outcome& result) { result = api_entity_point_distance(entity, Pos(point), closest, d); });
    // Without an answer of the kernel there is no foot point to give.
    if (!r.ok()) return false;
    Put(foot, closest);
    return std::fabs(d) <= cax_Util_Get_LinTol();
}

int aci_Edge::EvalPointIn(EDGE* edge, const cax_Point& point) {
    return aci_Coedge::ClassifyPointOnEdge(edge, point, "Error : failed to establish point in edge relationship");
}

// --- lengths, spacing, chains -------------------------------------------------------------------

double aci_Edge::GetLength(const ENTITY* entity) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    if (!CurveOf(edge)) return 0.0;
    double lo = 0.0, hi = 0.0;
    GetParamRange(edge, &lo, &hi);
    return aci_Coedge::EvalBoundedLength(edge, lo, hi);
}

// Measured from the low curve parameter, so on a reversed edge the length counts from the end
// vertex.
double aci_Edge::GetLengthTo(const ENTITY* entity, double t) {
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    if (!CurveOf(edge)) return 0.0;
    double lo = 0.0, hi = 0.0;
    GetParamRange(edge, &lo, &hi);
    return aci_Coedge::EvalBoundedLength(edge, lo, t);
}

// Resamples the edge's facet points to gaps near h, keeping both end points. On success the array
// is refilled with new blocks owned by the caller; blocks it held before are dropped, not freed.
// The early failures leave it untouched.
bool aci_Edge::DiscretizeAtSpacing(const ENTITY* entity, double h, aci_DynArray<void*>& points) {
    // A spacing of 0 or less would insert points without end.
    if (!(h > 0.0)) return false;
    const EDGE* edge = aci_Coedge::ToEdge(entity);
    if (!CurveOf(edge)) return false;
    const double length = GetLength(edge);
    aci_DynArray<void*> facets;
    aci_Coedge::GetFacets(edge, 0.001 * length, facets, false);
    const int m = facets.Count();
    if (m < 1) return false;
    // Number of whole spacings that fit. A length of 10 with h = 3 gives 3, so a straight edge is
    // cut into three steps of about 3.33, never below h.
    const int k = static_cast<int>(std::floor(length / h));
    const bool detailed = cax_GetDebugFlag() >= 2;
    if (detailed) aio_cout << "discretized points on edge\n" << "from ACIS: " << m << "\n" << "requested :" << k + 1 << "\n";

    points.Clear();
    const double* first = static_cast<const double*>(facets[0]);
    points.Append(NewBlock(first));
    if (m == 2 && k > 1) {
        // A straight facet: divided evenly.
        const double* last = static_cast<const double*>(facets[1]);
        for (int i = 1; i < k; ++i) {
            double p[3];
            for (int a = 0; a < 3; ++a) p[a] = first[a] + i * (last[a] - first[a]) / k;
            points.Append(NewBlock(p));
        }
    } else {
        for (int j = 1; j < m - 1;) {
            // Measures from the last point put out, not from the previous facet point, so skipped
            // facets add up to a longer gap.
            const double* a = static_cast<const double*>(points[points.Count() - 1]);
            const double* f = static_cast<const double*>(facets[j]);
            const double v[3] = {f[0] - a[0], f[1] - a[1], f[2] - a[2]};
            const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // With h = 1, a facet point 0.8 away is skipped (0.88 < 1). One 2 away is too far (1 <
            // 1.4), so a point is inserted at distance 1. From there it is 1 away and is taken
            // itself.
            if (1.1 * len < h) {
                ++j;
            } else if (h < 0.7 * len) {
                // The new point lies on the chord towards the facet point. The index stays, so the
                // same facet point is measured again from the new position; each insertion brings
                // it nearer by h, which ends the loop.
                const double p[3] = {a[0] + h * v[0] / len, a[1] + h * v[1] / len, a[2] + h * v[2] / len};
                points.Append(NewBlock(p));
                if (detailed) aio_cout << "inserted a point\n" << "distance on edge " << h << "\n";
            } else {
                points.Append(NewBlock(f));
                if (detailed) aio_cout << "distance on edge " << len << "\n";
                ++j;
            }
        }
    }
    // The end point is added whatever its distance, so the last gap can be shorter than the
    // others.
    points.Append(NewBlock(static_cast<const double*>(facets[m - 1])));
    if (detailed) aio_cout << "modified: " << points.Count() << "\n";
    // The result holds copies of the facet points, so the facet blocks can all be released.
    FreeBlocks(facets);
    return true;
}

namespace {
// True when the chain's first edge meets the second edge at its start vertex only, so that the
// chain leaves the first edge through its start.
bool FirstEdgeRunsBackward(const ENTITY_LIST& edges) {
    // A single edge has no neighbour to orient it and counts as forward. When both ends touch the
    // second edge, as in a ring of two, the answer is also false.
    if (edges.count() < 2) return false;
    const EDGE* a = aci_Coedge::ToEdge(edges[0]);
    const EDGE* b = aci_Coedge::ToEdge(edges[1]);
    if (!a || !b) return false;
    auto touches = [b](const VERTEX* v) { return v == b->start() || v == b->end(); };
    return touches(a->start()) && !touches(a->end());
}
}  // namespace

// Divides a chain of edges into about n equal spacings. The edges must be in chain order, but
// their directions may differ. The total need not come out at exactly n, since each edge is
// divided separately and keeps its own ends.
bool aci_Edge::DivideChain(const ENTITY_LIST& edges, int n, aci_DynArray<void*>& points, bool closed) {
    if (n <= 0 || edges.count() == 0) return false;
    double total = 0.0;
    for (int i = 0; i < edges.count(); ++i) total += GetLength(edges[i]);
    // A chain of length 0 would make the spacing walk endless.
    if (!(total > 0.0)) return false;
    points.Clear();
    points.Reserve(n);
    const double h = total / n;
    for (int i = 0; i < edges.count(); ++i) {
        // The last point of an edge is the first of the next, so it is left out at joints, and at
        // the end too when the chain closes. Four straight edges of length 5 with n = 20 give 5
        // points each: 20 when closed, 21 when open.
        const bool skipLast = closed || i != edges.count() - 1;
        aci_DynArray<void*> p;
        // An edge that cannot be divided contributes nothing and the walk goes on with the next.
        if (!DiscretizeAtSpacing(edges[i], h, p)) continue;
        const int m = p.Count();
        std::vector<bool> taken(static_cast<std::size_t>(m), false);
        // Taking a point moves its block to the result. The flags record this, so that the loop at
        // the end frees just the blocks left behind.
        auto take = [&](int j) {
            points.Append(p[j]);
            taken[static_cast<std::size_t>(j)] = true;
        };
        // The first edge runs with the chain when it ends where the second edge touches it.
        const bool forward = points.Count() == 0 ? i > 0 || !FirstEdgeRunsBackward(edges)
                                                 : BlockDistance(p[0], points[points.Count() - 1]) <=
                                                       BlockDistance(p[m - 1], points[points.Count() - 1]);
        // Later edges start from the end nearer to the last point taken. That point lies one step
        // before the joint, because the joint itself was left out, so the two distances are
        // compared instead of testing for coincidence.
        if (forward) {
            for (int j = 0; j < m - 1; ++j) take(j);
            if (!skipLast) take(m - 1);
        } else {
            // Runs the edge from its far end; here point 0 is the one shared with the next edge.
            for (int j = m - 1; j >= 1; --j) take(j);
            if (!skipLast) take(0);
        }
        for (int j = 0; j < m; ++j)
            if (!taken[static_cast<std::size_t>(j)]) mem_Free(p[j]);
    }
    if (cax_GetDebugFlag() >= 1)
        for (int i = 1; i < points.Count(); ++i)
            aio_cout << "distance on chain: " << BlockDistance(points[i - 1], points[i]) << "\n";
    return true;
}

// --- curve kinds and data ------------------------------------------------------------------------

int aci_Edge::GetCurveType(const ENTITY* entity) {
    const curve* c = CurveOf(aci_Coedge::ToEdge(entity));
    if (!c) return 0;
    // The answer 0 covers both an entity without a curve and a curve of another kind; 2 includes
    // circles.
    switch (c->type()) {
        case straight_type: return 1;
        case ellipse_type: return 2;
        case intcurve_type: return 3;
        default: return 0;
    }
}

bool aci_Edge::GetArcCenter(const ENTITY* entity, cax_Point* out) {
    const ellipse* e = EllipseOf(entity);
    if (!e) return false;
    Put(out, e->centre());
    return true;
}

bool aci_Edge::GetNormal(const ENTITY* entity, cax_Vector* out) {
    const ellipse* e = EllipseOf(entity);
    if (!e) return false;
    Put(out, e->normal());
    return true;
}

// The vector is not normalised: its length is the major radius.
bool aci_Edge::GetMajorAxis(const ENTITY* entity, cax_Vector* out) {
    const ellipse* e = EllipseOf(entity);
    if (!e) return false;
    Put(out, e->major_axis());
    return true;
}

bool aci_Edge::GetRadiusRatio(const ENTITY* entity, double* out) {
    const ellipse* e = EllipseOf(entity);
    if (!e) return false;
    if (out) *out = e->radius_ratio();
    return true;
}

// Counts the spans of a spline curve; other curves, and a missing curve, count as one segment.
int aci_Edge::CountSegment(const COEDGE* coedge) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    if (!c || c->type() != intcurve_type) return 1;
    return bs3_curve_nspans(static_cast<const intcurve*>(c)->cur());
}

bool aci_Edge::IsCurvePeriodic(const COEDGE* coedge) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    return c && c->periodic();
}

// A half circle lies on a periodic curve but is not periodic itself: the edge must also begin and
// end at the same vertex.
bool aci_Edge::IsPeriodic(const COEDGE* coedge) {
    return coedge && coedge->start() == coedge->end() && IsCurvePeriodic(coedge);
}

// True for a circular edge that a rotation about the axis maps onto itself. The axis should have
// unit length, since the cross products scale with it and are compared with the linear tolerance.
bool aci_Edge::IsRevolved(const COEDGE* coedge, const cax_Vector& axis, const cax_Point& point) {
    const ellipse* e = EllipseOf(coedge);
    if (!e || !cax_RealEqual(e->radius_ratio(), 1.0, cax_Util_Get_LinTol())) return false;
    const SPAvector a(axis.x, axis.y, axis.z);
    // Zero when the centre lies on the axis. For the axis (0, 0, 1) through the origin, the centre
    // (0, 0, 5) passes, while (2, 0, 5) gives (0, -2, 0) and fails.
    const SPAvector onAxis = (e->centre() - Pos(point)) * a;
    const SPAvector parallel = SPAvector(e->normal()) * a;
    return Zero(onAxis.x()) && Zero(onAxis.y()) && Zero(onAxis.z()) && Zero(parallel.x()) && Zero(parallel.y()) &&
           Zero(parallel.z());
}

// --- faces about the edge ------------------------------------------------------------------------

bool aci_Edge::IsWire(const COEDGE* coedge) { return coedge && !coedge->loop(); }

// Looks round the partner ring for a face that is not a sheet; one is enough.
bool aci_Edge::IsSolid(const COEDGE* coedge) {
    if (!coedge) return false;
    const COEDGE* c = coedge;
    // The ring ends at a null partner or back at the starting coedge. The guard bounds the walk
    // should the ring never return there.
    for (int guard = 0; c && guard < 1000000; ++guard) {
        const FACE* f = aci_Coedge::GetLoopFace(c);
        if (f && !IsSheetFace(f)) return true;
        c = c->partner();
        if (c == coedge) break;
    }
    return false;
}

// --- feature-angle selection ---------------------------------------------------------------------

void aci_Edge::SelectEdgeByFeatAngle(COEDGE* coedge, double limit, ENTITY_LIST& out, const ENTITY_LIST& restriction) {
    if (!coedge || !coedge->edge()) return;
    ENTITY_LIST list;
    list.add(coedge->edge());
    // The list grows while it is walked: neighbours found for one edge are visited in later
    // rounds. It ends because edges already listed are not added again.
    for (int i = 0; i < list.count(); ++i) GrowByFeatAngle(static_cast<EDGE*>(list[i]), limit, list, restriction);
    // Returns the coedge each edge names as its own, which for the starting edge may differ from
    // the coedge passed in.
    for (int i = 0; i < list.count(); ++i) out.add(static_cast<EDGE*>(list[i])->coedge());
}

void aci_Edge::GrowByFeatAngle(EDGE* edge, double limit, ENTITY_LIST& list, const ENTITY_LIST& restriction) {
    if (!edge) return;
    aci_InQueryBracket([&](outcome&) {
        const COEDGE* own = edge->coedge();
        // An edge without a partner coedge is a free boundary; from there the selection follows
        // other free edges and does not turn into the interior.
        const bool freeOnly = own && !own->partner();
        for (const bool atStart : {true, false}) {
            VERTEX* v = atStart ? edge->start() : edge->end();
            if (!v) continue;
            ENTITY_LIST around;
            api_q_edges_around_vertex(v, &around);
            // Points from the vertex into this edge at either end, the counterpart of the arriving
            // direction in IsSharpAtVertex.
            const SPAunit_vector leaving = atStart ? edge_start_dir(edge) : -edge_end_dir(edge);
            for (int i = 0; i < around.count(); ++i) {
                EDGE* n = static_cast<EDGE*>(around[i]);
                if (n == edge || list.lookup(n) >= 0) continue;
                const COEDGE* nc = n->coedge();
                // The restriction holds coedges, and a neighbour is looked up by its own coedge,
                // not by the edge. An empty list means no restriction.
                if (restriction.count() > 0 && restriction.lookup(const_cast<COEDGE*>(nc)) < 0) continue;
                if (freeOnly && nc && nc->partner()) continue;
                // The measured angle never exceeds a quarter turn, so a limit that large admits
                // all neighbours without measuring.
                if (limit >= M_PI / 2.0 || !IsSharpAtVertex(leaving, v, n, limit)) list.add(n);
            }
        }
    });
}

bool aci_Edge::IsSharpAtVertex(const SPAunit_vector& dir, const VERTEX* vertex, const EDGE* edge, double limit) {
    // The neighbour's direction running into the vertex, so a smooth continuation gives two equal
    // directions and an angle of 0.
    const SPAunit_vector arriving = vertex == edge->start() ? -edge_start_dir(edge) : edge_end_dir(edge);
    const double c = dir % arriving;
    // The absolute value folds the angle into 0 to a quarter turn, and the minimum keeps rounding
    // from pushing acos out of its domain. A cosine of 0.8 gives about 0.64, sharp for a limit of
    // 0.5; 0.9 gives about 0.45, not sharp.
    const double angle = std::acos(std::min(1.0, std::fabs(c)));
    return std::fabs(limit) < angle;
}

// --- intersections -----------------------------------------------------------------------------------

int aci_Edge::IntersectCurves(EDGE* a, EDGE* b, bool bounded, cax_Point** out) {
    curve_curve_int* inters = nullptr;
    const outcome r = api_intersect_curves(a, b, bounded ? TRUE : FALSE, inters);
    int n = 0;
    // Counting first lets the points go into one block of the right size.
    for (const curve_curve_int* x = inters; x; x = x->next) ++n;
    // The block passes to the caller. Without a hit, or after an error, the output pointer is not
    // written, so the returned count must be checked first. A null output just counts.
    if (r.ok() && n > 0 && out) {
        cax_Point* points = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point) * static_cast<std::size_t>(n)));
        int i = 0;
        for (const curve_curve_int* x = inters; x; x = x->next, ++i) Put(&points[i], x->int_point);
        *out = points;
    }
    // The intersection list belongs to this method and is released whether or not the points were
    // copied.
    delete_curve_curve_ints(inters);
    return r.ok() ? n : 0;
}
