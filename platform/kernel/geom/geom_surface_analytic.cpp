// The analytic surfaces: plane, cone (and cylinder), sphere and torus.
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

// ---------------------------------------------------------------------------------------------
plane::plane(const SPAposition& root, const SPAunit_vector& normal, const SPAvector& u_deriv)
    : surface(std::make_unique<geom_surface_impl>()), root_(root), normal_(normalise(normal)) {
    // A normalised direction has length 1 or 0, so 0.5 separates the two without depending on
    // rounding.
    if (normal_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "plane with zero normal");
    // Only the part of u_deriv along the normal is removed. The remaining length is kept because
    // it sets the parameter scale: with normal (0, 0, 1), (2, 0, 3) becomes (2, 0, 0), and one
    // step in u moves 2 units.
    SPAvector u = u_deriv - (u_deriv % normal_) * normal_;
    // Catches both a zero u_deriv and one parallel to the normal.
    if (u.len() <= SPAresnor) u = normal_.orthogonal();
    u_ = u;
    rebuild();
}
plane::plane(const plane& other) = default;

// Must follow every change of root_, normal_ or u_, since evaluation goes through the handle. The
// sense is not written here, so a reversed plane stays reversed after a transform.
void plane::rebuild() {
    geom_surface_impl& m = *impl_;
    const SPAunit_vector ud = normalise(u_);
    m.h = occ_guard(geom_error::construction_failed, "plane", [&] {
        return Handle(Geom_Surface)(new Geom_Plane(gp_Ax3(occ_pnt(root_), occ_dir(normal_), occ_dir(ud))));
    });
    m.swap = false;
    // The handle measures distance along unit axes, so our parameters are multiplied by the length
    // of u_: with length 2, u = 3 is the handle's 6. v_deriv has the same length, hence one factor
    // for both.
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
    // The length of u_ is not normalised, so it follows the transform. In exact arithmetic the
    // image is already perpendicular to the new normal, so the subtraction below only removes
    // rounding.
    const SPAvector u = u_ * t;
    u_ = u - (u % normal_) * normal_;
    if (u_.len() <= SPAresnor) u_ = normal_.orthogonal();
    rebuild();
    return *this;
}

// normal_ itself stays unreversed; v_deriv and the handle are built from it, so negate does not
// change the parameterisation.
SPAunit_vector plane::normal() const { return reversed() ? -normal_ : normal_; }
SPAvector plane::v_deriv() const { return normal_ * u_; }

// Compares the stored data, not the point set: the same plane with another root gives false. The
// caller must have matched the types before this unchecked cast, and the sense is not compared
// here.
bool plane::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const plane&>(other);
    return same_point(root_, o.root_, tol) && same_vector(normal_, o.normal_, kernel_tol::angle) &&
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
    // The length left after removing the axial part is the base radius along the major axis, which
    // rebuild reads back as R.
    major_ = major_axis - (major_axis % axis_) * axis_;
    if (major_.len() <= SPAresabs) throw geom_error(geom_error::bad_input, "cone with zero radius");
    // Written as a negated comparison so that NaN is refused too; the cosine test below does the
    // same.
    if (!(ratio_ > 0.0)) throw geom_error(geom_error::bad_input, "cone with non-positive radius ratio");
    // Sine and cosine may come in at any common scale: 3 and 4 give l = 5 and are stored as 0.6
    // and 0.8.
    const double l = std::hypot(sine_, cosine_);
    if (!(cosine_ > 0.0) || l <= SPAresnor)
        throw geom_error(geom_error::bad_input, "cone half angle must be below 90 degrees");
    sine_ /= l;
    cosine_ /= l;
    // Snapped to exactly zero because cylinder(), rebuild and apex_u compare with 0.0; a tiny
    // leftover would make a cone with an extremely distant apex.
    if (std::fabs(sine_) <= SPAresnor) sine_ = 0.0;
    rebuild();
}
// The direction of v = 0 is whatever orthogonal() picks, so callers that need a particular seam
// must use the constructor.
cone cone::make_cylinder(const SPAposition& centre, const SPAunit_vector& axis, double radius) {
    return cone(centre, axis, normalise(axis).orthogonal() * radius, 1.0, 0.0, 1.0);
}
cone::cone(const cone& other) = default;

bool cone::circular() const { return std::fabs(ratio_ - 1.0) <= SPAresnor; }

