/*
 * Checks lines, ellipses and B-spline curves against values worked out by hand: position, foot of
 * a point, arc length, reversal, transforms and rejected input. Most checks go round a loop, such
 * as parameter to point and back, or length to parameter and back, so that two methods confirm
 * each other. Raw spline handles are built by free functions that return null on bad data, are
 * copied into a curve object, and must be deleted by the test that made them. Curve objects throw
 * geom_error instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/geom/geom_curve.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance applies to each coordinate by itself, not to the distance between the points.
void expect_pos(const SPAposition& a, const SPAposition& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST(Straight, EvaluationInversionAndLength) {
    // The direction is normalised to (0, 0.6, 0.8) and the last argument is the length per unit of
    // parameter. At 1.5 the point is 3 along the line, which gives (1, 1.8, 2.4).
    const straight s(SPAposition(1, 0, 0), SPAunit_vector(0, 3, 4), 2.0);
    EXPECT_EQ(s.type(), straight_type);
    EXPECT_STREQ(s.type_name(), "straight");
    expect_pos(s.eval_position(1.5), SPAposition(1, 1.8, 2.4));
    EXPECT_NEAR(s.eval_deriv(0).len(), 2.0, 1e-12);
    EXPECT_TRUE(s.param_range().infinite());
    EXPECT_FALSE(s.periodic());
    EXPECT_NEAR(s.length(0.0, 3.0), 6.0, 1e-9);
    // Length is signed: running from the higher parameter to the lower one gives a negative value.
    EXPECT_NEAR(s.length(3.0, 0.0), -6.0, 1e-9);
    // The result is the parameter reached, not the step: length 4 at speed 2 is a step of 2, and 1
    // + 2 = 3.
    EXPECT_NEAR(s.length_param(1.0, 4.0), 3.0, 1e-9);

    // Foot of an off-line point and the parameter round trip.
    const SPAposition off = s.eval_position(0.7) + SPAvector(5, 0, 0);
    SPAposition foot;
    SPAunit_vector tan;
    double t = 0;
    s.point_perp(off, foot, tan, nullptr, &t);
    expect_pos(foot, s.eval_position(0.7));
    EXPECT_NEAR(t, 0.7, 1e-9);
    EXPECT_NEAR(tan % SPAvector(0, 0.6, 0.8), 1.0, 1e-12);
    EXPECT_TRUE(s.test_point(s.eval_position(-12.0)));
    EXPECT_FALSE(s.test_point(off));
    // The offset along x is perpendicular to the line, so the distance is exactly 5; the small
    // excess keeps rounding from deciding the result.
    EXPECT_TRUE(s.test_point_tol(off, 5.0 + 1e-9));

    // Box of a range limited by a region.
    const SPAinterval clipped = s.param_range(SPAbox(SPAposition(-10, -10, 0), SPAposition(10, 10, 8)));
    // Only z limits this range: z = 1.6 t stays in 0 to 8 for t from 0 to 5, while y = 1.2 t would
    // allow t up to 8.33 and x is constant inside the box.
    EXPECT_NEAR(clipped.start_pt(), 0.0, 1e-12);
    EXPECT_NEAR(clipped.end_pt(), 5.0, 1e-12);
    const SPAbox bx = s.bound(0.0, 5.0);
    EXPECT_NEAR(bx.high().z(), 8.0, 1e-7);

    EXPECT_THROW(straight(SPAposition(), SPAunit_vector(0, 0, 0)), geom_error);
}

TEST(Straight, NegateAndTransform) {
    straight s(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0));
    std::unique_ptr<curve> r(s.make_copy());
    r->negate();
    EXPECT_TRUE(r->reversed());
    // Reversal negates the parameter too, so 2 on the copy is the point that was at -2.
    expect_pos(r->eval_position(2.0), SPAposition(-2, 0, 0));
    EXPECT_NEAR(static_cast<straight&>(*r).direction().x(), -1.0, 1e-15);
    EXPECT_FALSE(s == *r);

    // The left factor acts first: (1, 0, 0) is scaled to (3, 0, 0) and then moved to (3, 1, 0).
    // The other order would give (3, 3, 0).
    s *= scale_transf(3.0) * translate_transf(SPAvector(0, 1, 0));
    expect_pos(s.eval_position(1.0), SPAposition(3, 1, 0));  // parameter keeps its point
    EXPECT_NEAR(s.param_scale(), 3.0, 1e-12);
}

TEST(Ellipse, CircleEvaluationCurvatureAndLength) {
    const ellipse c(SPAposition(0, 0, 1), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0));
    EXPECT_TRUE(c.is_circle());
    expect_pos(c.eval_position(0.0), SPAposition(2, 0, 1));
    expect_pos(c.eval_position(kPi / 2), SPAposition(0, 2, 1));
    EXPECT_TRUE(c.periodic());
    EXPECT_TRUE(c.closed());
    EXPECT_NEAR(c.param_period(), 2 * kPi, 1e-12);
    EXPECT_NEAR(c.param_range().start_pt(), 0.0, 1e-15);
    EXPECT_NEAR(c.param_range().end_pt(), 2 * kPi, 1e-12);

    // Curvature vector: magnitude 1/2 pointing to the centre.
    const SPAvector k = c.eval_curvature(0.3);
    EXPECT_NEAR(k.len(), 0.5, 1e-9);
    // The dot product of two unit vectors is 1 only when they point the same way, so this checks
    // the sign as well as the axis.
    EXPECT_NEAR(normalise(k) % normalise(SPAposition(0, 0, 1) - c.eval_position(0.3)), 1.0, 1e-9);

    EXPECT_NEAR(c.length(0, 2 * kPi), 4 * kPi, 1e-8);
    const double t = c.length_param(0.5, kPi);  // half a turn of length 2 pi is pi/2... radius 2
    EXPECT_NEAR(t, 0.5 + kPi / 2, 1e-8);

    // Inversion from outside: foot and parameter; periodic parameter lands in the range.
    const SPAposition p(-3, -3, 4);
    SPAposition foot;
    double tp = 0;
    c.point_perp(p, foot, nullptr, &tp);
    expect_pos(foot, SPAposition(-std::sqrt(2.0), -std::sqrt(2.0), 1), 1e-9);
    // The point projects into the circle's plane at (-3, -3), an angle of 225 degrees, or 1.25 pi
    // within the range 0 to 2 pi.
    EXPECT_NEAR(tp, 1.25 * kPi, 1e-9);
    // A guess picks the periodic image near it.
    const double g = -0.7 * kPi;
    // The images of the foot are 1.25 pi and -0.75 pi; the second is only 0.05 pi from the guess.
    EXPECT_NEAR(c.param(p, &g), 1.25 * kPi - 2 * kPi, 1e-9);
    // The centre: every point is a foot; the guess is kept.
    const double g2 = 1.0;
    EXPECT_NEAR(c.param(SPAposition(0, 0, 1), &g2), 1.0, 1e-12);
}

TEST(Ellipse, RatioAboveOneKeepsTheFormula) {
    // Minor axis longer than the major one: same formula P = c + M cos t + N sin t.
    const SPAvector M(1, 0, 0);
    const ellipse e(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), M, 3.0);
    // The minor axis is the normal crossed with the major axis, times the ratio: z cross x is y,
    // with length 3.
    const SPAvector N = e.minor_axis();
    EXPECT_NEAR(N.y(), 3.0, 1e-15);
    for (double t : {0.0, 0.4, 1.7, 3.0, 5.5}) {
        expect_pos(e.eval_position(t), SPAposition(1, 2, 3) + std::cos(t) * M + std::sin(t) * N, 1e-12);
        EXPECT_NEAR(e.param(e.eval_position(t)), t, 1e-8);
    }
    // The range still starts at the given major axis. Swapping the axes to make the ratio less
    // than one would shift every parameter by a quarter turn.
    EXPECT_NEAR(e.param_range().start_pt(), 0.0, 1e-15);
    // Ellipse, ratio 1/2: quarter-arc length from the engine matches a fine polyline.
    const ellipse f(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(4, 0, 0), 0.5);
    // The semi-axes are 4 and 2. The polyline's chords cut inside the arc, but with 20000 pieces
    // the shortfall is far below the tolerance.
    double poly = 0;
    for (int i = 0; i < 20000; ++i)
        poly += distance_to_point(f.eval_position(i * (kPi / 2) / 20000), f.eval_position((i + 1) * (kPi / 2) / 20000));
    EXPECT_NEAR(f.length(0, kPi / 2), poly, 1e-6);
    // A major axis parallel to the normal spans no plane with it, and a ratio of zero flattens the
    // ellipse to a segment; both are refused.
    EXPECT_THROW(ellipse(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(0, 0, 2)), geom_error);
    EXPECT_THROW(ellipse(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 0.0), geom_error);
}

TEST(Ellipse, NegateAndTransform) {
    ellipse e(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 0.5);
    std::unique_ptr<curve> r(e.make_copy());
    r->negate();
    // The reversed curve at -t is the original at t, so its range becomes -2 pi to 0 and its
    // normal flips.
    for (double t : {0.2, 1.0, 2.5}) expect_pos(r->eval_position(-t), e.eval_position(t), 1e-12);
    EXPECT_NEAR(r->param_range().start_pt(), -2 * kPi, 1e-12);
    EXPECT_NEAR(r->param_range().end_pt(), 0.0, 1e-12);
    EXPECT_NEAR(static_cast<ellipse&>(*r).normal().z(), -1.0, 1e-15);
    // A reversed copy's tangent runs the other way.
    EXPECT_NEAR(r->eval_direction(-1.0) % e.eval_direction(1.0), -1.0, 1e-12);

    // Rigid motion with reflection: every point maps.
    const SPAtransf t = reflect_transf(SPAvector(1, 1, 0)) * rotate_transf(0.4, SPAvector(1, 0, 0)) *
                        translate_transf(SPAvector(0, 0, 5));
    ellipse m = e;
    m *= t;
    for (double s : {0.0, 0.9, 2.0, 4.0}) expect_pos(m.eval_position(s), e.eval_position(s) * t, 1e-12);
    // After the rotation, doubling y leaves the images of the two axes no longer perpendicular
    // (their dot product is about 2.5), so they cannot serve as major and minor axes.
    EXPECT_THROW(m *= rotate_transf(0.5, SPAvector(0, 0, 1)) * scale_transf(1, 2, 1), geom_error);
}

// A clamped cubic through four control points.
bs3_curve make_cubic() {
    // The last point has z = 1 and the others lie in z = 0, which makes the curve non-planar; a
    // later test relies on that.
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 2, 0), SPAposition(3, 2, 0),
                                SPAposition(4, 0, 1)};
    // Four points of degree 3 take 4 + 3 + 1 = 8 knots. With each end repeated four times there is
    // a single span, so the curve is a Bezier curve. The caller must delete the result.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, false, false, false, 4, pts, nullptr, 1e-6, 8, knots, 1e-10);
}

TEST(Intcurve, BSplineDataAndEvaluation) {
    bs3_curve bs = make_cubic();
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs3_curve_degree(bs), 3);
    EXPECT_FALSE(bs3_curve_rational(bs));
    EXPECT_FALSE(bs3_curve_periodic(bs));
    EXPECT_EQ(bs3_curve_nspans(bs), 1);
    std::vector<double> knots;
    bs3_curve_knots(bs, knots);
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));

    intcurve ic(bs);
    // The handle is deleted before the curve is evaluated, so the curve must hold its own copy.
    // Deleting also sets the caller's variable to null.
    bs3_curve_delete(bs);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(ic.type(), intcurve_type);
    EXPECT_STREQ(ic.type_name(), "intcurve");
    expect_pos(ic.eval_position(0.0), SPAposition(0, 0, 0));
    expect_pos(ic.eval_position(1.0), SPAposition(4, 0, 1));
    // Bezier midpoint: (P0 + 3 P1 + 3 P2 + P3) / 8.
    expect_pos(ic.eval_position(0.5), SPAposition(2, 1.5, 0.125), 1e-12);
    EXPECT_FALSE(ic.periodic());
    EXPECT_FALSE(ic.closed());

    for (double t : {0.1, 0.45, 0.9}) {
        EXPECT_NEAR(ic.param(ic.eval_position(t)), t, 1e-8);
        const double L = ic.length(0.0, t);
        // The length from 0 to t is fed back as a step from 0 and must return t, which ties the
        // two length methods together.
        EXPECT_NEAR(ic.length_param(0.0, L), t, 1e-7);
    }
    // The foot of a point beyond the end is the end itself (bounded curve).
    SPAposition foot;
    double tp = -1;
    ic.point_perp(SPAposition(10, -3, 1), foot, nullptr, &tp);
    // The end point is (4, 0, 1), at parameter 1.
    EXPECT_NEAR(tp, 1.0, 1e-9);

    // Copies are deep; transforms move control points.
    intcurve moved = ic;
    moved *= translate_transf(SPAvector(0, 0, 10));
    expect_pos(ic.eval_position(0.5), SPAposition(2, 1.5, 0.125), 1e-12);
    expect_pos(moved.eval_position(0.5), SPAposition(2, 1.5, 10.125), 1e-12);
    EXPECT_TRUE(ic == intcurve(ic.cur()));
    EXPECT_FALSE(ic == moved);
    // Non-uniform scaling is exact for B-splines.
    intcurve stretched = ic;
    stretched *= scale_transf(2, 1, 1);
    // Only x doubles, from 2 to 4, as scaling the control points scales each point of the curve.
    expect_pos(stretched.eval_position(0.5), SPAposition(4, 1.5, 0.125), 1e-12);
}

TEST(Intcurve, ConstructorsRejectBadData) {
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 1, 0), SPAposition(2, 1, 0),
                                SPAposition(3, 0, 0)};
    // Seven knots fit neither accepted count for four points of degree 3: the full 8, or the 6
    // that leave out the outermost knot at each end.
    const double knots7[7] = {0, 0, 0, 0, 1, 1, 1};
    const double decreasing[8] = {0, 0, 0, 0, 1, 0.5, 1, 1};
    // A zero weight is refused, even on one control point.
    const double w_bad[4] = {1, 0, 1, 1};
    const double knots8[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, false, false, false, 4, pts, nullptr, 1e-6, 7, knots7, 1e-10), nullptr);
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, false, false, false, 4, pts, nullptr, 1e-6, 8, decreasing, 1e-10), nullptr);
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, true, false, false, 4, pts, w_bad, 1e-6, 8, knots8, 1e-10), nullptr);
    // A curve declared rational must come with weights.
    EXPECT_EQ(bs3_curve_from_ctrlpts(3, true, false, false, 4, pts, nullptr, 1e-6, 8, knots8, 1e-10), nullptr);
    // The curve class reports a null spline by throwing, unlike the builders above.
    EXPECT_THROW(intcurve(nullptr), geom_error);

    // Knot vectors without their outermost knots are completed.
    const double knots6[6] = {0, 0, 0, 1, 1, 1};
    // Each end knot is repeated once more, which turns three zeros and three ones into four of
    // each.
    bs3_curve short_form = bs3_curve_from_ctrlpts(3, false, false, false, 4, pts, nullptr, 1e-6, 6, knots6, 1e-10);
    ASSERT_NE(short_form, nullptr);
    std::vector<double> k;
    bs3_curve_knots(short_form, k);
    EXPECT_EQ(k, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    bs3_curve_delete(short_form);
}

TEST(Intcurve, PeriodicConstructorTakesExtendedKnots) {
    // Degree 3, 7 points, 11 knots: knots 3 .. 10 span the period.
    std::vector<SPAposition> pts;
    for (int i = 0; i < 7; ++i) pts.emplace_back(std::cos(i * 2 * kPi / 7), std::sin(i * 2 * kPi / 7), 0.1 * (i % 2));
    std::vector<double> knots;
    // The knots run from -3 to 7. The first three lie before the period, which is 0 to 7.
    for (int i = -3; i <= 7; ++i) knots.push_back(i);
    bs3_curve per = bs3_curve_from_periodic_ctrlpts(3, false, 7, pts.data(), nullptr, 1e-6, 11, knots.data(), 1e-10);
    ASSERT_NE(per, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(per));
    EXPECT_NEAR(bs3_curve_range(per).start_pt(), 0.0, 1e-15);
    EXPECT_NEAR(bs3_curve_range(per).end_pt(), 7.0, 1e-15);
    EXPECT_EQ(bs3_curve_num_ctlpts(per), 7);
    // Same curve as given directly by one period of knots.
    bs3_curve direct = bs3_curve_from_periodic_ctrlpts(3, false, 7, pts.data(), nullptr, 1e-6, 8, knots.data() + 3, 1e-10);
    ASSERT_NE(direct, nullptr);
    for (double t : {0.3, 2.5, 6.9}) expect_pos(bs3_curve_position(t, per), bs3_curve_position(t, direct), 1e-14);
    // The general constructor hands periodic data over.
    bs3_curve via_general = bs3_curve_from_ctrlpts(3, false, true, true, 7, pts.data(), nullptr, 1e-6, 11, knots.data(), 1e-10);
    ASSERT_NE(via_general, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(via_general));
    // With 7 points the accepted counts are 8 for one period and 11 for the extended form; 9 is
    // neither.
    EXPECT_EQ(bs3_curve_from_periodic_ctrlpts(3, false, 7, pts.data(), nullptr, 1e-6, 9, knots.data(), 1e-10), nullptr);
    // Deletion goes through pointers to the handles so that the variables themselves are reset,
    // not copies of them.
    for (bs3_curve* c : {&per, &direct, &via_general}) bs3_curve_delete(*c);
}

TEST(Curve, TypeTests) {
    const straight s(SPAposition(), SPAunit_vector(1, 0, 0));
    const ellipse e(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0));
    EXPECT_TRUE(is_straight(&s));
    EXPECT_FALSE(is_ellipse(&s));
    EXPECT_TRUE(is_ellipse(&e));
    EXPECT_FALSE(is_intcurve(&e));
    EXPECT_FALSE(is_straight(nullptr));
    // A guess selects the local foot: from inside an ellipse near its minor vertex.
    const ellipse f(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(3, 0, 0), 0.5);
    const double g = kPi / 2;
    // Both minor vertices are feet of this point, at distances 1.3 and 1.7; the guess of pi/2
    // picks the upper one.
    EXPECT_NEAR(f.param(SPAposition(0, 0.2, 0), &g), kPi / 2, 1e-8);
}

TEST(Intcurve, PeriodicSubsetPlanarAndFormQueries) {
    // Uniform periodic cubic on 6 control points (7 knots).
    std::vector<SPAposition> pts;
    for (int i = 0; i < 6; ++i) pts.emplace_back(std::cos(i * kPi / 3), std::sin(i * kPi / 3), 0.0);
    const double knots[7] = {0, 1, 2, 3, 4, 5, 6};
    bs3_curve per = bs3_curve_from_periodic_ctrlpts(3, false, 6, pts.data(), nullptr, 1e-6, 7, knots, 1e-10);
    ASSERT_NE(per, nullptr);
    EXPECT_TRUE(bs3_curve_periodic(per));
    EXPECT_EQ(bs3_curve_get_form(per), bs3_curve_periodic_ends);
    intcurve pc(per);
    EXPECT_TRUE(pc.periodic());
    EXPECT_NEAR(pc.param_period(), 6.0, 1e-12);
    // The period is 6, so 0.25 and 6.25 are the same point although the second lies beyond the
    // knots.
    expect_pos(pc.eval_position(0.25), pc.eval_position(6.25), 1e-12);
    SPAunit_vector n;
    EXPECT_EQ(bs3_curve_planar(per, n), 1);
    // The sign of the normal is left open, so only its size along z is checked.
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-12);
    bs3_curve_delete(per);

    bs3_curve bs = make_cubic();
    bs3_curve sub = bs3_curve_subset(bs, SPAinterval(0.25, 0.75));
    ASSERT_NE(sub, nullptr);
    // A subset keeps the parameters of its source; it is not mapped back to 0 to 1.
    expect_pos(bs3_curve_position(0.25, sub), bs3_curve_position(0.25, bs), 1e-12);
    expect_pos(bs3_curve_position(0.75, sub), bs3_curve_position(0.75, bs), 1e-12);
    // An interval reaching past the curve's end gives null and is not clipped.
    EXPECT_EQ(bs3_curve_subset(bs, SPAinterval(0.5, 1.5)), nullptr);
    EXPECT_FALSE(bs3_curve_set_closed(bs));  // ends do not meet
    EXPECT_EQ(bs3_curve_planar(bs, n), 0);   // the last point leaves the plane
    bs3_curve line = bs3_curve_line(SPAposition(), SPAposition(1, 1, 1));
    // A straight line lies in many planes, so it has its own result: -1, beside 1 for planar and 0
    // for not planar.
    EXPECT_EQ(bs3_curve_planar(line, n), -1);

    // Replacing control points; a count mismatch is refused.
    std::vector<SPAposition> cps;
    bs3_curve_control_points(bs, cps);
    cps[3] = SPAposition(4, 0, 0);
    EXPECT_TRUE(bs3_curve_set_ctrlpts(bs, 4, cps.data()));
    // Moving the last point from z = 1 to z = 0 brings all four into one plane.
    EXPECT_EQ(bs3_curve_planar(bs, n), 1);
    EXPECT_FALSE(bs3_curve_set_ctrlpts(bs, 3, cps.data()));

    // Projection onto a plane along its normal.
    bs3_curve proj = bs3_curve_project(line, SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    expect_pos(bs3_curve_position(1.0, proj), SPAposition(1, 1, 0), 1e-12);
    for (bs3_curve* c : {&bs, &sub, &line, &proj}) bs3_curve_delete(*c);
}

TEST(BoundedCurve, CircleArcBecomesIntcurve) {
    const ellipse c(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0));
    std::unique_ptr<curve> b(bounded_curve(c, 0.5, 2.0));
    ASSERT_EQ(b->type(), intcurve_type);
    // The ends are read from the result's own range, so the test does not assume that it kept 0.5
    // to 2.0.
    const SPAinterval r = b->param_range();
    expect_pos(b->eval_position(r.start_pt()), c.eval_position(0.5), 1e-9);
    expect_pos(b->eval_position(r.end_pt()), c.eval_position(2.0), 1e-9);
    EXPECT_NEAR(b->length(r.start_pt(), r.end_pt()), 1.5, 1e-8);
    const SPAbox bx = b->bound(r);
    // The top is at pi/2, about 1.57, inside the arc. The ends reach only y = 0.48 and 0.91, so a
    // box around them alone would fail.
    EXPECT_NEAR(bx.high().y(), 1.0, 1e-7);  // passes the top of the circle
}

}  // namespace

}  // namespace CAE_TEST_FILE

// Arc-length steps along a long spline of many spans (a thread's helix): each step lands where
// its length says, forwards and back, short and long, up to the curve's ends.
TEST(Intcurve, LengthStepsAlongAManySpanSplineLandWhereTheirLengthSays) {
    std::vector<SPAposition> pts;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        const double a = 0.25 * i;  // sixteen turns
        pts.emplace_back(3.0 * std::cos(a), 3.0 * std::sin(a), 0.05 * i);
    }
    bs3_curve bs = bs3_curve_interp(n + 1, pts.data());
    ASSERT_NE(bs, nullptr);
    intcurve ic(bs);
    bs3_curve_delete(bs);
    const SPAinterval r = ic.param_range();
    const double total = ic.length(r.start_pt(), r.end_pt());
    // One step is about 0.75 long, from 3 times 0.25 around and 0.05 up, so 400 steps give about
    // 300.
    ASSERT_GT(total, 290.0);
    for (double base : {r.start_pt(), r.interpolate(0.3), r.interpolate(0.97)}) {
        for (double step : {1e-4, 0.37, 5.0, -0.37, -40.0}) {
            const double from_start = ic.length(r.start_pt(), base);
            // Steps that would leave the curve are skipped, such as the negative ones from the
            // start.
            if (from_start + step < 0.0 || from_start + step > total) continue;
            const double t = ic.length_param(base, step);
            // The tolerance is 1e-7 for steps up to 1 and grows with longer ones: a step of -40 is
            // allowed 4e-6.
            EXPECT_NEAR(ic.length(base, t), step, 1e-7 * std::max(1.0, std::fabs(step)))
                << "base " << base << " step " << step;
        }
    }
    // The full length must reach the far end from either side, where there is no curve left to
    // step past.
    EXPECT_NEAR(ic.length_param(r.start_pt(), total), r.end_pt(), 1e-6);
    EXPECT_NEAR(ic.length_param(r.end_pt(), -total), r.start_pt(), 1e-6);
}
