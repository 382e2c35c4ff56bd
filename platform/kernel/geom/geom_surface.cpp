#include "kernel/geom/geom_surface.h"

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <ostream>

#include "kernel/geom/geom_elliptic_cone.h"
#include "kernel/geom/geom_occ.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBig = 1e99;

bool unbounded(double s) { return Precision::IsInfinite(s) || std::fabs(s) > kBig; }

// Handle parameter bounds.
struct occ_bounds {
    double U1, U2, V1, V2;
};
occ_bounds bounds_of(const Handle(Geom_Surface)& h) {
    occ_bounds b{};
    h->Bounds(b.U1, b.U2, b.V1, b.V2);
    return b;
}

// Our interval from the handle's interval [s1, s2] of the coordinate mapped by x = (s - o) / k.
SPAinterval map_interval(double s1, double s2, double k, double o) {
    const bool inf1 = unbounded(s1), inf2 = unbounded(s2);
    if (inf1 && inf2) return SPAinterval(interval_infinite);
    if (inf1 || inf2) {
        const double e = (inf1 ? s2 : s1);
        const double x = (e - o) / k;
        // Which side is bounded after mapping.
        const bool bounded_above = (inf1 && k > 0.0) || (inf2 && k < 0.0);
        return bounded_above ? SPAinterval(interval_finite_above, 0.0, x)
                             : SPAinterval(interval_finite_below, x, 0.0);
    }
    return SPAinterval((s1 - o) / k, (s2 - o) / k);
}

