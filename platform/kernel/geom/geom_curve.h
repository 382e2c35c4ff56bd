// Curve equations of the kernel layer: `curve` (abstract), `straight`, `ellipse` (circles
// included), `intcurve` (B-spline, reached through its `bs3_curve`), and the `bs3_curve` functions.
//
// Each curve holds an Open CASCADE geometry handle behind a private implementation (see
// kernel/geom/geom_occ.h, for kernel sources only). Our parameter t maps to the handle's
// parameter s = a * t + b; `negate` reverses the sense so that the new curve at t is the old one
// at -t.
//
// Parameterisations:
// - straight: P(t) = root + t * scale * dir (unbounded).
// - ellipse: P(t) = centre + major_axis * cos t + minor_axis * sin t, minor_axis =
//   radius_ratio * (normal x major_axis); periodic with period 2 pi, range [0, 2 pi).
// - intcurve: the B-spline's own parameter.
// Failures (degenerate input, evaluation or inversion failures) throw geom_error.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "kernel/geom/geom_error.h"
#include "kernel/geom/spa_values.h"

struct geom_curve_impl;   // defined in kernel/geom/geom_occ.h
struct bs3_curve_def;     // a B-spline curve (defined in kernel/geom/geom_occ.h)
using bs3_curve = bs3_curve_def*;

// Curve type identities (`curve::type()`).
enum curve_type_id { undefined_curve_type = 0, straight_type = 1, ellipse_type = 2,
                     intcurve_type = 3 };

class curve {
public:
    virtual ~curve();
    curve& operator=(const curve&) = delete;

    virtual int type() const = 0;
    virtual const char* type_name() const = 0;  // "straight", "ellipse", "intcurve"
    virtual curve* make_copy() const = 0;      // a deep copy, caller owns it
    curve* copy_curve() const { return make_copy(); }
    curve* deep_copy() const { return make_copy(); }

    // Sense. `negate` reverses the curve (t -> -t); `reversed` tells whether it has been.
    virtual curve& negate();
    bool reversed() const;
    // Transform in place (rigid, scaling, reflection; non-uniform scaling of an ellipse or a
    // straight throws geom_error, an intcurve takes it).
    virtual curve& operator*=(const SPAtransf& t);

    // Parameter range: one period for a periodic curve, the whole B-spline range for an
    // intcurve, infinite for a straight. The region box is accepted for interface compatibility;
    // a straight's range is then limited to the part inside the box.
    SPAinterval param_range(const SPAbox& region = SPAbox()) const;
    bool periodic() const;
    double param_period() const;  // 0 when not periodic
    bool closed() const;          // start and end positions coincide (periodic curves too)

    // Evaluation.
    SPAposition eval_position(double t) const;
    SPAvector eval_deriv(double t) const;                 // first derivative
    SPAunit_vector eval_direction(double t) const;        // unit tangent (zero if degenerate)
    SPAvector eval_curvature(double t) const;             // curvature vector (toward centre)
    double eval_curvature_magnitude(double t) const { return eval_curvature(t).len(); }
    // Position and optionally first and second derivatives.
    void eval(double t, SPAposition& pos, SPAvector* d1 = nullptr, SPAvector* d2 = nullptr) const;

    // Inversion. `param` gives the parameter of the nearest point (within the parameter range
    // for periodic curves; a guess selects the nearest periodic image).
    double param(const SPAposition& p, const double* guess = nullptr) const;
    // Foot of the perpendicular from p, the unit tangent there and its parameter.
    void point_perp(const SPAposition& p, SPAposition& foot, SPAunit_vector& tangent,
                    const double* guess = nullptr, double* param_actual = nullptr) const;
    void point_perp(const SPAposition& p, SPAposition& foot, const double* guess = nullptr,
                    double* param_actual = nullptr) const;
    // True when p lies within tol of the curve (unbounded for straights; the B-spline's range
    // for intcurves); gives the parameter of the foot.
    bool test_point_tol(const SPAposition& p, double tol, const double* guess = nullptr,
                        double* param_actual = nullptr) const;
    bool test_point(const SPAposition& p, const double* guess = nullptr,
                    double* param_actual = nullptr) const {
        return test_point_tol(p, SPAresabs, guess, param_actual);
    }

    // Arc length from t0 to t1, negative when t1 < t0; and the parameter reached by walking the
    // (signed) arc length len from base.
    double length(double t0, double t1, bool approx_ok = true) const;
    double length_param(double base, double len, bool approx_ok = true) const;

