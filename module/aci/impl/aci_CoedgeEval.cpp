// Coedge services of the kernel layer on the edge's curve: senses and parameter ranges,
// evaluation, the relation of a point to the edge, arc lengths and points at a distance.
#include <algorithm>
#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_CoedgeInternal.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "cax/impl/cax_Util.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

using aci_coedge::CurveOf;
using aci_coedge::FaceNormal;

namespace {

// A null out is skipped here, so the evaluators below can hand their output pointer on without
// testing it.
void Put(cax_Point* out, const SPAposition& p) {
    if (out) *out = cax_Point{p.x(), p.y(), p.z()};
}

void Put(cax_Vector* out, const SPAvector& v) {
    if (out) *out = cax_Vector{v.x(), v.y(), v.z()};
}

}  // namespace

// --- senses, ranges, classification ---------------------------------------------------------------

void aci_Coedge::GetParamRange(const COEDGE* coedge, double* start, double* end) {
    // Without an edge or with an empty range both outputs stay untouched, so callers set their own
    // defaults first.
    const EDGE* edge = coedge ? coedge->edge() : nullptr;
    if (!edge) return;
    SPAinterval r = edge->param_range();
    if (r.empty()) return;
    double s = r.start_pt(), e = r.end_pt();
    // The edge's range is measured along the edge, so a reversed edge needs its signs turned to
    // reach curve parameters. An edge range of 2 to 5 becomes -2 to -5; a reversed coedge then
    // swaps this to start -5, end -2. The negation must not reorder the ends, because start and
    // end follow the direction of travel, not size.
    if (edge->sense() == REVERSED) {
        s = -s;
        e = -e;
    }
    if (coedge->sense() == REVERSED) std::swap(s, e);
    if (start) *start = s;
    if (end) *end = e;
}

void aci_Coedge::GetPcurveParamRange(const COEDGE* coedge, double* start, double* end) {
    if (!HasPcurve(coedge)) return;
    double s = 0.0, e = 0.0;
    GetParamRange(coedge, &s, &e);
    // Negating when the coedge runs against the curve makes the result ascend along the coedge. A
    // coedge going from 5 down to 2 on the curve gets the pcurve range -5 to -2.
    if (!IsIncreasing(coedge)) {
        s = -s;
        e = -e;
    }
    if (start) *start = s;
    if (end) *end = e;
}

int aci_Coedge::ClassifyParam(double* t, double a, double b, double period) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    double v = *t;
    // Only one period is added or taken off, so a value further away stays outside. With a range
    // of 0 to 3 and period 6, t = -4 becomes 2 and counts as inside, while t = -10 becomes -4 and
    // returns 1.
    if (period != 0.0) {
        if (v < lo - SPAresabs)
            v += period;
        else if (v > hi + SPAresabs)
            v -= period;
        *t = v;
    }
    // The end zone scales with the range, not with a fixed tolerance. For 0 to 10, g is 0.01: 5
    // gives 0, 9.995 and 10.005 give 2, 10.02 gives 1. The inside test comes first, so a range of
    // zero length returns 0 for its single value and 1 for others.
    const double g = 0.001 * (hi - lo);
    if (lo + g <= v && v <= hi - g) return 0;
    if ((lo - g < v && v < lo + g) || (hi - g < v && v < hi + g)) return 2;
    return 1;
}

// --- evaluation -------------------------------------------------------------------------------------

void aci_Coedge::EvalPosition(const ENTITY* entity, cax_Point* out, double t) {
    // t goes to the curve as it is, with no sign change for a reversed edge; without a curve out
    // keeps its old value.
    const curve* c = CurveOf(ToEdge(entity));
    if (c) Put(out, c->eval_position(t));
}

void aci_Coedge::EvalTangent(const COEDGE* coedge, cax_Vector* out, double t) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    if (!c) return;
    SPAvector d = c->eval_direction(t);
    // The curve's direction is turned to follow the coedge. EvalCurvature needs no such step,
    // since a curvature vector is the same for both directions of travel.
    if (!IsIncreasing(coedge)) d = -d;
    Put(out, d);
}

