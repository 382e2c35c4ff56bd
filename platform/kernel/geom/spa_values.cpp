/*
 * Does the arithmetic behind 3D points, vectors, intervals, boxes, matrices and transforms, plus
 * 2D parameter values. Boxes are built from one interval per axis, so unions, intersections and
 * containment tests on them come down to interval rules. The transform builders, inverse and
 * composition pass their parts through restore_transf, which keeps the scaling positive and
 * derives the flags that the apply operators read to skip work. Degenerate input either throws
 * geom_error (singular matrices, zero axes or scalings) or yields a zero vector (normalise). The
 * three resolutions are shared mutable globals that many of the tests read.
 */
#include "kernel/geom/spa_values.h"

#include <algorithm>
#include <ostream>

#include "kernel/geom/geom_error.h"

// These can be changed at run time. Default arguments such as tol = SPAresabs are evaluated at
// each call, so a new value affects later tests but leaves results already computed as they are.
double SPAresabs = 1e-6;
double SPAresnor = 1e-10;
double SPAresfit = 1e-3;

double get_resabs() { return SPAresabs; }
double get_resnor() { return SPAresnor; }
double get_resfit() { return SPAresfit; }

namespace {
// Stands in for an unbounded end. It is finite so that differences of ends stay ordinary numbers:
// 1e37 - (-1e37) is 2e37, while subtracting real infinities could give NaN.
constexpr double kHuge = 1e37;
}

// ---------------------------------------------------------------------------------------------
SPAposition& SPAposition::operator+=(const SPAvector& v) {
    for (int i = 0; i < 3; ++i) c_[i] += v[i];
    return *this;
}
SPAposition& SPAposition::operator-=(const SPAvector& v) {
    for (int i = 0; i < 3; ++i) c_[i] -= v[i];
    return *this;
}
// The product is a complete temporary before the assignment. This matters because each new
// coordinate depends on all three old ones, so writing in place would mix old and new values.
SPAposition& SPAposition::operator*=(const SPAtransf& t) { return *this = *this * t; }
SPAposition& SPAposition::operator*=(const SPAmatrix& m) { return *this = m * *this; }

SPAvector& SPAvector::operator+=(const SPAvector& v) {
    for (int i = 0; i < 3; ++i) c_[i] += v.c_[i];
    return *this;
}
SPAvector& SPAvector::operator-=(const SPAvector& v) {
    for (int i = 0; i < 3; ++i) c_[i] -= v.c_[i];
    return *this;
}
SPAvector& SPAvector::operator*=(double s) {
    for (double& c : c_) c *= s;
    return *this;
}
// The divisor is taken by value, so v /= v[0] divides all three components by the old v[0] even
// though v[0] itself changes first.
SPAvector& SPAvector::operator/=(double s) {
    for (double& c : c_) c /= s;
    return *this;
}
SPAvector& SPAvector::operator*=(const SPAtransf& t) { return *this = *this * t; }
SPAvector& SPAvector::operator*=(const SPAmatrix& m) { return *this = m * *this; }

SPAunit_vector SPAvector::orthogonal() const {
    // The coordinate axis least aligned with this vector, made perpendicular to it.
    if (is_zero(SPAresnor)) return SPAunit_vector(0, 0, 1);
    // Magnitudes are compared so that a large negative component counts as strongly aligned. Ties
    // go to the earlier axis: (1, 2, 3) and (1, 1, 1) both pick x.
    const double ax = std::fabs(c_[0]), ay = std::fabs(c_[1]), az = std::fabs(c_[2]);
    const SPAvector other = (ax <= ay && ax <= az) ? SPAvector(1, 0, 0)
                            : (ay <= az)           ? SPAvector(0, 1, 0)
                                                   : SPAvector(0, 0, 1);
    const SPAunit_vector me = normalise(*this);
    // Subtracts from the chosen axis its projection on this vector. The smallest component is at
    // most 1/sqrt(3) of the length, so what remains is at least about 0.816 long and normalise
    // cannot return zero here.
    return normalise(other - (other % me) * me);
}

SPAunit_vector::SPAunit_vector(double x, double y, double z) : SPAunit_vector(SPAvector(x, y, z)) {}
// Lengths up to SPAresnor skip the division and keep the zeros set by the base class initialiser.
// Callers can therefore detect a missing direction with is_zero.
SPAunit_vector::SPAunit_vector(const SPAvector& v) {
    const double l = v.len();
    if (l > SPAresnor) {
        c_[0] = v.x() / l;
        c_[1] = v.y() / l;
        c_[2] = v.z() / l;
    }
}
SPAunit_vector& SPAunit_vector::operator*=(const SPAtransf& t) { return *this = *this * t; }

// ---------------------------------------------------------------------------------------------
SPAinterval::SPAinterval() = default;

