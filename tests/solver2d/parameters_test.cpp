// Variables and equations solved with the geometry, and splines handed over and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "solver2d_model.h"

namespace CAE_TEST_FILE {

using namespace s2;

namespace {

// Bounds the error of lengths and variable values read back after a solve.
constexpr double kTol = 1e-6;

// A rectangle fixed at a corner and to a horizontal line, with width and height dimensions
// whose values are parameters: the width's parameter is twice the height's.
struct Sized {
    Model m;
    Rectangle r;
    Rel* width;
    Rel* height;
    Par* w;
    Par* h;
    // The rectangle starts at 4 by 2. Each parameter stores the address of m, so a Sized has to
    // stay where it was built.
    Sized(bool refuse) {
        r = MakeRectangle(m, 0, 0, 4, 2);
        Ent& axis = m.Line(0, 0, 1, 0);
        Ent& origin = m.Point(0, 0);
        DCM_fix(m.sys, axis.node);
        DCM_fix(m.sys, origin.node);
        m.Relate(4, 0, {r.l[0], &axis});
        m.Relate(6, 0, {r.p[0], &origin});
        width = &m.Relate(0, 4, {r.p[0], r.p[1]});
        height = &m.Relate(0, 2, {r.p[1], r.p[2]});
        // w is still used after the second emplace_back, so pars has to be a container whose
        // elements stay put as it grows.
        w = &m.pars.emplace_back();
        h = &m.pars.emplace_back();
        w->m = h->m = &m;
        w->value = 4;
        h->value = 1.5; // the height parameter drives its dimension at 1.5
        w->dependent = true;
        // A variable hangs on a dimension that already exists, so both relations are made first.
        w->v = DCM_add_vd(m.sys, w, width->node);
        h->v = DCM_add_vd(m.sys, h, height->node);
        EXPECT_NE(nullptr, w->v);
        EXPECT_NE(nullptr, h->v);
        DCM_system sys = m.sys;
        Par* hp = h;
        Par* wp = w;
        Ent* corner = r.p[0];
        // The equation is 2 * height - width = 0. The lambda copies the pointers, because hp, wp
        // and corner are gone once the constructor returns, while the solver calls it during
        // Evaluate.
        w->residual = [sys, hp, wp, corner, refuse](double* out) {
            // A nonzero return refuses the evaluation, and out is left unwritten.
            if (refuse) return 1;
            // Callbacks may ask the solver while it solves.
            EXPECT_EQ(0, DCM_status_g(sys, corner->node));
            *out = 2 * DCM_value(sys, hp->v) - DCM_value(sys, wp->v);
            return 0;
        };
        w->e = DCM_add_e(m.sys, w);
        // The equation is given both variables that its residual reads, the width's and the
        // height's.
        EXPECT_EQ(0, DCM_add_v_to_e(m.sys, 0, w->e, w->v));
        EXPECT_EQ(0, DCM_add_v_to_e(m.sys, 0, w->e, h->v));
    }
};

TEST(Variables, AnEquationBetweenTwoDimensionsIsSolvedWithTheGeometry) {
    Sized s(false);
    // The height goes from 2 to its parameter's 1.5, so the residual 2 * 1.5 - w vanishes at w =
    // 3. The width's parameter changes from 4 to 3 and is reported once; the height's keeps its
    // 1.5 and is not reported.
    ASSERT_EQ(0, s.m.Evaluate());
    EXPECT_NEAR(1.5, Model::Dist(*s.r.p[1], *s.r.p[2]), kTol);
    EXPECT_NEAR(3.0, Model::Dist(*s.r.p[0], *s.r.p[1]), kTol);
    EXPECT_EQ(1, s.w->sets) << "the new value reaches the model through slot 61";
    EXPECT_NEAR(3.0, s.w->set, kTol);
    EXPECT_EQ(0, s.h->sets);
    EXPECT_EQ(0, s.w->status);
    // No freedom is left: the corner, the direction and both sizes are all held.
    EXPECT_EQ(0, s.m.Balance());
}

TEST(Variables, ARefusedResidualMakesTheParameterOverDefinedAndMovesNothing) {
    Sized s(true);
    // The height still differs from its parameter (2 against 1.5), so there was something to move;
    // the refusal holds that back too.
    EXPECT_NE(3, s.m.Evaluate());
    EXPECT_EQ(3, s.w->status);
    EXPECT_EQ(0, s.m.moveCalls);
    EXPECT_EQ(0, s.w->sets);
}

TEST(Variables, AConstantEquationSetsItsVariable) {
    Model m;
    Ent& a = m.Point(0, 0);
    Ent& b = m.Point(1, 0);
    DCM_fix(m.sys, a.node);
    Rel& d = m.Relate(0, 1, {&a, &b});
    Par& p = m.pars.emplace_back();
    p.m = &m;
    p.value = 1;
    p.v = DCM_add_vd(m.sys, &p, d.node);
    // The equation is a constant plus coefficient times variable: 4 + (-1) * v = 0, which gives v
    // = 4 and stretches the distance from 1 to 4.
    p.e = DCM_add_e_pointer_value(m.sys, &p, 4.0);
    ASSERT_EQ(0, DCM_add_v_to_e_value(m.sys, -1.0, p.e, p.v));
    EXPECT_EQ(-1, DCM_add_v_to_e(m.sys, 0, p.e, p.v)) << "a constant equation takes values";
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(4, Model::Dist(a, b), kTol);
    EXPECT_NEAR(4, DCM_value(m.sys, p.v), kTol);
    EXPECT_EQ(nullptr, DCM_add_vd(m.sys, &p, d.node)) << "one variable per dimension";
    // Erased, the dimension goes back to its own value.
    ASSERT_EQ(0, DCM_erase_e(m.sys, p.e));
    // The equation goes first, while the variable it refers to still exists.
    ASSERT_EQ(0, DCM_erase_v(m.sys, p.v));
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(1, Model::Dist(a, b), kTol);
}

// A quadratic with three control points on one span (a Bezier curve).
struct Curve {
    Model m;
    Ent* s;
    Curve() {
        // The control points are (0,0), (1,2) and (2,0), so the curve passes through (1,1) at t =
        // 0.5.
        s = &m.Spline(2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 2, 0});
        EXPECT_NE(nullptr, s->node);
        // The new shape is read straight into the entity's own vectors through raw pointers, so
        // they must already have the right size. The callback holds this, so a Curve must not be
        // copied or moved.
        m.onSplineMoved = [this](Ent& e) {
            DCM_spline_record rec;
            rec.mask = DCM_SPLINE_POINTS | DCM_SPLINE_KNOTS;
            rec.points = e.points.data();
            rec.knots = e.knots.data();
            EXPECT_EQ(0, DCM_enquire_spline(m.sys, e.node, &rec));
        };
    }
    // Bernstein form of the quadratic, valid just for these knots and equal weights, with t from 0
    // to 1.
    static void At(const Ent& e, double t, double out[2]) {
        const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t), b2 = t * t;
        out[0] = b0 * e.points[0] + b1 * e.points[2] + b2 * e.points[4];
        out[1] = b0 * e.points[1] + b1 * e.points[3] + b2 * e.points[5];
    }
};