void aci_Coedge::EvalCurvature(const COEDGE* coedge, cax_Vector* out, double t) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    if (c) Put(out, c->eval_curvature(t));
}

void aci_Coedge::EvalPcurvePositionUV(const COEDGE* coedge, cax_Point* out, double t) {
    // t is a pcurve parameter here, in the range given by GetPcurveParamRange, which can differ in
    // sign from the curve parameter of the same point.
    if (!HasPcurve(coedge) || !out) return;
    const pcurve& pc = coedge->geometry()->equation();
    if (pc.undefined()) return;
    SPApar_pos uv;
    pc.eval(t, uv);
    *out = cax_Point{uv.u, uv.v, 0.0};
}

double aci_Coedge::EvalParam(const ENTITY* entity, const cax_Point& point) { return aci_Edge::EvalParam(entity, point); }

void aci_Coedge::EvalPoint(const ENTITY* entity, double fraction, cax_Point* out, double* param) {
    aci_Edge::EvalPoint(ToEdge(entity), fraction, out, param);
}

bool aci_Coedge::EvalNormalizedParam(const COEDGE* coedge, double t, double* fraction) {
    return aci_Edge::EvalNormalizedParam(coedge ? coedge->edge() : nullptr, t, fraction);
}

bool aci_Coedge::EvalFootParam(const ENTITY* entity, const cax_Point& point, const cax_Point& guess, cax_Point* foot,
                               double* t, bool useGuess) {
    return aci_Edge::EvalFootParam(entity, point, guess, foot, t, useGuess);
}

int aci_Coedge::ClassifyPoint(const COEDGE* coedge, const cax_Point& point) {
    return ClassifyPointOnEdge(coedge ? coedge->edge() : nullptr, point,
                               "Error : failed to establish point in coedge relationship");
}

int aci_Coedge::ClassifyPointOnEdge(EDGE* edge, const cax_Point& point, const char* failureText) {
    const SPAposition p(point.x, point.y, point.z);
    point_entity_rel rel = point_outside_entity;
    // Creating, relating and deleting the point share one bracket. The relation's outcome is kept
    // aside until the point is deleted, so the point is removed even when the relation fails, and
    // that failure still reaches r.
    const outcome r = aci_InQueryBracket([&](outcome& result) {
        APOINT* temporary = nullptr;
        result = api_create_point(p, temporary);
        if (!result.ok()) return;
        const outcome related = api_ptent_rel(temporary, edge, rel);
        api_del_entity(temporary);
        result = related;
    });
    if (!r.ok()) {
        aci_StoreErrorMessage(failureText);
        return 1;
    }
    if (rel == point_outside_entity) return 1;
    // The vertices are tested before the range, so a point close to an end gives 2 even if its
    // parameter falls slightly outside lo to hi. An edge lacking a vertex skips that end's test.
    const double tol = cax_Util_Get_LinTol();
    if ((edge->start() && distance_to_point(edge->start()->position(), p) < tol) ||
        (edge->end() && distance_to_point(edge->end()->position(), p) < tol))
        return 2;
    const double t = aci_Edge::EvalParam(edge, point);
    double lo = 0.0, hi = 0.0;
    aci_Edge::GetParamRange(edge, &lo, &hi);
    return (t < lo || t > hi) ? 1 : 0;
}

double aci_Coedge::EvalBoundedLength(const ENTITY* entity, double t0, double t1) {
    const curve* c = CurveOf(ToEdge(entity));
    if (!c) return 0.0;
    // Sorting the parameters makes the order of t0 and t1 irrelevant: 5 and 2 measure the same
    // stretch as 2 and 5.
    return std::fabs(c->length(std::min(t0, t1), std::max(t0, t1)));
}

