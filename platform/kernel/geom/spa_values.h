// Value types of the kernel layer: positions, vectors, parameter values, intervals, boxes,
// 3x3 matrices and transformations, with the operators and tolerances the kernel uses.
//
// Conventions
// - Positions and vectors are column vectors; a transformation maps p to
//   scaling * (affine * p) + translation (vectors: no translation; unit vectors: renormalised).
// - Applying: `p * t`. Composition: `a * b` means "first a, then b", so (p * a) * b == p * (a * b).
// - `SPAmatrix(c0, c1, c2)` takes the three COLUMNS of the matrix; element(i, j) is row i,
//   column j.
// - `%` is the dot product and `*` between two vectors the cross product.
// No Open CASCADE header is included here; this header is cheap and widely included.
#pragma once

#include <cmath>
#include <iosfwd>

using logical = bool;

// Adjustable global resolutions.
extern double SPAresabs;  // positional resolution, default 1e-6
extern double SPAresnor;  // angular / normalised resolution, default 1e-10
extern double SPAresfit;  // fitting tolerance, default 1e-3
double get_resabs();
double get_resnor();
double get_resfit();

class SPAvector;
class SPAunit_vector;
class SPAtransf;
class SPAmatrix;

// ---------------------------------------------------------------------------------------------
class SPAposition {
public:
    SPAposition() = default;
    SPAposition(double x, double y, double z) : c_{x, y, z} {}
    explicit SPAposition(const double p[3]) : c_{p[0], p[1], p[2]} {}

    double x() const { return c_[0]; }
    double y() const { return c_[1]; }
    double z() const { return c_[2]; }
    void set_x(double v) { c_[0] = v; }
    void set_y(double v) { c_[1] = v; }
    void set_z(double v) { c_[2] = v; }
    double coordinate(int i) const { return c_[i]; }
    void set_coordinate(int i, double v) { c_[i] = v; }
    double& operator[](int i) { return c_[i]; }
    double operator[](int i) const { return c_[i]; }

    SPAposition& operator+=(const SPAvector& v);
    SPAposition& operator-=(const SPAvector& v);
    SPAposition& operator*=(const SPAtransf& t);
    SPAposition& operator*=(const SPAmatrix& m);

private:
    double c_[3] = {0.0, 0.0, 0.0};
};

// ---------------------------------------------------------------------------------------------
class SPAvector {
public:
    SPAvector() = default;
    SPAvector(double x, double y, double z) : c_{x, y, z} {}
    explicit SPAvector(const double v[3]) : c_{v[0], v[1], v[2]} {}

    double x() const { return c_[0]; }
    double y() const { return c_[1]; }
    double z() const { return c_[2]; }
    void set_x(double v) { c_[0] = v; }
    void set_y(double v) { c_[1] = v; }
    void set_z(double v) { c_[2] = v; }
    double component(int i) const { return c_[i]; }
    void set_component(int i, double v) { c_[i] = v; }
    double& operator[](int i) { return c_[i]; }
    double operator[](int i) const { return c_[i]; }

    double len() const { return std::sqrt(len_sq()); }
    double len_sq() const { return c_[0] * c_[0] + c_[1] * c_[1] + c_[2] * c_[2]; }
    // True when the length is at most tol.
    bool is_zero(double tol = SPAresabs) const { return len_sq() <= tol * tol; }
    // A unit vector perpendicular to this one: the coordinate axis least aligned with it, made
    // perpendicular (the z axis gives x). The zero vector gives z.
    SPAunit_vector orthogonal() const;

    SPAvector& operator+=(const SPAvector& v);
    SPAvector& operator-=(const SPAvector& v);
    SPAvector& operator*=(double s);
    SPAvector& operator/=(double s);
    SPAvector& operator*=(const SPAtransf& t);
    SPAvector& operator*=(const SPAmatrix& m);

protected:
    double c_[3] = {0.0, 0.0, 0.0};
};