// Gauss-Newton refinement of the foot of p on the handle, in handle parameters, staying within
// the bounds of non-periodic finite directions.
void refine_foot(const Handle(Geom_Surface)& h, const gp_Pnt& p, double& U, double& V,
                 const occ_bounds& b, bool per_u, bool per_v) {
    for (int it = 0; it < 60; ++it) {
        gp_Pnt S;
        gp_Vec Su, Sv;
        h->D1(U, V, S, Su, Sv);
        const gp_Vec d(p, S);  // S - p
        const double a11 = Su.Dot(Su), a12 = Su.Dot(Sv), a22 = Sv.Dot(Sv);
        const double g1 = Su.Dot(d), g2 = Sv.Dot(d);
        const double det = a11 * a22 - a12 * a12;
        double du, dv;
        if (std::fabs(det) > 1e-30 * std::max(1.0, a11 * a22)) {
            du = -(a22 * g1 - a12 * g2) / det;
            dv = -(-a12 * g1 + a11 * g2) / det;
        } else if (a11 > 1e-30 && a22 <= 1e-30) {
            du = -g1 / a11;
            dv = 0.0;
        } else if (a22 > 1e-30 && a11 <= 1e-30) {
            du = 0.0;
            dv = -g2 / a22;
        } else {
            break;
        }
        // Damp very long steps.
        const double step = std::sqrt(du * du * a11 + dv * dv * a22);
        const double dist = d.Magnitude();
        if (step > 10.0 * std::max(dist, 1e-9) + 1.0) {
            const double f = (10.0 * std::max(dist, 1e-9) + 1.0) / step;
            du *= f;
            dv *= f;
        }
        U += du;
        V += dv;
        if (!per_u && !unbounded(b.U1)) U = std::max(U, b.U1);
        if (!per_u && !unbounded(b.U2)) U = std::min(U, b.U2);
        if (!per_v && !unbounded(b.V1)) V = std::max(V, b.V1);
        if (!per_v && !unbounded(b.V2)) V = std::min(V, b.V2);
        if (std::fabs(du) < 1e-15 * (1.0 + std::fabs(U)) && std::fabs(dv) < 1e-15 * (1.0 + std::fabs(V)))
            break;
        if (std::sqrt(du * du * a11 + dv * dv * a22) < 1e-13) break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
surface::surface(std::unique_ptr<geom_surface_impl> impl) : impl_(std::move(impl)) {}
surface::surface(const surface& other) : impl_(std::make_unique<geom_surface_impl>(*other.impl_)) {
    if (!impl_->h.IsNull()) impl_->h = Handle(Geom_Surface)::DownCast(impl_->h->Copy());
}
surface::~surface() = default;

surface& surface::negate() {
    impl_->nsign = -impl_->nsign;
    return *this;
}
bool surface::reversed() const { return impl_->nsign < 0.0; }

surface& surface::operator*=(const SPAtransf& t) {
    const gp_Trsf tr = occ_trsf(t);
    occ_guard(geom_error::eval_failed, "surface transform", [&] { impl_->h->Transform(tr); });
    return *this;
}

bool surface::periodic_u() const {
    const geom_surface_impl& m = *impl_;
    if (!m.u_lim.infinite()) return false;
    return m.swap ? m.h->IsVPeriodic() : m.h->IsUPeriodic();
}
bool surface::periodic_v() const {
    const geom_surface_impl& m = *impl_;
    if (!m.v_lim.infinite()) return false;
    return m.swap ? m.h->IsUPeriodic() : m.h->IsVPeriodic();
}
double surface::param_period_u() const {
    if (!periodic_u()) return 0.0;
    const geom_surface_impl& m = *impl_;
    return m.swap ? m.h->VPeriod() / std::fabs(m.sv) : m.h->UPeriod() / std::fabs(m.su);
}
double surface::param_period_v() const {
    if (!periodic_v()) return 0.0;
    const geom_surface_impl& m = *impl_;
    return m.swap ? m.h->UPeriod() / std::fabs(m.su) : m.h->VPeriod() / std::fabs(m.sv);
}
bool surface::closed_u() const {
    const geom_surface_impl& m = *impl_;
    if (!m.u_lim.infinite()) return false;
    return periodic_u() || (m.swap ? m.h->IsVClosed() : m.h->IsUClosed());
}
bool surface::closed_v() const {
    const geom_surface_impl& m = *impl_;
    if (!m.v_lim.infinite()) return false;
    return periodic_v() || (m.swap ? m.h->IsUClosed() : m.h->IsVClosed());
}

SPAinterval surface::param_range_u(const SPAbox& region) const {
    const geom_surface_impl& m = *impl_;
    SPAinterval r;
    if (!m.u_lim.infinite()) {
        r = m.u_lim;
    } else {
        const occ_bounds b = bounds_of(m.h);
        r = m.swap ? map_interval(b.V1, b.V2, m.sv, m.ov) : map_interval(b.U1, b.U2, m.su, m.ou);
    }
    if (r.finite() || region.empty() || !region.finite()) return r;
    // Unbounded direction limited by the box: the parameters of the box corners' feet.
    SPAinterval hull;
    for (int i = 0; i < 8; ++i) {
        const SPAposition c((i & 1) ? region.high().x() : region.low().x(),
                            (i & 2) ? region.high().y() : region.low().y(),
                            (i & 4) ? region.high().z() : region.low().z());
        hull |= SPAinterval(param(c).u);
    }
    return hull & r;
}

SPAinterval surface::param_range_v(const SPAbox& region) const {
    const geom_surface_impl& m = *impl_;
    SPAinterval r;
    if (!m.v_lim.infinite()) {
        r = m.v_lim;
    } else {
        const occ_bounds b = bounds_of(m.h);
        r = m.swap ? map_interval(b.U1, b.U2, m.su, m.ou) : map_interval(b.V1, b.V2, m.sv, m.ov);
    }
    if (r.finite() || region.empty() || !region.finite()) return r;
    SPAinterval hull;
    for (int i = 0; i < 8; ++i) {
        const SPAposition c((i & 1) ? region.high().x() : region.low().x(),
                            (i & 2) ? region.high().y() : region.low().y(),
                            (i & 4) ? region.high().z() : region.low().z());
        hull |= SPAinterval(param(c).v);
    }
    return hull & r;
}

SPApar_box surface::param_range(const SPAbox& region) const {
    return SPApar_box(param_range_u(region), param_range_v(region));
}

bool surface::singular_u(double u) const {
    // The line u = const collapses to a point.
    SPAinterval vr = param_range_v();
    if (!vr.finite()) vr = SPAinterval(-1.0, 1.0);
    const SPAposition p0 = eval_position(SPApar_pos(u, vr.start_pt()));
    for (int i = 1; i <= 6; ++i) {
        const SPAposition p = eval_position(SPApar_pos(u, vr.interpolate(i / 6.0)));
        if (!same_point(p, p0, SPAresabs)) return false;
    }
    return true;
}

bool surface::singular_v(double v) const {
    SPAinterval ur = param_range_u();
    if (!ur.finite()) ur = SPAinterval(-1.0, 1.0);
    const SPAposition p0 = eval_position(SPApar_pos(ur.start_pt(), v));
    for (int i = 1; i <= 6; ++i) {
        const SPAposition p = eval_position(SPApar_pos(ur.interpolate(i / 6.0), v));
        if (!same_point(p, p0, SPAresabs)) return false;
    }
    return true;
}

void surface::eval(const SPApar_pos& uv, SPAposition& pos, SPAvector* d1, SPAvector* d2) const {
    const geom_surface_impl& m = *impl_;
    double U, V;
    m.to_occ(uv, U, V);
    occ_guard(geom_error::eval_failed, "surface evaluation", [&] {
        gp_Pnt p;
        gp_Vec Su, Sv, Suu, Svv, Suv;
        if (d2) m.h->D2(U, V, p, Su, Sv, Suu, Svv, Suv);
        else if (d1) m.h->D1(U, V, p, Su, Sv);
        else m.h->D0(U, V, p);
        pos = spa_pos(p);
        // Chain rule to our parameters.
        const SPAvector dU = spa_vec(Su) * m.su, dV = spa_vec(Sv) * m.sv;
        if (d1) {
            d1[0] = m.swap ? dV : dU;
            d1[1] = m.swap ? dU : dV;
        }
        if (d2) {
            const SPAvector dUU = spa_vec(Suu) * (m.su * m.su), dVV = spa_vec(Svv) * (m.sv * m.sv);
            d2[0] = m.swap ? dVV : dUU;
            d2[1] = spa_vec(Suv) * (m.su * m.sv);
            d2[2] = m.swap ? dUU : dVV;
        }
    });
}

SPAposition surface::eval_position(const SPApar_pos& uv) const {
    SPAposition p;
    eval(uv, p);
    return p;
}

namespace {
// A nearby parameter pair towards the inside of the range (used where the surface is singular).
SPApar_pos nudge_inside(const surface& s, const SPApar_pos& uv, double eps) {
    SPApar_pos q = uv;
    const SPAinterval ur = s.param_range_u(), vr = s.param_range_v();
    auto inward = [eps](const SPAinterval& r, double x) {
        if (r.bounded_above() && x >= r.end_pt() - eps) return x - eps;
        if (r.bounded_below() && x <= r.start_pt() + eps) return x + eps;
        return x + eps;
    };
    if (s.singular_u(uv.u)) q.u = inward(ur, uv.u);
    if (s.singular_v(uv.v)) q.v = inward(vr, uv.v);
    if (q.u == uv.u && q.v == uv.v) {
        q.u = inward(ur, uv.u);
    }
    return q;
}
}  // namespace

SPAunit_vector surface::eval_normal(const SPApar_pos& uv) const {
    const geom_surface_impl& m = *impl_;
    auto at = [&](const SPApar_pos& q) -> SPAunit_vector {
        double U, V;
        m.to_occ(q, U, V);
        return occ_guard(geom_error::eval_failed, "surface normal", [&] {
            GeomLProp_SLProps props(m.h, U, V, 1, Precision::Confusion() * 1e-3);
            if (!props.IsNormalDefined()) return SPAunit_vector();
            return SPAunit_vector(spa_dir(props.Normal()) * m.nsign);
        });
    };
    SPAunit_vector n = at(uv);
    if (n.is_zero(0.5)) {
        // Singular point (apex, pole): the limit of the normal from inside.
        for (double eps : {1e-9, 1e-7, 1e-5}) {
            n = at(nudge_inside(*this, uv, eps));
            if (!n.is_zero(0.5)) break;
        }
    }
    return n;
}

surf_princurv surface::eval_prin_curv(const SPApar_pos& uv) const {
    const geom_surface_impl& m = *impl_;
    auto at = [&](const SPApar_pos& q, surf_princurv& out) -> bool {
        double U, V;
        m.to_occ(q, U, V);
        return occ_guard(geom_error::eval_failed, "surface curvature", [&] {
            GeomLProp_SLProps props(m.h, U, V, 2, Precision::Confusion() * 1e-3);
            if (!props.IsCurvatureDefined()) return false;
            // The engine's curvatures are negative where the surface bends away from its normal;
            // ours are positive there, and follow our sense.
            const double k1 = -m.nsign * props.MaxCurvature();
            const double k2 = -m.nsign * props.MinCurvature();
            gp_Dir dmax, dmin;
            if (props.IsUmbilic()) {
                gp_Vec Su = props.D1U();
                if (Su.Magnitude() < 1e-30) Su = props.D1V();
                const gp_Dir n = props.Normal();
                dmax = gp_Dir(Su);
                dmin = n.Crossed(dmax);
            } else {
                props.CurvatureDirections(dmax, dmin);
            }
            if (k1 >= k2) {
                out.cur1 = k1; out.dir1 = spa_dir(dmax);
                out.cur2 = k2; out.dir2 = spa_dir(dmin);
            } else {
                out.cur1 = k2; out.dir1 = spa_dir(dmin);
                out.cur2 = k1; out.dir2 = spa_dir(dmax);
            }
            return true;
        });
    };
    surf_princurv r;
    if (!at(uv, r)) {
        bool ok = false;
        for (double eps : {1e-9, 1e-7, 1e-5}) {
            if ((ok = at(nudge_inside(*this, uv, eps), r))) break;
        }
        if (!ok) throw geom_error(geom_error::eval_failed, "curvature undefined at this point");
    }
    return r;
}

void surface::eval_prin_curv(const SPApar_pos& uv, SPAunit_vector& dir1, double& cur1,
                             SPAunit_vector& dir2, double& cur2) const {
    const surf_princurv pc = eval_prin_curv(uv);
    dir1 = pc.dir1;
    cur1 = pc.cur1;
    dir2 = pc.dir2;
    cur2 = pc.cur2;
}

double surface::eval_curvature(const SPApar_pos& uv, const SPAunit_vector& dir) const {
    const surf_princurv pc = eval_prin_curv(uv);
    const double c = dir % pc.dir1, s = dir % pc.dir2;
    const double l2 = c * c + s * s;
    if (l2 <= 1e-30) return 0.0;
    return (pc.cur1 * c * c + pc.cur2 * s * s) / l2;
}

SPAunit_vector surface::point_normal(const SPAposition& p, const SPApar_pos* guess) const {
    return eval_normal(param(p, guess));
}
surf_princurv surface::point_prin_curv(const SPAposition& p, const SPApar_pos* guess) const {
    return eval_prin_curv(param(p, guess));
}

void surface::point_perp(const SPAposition& p, SPAposition& foot, SPAunit_vector& normal,
                         const SPApar_pos* guess, SPApar_pos* param_actual) const {
    const geom_surface_impl& m = *impl_;
    const gp_Pnt P = occ_pnt(p);
    const occ_bounds b = bounds_of(m.h);
    const bool per_U = m.h->IsUPeriodic(), per_V = m.h->IsVPeriodic();
    const SPAinterval ur = param_range_u(), vr = param_range_v();
    const double pu = param_period_u(), pv = param_period_v();

    // Candidates in our parameters.
    std::vector<SPApar_pos> cands;
    auto add_occ = [&](double U, double V) {
        SPApar_pos q = m.from_occ(U, V);
        if (pu > 0.0) q.u = reduce_to_range(ur, pu, q.u);
        if (pv > 0.0) q.v = reduce_to_range(vr, pv, q.v);
        if (!ur.contains(q.u, 1e-9) || !vr.contains(q.v, 1e-9)) return;  // outside our part
        cands.push_back(q);
    };
    std::vector<SPApar_pos> own;
    const bool closed_form = foot_candidates(p, own);
    for (SPApar_pos q : own) {
        if (pu > 0.0) q.u = reduce_to_range(ur, pu, q.u);
        if (pv > 0.0) q.v = reduce_to_range(vr, pv, q.v);
        cands.push_back(q);
    }
    if (!closed_form) occ_guard(geom_error::inversion_failed, "surface point_perp", [&] {
        if (m.h->IsKind(STANDARD_TYPE(geom_EllipticCone))) {
            // Starting points from the local frame, then refinement.
            Handle(geom_EllipticCone) ec = Handle(geom_EllipticCone)::DownCast(m.h);
            const gp_Ax3& ax = ec->Position();
            const gp_Vec d(ax.Location(), P);
            const double x = d.Dot(gp_Vec(ax.XDirection())), y = d.Dot(gp_Vec(ax.YDirection()));
            const double z = d.Dot(gp_Vec(ax.Direction()));
            const double U0 = std::atan2(y / ec->MinorRadius(), x / ec->MajorRadius());
            for (double U : {U0, U0 + kPi}) {
                double uu = U, vv = z / ec->AxialAdvance();
                refine_foot(m.h, P, uu, vv, b, true, false);
                add_occ(uu, vv);
            }
            return;
        }
        GeomAPI_ProjectPointOnSurf proj;
        if (unbounded(b.U1) || unbounded(b.U2) || unbounded(b.V1) || unbounded(b.V2))
            proj.Init(P, m.h);
        else
            proj.Init(P, m.h, b.U1, b.U2, b.V1, b.V2);
        for (int i = 1; i <= proj.NbPoints(); ++i) {
            double U, V;
            proj.Parameters(i, U, V);
            add_occ(U, V);
        }
    });
    if (guess) {
        // The local foot reached from the guess.
        double U, V;
        m.to_occ(*guess, U, V);
        occ_guard(geom_error::inversion_failed, "surface point_perp",
                  [&] { refine_foot(m.h, P, U, V, b, per_U, per_V); });
        add_occ(U, V);
    }
    // The engine's analytic projection does not serve the limited ranges of degenerate tori.
    const bool limited = !closed_form && (!m.u_lim.infinite() || !m.v_lim.infinite());
    if ((cands.empty() || limited) && ur.finite() && vr.finite()) {
        // No perpendicular foot inside our part (bounded surfaces, degenerate tori): nearest
        // grid point, refined.
        double best = std::numeric_limits<double>::infinity();
        SPApar_pos bq;
        const int n = 24;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const SPApar_pos q(ur.interpolate(double(i) / n), vr.interpolate(double(j) / n));
                const double d = distance_to_point_squared(eval_position(q), p);
                if (d < best) {
                    best = d;
                    bq = q;
                }
            }
        double U, V;
        m.to_occ(bq, U, V);
        occ_bounds lim = b;
        // Our limits in handle parameters.
        {
            double u1, v1, u2, v2;
            m.to_occ(SPApar_pos(ur.start_pt(), vr.start_pt()), u1, v1);
            m.to_occ(SPApar_pos(ur.end_pt(), vr.end_pt()), u2, v2);
            lim = occ_bounds{std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2)};
        }
        occ_guard(geom_error::inversion_failed, "surface point_perp",
                  [&] { refine_foot(m.h, P, U, V, lim, per_U && pu > 0.0, per_V && pv > 0.0); });
        add_occ(U, V);
        if (cands.empty()) cands.push_back(bq);
    }
    if (cands.empty()) {
        // Every point equally near (centre of a sphere) or no answer: the guess or the origin
        // of the range.
        cands.push_back(guess ? *guess
                              : SPApar_pos(ur.bounded_below() ? ur.start_pt() : 0.0,
                                           vr.bounded_below() ? vr.start_pt() : 0.0));
    }
    // Nearest candidate; with a guess, the candidate (periodic images included) nearest to the
    // guess among the nearest ones.
    double best = std::numeric_limits<double>::infinity();
    for (const SPApar_pos& q : cands) best = std::min(best, distance_to_point(eval_position(q), p));
    SPApar_pos chosen = cands.front();
    double chosen_d = std::numeric_limits<double>::infinity();
    for (SPApar_pos q : cands) {
        const double d = distance_to_point(eval_position(q), p);
        if (d > best * (1.0 + 1e-9) + SPAresabs) continue;
        if (!guess) {
            if (d < chosen_d) {
                chosen_d = d;
                chosen = q;
            }
            continue;
        }
        if (pu > 0.0) q.u += pu * std::round((guess->u - q.u) / pu);
        if (pv > 0.0) q.v += pv * std::round((guess->v - q.v) / pv);
        const double gd = (q - *guess).len();
        if (gd < chosen_d) {
            chosen_d = gd;
            chosen = q;
        }
    }
    foot = eval_position(chosen);
    normal = eval_normal(chosen);
    if (param_actual) *param_actual = chosen;
}