// Each one-sided type reads only its own argument: interval_finite_below takes a and
// interval_finite_above takes b. The unused end stays 0 and is not consulted by the bounded
// checks. Infinite and empty ignore both arguments.
SPAinterval::SPAinterval(interval_type type, double a, double b) : type_(type) {
    switch (type) {
        case interval_finite:
            lo_ = std::min(a, b);
            hi_ = std::max(a, b);
            break;
        case interval_finite_below: lo_ = a; break;
        case interval_finite_above: hi_ = b; break;
        default: break;
    }
}

SPAinterval::SPAinterval(double a, double b)
    : type_(interval_finite), lo_(std::min(a, b)), hi_(std::max(a, b)) {}

// An empty interval reports 0 for both ends, which looks like the point [0, 0]. Code that uses the
// ends must test empty() first.
double SPAinterval::start_pt() const {
    return bounded_below() ? lo_ : (empty() ? 0.0 : -kHuge);
}
double SPAinterval::end_pt() const { return bounded_above() ? hi_ : (empty() ? 0.0 : kHuge); }
// A one-sided interval gives its bounded end, so the result lies inside the interval and is not a
// huge value. Infinite and empty give 0.
double SPAinterval::mid_pt() const {
    if (finite()) return 0.5 * (lo_ + hi_);
    if (type_ == interval_finite_below) return lo_;
    if (type_ == interval_finite_above) return hi_;
    return 0.0;
}
// A single-point interval such as [2, 2] also has length 0, so length alone does not tell it from
// an empty one.
double SPAinterval::length() const {
    if (empty()) return 0.0;
    if (!finite()) return kHuge;
    return hi_ - lo_;
}
// Both ends are inclusive and pushed out by tol. With tol 1e-6, [0, 1] accepts 1.0000005 but not
// 1.00001.
bool SPAinterval::contains(double t, double tol) const {
    if (empty()) return false;
    if (bounded_below() && t < lo_ - tol) return false;
    if (bounded_above() && t > hi_ + tol) return false;
    return true;
}
// An empty interval is contained in every interval, including another empty one. A bounded end
// here rejects an other that is unbounded on that side, and the type is tested before the stored
// end because that end then has no meaning.
bool SPAinterval::contains(const SPAinterval& o, double tol) const {
    if (o.empty()) return true;
    if (empty()) return false;
    if (bounded_below() && (!o.bounded_below() || o.lo_ < lo_ - tol)) return false;
    if (bounded_above() && (!o.bounded_above() || o.hi_ > hi_ + tol)) return false;
    return true;
}
// Compares exactly, and only the ends the type uses. A leftover value in an unused end, for
// example after a shift, does not make two intervals differ.
bool SPAinterval::operator==(const SPAinterval& o) const {
    if (type_ != o.type_) return false;
    if (bounded_below() && lo_ != o.lo_) return false;
    if (bounded_above() && hi_ != o.hi_) return false;
    return true;
}

namespace {
SPAinterval make_interval(bool has_lo, double lo, bool has_hi, double hi) {
    if (has_lo && has_hi) {
        // This test must come before the two-value constructor, which sorts its arguments.
        // Intersecting [0, 1] with [2, 3] gives lo 2 and hi 1, and the constructor would turn that
        // gap into [1, 2].
        if (lo > hi) return SPAinterval();
        return SPAinterval(lo, hi);
    }
    if (has_lo) return SPAinterval(interval_finite_below, lo, 0.0);
    if (has_hi) return SPAinterval(interval_finite_above, 0.0, hi);
    return SPAinterval(interval_infinite);
}
}  // namespace