// A vector of length 1 (the zero vector stays zero: it marks "no direction").
class SPAunit_vector : public SPAvector {
public:
    SPAunit_vector() = default;
    SPAunit_vector(double x, double y, double z);
    explicit SPAunit_vector(const SPAvector& v);
    SPAunit_vector& operator*=(const SPAtransf& t);
};

// ---------------------------------------------------------------------------------------------
class SPApar_vec {
public:
    SPApar_vec() = default;
    SPApar_vec(double du, double dv) : du(du), dv(dv) {}
    double len() const { return std::sqrt(du * du + dv * dv); }
    double len_sq() const { return du * du + dv * dv; }
    double du = 0.0;
    double dv = 0.0;
};
using SPApar_dir = SPApar_vec;  // a parameter-space direction, normalised where the API says so

class SPApar_pos {
public:
    SPApar_pos() = default;
    SPApar_pos(double u, double v) : u(u), v(v) {}
    SPApar_pos& operator+=(const SPApar_vec& d) { u += d.du; v += d.dv; return *this; }
    SPApar_pos& operator-=(const SPApar_vec& d) { u -= d.du; v -= d.dv; return *this; }
    double u = 0.0;
    double v = 0.0;
};

// ---------------------------------------------------------------------------------------------
enum interval_type {
    interval_finite,
    interval_finite_below,  // bounded below only: [start, +inf)
    interval_finite_above,  // bounded above only: (-inf, end]
    interval_infinite,
    interval_empty
};

class SPAinterval {
public:
    SPAinterval();  // empty
    explicit SPAinterval(interval_type type, double a = 0.0, double b = 0.0);
    SPAinterval(double a, double b);  // finite, ends put in order
    explicit SPAinterval(double a) : SPAinterval(a, a) {}

    interval_type type() const { return type_; }
    bool empty() const { return type_ == interval_empty; }
    bool finite() const { return type_ == interval_finite; }
    bool infinite() const { return type_ == interval_infinite; }
    bool bounded_below() const { return type_ == interval_finite || type_ == interval_finite_below; }
    bool bounded_above() const { return type_ == interval_finite || type_ == interval_finite_above; }
    bool unbounded() const { return !finite() && !empty(); }
    // Ends; an unbounded end gives -/+ a huge value (1e37).
    double start_pt() const;
    double end_pt() const;
    double mid_pt() const;
    double length() const;  // 0 for empty, huge for unbounded
    double interpolate(double f) const { return start_pt() + f * (end_pt() - start_pt()); }
    bool contains(double t, double tol = SPAresabs) const;
    bool contains(const SPAinterval& other, double tol = SPAresabs) const;
    bool operator>>(double t) const { return contains(t); }
    bool operator>>(const SPAinterval& o) const { return contains(o); }
    bool operator==(const SPAinterval& o) const;

    SPAinterval& operator|=(const SPAinterval& o);  // union (hull)
    SPAinterval& operator&=(const SPAinterval& o);  // intersection
    SPAinterval& operator+=(double d);              // shift
    SPAinterval& operator-=(double d);
    SPAinterval& operator*=(double s);              // scale (negative flips)
    void negate();                                  // [a, b] -> [-b, -a]

private:
    interval_type type_ = interval_empty;
    double lo_ = 0.0;
    double hi_ = 0.0;
};

SPAinterval operator|(const SPAinterval& a, const SPAinterval& b);
SPAinterval operator&(const SPAinterval& a, const SPAinterval& b);
SPAinterval operator+(const SPAinterval& a, double d);
SPAinterval operator-(const SPAinterval& a, double d);
SPAinterval operator-(const SPAinterval& a);  // negated
SPAinterval operator*(double s, const SPAinterval& a);
SPAinterval operator*(const SPAinterval& a, double s);
// t unchanged when it lies in range (within resabs) or period <= 0; otherwise t moved by whole
// periods into [range.start, range.start + period).
double reduce_to_range(const SPAinterval& range, double period, double t);