void surface::point_perp(const SPAposition& p, SPAposition& foot, const SPApar_pos* guess,
                         SPApar_pos* param_actual) const {
    SPAunit_vector n;
    point_perp(p, foot, n, guess, param_actual);
}

SPApar_pos surface::param(const SPAposition& p, const SPApar_pos* guess) const {
    SPAposition foot;
    SPApar_pos uv;
    point_perp(p, foot, guess, &uv);
    return uv;
}

bool surface::test_point_tol(const SPAposition& p, double tol, const SPApar_pos* guess,
                             SPApar_pos* param_actual) const {
    SPAposition foot;
    SPApar_pos uv;
    point_perp(p, foot, guess, &uv);
    if (param_actual) *param_actual = uv;
    return distance_to_point(foot, p) <= std::max(tol, 0.0);
}

SPApar_dir surface::param_dir(const SPAunit_vector& dir, const SPApar_pos& uv) const {
    SPAposition pos;
    SPAvector d1[2];
    eval(uv, pos, d1);
    const double a11 = d1[0] % d1[0], a12 = d1[0] % d1[1], a22 = d1[1] % d1[1];
    const double b1 = dir % d1[0], b2 = dir % d1[1];
    const double det = a11 * a22 - a12 * a12;
    if (std::fabs(det) <= 1e-300) {
        // Degenerate tangent plane: use the one direction that exists.
        if (a11 > 1e-300) return normalise(SPApar_vec(b1 / a11, 0.0));
        if (a22 > 1e-300) return normalise(SPApar_vec(0.0, b2 / a22));
        return SPApar_vec();
    }
    return normalise(SPApar_vec((a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det));
}

SPAbox surface::bound(const SPApar_box& range, const SPAtransf* t) const {
    if (t && !t->identity()) {
        std::unique_ptr<surface> s(make_copy());
        *s *= *t;
        return s->bound(range, nullptr);
    }
    SPAinterval ur = range.empty() ? param_range_u() : range.u_range();
    SPAinterval vr = range.empty() ? param_range_v() : range.v_range();
    if (!ur.finite() || !vr.finite()) return SPAbox::infinite_box();
    const geom_surface_impl& m = *impl_;
    double u1, v1, u2, v2;
    m.to_occ(SPApar_pos(ur.start_pt(), vr.start_pt()), u1, v1);
    m.to_occ(SPApar_pos(ur.end_pt(), vr.end_pt()), u2, v2);
    return occ_guard(geom_error::eval_failed, "surface bound", [&] {
        Bnd_Box bx;
        GeomAdaptor_Surface ad(m.h, std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2));
        BndLib_AddSurface::AddOptimal(ad, std::min(u1, u2), std::max(u1, u2), std::min(v1, v2),
                                      std::max(v1, v2), 0.0, bx);
        if (bx.IsVoid()) return SPAbox();
        double x0, y0, z0, x1, y1, z1;
        bx.Get(x0, y0, z0, x1, y1, z1);
        return SPAbox(SPAposition(x0, y0, z0), SPAposition(x1, y1, z1));
    });
}

