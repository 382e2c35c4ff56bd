// Surface equations of the kernel layer: `surface` (abstract), `plane`, `cone` (circular and
// elliptic cones; the cylinder is a cone of sine 0), `sphere`, `torus` (with its degenerate
// forms), `spline` (B-spline, reached through its `bs3_surface`).
//
// Each surface holds an Open CASCADE geometry handle behind a private implementation (see
// kernel/geom/geom_occ.h, for kernel sources only).
//
// Parameterisations (u, v):
// - plane: P = root + u * u_deriv + v * (normal x u_deriv); both unbounded.
// - cone: u runs along the generator (arc length from the base ellipse, unbounded; a cone's
//   apex is a singular u value), v is the angle around the axis, periodic [0, 2 pi).
//   Cylinder: P = centre + major cos v + minor sin v + u * axis.
// - sphere: u is the latitude in [-pi/2, pi/2] (singular at both ends), v the longitude,
//   periodic [0, 2 pi). P(0, 0) = centre + radius * uv_origin_dir, P(pi/2, v) is the pole.
// - torus: u is the angle around the tube, v the angle around the axis (both periodic for the
//   doughnut). P = centre + (major + minor cos u) * (cos v X + sin v Y) + minor sin u * normal.
//   Degenerate forms keep the same formula: apple (0 < major < minor), vortex (major == 0) and
//   lemon (-minor < major < 0) use only the part where major + minor cos u >= 0, so u runs over
//   [-acos(-major/minor), acos(-major/minor)] (not periodic) and both u ends are singular.
// - spline: the B-spline's own parameters.
// The normal is the outward one (away from the axis / centre; the plane's given normal); it is
// negated when the surface is reversed (`negate`). Principal curvatures are positive where the
// surface bends away from its normal (a convex outward-facing surface: sphere of radius r gives
// 1/r twice, cylinder of radius r gives 1/r and 0); they change sign with `negate`.
// Failures throw geom_error.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_error.h"
#include "kernel/geom/spa_values.h"

struct geom_surface_impl;  // defined in kernel/geom/geom_occ.h
struct bs3_surface_def;
using bs3_surface = bs3_surface_def*;

// Surface type identities (`surface::type()`), the same codes as the face kinds.
enum surface_type_id { undefined_surface_type = 0, plane_type = 1, cone_type = 2,
                       sphere_type = 3, torus_type = 4, spline_type = 5 };

// Principal curvatures and their directions at a point.
struct surf_princurv {
    SPAunit_vector dir1;  // direction of cur1
    double cur1 = 0.0;    // the larger (signed) curvature
    SPAunit_vector dir2;
    double cur2 = 0.0;
};

class surface {
public:
    virtual ~surface();
    surface& operator=(const surface&) = delete;

    virtual int type() const = 0;
    virtual const char* type_name() const = 0;  // "plane", "cone", "sphere", "torus", "spline"
    virtual surface* make_copy() const = 0;     // deep copy, caller owns it
    surface* deep_copy() const { return make_copy(); }

    // Sense: negate flips the normal (and the sign of the curvatures).
    virtual surface& negate();
    bool reversed() const;
    virtual surface& operator*=(const SPAtransf& t);

    // Parameter ranges. Unbounded directions give an infinite interval unless a region box is
    // given, in which case they are limited to the parameters of the part inside the box.
    SPAinterval param_range_u(const SPAbox& region = SPAbox()) const;
    SPAinterval param_range_v(const SPAbox& region = SPAbox()) const;
    SPApar_box param_range(const SPAbox& region = SPAbox()) const;
    bool periodic_u() const;
    bool periodic_v() const;
    double param_period_u() const;  // 0 when not periodic
    double param_period_v() const;
    bool closed_u() const;
    bool closed_v() const;
    // The surface degenerates to a point (or loses its normal) along the line u = const
    // (resp. v = const): cone apex, sphere poles, degenerate torus ends, collapsed B-spline edges.
    bool singular_u(double u) const;
    bool singular_v(double v) const;

    // Evaluation at (u, v).
    SPAposition eval_position(const SPApar_pos& uv) const;
    // d1[0] = dP/du, d1[1] = dP/dv; d2[0] = d2P/du2, d2[1] = d2P/dudv, d2[2] = d2P/dv2.
    void eval(const SPApar_pos& uv, SPAposition& pos, SPAvector* d1 = nullptr,
              SPAvector* d2 = nullptr) const;
    SPAunit_vector eval_normal(const SPApar_pos& uv) const;  // zero where undefined
    surf_princurv eval_prin_curv(const SPApar_pos& uv) const;
    void eval_prin_curv(const SPApar_pos& uv, SPAunit_vector& dir1, double& cur1,
                        SPAunit_vector& dir2, double& cur2) const;
    // Normal curvature in a direction (tangent at uv).
    double eval_curvature(const SPApar_pos& uv, const SPAunit_vector& dir) const;