class SPApar_box {
public:
    SPApar_box() = default;  // empty
    SPApar_box(const SPAinterval& u, const SPAinterval& v) : u_(u), v_(v) {}
    SPApar_box(const SPApar_pos& a, const SPApar_pos& b);
    const SPAinterval& u_range() const { return u_; }
    const SPAinterval& v_range() const { return v_; }
    SPApar_pos low() const { return SPApar_pos(u_.start_pt(), v_.start_pt()); }
    SPApar_pos high() const { return SPApar_pos(u_.end_pt(), v_.end_pt()); }
    SPApar_pos mid() const { return SPApar_pos(u_.mid_pt(), v_.mid_pt()); }
    bool empty() const { return u_.empty() || v_.empty(); }
    bool contains(const SPApar_pos& p, double tol = SPAresabs) const;
    SPApar_box& operator|=(const SPApar_box& o);

private:
    SPAinterval u_, v_;
};

class SPAbox {
public:
    SPAbox() = default;  // empty
    SPAbox(const SPAinterval& x, const SPAinterval& y, const SPAinterval& z) : x_(x), y_(y), z_(z) {}
    SPAbox(const SPAposition& a, const SPAposition& b);  // corners in any order
    explicit SPAbox(const SPAposition& p) : SPAbox(p, p) {}
    static SPAbox infinite_box();

    const SPAinterval& x_range() const { return x_; }
    const SPAinterval& y_range() const { return y_; }
    const SPAinterval& z_range() const { return z_; }
    SPAposition low() const;
    SPAposition high() const;
    SPAposition mid() const;
    bool empty() const { return x_.empty() || y_.empty() || z_.empty(); }
    bool finite() const { return x_.finite() && y_.finite() && z_.finite(); }
    bool infinite() const { return !empty() && !finite(); }
    bool contains(const SPAposition& p, double tol = SPAresabs) const;
    bool contains(const SPAbox& b, double tol = SPAresabs) const;
    bool operator>>(const SPAposition& p) const { return contains(p); }
    bool operator>>(const SPAbox& b) const { return contains(b); }
    bool overlaps(const SPAbox& b, double tol = SPAresabs) const;
    double diagonal() const;  // length of the diagonal, 0 for an empty box
    SPAbox& operator|=(const SPAbox& b);
    SPAbox& operator|=(const SPAposition& p);
    SPAbox& operator&=(const SPAbox& b);
    SPAbox& operator*=(const SPAtransf& t);  // box of the transformed corners
    SPAbox& enlarge(double d);

private:
    SPAinterval x_, y_, z_;
};
SPAbox operator|(const SPAbox& a, const SPAbox& b);
SPAbox operator&(const SPAbox& a, const SPAbox& b);
SPAbox operator*(const SPAbox& b, const SPAtransf& t);
inline SPAbox operator*(const SPAbox& b, const SPAtransf* t);
logical operator&&(const SPAbox& a, const SPAbox& b);  // overlap test

// ---------------------------------------------------------------------------------------------
class SPAmatrix {
public:
    SPAmatrix();  // identity
    SPAmatrix(const SPAvector& col0, const SPAvector& col1, const SPAvector& col2);
    static SPAmatrix identity();
    static SPAmatrix from_rows(const SPAvector& r0, const SPAvector& r1, const SPAvector& r2);

    double element(int row, int col) const { return m_[row][col]; }
    void set_element(int row, int col, double v) { m_[row][col] = v; }
    SPAvector row(int i) const { return SPAvector(m_[i][0], m_[i][1], m_[i][2]); }
    SPAvector column(int j) const { return SPAvector(m_[0][j], m_[1][j], m_[2][j]); }
    double determinant() const;
    SPAmatrix transpose() const;
    SPAmatrix inverse() const;  // throws geom_error when singular
    bool is_identity(double tol = SPAresnor) const;
    bool operator==(const SPAmatrix& o) const;

private:
    double m_[3][3];
};
SPAmatrix operator*(const SPAmatrix& a, const SPAmatrix& b);  // ordinary matrix product
SPAmatrix operator*(double s, const SPAmatrix& m);
SPAvector operator*(const SPAmatrix& m, const SPAvector& v);
SPAposition operator*(const SPAmatrix& m, const SPAposition& p);
SPAposition operator*(const SPAposition& p, const SPAmatrix& m);  // same as m * p
SPAvector operator*(const SPAvector& v, const SPAmatrix& m);      // same as m * v