namespace {
// The parameter line of the handle along one handle direction, as our curve parameterised by
// t = (s - o) / k of the handle's parameter s.
curve* param_line(const Handle(Geom_Curve)& iso, double k, double o) {
    std::unique_ptr<curve> c(make_curve_from_occ(iso));
    const geom_curve_impl& ci = c->impl();
    if (k == 1.0 && o == 0.0 && ci.a == 1.0 && ci.b == 0.0) return c.release();
    // Re-parameterise: as an intcurve over the handle's range when bounded, else compose.
    if (c->type() == straight_type) {
        // s = k t + o on the line (arc-length parameter of the handle line).
        const SPAposition root = c->eval_position((o - ci.b) / ci.a);
        const SPAvector d = c->eval_deriv(0.0) * (k / ci.a);
        return new straight(root, normalise(d), d.len());
    }
    if (c->type() == ellipse_type) {
        auto* e = static_cast<ellipse*>(c.get());
        // Our t with s = k t + o where k = +-1: ellipse starting at s = o, sense by k.
        const SPAposition centre = e->centre();
        const SPAvector major = e->eval_position((o - ci.b) / ci.a) - centre;
        const SPAvector quarter = e->eval_position((o + k * kPi / 2 - ci.b) / ci.a) - centre;
        const SPAunit_vector n = normalise(major * quarter);
        return new ellipse(centre, n, major, quarter.len() / major.len());
    }
    const SPAinterval r = c->param_range();
    if (!r.finite()) throw geom_error(geom_error::not_defined, "unbounded parameter line");
    c->impl().a = k;
    c->impl().b = o;
    c->impl().has_start = false;
    return c.release();
}
}  // namespace

