/*
 * Evaluates a surface that is linear in V and trigonometric in U, so a point or derivative is a
 * scaled U-derivative from E plus, where V contributes, a multiple of the axis. D0 to D3 form a
 * chain in which each calls the one below it and adds its own terms, while DN computes a single
 * derivative directly. Reversal and transformation change the frame and scalars in place, and the
 * iso-curves are built from those same values.
 */
#include "kernel/geom/geom_elliptic_cone.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Standard_DomainError.hxx>
#include <Standard_NotImplemented.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

IMPLEMENT_STANDARD_RTTIEXT(geom_EllipticCone, Geom_Surface)

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
}

geom_EllipticCone::geom_EllipticCone(const gp_Ax3& pos, double major, double minor, double k, double c)
    : pos_(pos), R_(major), r_(minor), k_(k), c_(c) {
    // Written as a negated comparison so that a NaN minor radius is refused too. Equal radii pass
    // and give circular sections.
    if (!(minor > 0.0) || major < minor) throw Standard_DomainError("elliptic cone radii");
}

gp_Vec geom_EllipticCone::E(double U, int n) const {
    const gp_Vec X(pos_.XDirection()), Y(pos_.YDirection());
    const double cu = std::cos(U), su = std::sin(U);
    // The derivatives repeat after four steps, so n = 5 gives case 1. Adding 4 brings a negative n
    // into 0..3, because % can return a negative remainder.
    switch (((n % 4) + 4) % 4) {
        case 0: return R_ * cu * X + r_ * su * Y;
        case 1: return -R_ * su * X + r_ * cu * Y;
        case 2: return -R_ * cu * X - r_ * su * Y;
        default: return R_ * su * X - r_ * cu * Y;
    }
}

void geom_EllipticCone::UReverse() { pos_.YReverse(); }
double geom_EllipticCone::UReversedParameter(const double U) const { return kTwoPi - U; }
void geom_EllipticCone::VReverse() {
    // Z and k flip together while c stays: at -V both 1 + k V and c V Z then keep their old
    // values.
    pos_.ZReverse();
    k_ = -k_;
}
double geom_EllipticCone::VReversedParameter(const double V) const { return -V; }

void geom_EllipticCone::Bounds(double& U1, double& U2, double& V1, double& V2) const {
    U1 = 0.0;
    U2 = kTwoPi;
    V1 = -Precision::Infinite();
    V2 = Precision::Infinite();
}

Handle(Geom_Curve) geom_EllipticCone::UIso(const double U) const {
    // The generator, parameterised by V (a degree-1 B-spline over a long finite range).
    const double L = 1e6;
    // The poles are the points at V = -L and V = L and the knots have the same values, so the
    // curve's parameter equals V.
    gp_Pnt a, b;
    D0(U, -L, a);
    D0(U, L, b);
    TColgp_Array1OfPnt P(1, 2);
    P.SetValue(1, a);
    P.SetValue(2, b);
    TColStd_Array1OfReal K(1, 2);
    K.SetValue(1, -L);
    K.SetValue(2, L);
    TColStd_Array1OfInteger M(1, 2);
    // Multiplicity degree + 1 makes the curve end on its poles.
    M.SetValue(1, 2);
    M.SetValue(2, 2);
    return new Geom_BSplineCurve(P, K, M, 1);
}

Handle(Geom_Curve) geom_EllipticCone::VIso(const double V) const {
    const double s = 1.0 + k_ * V;
    // With k = -0.5, V = 1 halves the radii and V = 2 gives s = 0, the apex.
    if (!(s > 0.0)) throw Standard_DomainError("elliptic cone section at or beyond the apex");
    gp_Pnt O = pos_.Location().Translated(gp_Vec(pos_.Direction()) * (c_ * V));
    return new Geom_Ellipse(gp_Ax2(O, pos_.Direction(), pos_.XDirection()), s * R_, s * r_);
}

void geom_EllipticCone::D0(const double U, const double V, gp_Pnt& P) const {
    const gp_Vec Z(pos_.Direction());
    P = pos_.Location().Translated((1.0 + k_ * V) * E(U, 0) + (c_ * V) * Z);
}

void geom_EllipticCone::D1(const double U, const double V, gp_Pnt& P, gp_Vec& D1U, gp_Vec& D1V) const {
    D0(U, V, P);
    // At the apex the factor is 0, so this vector vanishes and D1U and D1V give no normal there.
    D1U = (1.0 + k_ * V) * E(U, 1);
    D1V = k_ * E(U, 0) + c_ * gp_Vec(pos_.Direction());
}

void geom_EllipticCone::D2(const double U, const double V, gp_Pnt& P, gp_Vec& D1U, gp_Vec& D1V,
                           gp_Vec& D2U, gp_Vec& D2V, gp_Vec& D2UV) const {
    D1(U, V, P, D1U, D1V);
    D2U = (1.0 + k_ * V) * E(U, 2);
    D2V = gp_Vec(0, 0, 0);
    D2UV = k_ * E(U, 1);
}

void geom_EllipticCone::D3(const double U, const double V, gp_Pnt& P, gp_Vec& D1U, gp_Vec& D1V,
                           gp_Vec& D2U, gp_Vec& D2V, gp_Vec& D2UV, gp_Vec& D3U, gp_Vec& D3V,
                           gp_Vec& D3UUV, gp_Vec& D3UVV) const {
    D2(U, V, P, D1U, D1V, D2U, D2V, D2UV);
    D3U = (1.0 + k_ * V) * E(U, 3);
    D3V = gp_Vec(0, 0, 0);
    D3UUV = k_ * E(U, 2);
    D3UVV = gp_Vec(0, 0, 0);
}

gp_Vec geom_EllipticCone::DN(const double U, const double V, const Standard_Integer Nu,
                             const Standard_Integer Nv) const {
    if (Nu < 0 || Nv < 0 || Nu + Nv < 1) throw Standard_DomainError("geom_EllipticCone::DN");
    // P is linear in V, so this holds for any Nu. The axial term survives only in the pure first
    // V-derivative, as it does not depend on U.
    if (Nv >= 2) return gp_Vec(0, 0, 0);
    if (Nv == 0) return (1.0 + k_ * V) * E(U, Nu);
    if (Nu == 0) return k_ * E(U, 0) + c_ * gp_Vec(pos_.Direction());
    return k_ * E(U, Nu);
}

void geom_EllipticCone::Transform(const gp_Trsf& T) {
    // Similarities only. The image of P(U, V) stays P(U, V): radii and the axial rate c scale
    // with the factor, k (relative growth per unit V) is unchanged.
    const double s = std::fabs(T.ScaleFactor());
    pos_.Transform(T);
    R_ *= s;
    r_ *= s;
    c_ *= s;
}

Handle(Geom_Geometry) geom_EllipticCone::Copy() const {
    return new geom_EllipticCone(pos_, R_, r_, k_, c_);
}