SPAinterval& SPAinterval::operator|=(const SPAinterval& o) {
    if (o.empty()) return *this;
    if (empty()) return *this = o;
    // The hull is bounded on a side only when both inputs are. Gaps are filled, so [0, 1] | [5, 6]
    // is [0, 6], and [0, 1] with an interval bounded only below at 5 gives [0, +inf).
    const bool has_lo = bounded_below() && o.bounded_below();
    const bool has_hi = bounded_above() && o.bounded_above();
    return *this = make_interval(has_lo, std::min(start_pt(), o.start_pt()), has_hi,
                                 std::max(end_pt(), o.end_pt()));
}
SPAinterval& SPAinterval::operator&=(const SPAinterval& o) {
    if (empty() || o.empty()) return *this = SPAinterval();
    // One bounded input is enough to bound the result on that side.
    const bool has_lo = bounded_below() || o.bounded_below();
    const bool has_hi = bounded_above() || o.bounded_above();
    // An unbounded side enters as -/+kHuge, so the bounded one wins the max or min. [0, +inf) &
    // (-inf, 5] gives lo 0 and hi 5. No tolerance is used: intervals touching at 1 meet in [1, 1].
    const double lo = std::max(bounded_below() ? lo_ : -kHuge, o.bounded_below() ? o.lo_ : -kHuge);
    const double hi = std::min(bounded_above() ? hi_ : kHuge, o.bounded_above() ? o.hi_ : kHuge);
    return *this = make_interval(has_lo, lo, has_hi, hi);
}
// Both stored ends are shifted whatever the type. On a one-sided interval this also moves the
// unused end, which is harmless because reads go through the type.
SPAinterval& SPAinterval::operator+=(double d) {
    lo_ += d;
    hi_ += d;
    return *this;
}
SPAinterval& SPAinterval::operator-=(double d) { return *this += -d; }
SPAinterval& SPAinterval::operator*=(double s) {
    if (empty()) return *this;
    // A negative factor reverses the order of the ends, so the interval is mirrored first and then
    // scaled by the magnitude. [1, 3] * -2 becomes [-3, -1] and then [-6, -2].
    if (s < 0.0) {
        negate();
        s = -s;
    }
    lo_ *= s;
    hi_ *= s;
    // Zero maps every number to 0, so an unbounded interval collapses to a point and has to change
    // type as well.
    if (s == 0.0 && !finite()) *this = SPAinterval(0.0, 0.0);
    return *this;
}
void SPAinterval::negate() {
    // Both new ends are computed before either is stored, since each depends on the other's old
    // value. The type must flip too: [2, +inf) becomes (-inf, -2].
    const double lo = -hi_, hi = -lo_;
    lo_ = lo;
    hi_ = hi;
    if (type_ == interval_finite_below) type_ = interval_finite_above;
    else if (type_ == interval_finite_above) type_ = interval_finite_below;
}

SPAinterval operator|(const SPAinterval& a, const SPAinterval& b) { SPAinterval r = a; return r |= b; }
SPAinterval operator&(const SPAinterval& a, const SPAinterval& b) { SPAinterval r = a; return r &= b; }
SPAinterval operator+(const SPAinterval& a, double d) { SPAinterval r = a; return r += d; }
SPAinterval operator-(const SPAinterval& a, double d) { SPAinterval r = a; return r -= d; }
SPAinterval operator-(const SPAinterval& a) { SPAinterval r = a; r.negate(); return r; }
SPAinterval operator*(double s, const SPAinterval& a) { SPAinterval r = a; return r *= s; }
SPAinterval operator*(const SPAinterval& a, double s) { SPAinterval r = a; return r *= s; }

double reduce_to_range(const SPAinterval& range, double period, double t) {
    // The negated comparison also sends a NaN period out here. Without a lower bound there is no
    // start to count periods from.
    if (!(period > 0.0) || !range.bounded_below()) return t;
    // This keeps a seam value at the end it came from: with range [0, 10] and period 10, t = 10
    // stays 10 rather than becoming 0, and -5e-7 is not sent to the far end.
    if (range.contains(t, SPAresabs)) return t;  // already in range (ends included)
    const double lo = range.start_pt();
    // floor counts whole periods from the start and rounds down for negatives too. With start 0
    // and period 10, 23 gives 2 periods and returns 3, while -4 gives -1 and returns 6. If the
    // range is shorter than the period, the result can still lie outside it.
    return t - period * std::floor((t - lo) / period);
}

SPApar_box::SPApar_box(const SPApar_pos& a, const SPApar_pos& b)
    : u_(a.u, b.u), v_(a.v, b.v) {}
bool SPApar_box::contains(const SPApar_pos& p, double tol) const {
    return u_.contains(p.u, tol) && v_.contains(p.v, tol);
}
// A default box has two empty ranges, and an empty range takes over the other operand, so a
// default box can start a running union.
SPApar_box& SPApar_box::operator|=(const SPApar_box& o) {
    u_ |= o.u_;
    v_ |= o.v_;
    return *this;
}

// ---------------------------------------------------------------------------------------------
SPAbox::SPAbox(const SPAposition& a, const SPAposition& b)
    : x_(a.x(), b.x()), y_(a.y(), b.y()), z_(a.z(), b.z()) {}