curve* surface::u_param_line(double v) const {
    const geom_surface_impl& m = *impl_;
    return occ_guard(geom_error::eval_failed, "u_param_line", [&]() -> curve* {
        if (m.swap) {  // our u is the handle's V: constant U
            const double U = m.su * v + m.ou;
            return param_line(m.h->UIso(U), m.sv, m.ov);
        }
        const double V = m.sv * v + m.ov;
        return param_line(m.h->VIso(V), m.su, m.ou);
    });
}

curve* surface::v_param_line(double u) const {
    const geom_surface_impl& m = *impl_;
    return occ_guard(geom_error::eval_failed, "v_param_line", [&]() -> curve* {
        if (m.swap) {  // our v is the handle's U: constant V
            const double V = m.sv * u + m.ov;
            return param_line(m.h->VIso(V), m.su, m.ou);
        }
        const double U = m.su * u + m.ou;
        return param_line(m.h->UIso(U), m.sv, m.ov);
    });
}

bool surface::same_surface(const surface& other, double tol) const {
    if (this == &other) return true;
    if (type() != other.type() || reversed() != other.reversed()) return false;
    return same_data(other, tol);
}

void surface::debug(std::ostream& os) const {
    os << type_name() << (reversed() ? " (reversed)" : "") << " u " << param_range_u() << " v "
       << param_range_v();
}

bool same_surfaces(const surface& s1, logical rev1, const surface& s2, logical rev2, double tol) {
    if (s1.type() != s2.type()) return false;
    // Sample each surface over a patch of its range and check that the points lie on the other
    // one with the same oriented normal.
    auto check = [tol](const surface& a, bool ra, const surface& b, bool rb) {
        SPAinterval ur = a.param_range_u(), vr = a.param_range_v();
        if (!ur.finite()) ur = SPAinterval(-1.0, 1.0);
        if (!vr.finite()) vr = SPAinterval(-1.0, 1.0);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) {
                const SPApar_pos q(ur.interpolate(i / 5.0), vr.interpolate(j / 5.0));
                const SPAposition p = a.eval_position(q);
                SPAposition foot;
                SPAunit_vector nb;
                b.point_perp(p, foot, nb);
                if (distance_to_point(p, foot) > tol) return false;
                SPAunit_vector na = a.eval_normal(q);
                if (na.is_zero(0.5) || nb.is_zero(0.5)) continue;
                const double s = ((ra ? -1.0 : 1.0) * (rb ? -1.0 : 1.0)) * (na % nb);
                if (s < 1.0 - 1e-6) return false;
            }
        return true;
    };
    return check(s1, rev1, s2, rev2) && check(s2, rev2, s1, rev1);
}

// ---------------------------------------------------------------------------------------------
plane::plane(const SPAposition& root, const SPAunit_vector& normal, const SPAvector& u_deriv)
    : surface(std::make_unique<geom_surface_impl>()), root_(root), normal_(normalise(normal)) {
    if (normal_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "plane with zero normal");
    SPAvector u = u_deriv - (u_deriv % normal_) * normal_;
    if (u.len() <= SPAresnor) u = normal_.orthogonal();
    u_ = u;
    rebuild();
}
plane::plane(const plane& other) = default;

void plane::rebuild() {
    geom_surface_impl& m = *impl_;
    const SPAunit_vector ud = normalise(u_);
    m.h = occ_guard(geom_error::construction_failed, "plane", [&] {
        return Handle(Geom_Surface)(new Geom_Plane(gp_Ax3(occ_pnt(root_), occ_dir(normal_), occ_dir(ud))));
    });
    m.swap = false;
    m.su = m.sv = u_.len();
    m.ou = m.ov = 0.0;
}

surface* plane::make_copy() const { return new plane(*this); }

surface& plane::operator*=(const SPAtransf& t) {
    // Normals transform by the inverse transpose of the linear part.
    const SPAmatrix L = t.linear();
    const SPAvector n = L.inverse().transpose() * static_cast<const SPAvector&>(normal_);
    root_ = root_ * t;
    normal_ = normalise(n);
    const SPAvector u = u_ * t;
    u_ = u - (u % normal_) * normal_;
    if (u_.len() <= SPAresnor) u_ = normal_.orthogonal();
    rebuild();
    return *this;
}

SPAunit_vector plane::normal() const { return reversed() ? -normal_ : normal_; }
SPAvector plane::v_deriv() const { return normal_ * u_; }

bool plane::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const plane&>(other);
    return same_point(root_, o.root_, tol) && same_vector(normal_, o.normal_, 1e-9) &&
           same_vector(u_, o.u_, tol);
}
void plane::debug(std::ostream& os) const {
    os << "plane root " << root_ << " normal " << normal() << " u_deriv " << u_;
}

// ---------------------------------------------------------------------------------------------
cone::cone(const SPAposition& centre, const SPAunit_vector& axis, const SPAvector& major_axis,
           double radius_ratio, double sine_angle, double cosine_angle)
    : surface(std::make_unique<geom_surface_impl>()), centre_(centre), axis_(normalise(axis)),
      ratio_(radius_ratio), sine_(sine_angle), cosine_(cosine_angle) {
    if (axis_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "cone with zero axis");
    major_ = major_axis - (major_axis % axis_) * axis_;
    if (major_.len() <= SPAresabs) throw geom_error(geom_error::bad_input, "cone with zero radius");
    if (!(ratio_ > 0.0)) throw geom_error(geom_error::bad_input, "cone with non-positive radius ratio");
    const double l = std::hypot(sine_, cosine_);
    if (!(cosine_ > 0.0) || l <= SPAresnor)
        throw geom_error(geom_error::bad_input, "cone half angle must be below 90 degrees");
    sine_ /= l;
    cosine_ /= l;
    if (std::fabs(sine_) <= SPAresnor) sine_ = 0.0;
    rebuild();
}
cone cone::make_cylinder(const SPAposition& centre, const SPAunit_vector& axis, double radius) {
    return cone(centre, axis, normalise(axis).orthogonal() * radius, 1.0, 0.0, 1.0);
}
cone::cone(const cone& other) = default;

bool cone::circular() const { return std::fabs(ratio_ - 1.0) <= SPAresnor; }

