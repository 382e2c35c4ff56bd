/*
 * Evaluates, inverts, measures, bounds and transforms lines, ellipses and B-splines through an
 * Open CASCADE curve handle. The shared base methods turn the caller's t into the handle's s, call
 * the library, and convert parameters and derivatives back, so they work without knowing the
 * concrete type. A straight or ellipse keeps its own defining data and regenerates the handle in
 * rebuild() after a transform. An intcurve instead keeps its B-spline and the base handle on one
 * object. Point inversion, whether asked for through param or test_point_tol, ends in the
 * point_perp overload that also returns the tangent.
 */
#include "kernel/geom/geom_curve.h"

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_PEquation.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The relative tolerance of the engine's arc length when a quick answer will do (else it works
// to rounding).
constexpr double kLengthApprox = 1e-9;

// Open CASCADE marks an unbounded end with a huge finite number (about 2e100), not with an IEEE
// infinity, so a test such as std::isinf would miss it.
bool occ_unbounded(double s) { return Precision::IsInfinite(s) || std::fabs(s) > 1e99; }

// Squared distance derivative test: a true local minimum of |C(t) - p|^2.
bool is_local_min(const curve& c, double t, const SPAposition& p) {
    SPAposition pos;
    SPAvector d1, d2;
    c.eval(t, pos, &d1, &d2);
    // This is half the second derivative of the squared distance. On a circle of radius 2 with p
    // one unit from the centre, the near point gives 4 - 2 = 2 and passes, and the far point gives
    // 4 - 6 = -2 and fails. With p at the centre the sum is 4 - 4 = 0, which the slack of
    // SPAresabs accepts despite rounding.
    return d1.len_sq() + (pos - p) % d2 >= -SPAresabs;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
curve::curve(std::unique_ptr<geom_curve_impl> impl) : impl_(std::move(impl)) {}

curve::curve(const curve& other) : impl_(std::make_unique<geom_curve_impl>(*other.impl_)) {
    // Copying the implementation copies only the reference-counted handle, so both curves would
    // share one geometry object and an in-place transform of one would move the other. Copy()
    // gives the new curve its own object.
    if (!impl_->h.IsNull()) impl_->h = Handle(Geom_Curve)::DownCast(impl_->h->Copy());
}

curve::~curve() = default;

curve& curve::negate() {
    geom_curve_impl& m = *impl_;
    // The range [start, start + period] mirrors to [-(start + period), -start], so the new start
    // is the old end with its sign changed. An ellipse goes from start 0 to -2 pi, and a second
    // negation gives -(-2 pi + 2 pi) = 0 again. Changing only a is enough for the mapping, because
    // a * (-t) + b leaves b as it is.
    if (m.has_start) m.start = -(m.start + param_period());
    m.a = -m.a;
    return *this;
}

// The sense is stored nowhere else than in the sign of a, so code that resets a must carry the
// sign over, as both rebuild() methods do.
bool curve::reversed() const { return impl_->a < 0.0; }

curve& curve::operator*=(const SPAtransf& t) {
    const gp_Trsf tr = occ_trsf(t);
    occ_guard(geom_error::eval_failed, "curve transform", [&] { impl_->h->Transform(tr); });
    return *this;
}

SPAinterval curve::param_range(const SPAbox& region) const {
    const geom_curve_impl& m = *impl_;
    // A periodic curve with a recorded start reports its period from there, which lets a reversed
    // ellipse answer [-2 pi, 0] although its handle still runs from 0 to 2 pi.
    if (periodic() && m.has_start) return SPAinterval(m.start, m.start + param_period());
    const double f = m.h->FirstParameter(), l = m.h->LastParameter();
    if (occ_unbounded(f) || occ_unbounded(l)) {
        if (region.empty() || !region.finite()) return SPAinterval(interval_infinite);
        // Unbounded straight: the parameters of its part inside the box (slab clipping).
        SPAposition p0;
        SPAvector d;
        eval(0.0, p0, &d);
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        const SPAposition bl = region.low(), bh = region.high();
        for (int i = 0; i < 3; ++i) {
            // The line runs parallel to this pair of box faces, so dividing by d[i] is ruled out.
            // Either the whole line lies outside the slab and nothing is left, or this axis sets
            // no limit.
            if (std::fabs(d[i]) < kernel_tol::division_guard) {
                if (p0[i] < bl[i] || p0[i] > bh[i]) return SPAinterval();
                continue;
            }
            // Solves p0 + t * d = face for both faces. With p0[i] = 1, d[i] = 2 and a slab from 3
            // to 7 this gives t from 1 to 3; a negative d[i] gives them in falling order, hence
            // the swap. Since p0 and d come from eval, the results are already in our parameter.
            double t0 = (bl[i] - p0[i]) / d[i], t1 = (bh[i] - p0[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            lo = std::max(lo, t0);
            hi = std::min(hi, t1);
        }
        // The stretches inside the three slabs have no parameter in common, so the line misses the
        // box and the range is empty.
        if (lo > hi) return SPAinterval();
        return SPAinterval(lo, hi);
    }
    return SPAinterval(m.from_occ(f), m.from_occ(l));
}

bool curve::periodic() const { return impl_->h->IsPeriodic(); }
double curve::param_period() const {
    // The handle's period is in s; dividing by |a| expresses it in t and keeps it positive for a
    // reversed curve.
    return periodic() ? impl_->h->Period() / std::fabs(impl_->a) : 0.0;
}
bool curve::closed() const {
    return occ_guard(geom_error::eval_failed, "curve closure", [&] {
        if (impl_->h->IsPeriodic()) return true;
        const double f = impl_->h->FirstParameter(), l = impl_->h->LastParameter();
        // Must come before the Value calls, since an unbounded end has no point to measure from.
        if (occ_unbounded(f) || occ_unbounded(l)) return false;
        return impl_->h->Value(f).Distance(impl_->h->Value(l)) <= SPAresabs;
    });
}

void curve::eval(double t, SPAposition& pos, SPAvector* d1, SPAvector* d2) const {
    const geom_curve_impl& m = *impl_;
    const double s = m.to_occ(t);
    occ_guard(geom_error::eval_failed, "curve evaluation", [&] {
        gp_Pnt p;
        if (d2) {
            gp_Vec v1, v2;
            m.h->D2(s, p, v1, v2);
            *d2 = spa_vec(v2) * (m.a * m.a);
            if (d1) *d1 = spa_vec(v1) * m.a;
        } else if (d1) {
            gp_Vec v1;
            m.h->D1(s, p, v1);
            *d1 = spa_vec(v1) * m.a;
        } else {
            m.h->D0(s, p);
        }
        pos = spa_pos(p);
    });
}

SPAposition curve::eval_position(double t) const {
    SPAposition p;
    eval(t, p);
    return p;
}
SPAvector curve::eval_deriv(double t) const {
    SPAposition p;
    SPAvector d1;
    eval(t, p, &d1);
    return d1;
}
SPAunit_vector curve::eval_direction(double t) const { return normalise(eval_deriv(t)); }
SPAvector curve::eval_curvature(double t) const {
    SPAposition p;
    SPAvector d1, d2;
    eval(t, p, &d1, &d2);
    const double l2 = d1.len_sq();
    // A vanishing first derivative leaves the curvature undefined, and the division below would
    // blow up; a zero vector is returned instead.
    if (l2 <= kernel_tol::division_guard) return SPAvector();
    // k = (d1 x d2) x d1 / |d1|^4
    return ((d1 * d2) * d1) / (l2 * l2);
}

void curve::point_perp(const SPAposition& p, SPAposition& foot, SPAunit_vector& tangent,
                       const double* guess, double* param_actual) const {
    const geom_curve_impl& m = *impl_;
    const SPAinterval range = param_range();
    const bool per = periodic();
    const double period = param_period();
    // Candidate parameters (ours): interior extrema that are minima, plus bounded ends.
    std::vector<double> cands;
    occ_guard(geom_error::inversion_failed, "curve point_perp", [&] {
        const double f = m.h->FirstParameter(), l = m.h->LastParameter();
        GeomAPI_ProjectPointOnCurve proj;
        proj.Init(occ_pnt(p), m.h, f, l);
        for (int i = 1; i <= proj.NbPoints(); ++i) cands.push_back(m.from_occ(proj.Parameter(i)));
        // The nearest point of an open curve may be an end where the connecting line is not
        // perpendicular, which the projection does not have to report. A periodic curve has no
        // such ends.
        if (!per && !occ_unbounded(f) && !occ_unbounded(l)) {
            cands.push_back(m.from_occ(f));
            cands.push_back(m.from_occ(l));
        }
    });
    if (guess) {
        // The local foot reached from the guess (Gauss-Newton on the squared distance).
        double t = *guess;
        for (int it = 0; it < 50; ++it) {
            SPAposition c;
            SPAvector d1;
            eval(t, c, &d1);
            const double a = d1.len_sq();
            if (a <= kernel_tol::division_guard) break;
            // The step drops the second-derivative term of the full Newton method, so a is a
            // squared length and the step heads downhill on the distance. On a straight the first
            // step is exact.
            double dt = -((c - p) % d1) / a;
            // Keeps t within a bounded open curve. Once t sits at an end and the step points
            // outward, the clamped dt becomes 0, which also ends the loop.
            if (range.finite() && !per) dt = std::clamp(t + dt, range.start_pt(), range.end_pt()) - t;
            t += dt;
            if (std::fabs(dt) <= kernel_tol::converged * (1.0 + std::fabs(t))) break;
        }
        cands.push_back(t);
    }
    // Can be true only without a guess, because the block above adds its end point whenever a
    // guess is given.
    if (cands.empty()) {
        // Every point is at the same distance (the centre of a circle) or the projection
        // failed: keep the guess or the range start.
        cands.push_back(range.bounded_below() ? range.start_pt() : 0.0);
    }
    double best_t = cands.front();
    if (per) {
        // Brings every candidate into the base period, so a call without a guess answers within
        // param_range().
        for (double& c : cands) c = reduce_to_range(range, period, c);
    }
    if (guess) {
        // The local minimum nearest to the guess (periodic images considered).
        double best = std::numeric_limits<double>::infinity();
        bool any_min = false;
        for (double c : cands) {
            double cc = c;
            // Moves the candidate by whole periods to its image closest to the guess. With period
            // 6.283, c = 0.1 and a guess of 6.2, the quotient rounds to 1 and cc becomes 6.383,
            // only 0.183 away. The result may therefore lie outside param_range().
            if (per && period > 0.0) cc = c + period * std::round((*guess - c) / period);
            const bool mn = is_local_min(*this, cc, p);
            const double d = std::fabs(cc - *guess);
            // The first minimum replaces whatever was held, even a closer candidate that is no
            // minimum. After that only minima nearer to the guess can win, and until one turns up
            // the nearest candidate of the other kind is held as a fallback.
            if ((mn && !any_min) || (mn == any_min && d < best)) {
                best = d;
                best_t = cc;
                any_min = any_min || mn;
            }
        }
    } else {
        // Without a guess the globally nearest candidate wins; on a tie the earlier one stays,
        // because the comparison is strict.
        double best = std::numeric_limits<double>::infinity();
        for (double c : cands) {
            const double d = distance_to_point_squared(eval_position(c), p);
            if (d < best) {
                best = d;
                best_t = c;
            }
        }
    }
    SPAvector d1;
    eval(best_t, foot, &d1);
    tangent = normalise(d1);
    if (param_actual) *param_actual = best_t;
}

void curve::point_perp(const SPAposition& p, SPAposition& foot, const double* guess,
                       double* param_actual) const {
    SPAunit_vector t;
    point_perp(p, foot, t, guess, param_actual);
}

double curve::param(const SPAposition& p, const double* guess) const {
    SPAposition foot;
    double t = 0.0;
    point_perp(p, foot, guess, &t);
    return t;
}

bool curve::test_point_tol(const SPAposition& p, double tol, const double* guess,
                           double* param_actual) const {
    SPAposition foot;
    double t = 0.0;
    point_perp(p, foot, guess, &t);
    // Written even when the test goes on to return false, so callers can use the foot's parameter
    // in either case.
    if (param_actual) *param_actual = t;
    // A negative tol counts as 0 and so asks for an exact hit.
    return distance_to_point(foot, p) <= std::max(tol, 0.0);
}

double curve::length(double t0, double t1, bool approx_ok) const {
    if (t0 == t1) return 0.0;
    const geom_curve_impl& m = *impl_;
    double s0 = m.to_occ(t0), s1 = m.to_occ(t1);
    // A reversed curve turns rising t into falling s, and so does t1 < t0. The engine is given an
    // ascending interval, and the sign is restored at the end from t alone.
    if (s0 > s1) std::swap(s0, s1);
    const double len = occ_guard(geom_error::eval_failed, "curve length", [&] {
        GeomAdaptor_Curve ad(m.h);
        return GCPnts_AbscissaPoint::Length(ad, s0, s1, approx_ok ? kLengthApprox : kernel_tol::rounding);
    });
    return t1 >= t0 ? len : -len;
}

double curve::length_param(double base, double len, bool approx_ok) const {
    if (len == 0.0) return base;
    const geom_curve_impl& m = *impl_;
    const double s0 = m.to_occ(base);
    // Walking forward in t means walking backward in s on a reversed curve, so the signed distance
    // changes sign with a.
    const double abscissa = m.a > 0.0 ? len : -len;
    return occ_guard(geom_error::eval_failed, "curve length_param", [&] {
        GeomAdaptor_Curve ad(m.h);
        const double tol = approx_ok ? kLengthApprox : kernel_tol::rounding;
        // The engine's inversion measures the whole curve at every call (for its first guess,
        // and again to set itself up): a scan along a long spline in short steps then pays
        // the curve's length at each step. Newton's steps on the length from the base, each
        // measured over the step only, keep the work local; the engine's own inversion stays
        // for what they do not settle (a step past the curve's end, a point where it stops).
        const bool periodic = ad.IsPeriodic();
        const double lo = ad.FirstParameter(), hi = ad.LastParameter();
        // The accepted error grows with distances above 1: with the quick tolerance of 1e-9, a
        // walk of 500 may miss by 5e-7.
        const double settled = std::max(tol, 1e-12) * std::max(1.0, std::fabs(abscissa));
        gp_Pnt p;
        gp_Vec d1;
        ad.D1(s0, p, d1);
        // First guess as if the speed at the base held all the way. On a circle of radius 2 the
        // speed is 2, so a length of 3 gives s0 + 1.5, which is already exact. With almost no
        // speed at the base the guess stays at s0, and the loop then leaves for the engine's
        // inversion.
        double u = d1.Magnitude() > Precision::Confusion() ? s0 + abscissa / d1.Magnitude() : s0;
        for (int step = 0; step < 40; ++step) {
            if (!periodic) u = std::clamp(u, lo, hi);
            // Measured on the step's own stretch: over the whole curve the engine lists every
            // span of a spline to find the few the step crosses.
            const double a = std::min(s0, u), b = std::max(s0, u);
            const double along = a == b ? 0.0 : GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(m.h, a, b), a, b, tol);
            // Signed overshoot: positive when u lies too far along in s, negative when it falls
            // short. Length is measured over an ascending interval, so its sign is put back for a
            // u before s0.
            const double miss = (u >= s0 ? along : -along) - abscissa;
            if (std::fabs(miss) <= settled) return m.from_occ(u);
            ad.D1(u, p, d1);
            const double speed = d1.Magnitude();
            if (speed <= Precision::Confusion()) break;
            const double next = u - miss / speed;
            // Stops when rounding leaves no progress, or when u is already at an end of an open
            // curve and the next step would leave it again. In the second case the requested
            // length is more than the curve has left on that side.
            if (next == u || (!periodic && (next < lo || next > hi) && (u == lo || u == hi))) break;
            u = next;
        }
        GCPnts_AbscissaPoint ap(tol, ad, abscissa, s0);
        if (!ap.IsDone()) throw geom_error(geom_error::eval_failed, "arc length inversion failed");
        return m.from_occ(ap.Parameter());
    });
}

SPAbox curve::bound(const SPAinterval& range, const SPAtransf* t) const {
    if (t && !t->identity()) {
        // The transform is applied to a temporary copy, so this curve stays unchanged. Bounding
        // the transformed curve is also tighter than transforming a finished box, whose corners
        // would have to be boxed again after a rotation.
        std::unique_ptr<curve> c(make_copy());
        *c *= *t;
        return c->bound(range, nullptr);
    }
    SPAinterval r = range;
    if (r.empty()) r = param_range();
    // Reached with an infinite range for a straight when the caller passed an empty one, since
    // param_range() without a box is then unbounded.
    if (!r.finite()) return SPAbox::infinite_box();
    const geom_curve_impl& m = *impl_;
    double s0 = m.to_occ(r.start_pt()), s1 = m.to_occ(r.end_pt());
    if (s0 > s1) std::swap(s0, s1);
    return occ_guard(geom_error::eval_failed, "curve bound", [&] {
        Bnd_Box b;
        GeomAdaptor_Curve ad(m.h, s0, s1);
        BndLib_Add3dCurve::AddOptimal(ad, s0, s1, 0.0, b);
        if (b.IsVoid()) return SPAbox();
        double x0, y0, z0, x1, y1, z1;
        b.Get(x0, y0, z0, x1, y1, z1);
        return SPAbox(SPAposition(x0, y0, z0), SPAposition(x1, y1, z1));
    });
}

bool curve::same_curve(const curve& other, double tol) const {
    if (this == &other) return true;
    // The type comparison has to come first: each same_data casts other to its own class with an
    // unchecked static_cast.
    if (type() != other.type() || reversed() != other.reversed()) return false;
    return same_data(other, tol);
}

void curve::debug(std::ostream& os) const {
    os << type_name() << (reversed() ? " (reversed)" : "") << " range " << param_range();
}

// ---------------------------------------------------------------------------------------------
straight::straight(const SPAposition& root, const SPAunit_vector& dir, double param_scale)
    : curve(std::make_unique<geom_curve_impl>()), root_(root), dir_(normalise(dir)),
      scale_(param_scale) {
    // After normalise the length is either about 1 or 0, so 0.5 separates the two cases with a
    // wide margin.
    if (dir_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "straight with zero direction");
    // Written as a negated comparison so that a NaN scale is refused too.
    if (!(scale_ > 0.0)) throw geom_error(geom_error::bad_input, "straight with non-positive parameter scale");
    rebuild();
}
straight::straight(const straight& other) = default;

void straight::rebuild() {
    const bool rev = impl_->a < 0.0;
    impl_->h = new Geom_Line(occ_pnt(root_), occ_dir(dir_));
    // Geom_Line is parameterised by distance along a unit direction, so the scale has to live in
    // a. The old sign is read before this and put back, which keeps a negated straight reversed
    // after a transform.
    impl_->a = rev ? -scale_ : scale_;
    impl_->b = 0.0;
}

curve* straight::make_copy() const { return new straight(*this); }

curve& straight::operator*=(const SPAtransf& t) {
    // Transformed as a plain vector because its new length is needed: it is the stretch along the
    // line. Doubling the size turns scale 3 into 6, so each t still names the image of its former
    // point. The check below precedes all assignments, so a refused transform leaves the straight
    // unchanged.
    const SPAvector d = static_cast<const SPAvector&>(dir_) * t;
    if (d.is_zero(SPAresnor)) throw geom_error(geom_error::bad_input, "degenerate transform");
    root_ = root_ * t;
    scale_ *= d.len();
    dir_ = normalise(d);
    rebuild();
    return *this;
}

SPAunit_vector straight::direction() const { return reversed() ? -dir_ : dir_; }

bool straight::same_data(const curve& other, double tol) const {
    const auto& o = static_cast<const straight&>(other);
    // The root counts as part of the parameterisation: the same infinite line described from
    // another root compares as different, because equal t would give different points.
    return same_point(root_, o.root_, tol) && same_vector(dir_, o.dir_, SPAresnor * 10) &&
           std::fabs(scale_ - o.scale_) <= SPAresnor * 10;
}

void straight::debug(std::ostream& os) const {
    os << "straight root " << root_ << " dir " << direction() << " scale " << scale_;
}

// ---------------------------------------------------------------------------------------------
ellipse::ellipse(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                 double radius_ratio)
    : curve(std::make_unique<geom_curve_impl>()), centre_(centre), normal_(normalise(normal)),
      ratio_(radius_ratio) {
    if (normal_.is_zero(0.5)) throw geom_error(geom_error::bad_input, "ellipse with zero normal");
    // Keep the major axis in the plane of the ellipse.
    major_ = major_axis - (major_axis % normal_) * normal_;
    if (major_.len() <= SPAresabs) throw geom_error(geom_error::bad_input, "ellipse with zero major axis");
    if (!(ratio_ > 0.0)) throw geom_error(geom_error::bad_input, "ellipse with non-positive radius ratio");
    rebuild();
}
ellipse::ellipse(const ellipse& other) = default;

void ellipse::rebuild() {
    geom_curve_impl& m = *impl_;
    const bool rev = m.a < 0.0;
    const double R = major_.len();
    const SPAunit_vector mdir = normalise(major_);
    occ_guard(geom_error::construction_failed, "ellipse", [&] {
        if (std::fabs(ratio_ - 1.0) <= SPAresnor) {
            m.h = new Geom_Circle(gp_Ax2(occ_pnt(centre_), occ_dir(normal_), occ_dir(mdir)), R);
            m.b = 0.0;
        } else if (ratio_ < 1.0) {
            m.h = new Geom_Ellipse(gp_Ax2(occ_pnt(centre_), occ_dir(normal_), occ_dir(mdir)), R, R * ratio_);
            m.b = 0.0;
        } else {
            // The minor axis is the longer one: put the handle's x axis along it and shift the
            // parameter by 3 pi / 2 so that t keeps our formula.
            const SPAunit_vector ndir = normalise(normal_ * mdir);
            // Geom_Ellipse requires its first radius to be at least the second, hence the
            // exchanged axes. The handle's y axis is then -mdir, and with s = t + 3 pi / 2 we have
            // cos s = sin t and sin s = -cos t. At t = 0 the point is therefore centre + R * mdir,
            // the end of the major axis as the formula demands.
            m.h = new Geom_Ellipse(gp_Ax2(occ_pnt(centre_), occ_dir(normal_), occ_dir(ndir)), R * ratio_, R);
            m.b = 1.5 * kPi;
        }
    });
    m.a = rev ? -1.0 : 1.0;
    m.has_start = true;
    // The same start that negate() produces from 0, so rebuilding a reversed ellipse does not
    // shift its range.
    m.start = rev ? -2.0 * kPi : 0.0;
}

curve* ellipse::make_copy() const { return new ellipse(*this); }

curve& ellipse::operator*=(const SPAtransf& t) {
    const SPAvector M = major_ * t;
    // Has to be read before major_ and normal_ are overwritten, because minor_axis() is computed
    // from them.
    const SPAvector N = minor_axis() * t;
    const double lm = M.len(), ln = N.len();
    if (lm <= SPAresabs || ln <= SPAresabs)
        throw geom_error(geom_error::bad_input, "degenerate transform of an ellipse");
    // The images of the axes serve as the new axes only while they remain at right angles;
    // otherwise the formula with a minor axis derived from normal and major axis could not
    // reproduce the curve.
    if (!perpendicular(M, N, kernel_tol::angle))
        throw geom_error(geom_error::not_defined, "shearing transform of an ellipse");
    centre_ = centre_ * t;
    major_ = M;
    // Derived from the transformed axes, not by transforming the old normal. Under a reflection
    // this keeps minor_axis() equal to N, so each t still maps to the image of its point.
    normal_ = normalise(M * N);
    ratio_ = ln / lm;
    rebuild();
    return *this;
}

SPAunit_vector ellipse::normal() const { return reversed() ? -normal_ : normal_; }
SPAvector ellipse::minor_axis() const { return ratio_ * (normal_ * major_); }
bool ellipse::is_circle(double tol) const { return std::fabs(ratio_ - 1.0) <= tol; }

bool ellipse::same_data(const curve& other, double tol) const {
    const auto& o = static_cast<const ellipse&>(other);
    // Comparing the major axes makes two circles with equal centre, normal and radius differ when
    // their t = 0 points differ.
    return same_point(centre_, o.centre_, tol) && same_vector(normal_, o.normal_, kernel_tol::angle) &&
           same_vector(major_, o.major_, tol) && std::fabs(ratio_ - o.ratio_) <= kernel_tol::angle;
}

void ellipse::debug(std::ostream& os) const {
    os << "ellipse centre " << centre_ << " normal " << normal() << " major " << major_ << " ratio "
       << ratio_;
}

// ---------------------------------------------------------------------------------------------
intcurve::intcurve(bs3_curve bs) : curve(std::make_unique<geom_curve_impl>()) {
    if (!bs || bs->h.IsNull()) throw geom_error(geom_error::bad_input, "intcurve without B-spline");
    bs_ = bs3_curve_copy(bs);
    // Both handles now refer to one B-spline object: the base methods evaluate it through impl_,
    // and the bs3_curve functions reach it through bs_. Replacing one handle without the other
    // would split them.
    impl_->h = bs_->h;
}
intcurve::intcurve(const intcurve& other) : curve(other) {
    bs_ = new bs3_curve_def;
    // Points at the object the base copy constructor has just duplicated. Another copy made here
    // would leave bs_ and impl_ on separate objects. The form is not part of the geometry and is
    // carried over by hand.
    bs_->h = Handle(Geom_BSplineCurve)::DownCast(impl_->h);
    bs_->form = other.bs_->form;
}
intcurve::~intcurve() { bs3_curve_delete(bs_); }

curve* intcurve::make_copy() const { return new intcurve(*this); }

curve& intcurve::operator*=(const SPAtransf& t) {
    // impl_->h is not reassigned here, so evaluation follows the transform only because bs_ shares
    // its object with it.
    bs3_curve_trans(bs_, t);
    return *this;
}

void intcurve::set_cur(bs3_curve bs) {
    if (!bs || bs->h.IsNull()) throw geom_error(geom_error::bad_input, "intcurve without B-spline");
    // Copied before the old one is freed, so passing this curve's own cur() works. The mapping in
    // impl_ is left alone, so a reversed curve stays reversed with its new B-spline.
    bs3_curve c = bs3_curve_copy(bs);
    bs3_curve_delete(bs_);
    bs_ = c;
    impl_->h = bs_->h;
}

bool intcurve::same_data(const curve& other, double tol) const {
    const auto& o = static_cast<const intcurve&>(other);
    const auto& a = bs_->h;
    const auto& b = o.bs_->h;
    // Equal counts are needed before the loops, which use one index for both curves. The
    // comparison is of the data, not the shape: the same shape with an extra knot inserted counts
    // as different.
    if (a->Degree() != b->Degree() || a->NbPoles() != b->NbPoles() || a->NbKnots() != b->NbKnots() ||
        a->IsPeriodic() != b->IsPeriodic())
        return false;
    for (int i = 1; i <= a->NbKnots(); ++i)
        if (std::fabs(a->Knot(i) - b->Knot(i)) > kernel_tol::angle || a->Multiplicity(i) != b->Multiplicity(i))
            return false;
    for (int i = 1; i <= a->NbPoles(); ++i) {
        if (a->Pole(i).Distance(b->Pole(i)) > tol) return false;
        if (std::fabs(a->Weight(i) - b->Weight(i)) > kernel_tol::angle) return false;
    }
    return true;
}

void intcurve::debug(std::ostream& os) const {
    os << "intcurve degree " << bs_->h->Degree() << " poles " << bs_->h->NbPoles()
       << (reversed() ? " (reversed)" : "") << " range " << param_range();
}

curve* bounded_curve(const curve& c, double t0, double t1) {
    if (!(t1 > t0)) throw geom_error(geom_error::bad_input, "bounded_curve with an empty range");
    const geom_curve_impl& m = c.impl();
    double s0 = m.to_occ(t0), s1 = m.to_occ(t1);
    // For a reversed source with a = -1 and b = 0, the range [1, 2] maps to -1 and -2, and the
    // trim needs it as [-2, -1].
    if (s0 > s1) std::swap(s0, s1);
    bs3_curve_def def;
    occ_guard(geom_error::construction_failed, "bounded_curve", [&] {
        Handle(Geom_TrimmedCurve) tc = new Geom_TrimmedCurve(m.h, s0, s1);
        def.h = GeomConvert::CurveToBSplineCurve(tc);
    });
    // The constructor copies the B-spline, so passing the address of a local definition is fine.
    // The piece was cut in the handle's own sense, and the negation below makes it run in the
    // direction of a reversed source.
    auto* ic = new intcurve(&def);
    if (c.reversed()) ic->negate();
    return ic;
}

bool is_straight(const curve* c) { return c && c->type() == straight_type; }
bool is_ellipse(const curve* c) { return c && c->type() == ellipse_type; }
bool is_intcurve(const curve* c) { return c && c->type() == intcurve_type; }
