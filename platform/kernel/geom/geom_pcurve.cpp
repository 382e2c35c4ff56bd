/*
 * Evaluates, inverts and compares 2-D curves in a surface's (u, v) plane through an engine curve
 * handle and a linear map s = a * t + b from our parameter t to the handle's s. Evaluation applies
 * the map and scales derivatives by a, while param and param_range apply its inverse, so a must
 * stay non-zero. The sign of a carries the sense, which lets negate leave the handle alone. Each
 * pcurve holds its own copies of curve and surface, and evaluation and inversion reject an
 * undefined curve.
 */
#include "kernel/geom/geom_pcurve.h"

#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Precision.hxx>
#include <gp_Dir2d.hxx>

#include <cmath>
#include <ostream>

#include "kernel/geom/geom_occ.h"

namespace {
// The second test also takes ends beyond 1e99 in size as open, so a huge bound that is not quite
// the engine's infinity stays out of the range arithmetic.
bool unbounded(double s) { return Precision::IsInfinite(s) || std::fabs(s) > 1e99; }

void require(const pcurve& p) {
    if (p.undefined()) throw geom_error(geom_error::bad_input, "undefined pcurve");
}
}  // namespace

pcurve::pcurve() : impl_(std::make_unique<geom_pcurve_impl>()) {}

pcurve::pcurve(const SPApar_pos& a, const SPApar_pos& b, const surface* surf) : pcurve() {
    const SPApar_vec d = b - a;
    const double l = d.len();
    if (l <= SPAresnor) throw geom_error(geom_error::bad_input, "pcurve line between coincident points");
    // gp_Dir2d normalises, so the handle runs by arc length and a = l makes t = 1 land on the
    // second point: from (0, 0) to (3, 4), l is 5 and t = 1 gives s = 5. The line itself is
    // endless, so param_range is infinite, not [0, 1].
    impl_->h = new Geom2d_Line(gp_Pnt2d(a.u, a.v), gp_Dir2d(d.du, d.dv));
    impl_->a = l;
    impl_->b = 0.0;
    if (surf) impl_->surf.reset(surf->make_copy());
}

pcurve::pcurve(const pcurve& other) : pcurve() { *this = other; }

pcurve& pcurve::operator=(const pcurve& other) {
    if (this == &other) return *this;
    // The copy must be deep because operator+= translates the handle in place; a shared handle
    // would move both pcurves.
    impl_->h = other.impl_->h.IsNull() ? Handle(Geom2d_Curve)()
                                       : Handle(Geom2d_Curve)::DownCast(other.impl_->h->Copy());
    impl_->a = other.impl_->a;
    impl_->b = other.impl_->b;
    impl_->surf.reset(other.impl_->surf ? other.impl_->surf->make_copy() : nullptr);
    return *this;
}
pcurve::pcurve(pcurve&& other) noexcept : impl_(std::move(other.impl_)) {
    // Gives the source a fresh empty impl_, so it reads as undefined; the methods dereference
    // impl_ without a null test.
    other.impl_ = std::make_unique<geom_pcurve_impl>();
}
pcurve& pcurve::operator=(pcurve&& other) noexcept {
    std::swap(impl_, other.impl_);
    return *this;
}
pcurve::~pcurve() = default;

bool pcurve::undefined() const { return impl_->h.IsNull(); }

pcurve& pcurve::negate() {
    impl_->a = -impl_->a;
    return *this;
}
bool pcurve::reversed() const { return impl_->a < 0.0; }