void cone::rebuild() {
    geom_surface_impl& m = *impl_;
    const double R = major_.len();
    const SPAunit_vector xd = normalise(major_);
    m.swap = true;
    m.su = m.sv = 1.0;
    m.ou = m.ov = 0.0;
    m.h = occ_guard(geom_error::construction_failed, "cone", [&]() -> Handle(Geom_Surface) {
        if (circular()) {
            const gp_Ax3 ax(occ_pnt(centre_), occ_dir(axis_), occ_dir(xd));
            if (sine_ == 0.0) return new Geom_CylindricalSurface(ax, R);
            return new Geom_ConicalSurface(ax, std::atan2(sine_, cosine_), R);
        }
        const double k = sine_ / R;
        if (ratio_ < 1.0) {
            const gp_Ax3 ax(occ_pnt(centre_), occ_dir(axis_), occ_dir(xd));
            return new geom_EllipticCone(ax, R, R * ratio_, k, cosine_);
        }
        // The minor axis is the longer: the handle's x axis along it, v shifted by 3 pi / 2.
        const SPAunit_vector nd = normalise(axis_ * xd);
        const gp_Ax3 ax(occ_pnt(centre_), occ_dir(axis_), occ_dir(nd));
        m.ou = 1.5 * kPi;
        return new geom_EllipticCone(ax, R * ratio_, R, k, cosine_);
    });
}

surface* cone::make_copy() const { return new cone(*this); }

surface& cone::operator*=(const SPAtransf& t) {
    if (t.shear()) throw geom_error(geom_error::not_defined, "shearing transform of a cone");
    const SPAvector M = major_ * t;
    const SPAvector N = (ratio_ * (axis_ * major_)) * t;
    const SPAvector A = static_cast<const SPAvector&>(axis_) * t;
    centre_ = centre_ * t;
    major_ = M;
    // Under a reflection the image's v runs the other way round the axis; the point set and
    // the outward normal are kept.
    axis_ = normalise(A);
    ratio_ = N.len() / M.len();
    rebuild();
    return *this;
}

ellipse cone::base() const { return ellipse(centre_, axis_, major_, ratio_); }

SPAposition cone::apex() const {
    if (sine_ == 0.0) throw geom_error(geom_error::not_defined, "a cylinder has no apex");
    return centre_ + (apex_u() * cosine_) * axis_;
}
double cone::apex_u() const {
    if (sine_ == 0.0) throw geom_error(geom_error::not_defined, "a cylinder has no apex");
    return -major_.len() / sine_;
}

bool cone::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const cone&>(other);
    return same_point(centre_, o.centre_, tol) && same_vector(axis_, o.axis_, 1e-9) &&
           same_vector(major_, o.major_, tol) && std::fabs(ratio_ - o.ratio_) <= 1e-9 &&
           std::fabs(sine_ - o.sine_) <= 1e-9 && std::fabs(cosine_ - o.cosine_) <= 1e-9;
}
void cone::debug(std::ostream& os) const {
    os << "cone centre " << centre_ << " axis " << axis_ << " major " << major_ << " ratio " << ratio_
       << " sine " << sine_ << " cosine " << cosine_ << (reversed() ? " (reversed)" : "");
}

// ---------------------------------------------------------------------------------------------
sphere::sphere(const SPAposition& centre, double radius, const SPAunit_vector& uv_origin_dir,
               const SPAunit_vector& pole_dir)
    : surface(std::make_unique<geom_surface_impl>()), centre_(centre), radius_(radius),
      pole_(normalise(pole_dir)) {
    if (!(radius_ > 0.0)) throw geom_error(geom_error::bad_input, "sphere with non-positive radius");
    if (pole_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "sphere with zero pole direction");
    SPAvector o = uv_origin_dir - (uv_origin_dir % pole_) * pole_;
    origin_dir_ = o.len() > 1e-6 ? normalise(o) : pole_.orthogonal();
    rebuild();
}
sphere::sphere(const sphere& other) = default;

void sphere::rebuild() {
    geom_surface_impl& m = *impl_;
    m.swap = true;
    m.su = m.sv = 1.0;
    m.ou = m.ov = 0.0;
    m.h = occ_guard(geom_error::construction_failed, "sphere", [&]() -> Handle(Geom_Surface) {
        return new Geom_SphericalSurface(gp_Ax3(occ_pnt(centre_), occ_dir(pole_), occ_dir(origin_dir_)), radius_);
    });
}

surface* sphere::make_copy() const { return new sphere(*this); }

surface& sphere::operator*=(const SPAtransf& t) {
    if (t.shear()) throw geom_error(geom_error::not_defined, "shearing transform of a sphere");
    centre_ = centre_ * t;
    radius_ *= t.scaling();
    const SPAunit_vector o = origin_dir_ * t;
    SPAunit_vector p = pole_ * t;
    origin_dir_ = o;
    pole_ = p;
    rebuild();
    return *this;
}

bool sphere::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const sphere&>(other);
    return same_point(centre_, o.centre_, tol) && std::fabs(radius_ - o.radius_) <= tol &&
           same_vector(origin_dir_, o.origin_dir_, 1e-9) && same_vector(pole_, o.pole_, 1e-9);
}
void sphere::debug(std::ostream& os) const {
    os << "sphere centre " << centre_ << " radius " << radius_ << (reversed() ? " (reversed)" : "");
}

// ---------------------------------------------------------------------------------------------
torus::torus(const SPAposition& centre, const SPAunit_vector& normal, double major_radius,
             double minor_radius, const SPAunit_vector& uv_origin_dir)
    : surface(std::make_unique<geom_surface_impl>()), centre_(centre), normal_(normalise(normal)),
      major_(major_radius), minor_(minor_radius) {
    if (normal_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "torus with zero normal");
    if (!(minor_ > 0.0)) throw geom_error(geom_error::bad_input, "torus with non-positive minor radius");
    if (!(major_ > -minor_ + SPAresabs))
        throw geom_error(geom_error::bad_input, "torus major radius must exceed minus the minor radius");
    SPAvector o = uv_origin_dir - (uv_origin_dir % normal_) * normal_;
    origin_dir_ = o.len() > 1e-6 ? normalise(o) : normal_.orthogonal();
    rebuild();
}
torus::torus(const torus& other) = default;

torus_form torus::form() const {
    if (std::fabs(major_) <= SPAresabs) return torus_vortex;
    if (major_ < 0.0) return torus_lemon;
    if (major_ < minor_ - SPAresabs) return torus_apple;
    return torus_doughnut;
}