    // Evaluation at a position (inverted first).
    SPAunit_vector point_normal(const SPAposition& p, const SPApar_pos* guess = nullptr) const;
    surf_princurv point_prin_curv(const SPAposition& p, const SPApar_pos* guess = nullptr) const;

    // Inversion: the parameters of the nearest surface point (periodic directions reduced into
    // the range; a guess picks the nearest periodic image).
    SPApar_pos param(const SPAposition& p, const SPApar_pos* guess = nullptr) const;
    // Foot of the perpendicular from p on the (untrimmed) surface, the normal there (the
    // surface's sensed normal) and the foot's parameters.
    void point_perp(const SPAposition& p, SPAposition& foot, SPAunit_vector& normal,
                    const SPApar_pos* guess = nullptr, SPApar_pos* param_actual = nullptr) const;
    void point_perp(const SPAposition& p, SPAposition& foot, const SPApar_pos* guess = nullptr,
                    SPApar_pos* param_actual = nullptr) const;
    // The foot of p reached from a nearby known foot `near` alone, without the search over the
    // whole surface: a Newton iteration from near, its steps held to a trust region round p's
    // distance from there and clamped to `box` (the surface's range when null) in the
    // directions that do not run round. False (foot and uv untouched) when it does not converge,
    // stops on the box's rim with p still beyond it, or ends no nearer p than near was: the
    // caller then wants the general projection (point_perp).
    bool point_perp_near(const SPAposition& p, const SPApar_pos& near, SPAposition& foot, SPApar_pos& uv,
                         const SPApar_box* box = nullptr) const;
    bool test_point_tol(const SPAposition& p, double tol, const SPApar_pos* guess = nullptr,
                        SPApar_pos* param_actual = nullptr) const;
    bool test_point(const SPAposition& p, const SPApar_pos* guess = nullptr,
                    SPApar_pos* param_actual = nullptr) const {
        return test_point_tol(p, SPAresabs, guess, param_actual);
    }
    // The parameter-space direction (normalised) of the tangent direction dir at uv (dir is
    // projected onto the tangent plane first).
    SPApar_dir param_dir(const SPAunit_vector& dir, const SPApar_pos& uv) const;

    // Box of the surface over the parameter box (an empty box means the whole surface; an
    // unbounded direction then gives an infinite box).
    SPAbox bound(const SPApar_box& range = SPApar_box(), const SPAtransf* t = nullptr) const;

    // Parameter lines: the curve of constant v running in u (u_param_line) and of constant u
    // running in v (v_param_line), parameterised as the surface (caller owns it).
    curve* u_param_line(double v) const;
    curve* v_param_line(double u) const;

    // Geometric equality within tol (same type and data, same sense).
    bool same_surface(const surface& other, double tol = SPAresabs) const;
    bool operator==(const surface& other) const { return same_surface(other); }
    bool operator!=(const surface& other) const { return !same_surface(other); }

    virtual void debug(std::ostream& os) const;

    // The writable form lets the handle change, so it drops what was kept of the old one.
    geom_surface_impl& impl();
    const geom_surface_impl& impl() const { return *impl_; }

protected:
    explicit surface(std::unique_ptr<geom_surface_impl> impl);
    surface(const surface& other);
    virtual bool same_data(const surface& other, double tol) const = 0;
    // Candidate feet (our parameters) found by a class's own closed form; false when the
    // general projection is to be used.
    virtual bool foot_candidates(const SPAposition& p, std::vector<SPApar_pos>& cands) const {
        return false;
    }
    // point_perp's work; the normal only where asked (an inversion for parameters alone needs
    // none, and a normal costs a derivative evaluation).
    void foot_of(const SPAposition& p, SPAposition& foot, SPAunit_vector* normal, const SPApar_pos* guess,
                 SPApar_pos* param_actual) const;
    std::unique_ptr<geom_surface_impl> impl_;
};