// ---------------------------------------------------------------------------------------------
class SPAtransf {
public:
    SPAtransf();  // identity

    // The linear part without scaling, the translation, the uniform scaling and the flags.
    const SPAmatrix& affine() const { return affine_; }
    SPAvector translation() const { return translation_; }
    double scaling() const { return scaling_; }
    logical rotate() const { return rotate_; }
    logical reflect() const { return reflect_; }
    logical shear() const { return shear_; }
    logical identity() const { return identity_; }
    // The full linear part: scaling * affine.
    SPAmatrix linear() const;

    SPAtransf inverse() const;  // throws geom_error when the linear part is singular
    SPAtransf& operator*=(const SPAtransf& then);
    bool operator==(const SPAtransf& o) const;
    bool operator!=(const SPAtransf& o) const { return !(*this == o); }

    friend SPAtransf restore_transf(const SPAmatrix& affine, const SPAvector& translation,
                                    double scaling, logical rotation, logical reflection,
                                    logical shear);

private:
    void update_flags();
    SPAmatrix affine_;
    SPAvector translation_;
    double scaling_ = 1.0;
    bool rotate_ = false;
    bool reflect_ = false;
    bool shear_ = false;
    bool identity_ = true;
};

// Builds a transform from its parts; the flags are recomputed from the data when they disagree.
SPAtransf restore_transf(const SPAmatrix& affine, const SPAvector& translation, double scaling,
                         logical rotation, logical reflection, logical shear);
// Frame transform: maps the global frame onto the frame at origin with the given x axis and
// y axis (y is made orthogonal to x; z = x * y), so the origin goes to `origin` and (1,0,0) to
// origin + x_axis.
SPAtransf coordinate_transf(const SPAposition& origin, const SPAunit_vector& x_axis,
                            const SPAunit_vector& y_axis);
// Right-handed rotation by angle (radians) about an axis through the origin.
SPAtransf rotate_transf(double angle, const SPAvector& axis);
SPAtransf translate_transf(const SPAvector& disp);
SPAtransf scale_transf(double scale);                        // uniform, about the origin
SPAtransf scale_transf(double sx, double sy, double sz);     // non-uniform (sets shear)
// Reflection through the plane through the origin with the given normal.
SPAtransf reflect_transf(const SPAvector& normal);

SPAtransf operator*(const SPAtransf& first, const SPAtransf& then);
SPAtransf operator*(const SPAtransf& first, const SPAtransf* then);  // null = identity
SPAposition operator*(const SPAposition& p, const SPAtransf& t);
SPAposition operator*(const SPAposition& p, const SPAtransf* t);      // null = identity
SPAvector operator*(const SPAvector& v, const SPAtransf& t);
SPAvector operator*(const SPAvector& v, const SPAtransf* t);
SPAunit_vector operator*(const SPAunit_vector& v, const SPAtransf& t);
SPAunit_vector operator*(const SPAunit_vector& v, const SPAtransf* t);