void torus::rebuild() {
    geom_surface_impl& m = *impl_;
    m.swap = true;
    m.su = m.sv = 1.0;
    m.ou = m.ov = 0.0;
    m.u_lim = SPAinterval(interval_infinite);
    const torus_form f = form();
    const double R = (f == torus_vortex) ? 0.0 : std::fabs(major_);
    if (f != torus_doughnut) {
        const double umax = std::acos(std::clamp(-major_ / minor_, -1.0, 1.0));
        m.u_lim = SPAinterval(-umax, umax);
    }
    if (f == torus_lemon) {
        // Handle with |major|: U = v + pi, V = pi - u.
        m.ou = kPi;
        m.sv = -1.0;
        m.ov = kPi;
    }
    m.h = occ_guard(geom_error::construction_failed, "torus", [&]() -> Handle(Geom_Surface) {
        return new Geom_ToroidalSurface(gp_Ax3(occ_pnt(centre_), occ_dir(normal_), occ_dir(origin_dir_)), R, minor_);
    });
}

surface* torus::make_copy() const { return new torus(*this); }

surface& torus::operator*=(const SPAtransf& t) {
    if (t.shear()) throw geom_error(geom_error::not_defined, "shearing transform of a torus");
    centre_ = centre_ * t;
    major_ *= t.scaling();
    minor_ *= t.scaling();
    normal_ = normal_ * t;
    origin_dir_ = origin_dir_ * t;
    rebuild();
    return *this;
}

bool torus::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const torus&>(other);
    return same_point(centre_, o.centre_, tol) && same_vector(normal_, o.normal_, 1e-9) &&
           std::fabs(major_ - o.major_) <= tol && std::fabs(minor_ - o.minor_) <= tol &&
           same_vector(origin_dir_, o.origin_dir_, 1e-9);
}
bool torus::foot_candidates(const SPAposition& p, std::vector<SPApar_pos>& cands) const {
    if (form() == torus_doughnut) return false;
    // The foot lies in the meridian half-plane through p or in the opposite one; there, the
    // nearest point of the tube circle (centre at major along the meridian) limited to our u
    // range, plus the two singular ends.
    const SPAvector d = p - centre_;
    const SPAunit_vector Y = normalise(normal_ * origin_dir_);
    const double v0 = std::atan2(d % Y, d % origin_dir_);
    const double umax = std::acos(std::clamp(-major_ / minor_, -1.0, 1.0));
    const double z = d % normal_;
    for (double v : {v0, v0 + kPi}) {
        const SPAvector dir = std::cos(v) * origin_dir_ + std::sin(v) * Y;
        const double rho = d % dir;
        double u = std::atan2(z, rho - major_);
        if (u > umax || u < -umax) u = (u > 0.0 ? umax : -umax);
        cands.emplace_back(u, v);
        cands.emplace_back(umax, v);
        cands.emplace_back(-umax, v);
    }
    return true;
}

void torus::debug(std::ostream& os) const {
    os << "torus centre " << centre_ << " normal " << normal_ << " major " << major_ << " minor "
       << minor_ << (reversed() ? " (reversed)" : "");
}

// ---------------------------------------------------------------------------------------------
spline::spline(bs3_surface bs) : surface(std::make_unique<geom_surface_impl>()) {
    if (!bs || bs->h.IsNull()) throw geom_error(geom_error::bad_input, "spline without B-spline surface");
    bs_ = bs3_surface_copy(bs);
    impl_->h = bs_->h;
}
spline::spline(bs3_surface bs, spline_kind kind, const curve* def_curve) : spline(bs) {
    kind_ = kind;
    if (def_curve) def_curve_.reset(def_curve->make_copy());
}
spline::spline(const spline& other) : surface(other), kind_(other.kind_) {
    bs_ = new bs3_surface_def;
    bs_->h = Handle(Geom_BSplineSurface)::DownCast(impl_->h);
    if (other.def_curve_) def_curve_.reset(other.def_curve_->make_copy());
}

const char* spline_kind_name(spline_kind kind) {
    switch (kind) {
    case rot_spline: return "rotsur-spline";
    case rb_blend_spline: return "rbblnsur-spline";
    case sum_spline: return "sumsur-spline";
    case sweep_spline: return "sweepsur-spline";
    default: return "spline";
    }
}

int spline_kind_of_name(const char* name) {
    if (!name) return -1;
    for (spline_kind k : {plain_spline, rot_spline, rb_blend_spline, sum_spline, sweep_spline})
        if (std::strcmp(spline_kind_name(k), name) == 0) return k;
    return -1;
}
spline::~spline() { bs3_surface_delete(bs_); }

surface* spline::make_copy() const { return new spline(*this); }

surface& spline::operator*=(const SPAtransf& t) {
    if (t.identity()) return *this;
    occ_guard(geom_error::eval_failed, "spline transform", [&] {
        for (int i = 1; i <= bs_->h->NbUPoles(); ++i)
            for (int j = 1; j <= bs_->h->NbVPoles(); ++j)
                bs_->h->SetPole(i, j, occ_pnt(spa_pos(bs_->h->Pole(i, j)) * t));
    });
    if (def_curve_) *def_curve_ *= t;
    if (t.reflect()) negate();  // keep the outward sense of a reflected body
    return *this;
}

bool spline::same_data(const surface& other, double tol) const {
    const auto& a = bs_->h;
    const auto& b = static_cast<const spline&>(other).bs_->h;
    if (a->UDegree() != b->UDegree() || a->VDegree() != b->VDegree() || a->NbUPoles() != b->NbUPoles() ||
        a->NbVPoles() != b->NbVPoles() || a->NbUKnots() != b->NbUKnots() || a->NbVKnots() != b->NbVKnots())
        return false;
    for (int i = 1; i <= a->NbUKnots(); ++i)
        if (std::fabs(a->UKnot(i) - b->UKnot(i)) > 1e-9 || a->UMultiplicity(i) != b->UMultiplicity(i)) return false;
    for (int i = 1; i <= a->NbVKnots(); ++i)
        if (std::fabs(a->VKnot(i) - b->VKnot(i)) > 1e-9 || a->VMultiplicity(i) != b->VMultiplicity(i)) return false;
    for (int i = 1; i <= a->NbUPoles(); ++i)
        for (int j = 1; j <= a->NbVPoles(); ++j) {
            if (a->Pole(i, j).Distance(b->Pole(i, j)) > tol) return false;
            if (std::fabs(a->Weight(i, j) - b->Weight(i, j)) > 1e-9) return false;
        }
    return true;
}
void spline::debug(std::ostream& os) const {
    os << type_name() << " degrees " << bs_->h->UDegree() << "x" << bs_->h->VDegree() << " poles "
       << bs_->h->NbUPoles() << "x" << bs_->h->NbVPoles() << (reversed() ? " (reversed)" : "");
}