void cone::rebuild() {
    geom_surface_impl& m = *impl_;
    const double R = major_.len();
    const SPAunit_vector xd = normalise(major_);
    // The handle takes the angle first and the generator parameter second, the reverse of our (u,
    // v).
    m.swap = true;
    m.su = m.sv = 1.0;
    m.ou = m.ov = 0.0;
    m.h = occ_guard(geom_error::construction_failed, "cone", [&]() -> Handle(Geom_Surface) {
        if (circular()) {
            const gp_Ax3 ax(occ_pnt(centre_), occ_dir(axis_), occ_dir(xd));
            if (sine_ == 0.0) return new Geom_CylindricalSurface(ax, R);
            return new Geom_ConicalSurface(ax, std::atan2(sine_, cosine_), R);
        }
        // Relative growth of the base ellipse per unit of u. With R = 2 and sine 0.5, k is 0.25,
        // and at apex_u = -4 the factor 1 + k * u reaches zero.
        const double k = sine_ / R;
        if (ratio_ < 1.0) {
            const gp_Ax3 ax(occ_pnt(centre_), occ_dir(axis_), occ_dir(xd));
            return new geom_EllipticCone(ax, R, R * ratio_, k, cosine_);
        }
        // The minor axis is the longer: the handle's x axis along it, v shifted by 3 pi / 2.
        const SPAunit_vector nd = normalise(axis_ * xd);
        // The handle's y axis is then axis x nd = -xd. At v = 0 its angle is 3 pi / 2, which
        // points along -y, that is along xd, so v still starts on our major axis.
        const gp_Ax3 ax(occ_pnt(centre_), occ_dir(axis_), occ_dir(nd));
        m.ou = 1.5 * kPi;
        return new geom_EllipticCone(ax, R * ratio_, R, k, cosine_);
    });
}

surface* cone::make_copy() const { return new cone(*this); }

// Shear is refused because the image would not fit this representation. Angles survive the other
// transforms, so sine_ and cosine_ stay, while u, being a length, scales with the surface.
surface& cone::operator*=(const SPAtransf& t) {
    if (t.shear()) throw geom_error(geom_error::not_defined, "shearing transform of a cone");
    const SPAvector M = major_ * t;
    // The minor axis vector, which is not stored. It has to be formed from the old axis_ and
    // major_ before they are overwritten below.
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
    // apex_u is a length along the generator, so the cosine turns it into a height. With R = 3,
    // sine 0.6 and cosine 0.8, u is -5 and the apex lies 4 below the centre.
    return centre_ + (apex_u() * cosine_) * axis_;
}
double cone::apex_u() const {
    if (sine_ == 0.0) throw geom_error(geom_error::not_defined, "a cylinder has no apex");
    return -major_.len() / sine_;
}

// Ratio, sine and cosine have no length unit, so they use the angular tolerance instead of tol. A
// major axis turned by 180 degrees gives false although the point set is the same.
bool cone::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const cone&>(other);
    return same_point(centre_, o.centre_, tol) && same_vector(axis_, o.axis_, kernel_tol::angle) &&
           same_vector(major_, o.major_, tol) && std::fabs(ratio_ - o.ratio_) <= kernel_tol::angle &&
           std::fabs(sine_ - o.sine_) <= kernel_tol::angle && std::fabs(cosine_ - o.cosine_) <= kernel_tol::angle;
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
    // The default uv_origin_dir is zero and ends in the fallback, as does one parallel to the
    // pole.
    origin_dir_ = o.len() > kernel_tol::linear ? normalise(o) : pole_.orthogonal();
    rebuild();
}
sphere::sphere(const sphere& other) = default;

void sphere::rebuild() {
    geom_surface_impl& m = *impl_;
    // Longitude comes first in the handle and latitude second; apart from this exchange the
    // parameters agree.
    m.swap = true;
    m.su = m.sv = 1.0;
    m.ou = m.ov = 0.0;
    m.h = occ_guard(geom_error::construction_failed, "sphere", [&]() -> Handle(Geom_Surface) {
        return new Geom_SphericalSurface(gp_Ax3(occ_pnt(centre_), occ_dir(pole_), occ_dir(origin_dir_)), radius_);
    });
}

surface* sphere::make_copy() const { return new sphere(*this); }

// Without shear the pole and origin directions stay perpendicular, so they need no new projection
// as in the constructor.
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
           same_vector(origin_dir_, o.origin_dir_, kernel_tol::angle) && same_vector(pole_, o.pole_, kernel_tol::angle);
}
// The pole and origin direction are not printed, so spheres that same_data tells apart can print
// alike.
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
    // At major = -minor the part with major + minor cos u >= 0 shrinks to the single point u = 0,
    // hence the margin.
    if (!(major_ > -minor_ + SPAresabs))
        throw geom_error(geom_error::bad_input, "torus major radius must exceed minus the minor radius");
    SPAvector o = uv_origin_dir - (uv_origin_dir % normal_) * normal_;
    origin_dir_ = o.len() > kernel_tol::linear ? normalise(o) : normal_.orthogonal();
    rebuild();
}
torus::torus(const torus& other) = default;