    // Box of the curve over the range (finite range required except for the empty range of a
    // closed or bounded curve, which means "the whole curve"), optionally transformed.
    SPAbox bound(const SPAinterval& range, const SPAtransf* t = nullptr) const;
    SPAbox bound(double t0, double t1, const SPAtransf* t = nullptr) const {
        return bound(SPAinterval(t0, t1), t);
    }

    // Geometric equality within tol: same type, same data, same sense and parameterisation.
    bool same_curve(const curve& other, double tol = SPAresabs) const;
    bool operator==(const curve& other) const { return same_curve(other); }
    bool operator!=(const curve& other) const { return !same_curve(other); }

    virtual void debug(std::ostream& os) const;

    // Implementation access (kernel sources via kernel/geom/geom_occ.h).
    geom_curve_impl& impl() { return *impl_; }
    const geom_curve_impl& impl() const { return *impl_; }

protected:
    explicit curve(std::unique_ptr<geom_curve_impl> impl);
    curve(const curve& other);  // deep copy
    virtual bool same_data(const curve& other, double tol) const = 0;
    std::unique_ptr<geom_curve_impl> impl_;
};

class straight : public curve {
public:
    // A straight through root along dir (normalised; zero direction throws geom_error);
    // P(t) = root + t * param_scale * dir.
    straight(const SPAposition& root, const SPAunit_vector& dir, double param_scale = 1.0);
    straight(const straight& other);

    int type() const override { return straight_type; }
    const char* type_name() const override { return "straight"; }
    curve* make_copy() const override;
    curve& operator*=(const SPAtransf& t) override;

    SPAposition root_point() const { return root_; }
    // The direction in which t increases (follows negation).
    SPAunit_vector direction() const;
    double param_scale() const { return scale_; }
    void debug(std::ostream& os) const override;

private:
    bool same_data(const curve& other, double tol) const override;
    void rebuild();
    SPAposition root_;
    SPAunit_vector dir_;
    double scale_ = 1.0;
};

class ellipse : public curve {
public:
    // centre, unit normal, major axis (its length is the major radius; it is made orthogonal to
    // the normal) and ratio = minor / major radius (> 0; 1 for a circle; a ratio above 1 is
    // accepted and evaluates the same formula). Degenerate data throws geom_error.
    ellipse(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
            double radius_ratio = 1.0);
    ellipse(const ellipse& other);

    int type() const override { return ellipse_type; }
    const char* type_name() const override { return "ellipse"; }
    curve* make_copy() const override;
    curve& operator*=(const SPAtransf& t) override;

    SPAposition centre() const { return centre_; }
    // The normal in the curve's sense (negated when the curve is reversed).
    SPAunit_vector normal() const;
    SPAvector major_axis() const { return major_; }
    SPAvector minor_axis() const;  // in the unreversed sense: ratio * (normal x major)
    double radius_ratio() const { return ratio_; }
    double major_radius() const { return major_.len(); }
    double minor_radius() const { return major_.len() * ratio_; }
    bool is_circle(double tol = SPAresnor) const;
    void debug(std::ostream& os) const override;

private:
    bool same_data(const curve& other, double tol) const override;
    void rebuild();
    SPAposition centre_;
    SPAunit_vector normal_;  // unreversed
    SPAvector major_;
    double ratio_ = 1.0;
};

class intcurve : public curve {
public:
    // Takes a copy of the B-spline (null or invalid data throws geom_error).
    explicit intcurve(bs3_curve bs);
    intcurve(const intcurve& other);
    ~intcurve() override;

    int type() const override { return intcurve_type; }
    const char* type_name() const override { return "intcurve"; }
    curve* make_copy() const override;
    curve& operator*=(const SPAtransf& t) override;

    // The B-spline, owned by this curve, in the unreversed sense (see `reversed`).
    bs3_curve cur() const { return bs_; }
    // Replaces the B-spline by a copy of bs.
    void set_cur(bs3_curve bs);
    void debug(std::ostream& os) const override;

private:
    bool same_data(const curve& other, double tol) const override;
    bs3_curve bs_ = nullptr;
};

// Type tests (null-safe).
bool is_straight(const curve* c);
bool is_ellipse(const curve* c);
bool is_intcurve(const curve* c);

// Copy of the curve `c` limited to [t0, t1] as a B-spline intcurve (straights and ellipses are
// converted). Caller owns it.
curve* bounded_curve(const curve& c, double t0, double t1);