SPAbox SPAbox::infinite_box() {
    const SPAinterval i(interval_infinite);
    return SPAbox(i, i, i);
}
SPAposition SPAbox::low() const { return SPAposition(x_.start_pt(), y_.start_pt(), z_.start_pt()); }
SPAposition SPAbox::high() const { return SPAposition(x_.end_pt(), y_.end_pt(), z_.end_pt()); }
SPAposition SPAbox::mid() const { return SPAposition(x_.mid_pt(), y_.mid_pt(), z_.mid_pt()); }
bool SPAbox::contains(const SPAposition& p, double tol) const {
    return x_.contains(p.x(), tol) && y_.contains(p.y(), tol) && z_.contains(p.z(), tol);
}
bool SPAbox::contains(const SPAbox& b, double tol) const {
    return x_.contains(b.x_, tol) && y_.contains(b.y_, tol) && z_.contains(b.z_, tol);
}
bool SPAbox::overlaps(const SPAbox& b, double tol) const {
    // Empty ranges report ends of 0, so without this test an empty box could appear to overlap
    // boxes around the origin.
    if (empty() || b.empty()) return false;
    auto ov = [tol](const SPAinterval& p, const SPAinterval& q) {
        // Two ranges meet when each starts no later than the other ends. Unbounded ends take part
        // as -/+kHuge and need no special case.
        return p.start_pt() <= q.end_pt() + tol && q.start_pt() <= p.end_pt() + tol;
    };
    return ov(x_, b.x_) && ov(y_, b.y_) && ov(z_, b.z_);
}
double SPAbox::diagonal() const {
    if (empty()) return 0.0;
    return distance_to_point(low(), high());
}
SPAbox& SPAbox::operator|=(const SPAbox& b) {
    // A box is empty as soon as one axis is. Returning early keeps the ranges left on its other
    // axes from stretching the union.
    if (b.empty()) return *this;
    if (empty()) return *this = b;
    x_ |= b.x_;
    y_ |= b.y_;
    z_ |= b.z_;
    return *this;
}
SPAbox& SPAbox::operator|=(const SPAposition& p) { return *this |= SPAbox(p); }
SPAbox& SPAbox::operator&=(const SPAbox& b) {
    x_ &= b.x_;
    y_ &= b.y_;
    z_ &= b.z_;
    // Boxes may be disjoint on one axis only. Resetting makes all three ranges empty, so no stale
    // extent survives on the other two.
    if (empty()) *this = SPAbox();
    return *this;
}
SPAbox& SPAbox::operator*=(const SPAtransf& t) {
    if (empty() || t.identity()) return *this;
    if (!finite()) return *this = infinite_box();
    SPAbox r;
    // The three low bits of i choose the low or high end per axis, so i = 5 is high x, low y, high
    // z. The result encloses the image but can be larger than the shape inside it needs: a rotated
    // box grows, and turning back does not shrink it.
    for (int i = 0; i < 8; ++i) {
        SPAposition c((i & 1) ? x_.end_pt() : x_.start_pt(), (i & 2) ? y_.end_pt() : y_.start_pt(),
                      (i & 4) ? z_.end_pt() : z_.start_pt());
        r |= c * t;
    }
    return *this = r;
}
SPAbox& SPAbox::enlarge(double d) {
    if (empty() || !finite()) return *this;
    const SPAvector e(d, d, d);
    return *this = SPAbox(low() - e, high() + e);
}
SPAbox operator|(const SPAbox& a, const SPAbox& b) { SPAbox r = a; return r |= b; }
SPAbox operator&(const SPAbox& a, const SPAbox& b) { SPAbox r = a; return r &= b; }
SPAbox operator*(const SPAbox& b, const SPAtransf& t) { SPAbox r = b; return r *= t; }
// An overloaded && evaluates both operands, with no short cut. The test uses the default
// tolerance, so boxes 5e-7 apart count as overlapping at the default resolution.
logical operator&&(const SPAbox& a, const SPAbox& b) { return a.overlaps(b); }

