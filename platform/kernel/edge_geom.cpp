/*
 * Evaluates an edge's curve at the edge's ends to give directions of travel, curvatures and
 * ellipse data. The edge queries find the curve, map an end of the range to a curve parameter and
 * evaluate there; the coedge queries pick an edge end by their sense and delegate. A missing curve
 * or empty range yields a default vector in these queries, but an error in the ellipse call.
 */
#include "kernel/edge_geom.h"

#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

const curve* curve_of(const EDGE* edge) {
    return (edge && edge->geometry()) ? &edge->geometry()->equation() : nullptr;
}

// The curve parameter of the edge's start (start) or end, in the edge's own range.
bool end_param(const EDGE* edge, bool start, double& t) {
    const SPAinterval r = edge->param_range();
    if (r.empty()) return false;
    const double e = start ? r.start_pt() : r.end_pt();
    // A reversed edge runs against its curve, so the parameter is negated: range [2, 5] starts at
    // curve parameter -2 and ends at -5.
    t = edge->sense() == REVERSED ? -e : e;
    return true;
}

// Unit direction of travel along the edge at its start or end.
SPAunit_vector edge_dir(const EDGE* edge, bool start) {
    const curve* c = curve_of(edge);
    double t = 0.0;
    if (!c || !end_param(edge, start, t)) return SPAunit_vector();
    const SPAunit_vector d = c->eval_direction(t);
    return edge->sense() == REVERSED ? -d : d;
}

SPAvector edge_curv(const EDGE* edge, bool start) {
    const curve* c = curve_of(edge);
    double t = 0.0;
    if (!c || !end_param(edge, start, t)) return SPAvector();
    return c->eval_curvature(t);
}

}  // namespace

SPAunit_vector edge_start_dir(const EDGE* edge) { return edge_dir(edge, true); }
SPAunit_vector edge_end_dir(const EDGE* edge) { return edge_dir(edge, false); }

SPAunit_vector coedge_start_dir(const COEDGE* coedge) {
    if (!coedge) return SPAunit_vector();
    if (coedge->sense() == FORWARD) return edge_start_dir(coedge->edge());
    // A reversed coedge starts where its edge ends and leaves against the edge's arriving
    // direction, hence the minus.
    return -edge_end_dir(coedge->edge());
}

SPAunit_vector coedge_end_dir(const COEDGE* coedge) {
    if (!coedge) return SPAunit_vector();
    if (coedge->sense() == FORWARD) return edge_end_dir(coedge->edge());
    return -edge_start_dir(coedge->edge());
}

SPAvector coedge_start_curv(const COEDGE* coedge) {
    if (!coedge) return SPAvector();
    // Sense only selects the end here; unlike a tangent, curvature keeps its sign when travel is
    // reversed.
    return edge_curv(coedge->edge(), coedge->sense() == FORWARD);
}

SPAvector coedge_end_curv(const COEDGE* coedge) {
    if (!coedge) return SPAvector();
    return edge_curv(coedge->edge(), coedge->sense() != FORWARD);
}

outcome api_get_ellipse_parameters(EDGE* edge, SPAposition& centre, SPAunit_vector& normal, SPAvector& major_axis,
                                   double& radius_ratio, double& start_angle, double& end_angle, AcisOptions*) {
    API_NOP_BEGIN
        if (!edge) sys_error(kernel_err::NULL_ENTITY);
        const curve* c = curve_of(edge);
        if (!c || c->type() != ellipse_type) sys_error(kernel_err::WRONG_TYPE, edge);
        const ellipse& el = static_cast<const ellipse&>(*c);
        double a = 0.0, b = 0.0;
        if (!end_param(edge, true, a) || !end_param(edge, false, b)) sys_error(kernel_err::WRONG_TYPE, edge);
        // A reversed edge with range [1, 2] gives a = -1 and b = -2, which swap to -2 and -1.
        if (b < a) std::swap(a, b);
        centre = el.centre();
        normal = el.normal();
        major_axis = el.major_axis();
        radius_ratio = el.radius_ratio();
        start_angle = a;
        end_angle = b;
    API_NOP_END
    return result;
}