TEST(Splines, APointAtAFixedHelpParameterPullsTheControlPoints) {
    Curve c;
    Ent& p = c.m.Point(1, 2);
    DCM_fix(c.m.sys, p.node);
    Rel& on = c.m.Relate(6, 0, {&p, c.s});
    // The spline is the relation's second entity, so its help parameter is help[1].
    on.help[1] = 0.5;
    DCM_node h = DCM_parameter_node(c.m.sys, 0, c.s->node, on.node);
    ASSERT_NE(nullptr, h);
    // With both the point and the parameter held, the control points have to give way: the curve
    // at 0.5 must rise from (1,1) to (1,2). A free parameter could meet the point elsewhere on the
    // curve.
    ASSERT_EQ(0, DCM_fix_p(c.m.sys, h));
    ASSERT_EQ(0, c.m.Evaluate());
    EXPECT_EQ(1, c.s->splineMoves);
    double q[2];
    Curve::At(*c.s, 0.5, q);
    EXPECT_NEAR(1, q[0], kTol);
    EXPECT_NEAR(2, q[1], kTol);
    EXPECT_EQ(0, c.m.kindAskedOfSpline);
    EXPECT_EQ(0, on.status);
}

TEST(Splines, APointOnASplineWithoutHelpFindsItsOwnParameter) {
    Curve c;
    DCM_fix(c.m.sys, c.s->node);
    Ent& p = c.m.Point(1.2, 1.4);
    c.m.Relate(6, 0, {&p, c.s});
    ASSERT_EQ(0, c.m.Evaluate());
    EXPECT_EQ(0, c.s->splineMoves);
    // On the curve, near where it started: a point of the curve within the tolerance.
    double best = 1e9;
    // Near t = 0.6 the samples lie about 1.1e-4 apart, so a point exactly on the curve is within
    // about 5.4e-5 of one of them. That is why the bound below is 1e-4 and not kTol.
    for (int i = 0; i <= 20000; ++i) {
        double q[2];
        Curve::At(*c.s, i / 20000.0, q);
        best = std::min(best, std::hypot(q[0] - p.x, q[1] - p.y));
    }
    EXPECT_LT(best, 1e-4);
    // The start lies 0.44 above the curve's point (1.2, 0.96), so the nearest solution is less
    // than 0.5 away.
    EXPECT_LT(std::hypot(p.x - 1.2, p.y - 1.4), 0.5);
    EXPECT_EQ(1, c.m.Balance()) << "a point on a fixed curve slides along it";
}

