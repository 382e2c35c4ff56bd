// The foot of a point reached from a known foot nearby: what a mesher asks when it moves a node a
// little, where the general projection's search over the whole surface (a grid of the surface
// rebuilt from its poles, span by span) costs a millisecond a point on a spline of many poles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/geom/geom_surface.h"

namespace {

// Newton steps before the iteration counts as not converging.
constexpr int kMostSteps = 30;
// A step this short against the resolution ends the iteration.
constexpr double kStepEnd = 1e-3;
// The trust region's radius as a multiple of the point's distance from the known foot: the
// nearest foot lies within twice that distance of it.
constexpr double kReach = 2.0;
// What a converged foot may keep of the offset along the tangent plane, as a share of its
// distance: the foot is perpendicular to within this.
constexpr double kPerpendicular = 1e-6;

double dot(const SPAvector& a, const SPAvector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
SPAvector sub(const SPAposition& a, const SPAposition& b) {
    return SPAvector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
SPAvector along(const SPAvector& su, const SPAvector& sv, double du, double dv) {
    return SPAvector(du * su.x() + dv * sv.x(), du * su.y() + dv * sv.y(), du * su.z() + dv * sv.z());
}

}  // namespace

bool surface::point_perp_near(const SPAposition& p, const SPApar_pos& near, SPAposition& foot, SPApar_pos& uv,
                              const SPApar_box* box) const {
    const double pu = param_period_u(), pv = param_period_v();
    const SPAinterval ur = box && !box->empty() ? box->u_range() : param_range_u();
    const SPAinterval vr = box && !box->empty() ? box->v_range() : param_range_v();
    const double inf = std::numeric_limits<double>::infinity();
    const double u1 = pu <= 0.0 && ur.bounded_below() ? ur.start_pt() : -inf;
    const double u2 = pu <= 0.0 && ur.bounded_above() ? ur.end_pt() : inf;
    const double v1 = pv <= 0.0 && vr.bounded_below() ? vr.start_pt() : -inf;
    const double v2 = pv <= 0.0 && vr.bounded_above() ? vr.end_pt() : inf;

    SPApar_pos q = near;
    SPAposition s;
    SPAvector d1[2], d2[3];
    eval(q, s, d1, d2);
    const SPAposition start = s;
    const double r0 = sub(s, p).len();
    const double radius = kReach * r0 + SPAresabs;
    double r = r0;
    bool converged = r0 <= kStepEnd * SPAresabs;
    for (int it = 0; it < kMostSteps && !converged; ++it) {
        const SPAvector d = sub(s, p);
        const SPAvector &su = d1[0], &sv = d1[1];
        const double g1 = dot(su, d), g2 = dot(sv, d);
        // Newton's step on half the squared distance; where its Hessian is not positive (the
        // point beyond a centre of curvature) the Gauss-Newton one, on the tangent plane.
        double a11 = dot(su, su) + dot(d2[0], d), a12 = dot(su, sv) + dot(d2[1], d), a22 = dot(sv, sv) + dot(d2[2], d);
        double det = a11 * a22 - a12 * a12;
        if (!(a11 > 0.0 && det > 1e-14 * a11 * a22)) {
            a11 = dot(su, su), a12 = dot(su, sv), a22 = dot(sv, sv);
            det = a11 * a22 - a12 * a12;
        }
        // A singular point (a pole, an apex): the tangent plane is lost there.
        if (!(a11 > 0.0 && a22 > 0.0 && det > 1e-14 * a11 * a22)) return false;
        double du = -(a22 * g1 - a12 * g2) / det, dv = -(a11 * g2 - a12 * g1) / det;
        const double len = along(su, sv, du, dv).len();
        if (len > radius) {
            du *= radius / len;
            dv *= radius / len;
        }
        // The step shortened until the distance falls (the region of trust shrinks with it).
        SPApar_pos next;
        SPAposition sn;
        SPAvector n1[2], n2[3];
        bool fell = false;
        for (int half = 0; half < 12 && !fell; ++half, du *= 0.5, dv *= 0.5) {
            next = SPApar_pos(std::clamp(q.u + du, u1, u2), std::clamp(q.v + dv, v1, v2));
            eval(next, sn, n1, n2);
            const double rn = sub(sn, p).len();
            fell = rn <= r + kStepEnd * SPAresabs;
            if (fell) r = rn;
        }
        if (!fell) return false;
        const double moved = sub(sn, s).len();
        q = next;
        s = sn;
        d1[0] = n1[0], d1[1] = n1[1];
        d2[0] = n2[0], d2[1] = n2[1], d2[2] = n2[2];
        converged = moved <= kStepEnd * SPAresabs;
    }
    if (!converged) return false;
    // Perpendicular, or on the surface: a foot held on the box's rim with the point beyond it
    // is not the foot.
    const SPAvector d = sub(s, p);
    const double dl = d.len();
    if (dl > SPAresabs) {
        for (const SPAvector& t : d1) {
            const double tl = t.len();
            if (tl > 0.0 && std::fabs(dot(t, d)) > kPerpendicular * tl * dl) return false;
        }
    }
    // The nearest foot is no further from p than near was, so within twice that of near.
    if (dl > r0 + SPAresabs || sub(s, start).len() > radius + SPAresabs) return false;
    if (pu > 0.0) q.u = reduce_to_range(param_range_u(), pu, q.u);
    if (pv > 0.0) q.v = reduce_to_range(param_range_v(), pv, q.v);
    if (pu > 0.0 || pv > 0.0) eval(q, s);
    foot = s;
    uv = q;
    return true;
}