// ---------------------------------------------------------------------------------------------
// B-spline curves (`bs3_curve`): created by the functions below, freed with bs3_curve_delete.
// Knot vectors are listed with multiplicities (degree + 1 at each clamped end).
enum bs3_curve_form { bs3_curve_open_ends = 0, bs3_curve_closed_ends = 1,
                      bs3_curve_periodic_ends = 2 };

// General constructor: degree, rational flag, closed flag, periodic flag (true hands over to
// the periodic constructor), control points, weights (rational only; may be null otherwise),
// control-point tolerance, knots with multiplicities: either the full clamped vector
// (count = points + degree + 1) or the vector without its two outermost knots
// (count = points + degree - 1), knot tolerance (knots closer than it are one knot).
// Returns null when the data do not make a valid B-spline (unclamped ends included).
bs3_curve bs3_curve_from_ctrlpts(int degree, logical rational, logical closed, logical periodic,
                                 int num_ctrlpts, const SPAposition ctrlpts[],
                                 const double weights[], double point_tol, int num_knots,
                                 const double knots[], double knot_tol, int dimension = 3);
// Periodic constructor: the control points without wrap-around repeats, and either one period
// of knots (count = points + 1) or the extended vector (count = points + degree + 1) whose knots
// [degree .. degree + points] span one period. First and last period knot must have the same
// multiplicity.
bs3_curve bs3_curve_from_periodic_ctrlpts(int degree, logical rational, int num_ctrlpts,
                                          const SPAposition ctrlpts[], const double weights[],
                                          double point_tol, int num_knots, const double knots[],
                                          double knot_tol, int dimension = 3);
// Interpolation of points (and optionally end tangents) by a cubic.
bs3_curve bs3_curve_interp(int num_pts, const SPAposition pts[],
                           const SPAunit_vector* start_dir = nullptr,
                           const SPAunit_vector* end_dir = nullptr);
// A degree-1 B-spline through two points.
bs3_curve bs3_curve_line(const SPAposition& a, const SPAposition& b);
void bs3_curve_delete(bs3_curve& bs);
bs3_curve bs3_curve_copy(bs3_curve bs);

int bs3_curve_degree(bs3_curve bs);
logical bs3_curve_rational(bs3_curve bs);
logical bs3_curve_periodic(bs3_curve bs);
logical bs3_curve_closed(bs3_curve bs);
bs3_curve_form bs3_curve_get_form(bs3_curve bs);
SPAinterval bs3_curve_range(bs3_curve bs);
int bs3_curve_nspans(bs3_curve bs);  // distinct knot intervals
int bs3_curve_num_ctlpts(bs3_curve bs);
// Data access into vectors (control points, weights: all 1 for non-rational, knots with
// multiplicities, periodic curves as the flat, unwrapped sequence).
void bs3_curve_control_points(bs3_curve bs, std::vector<SPAposition>& pts);
void bs3_curve_weights(bs3_curve bs, std::vector<double>& weights);
void bs3_curve_knots(bs3_curve bs, std::vector<double>& knots);
// Replaces the control points (count must match; weights become 1 when `weights` is null).
// Returns false when the count does not match.
logical bs3_curve_set_ctrlpts(bs3_curve bs, int num_pts, const SPAposition pts[],
                              const double weights[] = nullptr);
// Marks the form (closed or open); a curve whose ends do not meet cannot be closed (false).
logical bs3_curve_set_closed(bs3_curve bs);
logical bs3_curve_set_open(bs3_curve bs);
logical bs3_curve_set_form(bs3_curve bs);  // sets closed when the ends meet, open otherwise
// New B-spline limited to range (null when the range is not inside the curve's range or empty).
bs3_curve bs3_curve_subset(bs3_curve bs, const SPAinterval& range);
// Planarity: 1 planar (normal written), 0 not planar, -1 a straight line (all points collinear).
int bs3_curve_planar(bs3_curve bs, SPAunit_vector& normal, double tol = SPAresabs);
// Projection of the curve along dir onto the plane through root with normal n (new curve).
bs3_curve bs3_curve_project(bs3_curve bs, const SPAposition& root, const SPAunit_vector& n);
void bs3_curve_reverse(bs3_curve bs);
void bs3_curve_trans(bs3_curve bs, const SPAtransf& t);
SPAposition bs3_curve_position(double t, bs3_curve bs);
void bs3_curve_eval(double t, bs3_curve bs, SPAposition& pos, SPAvector* d1 = nullptr,
                    SPAvector* d2 = nullptr);
