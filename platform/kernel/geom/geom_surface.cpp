// The surface base class: parameter ranges, evaluation, curvature, parameter lines (see
// geom_surface.h).
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/geom_surface_detail.h"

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
#include "kernel/geom/tolerances.h"

using namespace geom_surface_detail;

namespace {

// The resolution the engine's local properties tell a derivative from none with: finer than its
// confusion, so that the normals of small surfaces are still found.
double props_resolution() { return Precision::Confusion() * 1e-3; }

// Steps into a face from a singular point (apex, pole), tried in turn until the normal or the
// curvature there is defined: the limit from inside.
constexpr double kNudges[] = {1e-9, 1e-7, 1e-5};

// Two surfaces are the same where their normals agree: the cosine between them within this of 1
// (about 0.08 degrees).
constexpr double kSameNormals = 1e-6;

// Our interval from the handle's interval [s1, s2] of the coordinate mapped by x = (s - o) / k.
SPAinterval map_interval(double s1, double s2, double k, double o) {
    // An engine surface marks an open side with a huge number, which must not go through the
    // division as if it were a real end.
    const bool inf1 = unbounded(s1), inf2 = unbounded(s2);
    if (inf1 && inf2) return SPAinterval(interval_infinite);
    if (inf1 || inf2) {
        const double e = (inf1 ? s2 : s1);
        const double x = (e - o) / k;
        // Which side is bounded after mapping.
        const bool bounded_above = (inf1 && k > 0.0) || (inf2 && k < 0.0);
        // A negative k turns the open side round: s >= 2 with k = -2 and o = 0 gives x <= -1. The
        // unused end is passed as 0.0 and the interval kind says which one counts.
        return bounded_above ? SPAinterval(interval_finite_above, 0.0, x)
                             : SPAinterval(interval_finite_below, x, 0.0);
    }
    return SPAinterval((s1 - o) / k, (s2 - o) / k);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
surface::surface(std::unique_ptr<geom_surface_impl> impl) : impl_(std::move(impl)) {}
surface::surface(const surface& other) : impl_(std::make_unique<geom_surface_impl>(*other.impl_)) {
    // Copying the impl copies only the handle, which would leave two surfaces on one engine
    // object. The deep copy is what lets operator*= transform in place without moving the other
    // surface.
    if (!impl_->h.IsNull()) impl_->h = Handle(Geom_Surface)::DownCast(impl_->h->Copy());
    impl_->projection = {};
}
surface::~surface() = default;

geom_surface_impl& surface::impl() {
    // A caller with write access may change the geometry, so the stored projection is dropped in
    // advance. A reference kept from an earlier call does not do this again; fetch it anew before
    // each change.
    impl_->projection = {};
    return *impl_;
}

surface& surface::negate() {
    // Only the sign changes: positions and parameters stay the same, while normals and principal
    // curvatures flip, since both are multiplied by nsign.
    impl_->nsign = -impl_->nsign;
    return *this;
}
bool surface::reversed() const { return impl_->nsign < 0.0; }

surface& surface::operator*=(const SPAtransf& t) {
    const gp_Trsf tr = occ_trsf(t);
    impl_->projection = {};
    // Changes the engine surface in place; the parameter mapping and nsign are left as they were.
    // A spline overrides this to move its poles and defining curve.
    occ_guard(geom_error::eval_failed, "surface transform", [&] { impl_->h->Transform(tr); });
    return *this;
}

bool surface::periodic_u() const {
    const geom_surface_impl& m = *impl_;
    // A limited range does not wrap round, even on a surface whose engine form is periodic.
    if (!m.u_lim.infinite()) return false;
    // With swap set, our u runs along the engine's V, so each question about u goes to the other
    // direction.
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
    // One engine period is covered when our parameter moves by period / |scale|: a period of 2 pi
    // with su = 2 gives pi. The absolute value keeps it positive for a reversed direction.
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
    // Closed is the wider notion: a surface may join up at its ends without being periodic.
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
    // Our own limits are already in our parameters, so they bypass the mapping that the engine's
    // bounds need.
    if (!m.u_lim.infinite()) {
        r = m.u_lim;
    } else {
        const occ_bounds b = bounds_of(m.h);
        r = m.swap ? map_interval(b.V1, b.V2, m.sv, m.ov) : map_interval(b.U1, b.U2, m.su, m.ou);
    }
    // The box serves only to cut down an open range. A finite range comes back whole, even where
    // the box covers just a part of it.
    if (r.finite() || region.empty() || !region.finite()) return r;
    // Unbounded direction limited by the box: the parameters of the box corners' feet.
    SPAinterval hull;
    // The three low bits of i choose the high or low side in x, y and z: i = 5 is high x, low y,
    // high z.
    for (int i = 0; i < 8; ++i) {
        const SPAposition c((i & 1) ? region.high().x() : region.low().x(),
                            (i & 2) ? region.high().y() : region.low().y(),
                            (i & 4) ? region.high().z() : region.low().z());
        hull |= SPAinterval(param(c).u);
    }
    // Corner feet may fall beyond a side that is bounded, so the hull is cut back to the real
    // range.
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
    // An open range has no ends to interpolate between, so a stretch around zero stands in for it.
    if (!vr.finite()) vr = SPAinterval(-1.0, 1.0);
    const SPAposition p0 = eval_position(SPApar_pos(u, vr.start_pt()));
    // Compares six further points with the first. The ones in between matter: on a closed line the
    // start and end coincide although the line is no single point.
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
    // Applies scale, offset and swap, so from here on U and V are the engine's parameters.
    m.to_occ(uv, U, V);
    occ_guard(geom_error::eval_failed, "surface evaluation", [&] {
        gp_Pnt p;
        gp_Vec Su, Sv, Suu, Svv, Suv;
        // Asks the engine for no higher order than the caller wants. Derivatives that were not
        // computed stay zero and are not handed out.
        if (d2) m.h->D2(U, V, p, Su, Sv, Suu, Svv, Suv);
        else if (d1) m.h->D1(U, V, p, Su, Sv);
        else m.h->D0(U, V, p);
        pos = spa_pos(p);
        // Chain rule to our parameters.
        const SPAvector dU = spa_vec(Su) * m.su, dV = spa_vec(Sv) * m.sv;
        if (d1) {
            // d1 must have room for two vectors, along our u and then our v. The scales belong to
            // the engine's directions, so they are applied before the exchange.
            d1[0] = m.swap ? dV : dU;
            d1[1] = m.swap ? dU : dV;
        }
        if (d2) {
            const SPAvector dUU = spa_vec(Suu) * (m.su * m.su), dVV = spa_vec(Svv) * (m.sv * m.sv);
            // d2 must have room for three vectors in the order uu, uv, vv. The mixed one is the
            // same in either order, so swap does not touch it.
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
    // Steps back from an upper end and forward everywhere else, so a point at either end of the
    // range moves into it.
    auto inward = [eps](const SPAinterval& r, double x) {
        if (r.bounded_above() && x >= r.end_pt() - eps) return x - eps;
        if (r.bounded_below() && x <= r.start_pt() + eps) return x + eps;
        return x + eps;
    };
    // Moves off the collapsed line: at a pole, where the line v = const is a point, v has to
    // change, as a step in u would stay on the pole.
    if (s.singular_u(uv.u)) q.u = inward(ur, uv.u);
    if (s.singular_v(uv.v)) q.v = inward(vr, uv.v);
    // Neither line collapses, yet the caller found no result here, so some step is still needed
    // and u is taken.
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
            GeomLProp_SLProps props(m.h, U, V, 1, props_resolution());
            // A zero vector is the signal for no normal, which the retry below looks for.
            if (!props.IsNormalDefined()) return SPAunit_vector();
            return SPAunit_vector(spa_dir(props.Normal()) * m.nsign);
        });
    };
    SPAunit_vector n = at(uv);
    // A unit vector has length 1 and the signal has length 0, so 0.5 parts them with no risk from
    // rounding.
    if (n.is_zero(0.5)) {
        // Singular point (apex, pole): the limit of the normal from inside.
        for (double eps : kNudges) {
            n = at(nudge_inside(*this, uv, eps));
            if (!n.is_zero(0.5)) break;
        }
    }
    // Still zero when no nudge helped; callers have to test for it, as same_surfaces does.
    return n;
}

surf_princurv surface::eval_prin_curv(const SPApar_pos& uv) const {
    const geom_surface_impl& m = *impl_;
    auto at = [&](const SPApar_pos& q, surf_princurv& out) -> bool {
        double U, V;
        m.to_occ(q, U, V);
        return occ_guard(geom_error::eval_failed, "surface curvature", [&] {
            GeomLProp_SLProps props(m.h, U, V, 2, props_resolution());
            if (!props.IsCurvatureDefined()) return false;
            // The engine's curvatures are negative where the surface bends away from its normal;
            // ours are positive there, and follow our sense.
            const double k1 = -m.nsign * props.MaxCurvature();
            const double k2 = -m.nsign * props.MinCurvature();
            gp_Dir dmax, dmin;
            // At an umbilic point the surface bends equally in all directions, so there are no
            // principal directions to ask for. Any perpendicular pair in the tangent plane will
            // do.
            if (props.IsUmbilic()) {
                gp_Vec Su = props.D1U();
                // The U derivative vanishes where a line of constant V shrinks to a point; the V
                // derivative then gives a tangent.
                if (Su.Magnitude() < kernel_tol::squared_guard) Su = props.D1V();
                const gp_Dir n = props.Normal();
                dmax = gp_Dir(Su);
                dmin = n.Crossed(dmax);
            } else {
                props.CurvatureDirections(dmax, dmin);
            }
            // Keeps cur1 >= cur2, with each direction following its value. The sign change
            // reverses the engine's order: maximum 0.5 and minimum 0 with nsign = 1 become -0.5
            // and 0, so the pair is exchanged, while nsign = -1 gives 0.5 and 0 and leaves it.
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
        for (double eps : kNudges) {
            if ((ok = at(nudge_inside(*this, uv, eps), r))) break;
        }
        // Unlike eval_normal, which returns a zero vector, a failure here throws, so a returned
        // result is always filled in.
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
    // Euler's formula for the curvature along dir. Dividing by l2 removes the effect of any part
    // of dir along the normal: cur1 = 2, cur2 = 0 and c = s = 0.5 give 0.5 / 0.5 = 1. A direction
    // along the normal has no tangent part and gives 0.
    const double l2 = c * c + s * s;
    if (l2 <= kernel_tol::squared_guard) return 0.0;
    return (pc.cur1 * c * c + pc.cur2 * s * s) / l2;
}

SPApar_dir surface::param_dir(const SPAunit_vector& dir, const SPApar_pos& uv) const {
    SPAposition pos;
    SPAvector d1[2];
    eval(uv, pos, d1);
    // Finds du and dv so that du * d1[0] + dv * d1[1] comes closest to dir, by solving the 2 x 2
    // normal equations. The derivatives need not be perpendicular or of unit length, which is why
    // plain dot products would not do.
    const double a11 = d1[0] % d1[0], a12 = d1[0] % d1[1], a22 = d1[1] % d1[1];
    const double b1 = dir % d1[0], b2 = dir % d1[1];
    const double det = a11 * a22 - a12 * a12;
    // The determinant vanishes when the two derivatives are parallel or one of them is zero, and
    // the division below would fail.
    if (std::fabs(det) <= kernel_tol::division_guard) {
        // Degenerate tangent plane: use the one direction that exists.
        if (a11 > kernel_tol::division_guard) return normalise(SPApar_vec(b1 / a11, 0.0));
        if (a22 > kernel_tol::division_guard) return normalise(SPApar_vec(0.0, b2 / a22));
        return SPApar_vec();
    }
    // With derivatives (2, 0, 0) and (0, 1, 0) and dir = (0.6, 0.8, 0), det is 4 and the solution
    // is (0.3, 0.8) before it is normalised.
    return normalise(SPApar_vec((a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det));
}

SPAbox surface::bound(const SPApar_box& range, const SPAtransf* t) const {
    if (t && !t->identity()) {
        // Transforms a copy and bounds that, which is tighter than turning a finished box; this
        // surface stays as it is.
        std::unique_ptr<surface> s(make_copy());
        *s *= *t;
        return s->bound(range, nullptr);
    }
    // An empty range stands for the whole surface.
    SPAinterval ur = range.empty() ? param_range_u() : range.u_range();
    SPAinterval vr = range.empty() ? param_range_v() : range.v_range();
    // An open direction gets the infinite box at once, since the engine needs finite limits.
    if (!ur.finite() || !vr.finite()) return SPAbox::infinite_box();
    const geom_surface_impl& m = *impl_;
    double u1, v1, u2, v2;
    m.to_occ(SPApar_pos(ur.start_pt(), vr.start_pt()), u1, v1);
    m.to_occ(SPApar_pos(ur.end_pt(), vr.end_pt()), u2, v2);
    return occ_guard(geom_error::eval_failed, "surface bound", [&] {
        Bnd_Box bx;
        // A negative scale puts the mapped start above the end, so each pair is sorted for the
        // engine.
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
    // The unique_ptr frees the curve on the paths that build a new one or throw; release hands it
    // to the caller, who then owns it.
    std::unique_ptr<curve> c(make_curve_from_occ(iso));
    const geom_curve_impl& ci = c->impl();
    // The curve already runs by the handle's parameter and the mapping is the identity, so nothing
    // needs changing.
    if (k == 1.0 && o == 0.0 && ci.a == 1.0 && ci.b == 0.0) return c.release();
    // Re-parameterise: as an intcurve over the handle's range when bounded, else compose.
    if (c->type() == straight_type) {
        // s = k t + o on the line (arc-length parameter of the handle line).
        const SPAposition root = c->eval_position((o - ci.b) / ci.a);
        // t = 0 must fall at s = o and each unit of t must cover k units of s. Dividing by ci.a
        // takes out the curve's own scale; the length goes in as the third argument because the
        // direction is normalised.
        const SPAvector d = c->eval_deriv(0.0) * (k / ci.a);
        return new straight(root, normalise(d), d.len());
    }
    if (c->type() == ellipse_type) {
        auto* e = static_cast<ellipse*>(c.get());
        // Our t with s = k t + o where k = +-1: ellipse starting at s = o, sense by k.
        const SPAposition centre = e->centre();
        const SPAvector major = e->eval_position((o - ci.b) / ci.a) - centre;
        // The point a quarter turn on in our t. With k = -1 and o = 0 it lies at s = -pi / 2, on
        // the other side of the major axis.
        const SPAvector quarter = e->eval_position((o + k * kPi / 2 - ci.b) / ci.a) - centre;
        // Major cross quarter gives the normal about which t increases, so a negative k turns the
        // normal over and no separate reversal is needed.
        const SPAunit_vector n = normalise(major * quarter);
        return new ellipse(centre, n, major, quarter.len() / major.len());
    }
    const SPAinterval r = c->param_range();
    if (!r.finite()) throw geom_error(geom_error::not_defined, "unbounded parameter line");
    // Overwrites the curve's own map with s = k * t + o. The range is read before this, while the
    // old map still holds.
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
            // The fixed parameter uses the scale and offset of the engine direction it belongs to,
            // and the running one those of the other: with swap, v fixes U by su and ou while the
            // line runs by sv and ov.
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
        // Mirrors u_param_line with the two engine directions exchanged; a change to the mapping
        // has to be made in both.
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
    // The type test has to come before same_data, whose overrides may cast other to their own
    // class, as spline does.
    if (type() != other.type() || reversed() != other.reversed()) return false;
    return same_data(other, tol);
}

void surface::debug(std::ostream& os) const {
    os << type_name() << (reversed() ? " (reversed)" : "") << " u " << param_range_u() << " v "
       << param_range_v();
}

// A geometric test by sampling, where same_surface compares the stored data, so two surfaces with
// different parameterisations can still match. The rev flags are the senses in which the caller
// uses each surface, on top of the surface's own.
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
                // Samples at 0.2, 0.4, 0.6 and 0.8 of each range, 16 points in all, so the ends,
                // where poles and apexes lie, are avoided.
                const SPApar_pos q(ur.interpolate(i / 5.0), vr.interpolate(j / 5.0));
                const SPAposition p = a.eval_position(q);
                SPAposition foot;
                SPAunit_vector nb;
                b.point_perp(p, foot, nb);
                if (distance_to_point(p, foot) > tol) return false;
                SPAunit_vector na = a.eval_normal(q);
                // Without a normal on either side there is no sense to compare; the distance test
                // has already passed, so the point counts as agreeing.
                if (na.is_zero(0.5) || nb.is_zero(0.5)) continue;
                // Each reversal flips the sign. A surface and its negated twin have opposite
                // normals, so they match only when exactly one flag is set: -1 * -1 = 1.
                const double s = ((ra ? -1.0 : 1.0) * (rb ? -1.0 : 1.0)) * (na % nb);
                if (s < 1.0 - kSameNormals) return false;
            }
        return true;
    };
    // Both directions are needed: a small patch may lie wholly on a larger surface, while samples
    // of the larger one fall off the patch.
    return check(s1, rev1, s2, rev2) && check(s2, rev2, s1, rev1);
}