// ---------------------------------------------------------------------------------------------
namespace {
bool split_knots2(int n, const double knots[], std::vector<double>& k, std::vector<int>& mult) {
    k.clear();
    mult.clear();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && knots[i] < knots[i - 1]) return false;
        if (!k.empty() && std::fabs(knots[i] - k.back()) <= 1e-12) ++mult.back();
        else {
            k.push_back(knots[i]);
            mult.push_back(1);
        }
    }
    return k.size() >= 2;
}
}  // namespace

bs3_surface bs3_surface_from_ctrlpts(int degree_u, logical rational_u, int num_u, int degree_v,
                                     logical rational_v, int num_v, const SPAposition ctrlpts[],
                                     const double weights[], int num_knots_u, const double knots_u[],
                                     int num_knots_v, const double knots_v[], double point_tol) {
    if (degree_u < 1 || degree_v < 1 || num_u < degree_u + 1 || num_v < degree_v + 1 || !ctrlpts ||
        !knots_u || !knots_v || num_knots_u != num_u + degree_u + 1 || num_knots_v != num_v + degree_v + 1)
        return nullptr;
    const bool rational = rational_u || rational_v;
    if (rational && !weights) return nullptr;
    std::vector<double> ku, kv;
    std::vector<int> mu, mv;
    if (!split_knots2(num_knots_u, knots_u, ku, mu) || !split_knots2(num_knots_v, knots_v, kv, mv)) return nullptr;
    if (mu.front() != degree_u + 1 || mu.back() != degree_u + 1 || mv.front() != degree_v + 1 ||
        mv.back() != degree_v + 1)
        return nullptr;
    TColgp_Array2OfPnt P(1, num_u, 1, num_v);
    TColStd_Array2OfReal W(1, num_u, 1, num_v);
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j) {
            P.SetValue(i + 1, j + 1, occ_pnt(ctrlpts[i * num_v + j]));
            const double w = rational ? weights[i * num_v + j] : 1.0;
            if (!(w > 0.0)) return nullptr;
            W.SetValue(i + 1, j + 1, w);
        }
    auto arr = [](const std::vector<double>& v) {
        TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
        return a;
    };
    auto arri = [](const std::vector<int>& v) {
        TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
        return a;
    };
    try {
        auto* def = new bs3_surface_def;
        if (rational)
            def->h = new Geom_BSplineSurface(P, W, arr(ku), arr(kv), arri(mu), arri(mv), degree_u, degree_v);
        else
            def->h = new Geom_BSplineSurface(P, arr(ku), arr(kv), arri(mu), arri(mv), degree_u, degree_v);
        return def;
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

bs3_surface bs3_surface_bilinear(const SPAposition& p00, const SPAposition& p10, const SPAposition& p01,
                                 const SPAposition& p11) {
    const SPAposition pts[4] = {p00, p01, p10, p11};  // i along u, j along v
    const double k[4] = {0.0, 0.0, 1.0, 1.0};
    return bs3_surface_from_ctrlpts(1, false, 2, 1, false, 2, pts, nullptr, 4, k, 4, k);
}

void bs3_surface_delete(bs3_surface& bs) {
    delete bs;
    bs = nullptr;
}
bs3_surface bs3_surface_copy(bs3_surface bs) {
    if (!bs || bs->h.IsNull()) return nullptr;
    auto* def = new bs3_surface_def;
    def->h = Handle(Geom_BSplineSurface)::DownCast(bs->h->Copy());
    return def;
}
int bs3_surface_degree_u(bs3_surface bs) { return bs ? bs->h->UDegree() : 0; }
int bs3_surface_degree_v(bs3_surface bs) { return bs ? bs->h->VDegree() : 0; }
logical bs3_surface_rational(bs3_surface bs) { return bs && (bs->h->IsURational() || bs->h->IsVRational()); }
void bs3_surface_control_points(bs3_surface bs, int& num_u, int& num_v, std::vector<SPAposition>& pts) {
    pts.clear();
    num_u = num_v = 0;
    if (!bs) return;
    num_u = bs->h->NbUPoles();
    num_v = bs->h->NbVPoles();
    for (int i = 1; i <= num_u; ++i)
        for (int j = 1; j <= num_v; ++j) pts.push_back(spa_pos(bs->h->Pole(i, j)));
}
void bs3_surface_weights(bs3_surface bs, std::vector<double>& weights) {
    weights.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbUPoles(); ++i)
        for (int j = 1; j <= bs->h->NbVPoles(); ++j) weights.push_back(bs->h->Weight(i, j));
}
void bs3_surface_knots_u(bs3_surface bs, std::vector<double>& knots) {
    knots.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbUKnots(); ++i)
        for (int j = 0; j < bs->h->UMultiplicity(i); ++j) knots.push_back(bs->h->UKnot(i));
}
void bs3_surface_knots_v(bs3_surface bs, std::vector<double>& knots) {
    knots.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbVKnots(); ++i)
        for (int j = 0; j < bs->h->VMultiplicity(i); ++j) knots.push_back(bs->h->VKnot(i));
}
SPAinterval bs3_surface_range_u(bs3_surface bs) {
    if (!bs) return SPAinterval();
    double u1, u2, v1, v2;
    bs->h->Bounds(u1, u2, v1, v2);
    return SPAinterval(u1, u2);
}
SPAinterval bs3_surface_range_v(bs3_surface bs) {
    if (!bs) return SPAinterval();
    double u1, u2, v1, v2;
    bs->h->Bounds(u1, u2, v1, v2);
    return SPAinterval(v1, v2);
}
SPAposition bs3_surface_position(const SPApar_pos& uv, bs3_surface bs) {
    if (!bs) throw geom_error(geom_error::bad_input, "null bs3_surface");
    return occ_guard(geom_error::eval_failed, "bs3_surface_position",
                     [&] { return spa_pos(bs->h->Value(uv.u, uv.v)); });
}

bool is_plane(const surface* s) { return s && s->type() == plane_type; }
bool is_cone(const surface* s) { return s && s->type() == cone_type; }
bool is_sphere(const surface* s) { return s && s->type() == sphere_type; }
bool is_torus(const surface* s) { return s && s->type() == torus_type; }
bool is_spline(const surface* s) { return s && s->type() == spline_type; }