// Same geometric surface up to orientation flags: s1 taken reversed when rev1, s2 when rev2.
// True when both describe the same point set within tol with the same resulting normal
// direction (different parameterisations of the same plane, cone, sphere or torus match).
bool same_surfaces(const surface& s1, logical rev1, const surface& s2, logical rev2,
                   double tol = SPAresabs);

// Type tests (null-safe).
bool is_plane(const surface* s);
bool is_cone(const surface* s);
bool is_sphere(const surface* s);
bool is_torus(const surface* s);
bool is_spline(const surface* s);

class plane : public surface {
public:
    // root point and unit normal; u_deriv is the u direction (made orthogonal to the normal;
    // a zero vector picks one). Degenerate data throws geom_error.
    plane(const SPAposition& root, const SPAunit_vector& normal,
          const SPAvector& u_deriv = SPAvector());
    plane(const plane& other);
    int type() const override { return plane_type; }
    const char* type_name() const override { return "plane"; }
    surface* make_copy() const override;
    surface& operator*=(const SPAtransf& t) override;

    SPAposition root_point() const { return root_; }
    SPAunit_vector normal() const;  // sensed
    SPAvector u_deriv() const { return u_; }
    SPAvector v_deriv() const;      // unreversed normal x u_deriv
    void debug(std::ostream& os) const override;

private:
    bool same_data(const surface& other, double tol) const override;
    void rebuild();
    SPAposition root_;
    SPAunit_vector normal_;
    SPAvector u_;
};

class cone : public surface {
public:
    // Base ellipse (centre, axis normal, major axis, radius ratio) and the sine and cosine of
    // the half angle (sine 0: a cylinder; sine > 0 widens along the axis). Elliptic cones
    // (ratio != 1) are supported. cosine <= 0 or a degenerate base throws geom_error.
    cone(const SPAposition& centre, const SPAunit_vector& axis, const SPAvector& major_axis,
         double radius_ratio, double sine_angle, double cosine_angle);
    // Circular cylinder.
    static cone make_cylinder(const SPAposition& centre, const SPAunit_vector& axis,
                              double radius);
    cone(const cone& other);
    int type() const override { return cone_type; }
    const char* type_name() const override { return "cone"; }
    surface* make_copy() const override;
    surface& operator*=(const SPAtransf& t) override;

    ellipse base() const;
    SPAposition base_centre() const { return centre_; }
    SPAunit_vector axis() const { return axis_; }
    SPAvector major_axis() const { return major_; }
    double radius_ratio() const { return ratio_; }
    double sine_angle() const { return sine_; }
    double cosine_angle() const { return cosine_; }
    bool cylinder() const { return sine_ == 0.0; }
    bool circular() const;
    // The apex (throws geom_error for a cylinder) and its u value.
    SPAposition apex() const;
    double apex_u() const;
    void debug(std::ostream& os) const override;

private:
    bool same_data(const surface& other, double tol) const override;
    void rebuild();
    SPAposition centre_;
    SPAunit_vector axis_;
    SPAvector major_;
    double ratio_ = 1.0;
    double sine_ = 0.0;
    double cosine_ = 1.0;
};

class sphere : public surface {
public:
    // uv_origin_dir: direction of P(0, 0) (made orthogonal to pole_dir; zero picks one);
    // pole_dir: direction of the pole P(pi/2, v). radius > 0.
    sphere(const SPAposition& centre, double radius,
           const SPAunit_vector& uv_origin_dir = SPAunit_vector(),
           const SPAunit_vector& pole_dir = SPAunit_vector(0, 0, 1));
    sphere(const sphere& other);
    int type() const override { return sphere_type; }
    const char* type_name() const override { return "sphere"; }
    surface* make_copy() const override;
    surface& operator*=(const SPAtransf& t) override;

    SPAposition centre() const { return centre_; }
    double radius() const { return radius_; }
    SPAunit_vector uv_oridir() const { return origin_dir_; }
    SPAunit_vector pole_dir() const { return pole_; }
    void debug(std::ostream& os) const override;

private:
    bool same_data(const surface& other, double tol) const override;
    void rebuild();
    SPAposition centre_;
    double radius_ = 1.0;
    SPAunit_vector origin_dir_;
    SPAunit_vector pole_;
};

enum torus_form { torus_doughnut = 0, torus_apple = 1, torus_vortex = 2, torus_lemon = 3 };