// ---------------------------------------------------------------------------------------------
// Arithmetic.
SPAvector operator-(const SPAposition& a, const SPAposition& b);
SPAposition operator+(const SPAposition& p, const SPAvector& v);
SPAposition operator+(const SPAvector& v, const SPAposition& p);
SPAposition operator-(const SPAposition& p, const SPAvector& v);
SPAvector operator+(const SPAvector& a, const SPAvector& b);
SPAvector operator-(const SPAvector& a, const SPAvector& b);
SPAvector operator-(const SPAvector& a);
SPAunit_vector operator-(const SPAunit_vector& a);
SPAvector operator*(double s, const SPAvector& v);
SPAvector operator*(const SPAvector& v, double s);
SPAvector operator/(const SPAvector& v, double s);
SPAposition operator*(double s, const SPAposition& p);  // scaled about the origin
double operator%(const SPAvector& a, const SPAvector& b);    // dot
double operator%(const SPAposition& p, const SPAvector& v);  // dot of p's coordinates with v
SPAvector operator*(const SPAvector& a, const SPAvector& b);  // cross
bool operator==(const SPAposition& a, const SPAposition& b);  // exact
bool operator!=(const SPAposition& a, const SPAposition& b);
bool operator==(const SPAvector& a, const SPAvector& b);      // exact
bool operator!=(const SPAvector& a, const SPAvector& b);

SPApar_vec operator-(const SPApar_pos& a, const SPApar_pos& b);
SPApar_pos operator+(const SPApar_pos& p, const SPApar_vec& d);
SPApar_pos operator-(const SPApar_pos& p, const SPApar_vec& d);
SPApar_vec operator+(const SPApar_vec& a, const SPApar_vec& b);
SPApar_vec operator-(const SPApar_vec& a, const SPApar_vec& b);
SPApar_vec operator-(const SPApar_vec& a);
SPApar_vec operator*(double s, const SPApar_vec& a);
SPApar_vec operator*(const SPApar_vec& a, double s);
double operator%(const SPApar_vec& a, const SPApar_vec& b);  // dot
double operator*(const SPApar_vec& a, const SPApar_vec& b);  // scalar cross (a.du*b.dv - a.dv*b.du)
bool operator==(const SPApar_pos& a, const SPApar_pos& b);

// Helpers.
// Unit vector along v; a vector shorter than SPAresnor gives the zero vector.
SPAunit_vector normalise(const SPAvector& v);
SPApar_dir normalise(const SPApar_vec& v);
double distance_to_point(const SPAposition& a, const SPAposition& b);
double distance_to_point_squared(const SPAposition& a, const SPAposition& b);
// Distance from p to the infinite line through root along dir (unit).
double distance_to_line(const SPAposition& p, const SPAposition& root, const SPAunit_vector& dir);
double distance_to_plane(const SPAposition& p, const SPAposition& root, const SPAunit_vector& n);
bool same_point(const SPAposition& a, const SPAposition& b, double tol = SPAresabs);
bool same_vector(const SPAvector& a, const SPAvector& b, double tol = SPAresabs);
bool same_par_pos(const SPApar_pos& a, const SPApar_pos& b, double tol = SPAresabs);
// Directions: parallel (same or opposite), biparallel (same sense), antiparallel; tolerance is
// the sine of the angle.
bool parallel(const SPAvector& a, const SPAvector& b, double tol = SPAresnor);
bool biparallel(const SPAvector& a, const SPAvector& b, double tol = SPAresnor);
bool antiparallel(const SPAvector& a, const SPAvector& b, double tol = SPAresnor);
bool perpendicular(const SPAvector& a, const SPAvector& b, double tol = SPAresnor);
SPAposition interpolate(double f, const SPAposition& a, const SPAposition& b);
SPAposition centroid(const SPAposition& a, const SPAposition& b);
// Angle (radians, 0..pi) between two vectors; 0 when either is zero.
double angle_between(const SPAvector& a, const SPAvector& b);

std::ostream& operator<<(std::ostream& os, const SPAposition& p);
std::ostream& operator<<(std::ostream& os, const SPAvector& v);
std::ostream& operator<<(std::ostream& os, const SPApar_pos& p);
std::ostream& operator<<(std::ostream& os, const SPAinterval& i);
std::ostream& operator<<(std::ostream& os, const SPAbox& b);
std::ostream& operator<<(std::ostream& os, const SPAtransf& t);

inline SPAbox operator*(const SPAbox& b, const SPAtransf* t) { return t ? b * *t : b; }