SPAinterval pcurve::param_range() const {
    require(*this);
    const double f = impl_->h->FirstParameter(), l = impl_->h->LastParameter();
    const double a = impl_->a, b = impl_->b;
    if (unbounded(f) && unbounded(l)) return SPAinterval(interval_infinite);
    if (unbounded(f) || unbounded(l)) {
        const double x = ((unbounded(f) ? l : f) - b) / a;
        // With s <= 10, a = 2 and b = 0 the range is t <= 5; with a = -2 the same end becomes t >=
        // -5.
        const bool above = (unbounded(f) && a > 0.0) || (unbounded(l) && a < 0.0);
        return above ? SPAinterval(interval_finite_above, 0.0, x) : SPAinterval(interval_finite_below, x, 0.0);
    }
    return SPAinterval((f - b) / a, (l - b) / a);
}
bool pcurve::periodic() const { return !undefined() && impl_->h->IsPeriodic(); }
double pcurve::param_period() const { return periodic() ? impl_->h->Period() / std::fabs(impl_->a) : 0.0; }

void pcurve::eval(double t, SPApar_pos& uv, SPApar_vec* d1, SPApar_vec* d2) const {
    require(*this);
    const double a = impl_->a;
    occ_guard(geom_error::eval_failed, "pcurve evaluation", [&] {
        gp_Pnt2d p;
        gp_Vec2d v1, v2;
        impl_->h->D2(a * t + impl_->b, p, v1, v2);
        uv = SPApar_pos(p.X(), p.Y());
        if (d1) *d1 = SPApar_vec(v1.X() * a, v1.Y() * a);
        if (d2) *d2 = SPApar_vec(v2.X() * a * a, v2.Y() * a * a);
    });
}
SPApar_pos pcurve::eval_position(double t) const {
    SPApar_pos uv;
    eval(t, uv);
    return uv;
}
SPApar_vec pcurve::eval_deriv(double t) const {
    SPApar_pos uv;
    SPApar_vec d;
    eval(t, uv, &d);
    return d;
}
SPAposition pcurve::eval_3d(double t) const {
    if (!impl_->surf) throw geom_error(geom_error::not_defined, "pcurve without surface");
    return impl_->surf->eval_position(eval_position(t));
}

double pcurve::param(const SPApar_pos& uv) const {
    require(*this);
    return occ_guard(geom_error::inversion_failed, "pcurve param", [&] {
        Geom2dAPI_ProjectPointOnCurve proj(gp_Pnt2d(uv.u, uv.v), impl_->h);
        if (proj.NbPoints() == 0) throw geom_error(geom_error::inversion_failed, "pcurve inversion failed");
        return (proj.LowerDistanceParameter() - impl_->b) / impl_->a;
    });
}

const surface* pcurve::surf() const { return impl_->surf.get(); }
void pcurve::set_surface(const surface* s) { impl_->surf.reset(s ? s->make_copy() : nullptr); }

pcurve& pcurve::operator+=(const SPApar_vec& shift) {
    require(*this);
    impl_->h->Translate(gp_Vec2d(shift.du, shift.dv));
    return *this;
}

bool pcurve::same_pcurve(const pcurve& other, double tol) const {
    if (undefined() || other.undefined()) return undefined() && other.undefined();
    const SPAinterval r = param_range();
    // Ranges that are not equal still match when both are finite and their ends agree within tol.
    if (!(r == other.param_range())) {
        if (!(r.finite() && other.param_range().finite() &&
              std::fabs(r.start_pt() - other.param_range().start_pt()) <= tol &&
              std::fabs(r.end_pt() - other.param_range().end_pt()) <= tol))
            return false;
    }
    const SPAinterval s = r.finite() ? r : SPAinterval(-1.0, 1.0);
    for (int i = 0; i <= 8; ++i) {
        const double t = s.interpolate(i / 8.0);
        // Compares at equal t, so a reversed twin fails even though it covers the same points. The
        // surfaces take no part.
        if (!same_par_pos(eval_position(t), other.eval_position(t), tol)) return false;
    }
    return true;
}

void pcurve::debug(std::ostream& os) const {
    if (undefined()) {
        os << "pcurve (undefined)";
        return;
    }
    os << "pcurve range " << param_range() << (reversed() ? " (reversed)" : "");
}