// With minor 2, a major of 3 is a doughnut, 1 an apple, 0 a vortex and -1 a lemon. The vortex test
// comes first so that tiny values of either sign count as zero; a major within SPAresabs below
// minor still counts as a doughnut.
torus_form torus::form() const {
    if (std::fabs(major_) <= SPAresabs) return torus_vortex;
    if (major_ < 0.0) return torus_lemon;
    if (major_ < minor_ - SPAresabs) return torus_apple;
    return torus_doughnut;
}

void torus::rebuild() {
    geom_surface_impl& m = *impl_;
    m.swap = true;
    // The mapping and u_lim are reset on each call, as the lemon and the degenerate forms below
    // overwrite only some of them.
    m.su = m.sv = 1.0;
    m.ou = m.ov = 0.0;
    m.u_lim = SPAinterval(interval_infinite);
    const torus_form f = form();
    const double R = (f == torus_vortex) ? 0.0 : std::fabs(major_);
    if (f != torus_doughnut) {
        // The u at which the tube meets the axis: with minor 2, major 1 gives 120 degrees and
        // major -1 gives 60. The clamp keeps rounding from pushing acos outside its domain.
        const double umax = std::acos(std::clamp(-major_ / minor_, -1.0, 1.0));
        m.u_lim = SPAinterval(-umax, umax);
    }
    // Check with major -1, minor 2, u = v = 0: our radius is -1 + 2 = 1 along X. The handle at U =
    // V = pi has radius 1 - 2 = -1 along -X, the same point.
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
    // Both radii take the same factor, so their ratio, and with it the u range of a degenerate
    // form, is kept.
    major_ *= t.scaling();
    minor_ *= t.scaling();
    normal_ = normal_ * t;
    origin_dir_ = origin_dir_ * t;
    rebuild();
    return *this;
}

bool torus::same_data(const surface& other, double tol) const {
    const auto& o = static_cast<const torus&>(other);
    return same_point(centre_, o.centre_, tol) && same_vector(normal_, o.normal_, kernel_tol::angle) &&
           std::fabs(major_ - o.major_) <= tol && std::fabs(minor_ - o.minor_) <= tol &&
           same_vector(origin_dir_, o.origin_dir_, kernel_tol::angle);
}
// Returns false for a doughnut, which leaves it to the general projection. Otherwise it adds six
// candidates, three for each of two meridians, without choosing the nearest. Their v is not
// reduced to [0, 2 pi).
bool torus::foot_candidates(const SPAposition& p, std::vector<SPApar_pos>& cands) const {
    if (form() == torus_doughnut) return false;
    // The foot lies in the meridian half-plane through p or in the opposite one; there, the
    // nearest point of the tube circle (centre at major along the meridian) limited to our u
    // range, plus the two singular ends.
    const SPAvector d = p - centre_;
    const SPAunit_vector Y = normalise(normal_ * origin_dir_);
    // For p on the axis both arguments are zero and v0 is 0; by symmetry any meridian serves
    // equally well.
    const double v0 = std::atan2(d % Y, d % origin_dir_);
    const double umax = std::acos(std::clamp(-major_ / minor_, -1.0, 1.0));
    const double z = d % normal_;
    for (double v : {v0, v0 + kPi}) {
        const SPAvector dir = std::cos(v) * origin_dir_ + std::sin(v) * Y;
        // Signed distance from the axis within this meridian plane: positive for v0, negative for
        // the opposite direction.
        const double rho = d % dir;
        // Angle of p seen from the tube centre at (major, 0). With major 1, minor 2 and p at
        // distance 5 in the plane z = 0, v0 gives u = 0, while the opposite meridian gives 180
        // degrees, cut to the 120 degree end.
        double u = std::atan2(z, rho - major_);
        if (u > umax || u < -umax) u = (u > 0.0 ? umax : -umax);
        cands.emplace_back(u, v);
        // The ends are added even when u was cut to one of them, so the list may hold duplicates.
        cands.emplace_back(umax, v);
        cands.emplace_back(-umax, v);
    }
    return true;
}

// Prints the stored normal, not the sensed one, with the sense shown by the suffix; plane::debug
// prints the sensed normal instead.
void torus::debug(std::ostream& os) const {
    os << "torus centre " << centre_ << " normal " << normal_ << " major " << major_ << " minor "
       << minor_ << (reversed() ? " (reversed)" : "");
}