// ---------------------------------------------------------------------------------------------
SPAmatrix::SPAmatrix() : m_{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
SPAmatrix::SPAmatrix(const SPAvector& c0, const SPAvector& c1, const SPAvector& c2) {
    for (int i = 0; i < 3; ++i) {
        m_[i][0] = c0[i];
        m_[i][1] = c1[i];
        m_[i][2] = c2[i];
    }
}
SPAmatrix SPAmatrix::identity() { return SPAmatrix(); }
SPAmatrix SPAmatrix::from_rows(const SPAvector& r0, const SPAvector& r1, const SPAvector& r2) {
    // Places the rows as columns and then transposes, so the storage layout is handled by one
    // constructor.
    return SPAmatrix(r0, r1, r2).transpose();
}
double SPAmatrix::determinant() const {
    return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
           m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
           m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
}
SPAmatrix SPAmatrix::transpose() const {
    SPAmatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m_[i][j] = m_[j][i];
    return r;
}
SPAmatrix SPAmatrix::inverse() const {
    const double d = determinant();
    double scale = 0.0;
    for (const auto& row : m_)
        for (double e : row) scale = std::max(scale, std::fabs(e));
    // The determinant grows with the cube of the entries, so it is judged against the largest
    // entry cubed. A diagonal matrix of 1e-3 has determinant 1e-9 but ratio 1 and is accepted. The
    // zero test covers a matrix with no scale at all.
    if (scale == 0.0 || std::fabs(d) <= SPAresnor * scale * scale * scale)
        throw geom_error(geom_error::bad_input, "singular matrix has no inverse");
    SPAmatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Row indices come from j and column indices from i, which transposes the cofactors as
            // the inverse requires. The cyclic order carries the alternating signs, so no explicit
            // sign is needed: i = 0, j = 1 gives m21 * m02 - m22 * m01.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r.m_[i][j] = (m_[i1][j1] * m_[i2][j2] - m_[i1][j2] * m_[i2][j1]) / d;
        }
    return r;
}
bool SPAmatrix::is_identity(double tol) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m_[i][j] - (i == j ? 1.0 : 0.0)) > tol) return false;
    return true;
}
bool SPAmatrix::operator==(const SPAmatrix& o) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m_[i][j] != o.m_[i][j]) return false;
    return true;
}
// On column vectors the right factor acts first, the reverse of transform composition.
SPAmatrix operator*(const SPAmatrix& a, const SPAmatrix& b) {
    SPAmatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += a.element(i, k) * b.element(k, j);
            r.set_element(i, j, s);
        }
    return r;
}
SPAmatrix operator*(double s, const SPAmatrix& m) {
    SPAmatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.set_element(i, j, s * m.element(i, j));
    return r;
}
SPAvector operator*(const SPAmatrix& m, const SPAvector& v) {
    SPAvector r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.element(i, 0) * v[0] + m.element(i, 1) * v[1] + m.element(i, 2) * v[2];
    return r;
}
SPAposition operator*(const SPAmatrix& m, const SPAposition& p) {
    const SPAvector v = m * SPAvector(p.x(), p.y(), p.z());
    return SPAposition(v.x(), v.y(), v.z());
}
// The matrix still acts on a column vector. Grouping therefore matters for matrices: (p * a) * b
// applies a first, while p * (a * b) applies b first.
SPAposition operator*(const SPAposition& p, const SPAmatrix& m) { return m * p; }
SPAvector operator*(const SPAvector& v, const SPAmatrix& m) { return m * v; }

// ---------------------------------------------------------------------------------------------
SPAtransf::SPAtransf() = default;

SPAmatrix SPAtransf::linear() const { return scaling_ * affine_; }

// Must run after the affine part, translation and scaling are final, because the flags are derived
// from them and the apply operators trust identity_.
void SPAtransf::update_flags() {
    // Rotation: the affine part differs from the identity; reflection: negative determinant;
    // shear: the affine part is not orthogonal.
    const SPAmatrix& a = affine_;
    const double det = a.determinant();
    reflect_ = det < 0.0;
    const SPAmatrix ata = a.transpose() * a;
    shear_ = !ata.is_identity(1e-9);   // entries of about 1: squared, so looser than SPAresnor
    // Set for any affine part other than the identity, so a mirror or a stretch also counts as
    // rotate.
    rotate_ = !a.is_identity(SPAresnor);
    // The translation gets zero tolerance. A shift of 1e-9 is below SPAresabs but still moves
    // points, and calling it identity would make the operators drop it.
    identity_ = !rotate_ && std::fabs(scaling_ - 1.0) <= SPAresnor && translation_.is_zero(0.0);
}

SPAtransf restore_transf(const SPAmatrix& affine, const SPAvector& translation, double scaling,
                         logical rotation, logical reflection, logical shear) {
    // Written as two negated comparisons so that a NaN scaling is refused along with zero.
    if (!(scaling > 0.0) && !(scaling < 0.0))
        throw geom_error(geom_error::bad_input, "transform with zero scaling");
    SPAtransf t;
    t.affine_ = affine;
    t.translation_ = translation;
    t.scaling_ = scaling;
    // In three dimensions negating the matrix flips the sign of its determinant. An identity
    // matrix with scaling -2 becomes minus the identity with scaling 2, and its determinant of -1
    // then sets the reflect flag.
    if (scaling < 0.0) {  // keep the scaling positive: fold the sign into the affine part
        t.affine_ = -1.0 * affine;
        t.scaling_ = -scaling;
    }
    // The flags depend on the stored data alone. The three flag arguments have no effect, so
    // callers may pass approximate values.
    t.update_flags();
    (void)rotation;
    (void)reflection;
    (void)shear;
    return t;
}

SPAtransf SPAtransf::inverse() const {
    const SPAmatrix inv = affine_.inverse();
    const double s = 1.0 / scaling_;
    // Solving y = s * M * x + t for x gives the translation -(1/s) * M^-1 * t. With scaling 2, no
    // rotation and translation (4, 0, 0) this is (-2, 0, 0): the point (1, 0, 0) goes to (6, 0, 0)
    // and back to 3 - 2 = 1.
    const SPAvector tr = -(s * (inv * translation_));
    return restore_transf(inv, tr, s, rotate_, reflect_, shear_);
}

SPAtransf& SPAtransf::operator*=(const SPAtransf& then) { return *this = *this * then; }