class torus : public surface {
public:
    // centre, axis normal, major and minor radius (minor > 0, major > -minor), uv_origin_dir:
    // direction of v = 0 (made orthogonal to the normal; zero picks one).
    torus(const SPAposition& centre, const SPAunit_vector& normal, double major_radius,
          double minor_radius, const SPAunit_vector& uv_origin_dir = SPAunit_vector());
    torus(const torus& other);
    int type() const override { return torus_type; }
    const char* type_name() const override { return "torus"; }
    surface* make_copy() const override;
    surface& operator*=(const SPAtransf& t) override;

    SPAposition centre() const { return centre_; }
    SPAunit_vector normal() const { return normal_; }
    double major_radius() const { return major_; }
    double minor_radius() const { return minor_; }
    SPAunit_vector uv_oridir() const { return origin_dir_; }
    torus_form form() const;
    void debug(std::ostream& os) const override;

private:
    bool same_data(const surface& other, double tol) const override;
    bool foot_candidates(const SPAposition& p, std::vector<SPApar_pos>& cands) const override;
    void rebuild();
    SPAposition centre_;
    SPAunit_vector normal_;
    double major_ = 2.0;
    double minor_ = 1.0;
    SPAunit_vector origin_dir_;
};

// How a spline surface was made. The kind shows in the type name: "spline" for a plain
// B-spline, "rotsur-spline" (surface of revolution), "rbblnsur-spline" (rolling-ball blend),
// "sumsur-spline" (sum surface), "sweepsur-spline" (swept surface). A spline of one of these
// kinds may carry its defining curve: for a surface of revolution the circle that a point of
// the profile describes about the axis (its centre and normal give the axis), for a swept
// surface the swept profile, for a sum surface its first curve.
enum spline_kind { plain_spline = 0, rot_spline = 1, rb_blend_spline = 2, sum_spline = 3, sweep_spline = 4 };

// The type name of a spline kind, and the kind of a type name (-1 for an unknown name).
const char* spline_kind_name(spline_kind kind);
int spline_kind_of_name(const char* name);

class spline : public surface {
public:
    explicit spline(bs3_surface bs);  // takes a copy
    // A spline of the given kind; the defining curve (may be null) is copied.
    spline(bs3_surface bs, spline_kind kind, const curve* def_curve);
    spline(const spline& other);
    ~spline() override;
    int type() const override { return spline_type; }
    const char* type_name() const override { return spline_kind_name(kind_); }
    surface* make_copy() const override;
    surface& operator*=(const SPAtransf& t) override;

    bs3_surface sur() const { return bs_; }  // owned by this surface, unreversed
    spline_kind kind() const { return kind_; }
    // The defining curve (null when the spline has none), in the surface's frame.
    const curve* def_curve() const { return def_curve_.get(); }
    void debug(std::ostream& os) const override;

private:
    bool same_data(const surface& other, double tol) const override;
    bs3_surface bs_ = nullptr;
    spline_kind kind_ = plain_spline;
    std::unique_ptr<curve> def_curve_;
};

// ---------------------------------------------------------------------------------------------
// B-spline surfaces. Control points are given row by row: index (i * num_v + j), i along u.
// Knots with multiplicities. Returns null for invalid data.
bs3_surface bs3_surface_from_ctrlpts(int degree_u, logical rational_u, int num_u,
                                     int degree_v, logical rational_v, int num_v,
                                     const SPAposition ctrlpts[], const double weights[],
                                     int num_knots_u, const double knots_u[], int num_knots_v,
                                     const double knots_v[], double point_tol = SPAresabs);
// Bilinear patch (degree 1 both ways) on four corners P(0,0), P(1,0), P(0,1), P(1,1).
bs3_surface bs3_surface_bilinear(const SPAposition& p00, const SPAposition& p10,
                                 const SPAposition& p01, const SPAposition& p11);
void bs3_surface_delete(bs3_surface& bs);
bs3_surface bs3_surface_copy(bs3_surface bs);
int bs3_surface_degree_u(bs3_surface bs);
int bs3_surface_degree_v(bs3_surface bs);
logical bs3_surface_rational(bs3_surface bs);
void bs3_surface_control_points(bs3_surface bs, int& num_u, int& num_v,
                                std::vector<SPAposition>& pts);
void bs3_surface_weights(bs3_surface bs, std::vector<double>& weights);
void bs3_surface_knots_u(bs3_surface bs, std::vector<double>& knots);
void bs3_surface_knots_v(bs3_surface bs, std::vector<double>& knots);
SPAinterval bs3_surface_range_u(bs3_surface bs);
SPAinterval bs3_surface_range_v(bs3_surface bs);
SPAposition bs3_surface_position(const SPApar_pos& uv, bs3_surface bs);