TEST(Splines, EnquiriesAnswerEveryMaskTheSketchUses) {
    Model m;
    Ent& plain = m.Spline(2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 2, 0});
    Ent& rational = m.Spline(2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 2, 0}, {1, 0.7, 1});
    ASSERT_NE(nullptr, plain.node);
    ASSERT_NE(nullptr, rational.node);
    for (Ent* e : {&plain, &rational}) {
        DCM_spline_record head;
        head.mask = 326;
        ASSERT_EQ(0, DCM_enquire_spline(m.sys, e->node, &head));
        EXPECT_EQ(0, head.periodic);
        EXPECT_EQ(e == &rational ? 1 : 0, head.rational);
        EXPECT_EQ(2, head.degree);
        EXPECT_EQ(3, head.count);
        // Weights start at -1, a value neither spline has, so an array left unfilled cannot pass
        // for an answer.
        std::vector<double> pts(6), knots(6), weights(3, -1);
        DCM_spline_record data;
        data.mask = 1152;
        data.points = pts.data();
        data.knots = knots.data();
        ASSERT_EQ(0, DCM_enquire_spline(m.sys, e->node, &data));
        EXPECT_EQ(e->points, pts);
        EXPECT_EQ(e->knots, knots);
        DCM_spline_record w;
        w.mask = 2048;
        w.weights = weights.data();
        // The plain spline has no weights to give, so the enquiry returns 1.
        EXPECT_EQ(e == &rational ? 0 : 1, DCM_enquire_spline(m.sys, e->node, &w));
        if (e == &rational) {
            EXPECT_EQ(e->weights, weights);
        }
        DCM_spline_record missing;
        missing.mask = 1152; // arrays not supplied
        EXPECT_EQ(1, DCM_enquire_spline(m.sys, e->node, &missing));
    }
    // Records the solver cannot take: a field missing, falling knots, a weight of 0, an
    // unknown mask bit.
    std::vector<double> pts = {0, 0, 1, 1, 2, 0}, knots = {0, 0, 0, 1, 1, 1}, bad = {0, 0, 1, 0.5, 1, 1};
    std::vector<double> zero = {1, 0, 1};
    // Three points of degree 2 go with 3 + 2 + 1 = 6 knots. The calls below vary this one record.
    auto add = [&](int mask, double* k, double* wts, int rationalFlag) {
        DCM_spline_record r;
        r.mask = mask;
        r.kind = 2;
        r.degree = 2;
        r.count = 3;
        r.knots = k;
        r.points = pts.data();
        r.weights = wts;
        r.rational = rationalFlag;
        return DCM_add_spline_g(m.sys, &plain, &r, nullptr);
    };
    // The accepted record comes first, so each refusal after it is down to what was changed.
    EXPECT_NE(nullptr, add(1479, knots.data(), nullptr, 0));
    // The knots pointer is still set here; the mask alone decides what counts as supplied.
    EXPECT_EQ(nullptr, add(1479 & ~128, knots.data(), nullptr, 0));
    EXPECT_EQ(nullptr, add(1479, bad.data(), nullptr, 0));
    // 3527 is 1479 plus 2048, the bit that asked for weights above, so the weights do arrive and
    // the 0 among them is what is refused.
    EXPECT_EQ(nullptr, add(3527, knots.data(), zero.data(), 1));
    EXPECT_EQ(nullptr, add(1479 | 4096, knots.data(), nullptr, 0));
    EXPECT_EQ(nullptr, add(1479, knots.data(), nullptr, 1)) << "rational without weights";
    DCM_spline_record r;
    r.mask = 326;
    EXPECT_EQ(1, DCM_enquire_spline(m.sys, m.Point(0, 0).node, &r)) << "not a spline";
}

} // namespace

}  // namespace CAE_TEST_FILE