bool SPAtransf::operator==(const SPAtransf& o) const {
    // Compares the full linear parts, so a scaling of 2 equals a matrix with 2 on its diagonal and
    // scaling 1. Matrix entries use the angular resolution, translations the positional one.
    const SPAmatrix a = linear(), b = o.linear();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(a.element(i, j) - b.element(i, j)) > SPAresnor) return false;
    return same_vector(translation_, o.translation_, SPAresabs);
}

SPAtransf operator*(const SPAtransf& a, const SPAtransf& b) {
    if (a.identity()) return b;
    if (b.identity()) return a;
    // x -> sb Mb (sa Ma x + ta) + tb
    const SPAmatrix m = b.affine() * a.affine();
    // The first translation is carried through the second transform. Moving by (1, 0, 0) and then
    // scaling by 2 gives (2, 0, 0), while the reverse order gives (1, 0, 0).
    const SPAvector t = b.scaling() * (b.affine() * a.translation()) + b.translation();
    return restore_transf(m, t, a.scaling() * b.scaling(), true, false, false);
}
SPAtransf operator*(const SPAtransf& a, const SPAtransf* b) { return b ? a * *b : a; }

SPAposition operator*(const SPAposition& p, const SPAtransf& t) {
    if (t.identity()) return p;
    const SPAvector v = t.scaling() * (t.affine() * SPAvector(p.x(), p.y(), p.z())) + t.translation();
    return SPAposition(v.x(), v.y(), v.z());
}
SPAposition operator*(const SPAposition& p, const SPAtransf* t) { return t ? p * *t : p; }
SPAvector operator*(const SPAvector& v, const SPAtransf& t) {
    if (t.identity()) return v;
    return t.scaling() * (t.affine() * v);
}
SPAvector operator*(const SPAvector& v, const SPAtransf* t) { return t ? v * *t : v; }
SPAunit_vector operator*(const SPAunit_vector& v, const SPAtransf& t) {
    if (t.identity()) return v;
    // Scaling is left out because normalising cancels it. That is valid only while scaling is
    // positive, as restore_transf ensures; a negative one would have to reverse the direction.
    return normalise(t.affine() * static_cast<const SPAvector&>(v));
}
SPAunit_vector operator*(const SPAunit_vector& v, const SPAtransf* t) { return t ? v * *t : v; }

SPAtransf coordinate_transf(const SPAposition& origin, const SPAunit_vector& x_axis,
                            const SPAunit_vector& y_axis) {
    if (x_axis.is_zero(SPAresnor) || y_axis.is_zero(SPAresnor) || parallel(x_axis, y_axis))
        throw geom_error(geom_error::bad_input, "coordinate frame axes are zero or parallel");
    const SPAunit_vector x = normalise(x_axis);
    // The order matters: z is made perpendicular to both inputs first, then y is rebuilt from z
    // and x. For x (1, 0, 0) and a y axis along (1, 1, 0), z is (0, 0, 1) and y becomes (0, 1, 0).
    // The frame is right-handed.
    const SPAunit_vector z = normalise(x * y_axis);
    const SPAunit_vector y = normalise(z * x);
    return restore_transf(SPAmatrix(x, y, z), SPAvector(origin.x(), origin.y(), origin.z()), 1.0,
                          true, false, false);
}

SPAtransf rotate_transf(double angle, const SPAvector& axis) {
    const SPAunit_vector k = normalise(axis);
    if (k.is_zero(SPAresnor)) throw geom_error(geom_error::bad_input, "rotation about a zero axis");
    const double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
    const double x = k.x(), y = k.y(), z = k.z();
    // Rodrigues' formula, written by rows. For a quarter turn about z, c is 0 and s is 1, so the
    // first two rows are (0, -1, 0) and (1, 0, 0), and (1, 0, 0) goes to (0, 1, 0).
    SPAmatrix m = SPAmatrix::from_rows(SPAvector(c + x * x * C, x * y * C - z * s, x * z * C + y * s),
                                       SPAvector(y * x * C + z * s, c + y * y * C, y * z * C - x * s),
                                       SPAvector(z * x * C - y * s, z * y * C + x * s, c + z * z * C));
    return restore_transf(m, SPAvector(), 1.0, true, false, false);
}
SPAtransf translate_transf(const SPAvector& disp) {
    return restore_transf(SPAmatrix(), disp, 1.0, false, false, false);
}
SPAtransf scale_transf(double scale) {
    if (!(scale > 0.0)) throw geom_error(geom_error::bad_input, "scaling factor must be positive");
    return restore_transf(SPAmatrix(), SPAvector(), scale, false, false, false);
}
SPAtransf scale_transf(double sx, double sy, double sz) {
    if (sx == 0.0 || sy == 0.0 || sz == 0.0)
        throw geom_error(geom_error::bad_input, "zero scaling factor");
    // Equal positive factors are stored as a uniform scaling, which leaves the affine part
    // orthogonal. Equal negative ones stay in the matrix, where (-1, -1, -1) is seen as a
    // reflection.
    if (sx == sy && sy == sz && sx > 0.0) return scale_transf(sx);
    SPAmatrix m;
    m.set_element(0, 0, sx);
    m.set_element(1, 1, sy);
    m.set_element(2, 2, sz);
    return restore_transf(m, SPAvector(), 1.0, false, false, true);
}
SPAtransf reflect_transf(const SPAvector& normal) {
    const SPAunit_vector n = normalise(normal);
    if (n.is_zero(SPAresnor)) throw geom_error(geom_error::bad_input, "reflection with zero normal");
    SPAmatrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.set_element(i, j, (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j]);
    return restore_transf(m, SPAvector(), 1.0, false, true, false);
}