double aci_Coedge::EvalArcLengthParam(const COEDGE* coedge, double t0, double length) {
    const EDGE* edge = coedge ? coedge->edge() : nullptr;
    const curve* c = CurveOf(edge);
    if (!c) return t0;
    // A positive length moves along the coedge, so it is negated where the coedge runs against the
    // curve; a negative length moves backwards.
    double t = c->length_param(t0, IsIncreasing(coedge) ? length : -length);
    double a = 0.0, b = 0.0;
    GetParamRange(coedge, &a, &b);
    if (c->type() != intcurve_type) {
        // ClassifyParam is called for its shift by one period only; its classification is dropped,
        // and t may still lie outside the edge.
        if (c->periodic()) ClassifyParam(&t, a, b, c->param_period());
        return t;
    }
    const bs3_curve bs = static_cast<const intcurve*>(c)->cur();
    if (!bs3_curve_periodic(bs)) return t;
    // A parameter already within the edge's range, give or take SPAresabs, is returned as it is,
    // so one at an end is not moved to the other end of the period.
    if (std::min(a, b) - SPAresabs < t && t < std::max(a, b) + SPAresabs) return t;
    const double period = bs3_curve_range(bs).length();
    const SPAinterval range = edge->param_range();
    // The edge's range has the opposite sign to the curve parameter on a reversed edge, so t is
    // negated going in and the answer negated coming out. With range 2 to 5 and period 10, t = -13
    // goes in as 13, reduces to 3 and returns as -3.
    if (edge->sense() == REVERSED) return -reduce_to_range(range, period, -t);
    return reduce_to_range(range, period, t);
}

cax_Point aci_Coedge::EvalPointAtDistance(const COEDGE* coedge, cax_Point* out, double distance, double offset,
                                          bool percent) {
    cax_Point result{0.0, 0.0, 0.0};
    const EDGE* edge = coedge ? coedge->edge() : nullptr;
    const curve* c = CurveOf(edge);
    if (!c) {
        if (out) *out = result;
        return result;
    }
    // The coedge's start parameter in curve parameters.
    double t0 = coedge->sense() == REVERSED ? edge->end_param() : edge->start_param();
    // This yields the same start as GetParamRange, sign included, because EvalArcLengthParam
    // expects a curve parameter.
    if (edge->sense() == REVERSED) t0 = -t0;
    // As a percentage, distance refers to the whole edge: 25 on an edge of length 40 gives 10.
    const double s = percent ? distance * aci_Edge::GetLength(edge) * 0.01 : distance;
    const double t = EvalArcLengthParam(coedge, t0, s);
    const FACE* face = GetFace(coedge);
    // The offset applies only when another coedge shares the edge and the face has a surface;
    // otherwise the point stays on the curve.
    if (offset == 0.0 || !GetNextOnEdge(coedge) || !face || !face->geometry()) {
        Put(&result, c->eval_position(t));
    } else {
        SPAposition p;
        SPAvector d;
        c->eval(t, p, &d);
        // The tangent must follow the coedge, or the cross product below would point to the other
        // side of the edge.
        if (coedge->sense() != edge->sense()) d = -d;
        const SPAunit_vector n = FaceNormal(face, p);
        // Normal cross tangent lies in the face's tangent plane, at right angles to the edge. On a
        // curved face a step along it leaves the surface, so the stepped point is dropped back by
        // its perpendicular foot.
        const SPAunit_vector w = normalise(n * d);
        const SPAposition q = p + offset * w;
        SPAposition foot;
        face->geometry()->equation().point_perp(q, foot);
        Put(&result, foot);
    }
    if (out) *out = result;
    return result;
}

void aci_Coedge::GetStartPoint(const ENTITY* entity, cax_Point* out) {
    if (!entity) return;
    if (is_EDGE(entity)) {
        Put(out, static_cast<const EDGE*>(entity)->start_pos());
    } else if (is_COEDGE(entity)) {
        // For a coedge the point comes from its own vertex, so it follows the coedge's sense,
        // whereas an edge gives its own start. Without a vertex out is not written.
        const VERTEX* v = static_cast<const COEDGE*>(entity)->start();
        if (v) Put(out, v->position());
    }
}

void aci_Coedge::GetEndPoint(const ENTITY* entity, cax_Point* out) {
    if (!entity) return;
    if (is_EDGE(entity)) {
        Put(out, static_cast<const EDGE*>(entity)->end_pos());
    } else if (is_COEDGE(entity)) {
        const VERTEX* v = static_cast<const COEDGE*>(entity)->end();
        if (v) Put(out, v->position());
    }
}