// ---------------------------------------------------------------------------------------------
SPAvector operator-(const SPAposition& a, const SPAposition& b) {
    return SPAvector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
SPAposition operator+(const SPAposition& p, const SPAvector& v) {
    return SPAposition(p.x() + v.x(), p.y() + v.y(), p.z() + v.z());
}
SPAposition operator+(const SPAvector& v, const SPAposition& p) { return p + v; }
SPAposition operator-(const SPAposition& p, const SPAvector& v) {
    return SPAposition(p.x() - v.x(), p.y() - v.y(), p.z() - v.z());
}
SPAvector operator+(const SPAvector& a, const SPAvector& b) {
    return SPAvector(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}
SPAvector operator-(const SPAvector& a, const SPAvector& b) {
    return SPAvector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
SPAvector operator-(const SPAvector& a) { return SPAvector(-a.x(), -a.y(), -a.z()); }
SPAunit_vector operator-(const SPAunit_vector& a) {
    SPAunit_vector r;
    // Negation keeps the length, so the components are copied without normalising again. The cast
    // on a selects the plain vector operator; without it this function would call itself.
    static_cast<SPAvector&>(r) = -static_cast<const SPAvector&>(a);
    return r;
}
SPAvector operator*(double s, const SPAvector& v) { return SPAvector(s * v.x(), s * v.y(), s * v.z()); }
SPAvector operator*(const SPAvector& v, double s) { return s * v; }
SPAvector operator/(const SPAvector& v, double s) { return SPAvector(v.x() / s, v.y() / s, v.z() / s); }
SPAposition operator*(double s, const SPAposition& p) { return SPAposition(s * p.x(), s * p.y(), s * p.z()); }
double operator%(const SPAvector& a, const SPAvector& b) {
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}
double operator%(const SPAposition& p, const SPAvector& v) {
    return p.x() * v.x() + p.y() * v.y() + p.z() * v.z();
}
// Swapping the operands reverses the result: x * y is z and y * x is -z. Parallel inputs give
// zero, which the direction tests rely on.
SPAvector operator*(const SPAvector& a, const SPAvector& b) {
    return SPAvector(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                     a.x() * b.y() - a.y() * b.x());
}
bool operator==(const SPAposition& a, const SPAposition& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}
bool operator!=(const SPAposition& a, const SPAposition& b) { return !(a == b); }
bool operator==(const SPAvector& a, const SPAvector& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}
bool operator!=(const SPAvector& a, const SPAvector& b) { return !(a == b); }

SPApar_vec operator-(const SPApar_pos& a, const SPApar_pos& b) { return SPApar_vec(a.u - b.u, a.v - b.v); }
SPApar_pos operator+(const SPApar_pos& p, const SPApar_vec& d) { return SPApar_pos(p.u + d.du, p.v + d.dv); }
SPApar_pos operator-(const SPApar_pos& p, const SPApar_vec& d) { return SPApar_pos(p.u - d.du, p.v - d.dv); }
SPApar_vec operator+(const SPApar_vec& a, const SPApar_vec& b) { return SPApar_vec(a.du + b.du, a.dv + b.dv); }
SPApar_vec operator-(const SPApar_vec& a, const SPApar_vec& b) { return SPApar_vec(a.du - b.du, a.dv - b.dv); }
SPApar_vec operator-(const SPApar_vec& a) { return SPApar_vec(-a.du, -a.dv); }
SPApar_vec operator*(double s, const SPApar_vec& a) { return SPApar_vec(s * a.du, s * a.dv); }
SPApar_vec operator*(const SPApar_vec& a, double s) { return s * a; }
double operator%(const SPApar_vec& a, const SPApar_vec& b) { return a.du * b.du + a.dv * b.dv; }
double operator*(const SPApar_vec& a, const SPApar_vec& b) { return a.du * b.dv - a.dv * b.du; }
bool operator==(const SPApar_pos& a, const SPApar_pos& b) { return a.u == b.u && a.v == b.v; }

SPAunit_vector normalise(const SPAvector& v) { return SPAunit_vector(v); }
SPApar_dir normalise(const SPApar_vec& v) {
    const double l = v.len();
    return l > SPAresnor ? SPApar_vec(v.du / l, v.dv / l) : SPApar_vec();
}
double distance_to_point(const SPAposition& a, const SPAposition& b) { return (a - b).len(); }
double distance_to_point_squared(const SPAposition& a, const SPAposition& b) { return (a - b).len_sq(); }
double distance_to_line(const SPAposition& p, const SPAposition& root, const SPAunit_vector& dir) {
    // The cross product's length is the offset times the sine of its angle to dir, which equals
    // the distance only for a unit dir. For p (3, 4, 0), root at the origin and dir x, the product
    // is (0, 0, -4), giving 4.
    return ((p - root) * dir).len();
}
double distance_to_plane(const SPAposition& p, const SPAposition& root, const SPAunit_vector& n) {
    // The result is signed: positive on the side n points to and negative behind the plane. Take
    // the absolute value when only the distance matters.
    return (p - root) % n;
}
bool same_point(const SPAposition& a, const SPAposition& b, double tol) {
    // Squares are compared to avoid a square root. Exactly tol apart counts as the same point.
    return (a - b).len_sq() <= tol * tol;
}
bool same_vector(const SPAvector& a, const SPAvector& b, double tol) { return (a - b).len_sq() <= tol * tol; }
bool same_par_pos(const SPApar_pos& a, const SPApar_pos& b, double tol) { return (a - b).len_sq() <= tol * tol; }

namespace {
// Sine of the angle between a and b (0 for zero vectors), and the sign of their dot.
double sine_between(const SPAvector& a, const SPAvector& b) {
    const double la = a.len(), lb = b.len();
    if (la == 0.0 || lb == 0.0) return 0.0;
    return (a * b).len() / (la * lb);
}
}  // namespace
// A zero vector has sine 0 here and so is parallel to everything. The biparallel and antiparallel
// tests reject it, because they also need a non-zero dot product.
bool parallel(const SPAvector& a, const SPAvector& b, double tol) { return sine_between(a, b) <= tol; }
bool biparallel(const SPAvector& a, const SPAvector& b, double tol) { return parallel(a, b, tol) && a % b > 0.0; }
bool antiparallel(const SPAvector& a, const SPAvector& b, double tol) { return parallel(a, b, tol) && a % b < 0.0; }
bool perpendicular(const SPAvector& a, const SPAvector& b, double tol) {
    const double la = a.len(), lb = b.len();
    // A zero vector is also perpendicular to everything, so callers that need a real direction
    // must check for zero themselves.
    if (la == 0.0 || lb == 0.0) return true;
    return std::fabs(a % b) / (la * lb) <= tol;
}
// f = 0 gives a, and values outside 0 to 1 extrapolate along the line.
SPAposition interpolate(double f, const SPAposition& a, const SPAposition& b) { return a + f * (b - a); }
SPAposition centroid(const SPAposition& a, const SPAposition& b) { return interpolate(0.5, a, b); }
double angle_between(const SPAvector& a, const SPAvector& b) {
    const double la = a.len(), lb = b.len();
    if (la == 0.0 || lb == 0.0) return 0.0;
    // Both arguments carry the same factor |a||b|, so no normalising is needed. atan2 stays
    // accurate near 0 and pi, where an arc cosine loses digits, and needs no clamping. For (1, 0,
    // 0) and (0, 2, 0) it is atan2(2, 0), or pi/2.
    return std::atan2((a * b).len(), a % b);
}

std::ostream& operator<<(std::ostream& os, const SPAposition& p) {
    return os << "(" << p.x() << ", " << p.y() << ", " << p.z() << ")";
}
std::ostream& operator<<(std::ostream& os, const SPAvector& v) {
    return os << "[" << v.x() << ", " << v.y() << ", " << v.z() << "]";
}
std::ostream& operator<<(std::ostream& os, const SPApar_pos& p) { return os << "(" << p.u << ", " << p.v << ")"; }
std::ostream& operator<<(std::ostream& os, const SPAinterval& i) {
    if (i.empty()) return os << "[empty]";
    os << "[";
    if (i.bounded_below()) os << i.start_pt(); else os << "-inf";
    os << ", ";
    if (i.bounded_above()) os << i.end_pt(); else os << "+inf";
    return os << "]";
}
std::ostream& operator<<(std::ostream& os, const SPAbox& b) {
    return os << "box{" << b.x_range() << " " << b.y_range() << " " << b.z_range() << "}";
}
std::ostream& operator<<(std::ostream& os, const SPAtransf& t) {
    os << "transf{";
    // Prints the matrix by rows, although the constructor takes columns. The scaling is shown
    // separately and is not multiplied in.
    for (int i = 0; i < 3; ++i) os << t.affine().row(i) << " ";
    return os << "t" << t.translation() << " s " << t.scaling() << "}";
}
