// Angular and radial dimensions: the quadrant and the arc an angular dimension chooses from its
// text point, and the side, leader and offset a radial one keeps as its curve moves.
#include <cmath>
#include <memory>
#include <numbers>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimRad.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
constexpr double kPi = std::numbers::pi;
// A text picked at distance 5 from the crossing, as (3, 4) is, comes to rest on the bisector of
// its quadrant, where both coordinates have this size.
const double kR = 5.0 / std::sqrt(2.0);  // 3.5355...

void ExpectPoint(const gsl_Point& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
}

gsl_Point Polar(double r, double degrees) {
    return P(r * std::cos(degrees * kPi / 180.0), r * std::sin(degrees * kPi / 180.0));
}

class SkeDimAngRad : public ::testing::Test {
protected:
    // The sketch is given the address of the matrix. Members are built in declaration order and
    // destroyed in reverse, so the matrix has to stay declared ahead of the sketch to outlive it.
    SkeDimAngRad() : s(&m_Identity, 100.0, -1.0) {}
    const gsl_Matrix m_Identity;
    ske_Sketch s;
};

// Both lines start at the origin and run along +x and +y, so the signs of the picked point select
// one of four quadrants. Each pick is a 3-4-5 triangle, which makes the arc radius exactly 5 in
// every case.
TEST_F(SkeDimAngRad, TheTextPointChoosesTheQuadrantAndTheArc) {
    ske_Line* a = AddLine(s, P(0, 0), P(10, 0));
    ske_Line* b = AddLine(s, P(0, 0), P(0, 10));
    const struct {
        double x, y;
        DimAngShapeType shape;
        // Line A covers only x from 0 to 10. An arc start at (5, 0) lies on it, so the leader has
        // no length; one at (-5, 0) lies off it, so the leader begins at the nearer end, (0, 0).
        double ax, ay, asx, asy;  // leader A: end (the arc's start) and start
        double bx, by;            // leader B's end (zero length in every case here: B's segment)
        // The arc runs from A's side to B's side, so its sense changes with the quadrant: 0 to 90
        // degrees is counter-clockwise, while 180 to 90 degrees is clockwise.
        bool clockwise;
        double tx, ty;
    } cases[] = {
        {3, 4, QUAD_A_B, 5, 0, 5, 0, 0, 5, false, kR, kR},
        {-3, 4, QUAD_BXA, -5, 0, 0, 0, 0, 5, true, -kR, kR},
        {-3, -4, QUAD_XAXB, -5, 0, 0, 0, 0, -5, false, -kR, -kR},
        {3, -4, QUAD_AXB, 5, 0, 5, 0, 0, -5, true, kR, -kR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        ske_DimAng d(a, b, P(c.x, c.y));
        ASSERT_TRUE(d.OK());
        EXPECT_EQ(d.GetColor(), 2);
        EXPECT_EQ(d.Shape(), c.shape);
        // The offset keeps the raw pick, (3, 4) in the first case, although the text point checked
        // below sits in the middle of the arc at (3.54, 3.54).
        EXPECT_DOUBLE_EQ(d.TextOffset().StoredX(), c.x);
        EXPECT_DOUBLE_EQ(d.TextOffset().StoredZ(), 1.0);
        ExpectPoint(d.LeaderAEnd(), c.ax, c.ay);
        ExpectPoint(d.LeaderAStart(), c.asx, c.asy);
        ExpectPoint(d.LeaderBEnd(), c.bx, c.by);
        ExpectPoint(d.Arc().Start(), c.ax, c.ay);
        ExpectPoint(d.Arc().End(), c.bx, c.by);
        EXPECT_EQ(d.Arc().ClockWise(), c.clockwise);
        EXPECT_NEAR(d.Arc().Radius(), 5.0, 1e-12);
        EXPECT_NEAR(d.Value(), 90.0, 1e-9);
        EXPECT_NEAR(d.MeasuredAngle(), kPi / 2, 1e-12);
        ExpectPoint(d.TextPoint(), c.tx, c.ty);
    }
    ske_DimAng first(a, b, P(3, 4));
    // The bisector stands at 45 degrees and the text runs square to it: 45 - 90 = -45 degrees.
    EXPECT_NEAR(first.TextAngle(), -kPi / 4, 1e-12);
    gsl_Point a1, a2, b1, b2;
    ASSERT_TRUE(first.GetWitnessLines(3.0, a1, a2, b1, b2));
    ExpectPoint(a1, 5, 0);  // zero-length witness lines: two equal points
    ExpectPoint(a2, 5, 0);
    gsl_Vector dir;
    ASSERT_TRUE(first.ArrowDirection(P(5, 0), dir));
    EXPECT_NEAR(dir.GetY(), -1.0, 1e-12);  // out of the arc at its start
    double reals[3 * 1080];
    // The buffer holds three reals per point, so more than 6 means that the arc is drawn with more
    // than its two end points.
    EXPECT_GT(first.ArcPolyline(reals), 6);
}

TEST_F(SkeDimAngRad, QuadrantAndRadiusAreKeptWhenALineTurns) {
    ske_Line* a = AddLine(s, P(0, 0), P(10, 0));
    ske_Line* b = AddLine(s, P(0, 0), P(0, 10));
    ske_DimAng d(a, b, P(3, 4));
    // Writing to the vertex does not tell the dimension anything; the new angle shows after
    // Regenerate. B now stands at 45 degrees, so the text moves to 22.5 degrees, pi / 8, still at
    // radius 5.
    b->GetHandle2nd()->PointPtr()->Set(10, 10, 0);
    d.Regenerate();
    ASSERT_TRUE(d.OK());
    EXPECT_NEAR(d.Value(), 45.0, 1e-9);
    ExpectPoint(d.TextPoint(), 5 * std::cos(kPi / 8), 5 * std::sin(kPi / 8));

    b->GetHandle2nd()->PointPtr()->Set(-10, 0, 0);  // parallel: not OK until they cross again
    d.Regenerate();
    EXPECT_FALSE(d.OK());
    EXPECT_STREQ(d.ValueText(2).c_str(), "");
    // The same object has to recover here, so a failed regeneration must leave it with its lines,
    // ready for the next one.
    b->GetHandle2nd()->PointPtr()->Set(0, 10, 0);
    d.Regenerate();
    EXPECT_TRUE(d.OK());
}

// Two different failures with one result: parallel lines have no crossing to measure from, and a
// text on the crossing gives neither a quadrant nor a radius.
TEST_F(SkeDimAngRad, ParallelLinesOrATextAtTheCrossingMeasureNothing) {
    ske_Line* a = AddLine(s, P(0, 0), P(10, 0));
    ske_Line* parallel = AddLine(s, P(0, 3), P(10, 3));
    ske_Line* b = AddLine(s, P(0, 0), P(0, 10));
    ske_DimAng p(a, parallel, P(3, 4));
    ske_DimAng atCrossing(a, b, P(0, 0));
    double reals[3 * 1080];
    for (ske_DimAng* d : {&p, &atCrossing}) {
        EXPECT_FALSE(d->OK());
        EXPECT_STREQ(d->ValueText(2).c_str(), "");
        EXPECT_EQ(d->ArcPolyline(reals), 0);
    }
    EXPECT_EQ(p.GetColor(), 0);  // never placed
    ske_Circle* circle = AddCircle(s, P(20, 20), P(25, 20));
    EXPECT_FALSE(ske_DimAng(a, circle, P(3, 4)).OK());  // only lines are measured
}

TEST_F(SkeDimAngRad, ARadialDimensionKeepsItsSideAndOffset) {
    ske_Circle* c = AddCircle(s, P(0, 0), P(12.5, 0));
    // The pick is 20 from the centre and the radius is 12.5, so the text lies outside with an
    // offset of 20 - 12.5 = 7.5.
    ske_DimRad out(c, Polar(20, 45));
    ASSERT_TRUE(out.OK());
    EXPECT_EQ(out.CurveType(), ske_DimRad::CIRCLE);
    EXPECT_EQ(out.Shape(), OUTSIDE);
    EXPECT_NEAR(out.LeaderAngle(), kPi / 4, 1e-12);
    ExpectPoint(out.ArrowPoint(), 12.5 * std::cos(kPi / 4), 12.5 * std::sin(kPi / 4));
    ExpectPoint(out.TextPoint(), 20 * std::cos(kPi / 4), 20 * std::sin(kPi / 4));
    EXPECT_NEAR(out.TextOffset(), 7.5, 1e-12);

    // Picked 5 from the centre, this text is 12.5 - 5 = 7.5 inside the curve. What stays fixed is
    // that distance from the curve: at radius 25 the text goes to 25 - 7.5 = 17.5, still at 30
    // degrees.
    ske_DimRad in(c, Polar(5, 30));
    EXPECT_EQ(in.Shape(), INSIDE);
    ASSERT_TRUE(c->MoveEnd(gsl_Vector(12.5, 0, 0)));  // the radius doubles
    ASSERT_NEAR(c->Radius(), 25.0, 1e-12);
    in.Regenerate();
    ExpectPoint(in.TextPoint(), Polar(17.5, 30).X(), Polar(17.5, 30).Y());

    // A pick on the centre gives no direction, so the leader falls back to 45 degrees.
    ske_DimRad centre(c, P(0, 0));
    EXPECT_NEAR(centre.LeaderAngle(), kPi / 4, 1e-12);
    EXPECT_EQ(centre.Shape(), INSIDE);

    // The vector keeps a unit direction and its length W apart, so W still being 3 after the
    // failed call shows that nothing was written. The point w can stand in for all four outputs
    // for the same reason.
    gsl_Vector dir(3, 0, 0);
    gsl_Point w(7, 7, 7);
    EXPECT_FALSE(out.ArrowDirection(P(1, 1), dir));
    EXPECT_FALSE(out.GetWitnessLines(3.0, w, w, w, w));
    EXPECT_DOUBLE_EQ(dir.W(), 3.0);
    EXPECT_TRUE(w == gsl_Point(7, 7, 7));

    ske_Line* line = AddLine(s, P(0, 0), P(10, 0));
    EXPECT_FALSE(ske_DimRad(line, P(3, 3)).OK());
}

TEST_F(SkeDimAngRad, ALeaderOffItsArcMovesToTheArcsMiddle) {
    // Counter-clockwise from 0 to 90 degrees, the text picked at 180 degrees outside.
    ske_Arc* quarter = AddArc(s, P(10, 0), P(0, 10), gsl_Vector(0, 1, 0));
    ASSERT_FALSE(quarter->ClockWise());
    // The pick at 180 degrees is off the arc, so the leader turns to 45 degrees, but the distance
    // of 15 from the centre is kept.
    ske_DimRad d(quarter, P(-15, 0));
    EXPECT_EQ(d.Shape(), OUTSIDE);
    EXPECT_NEAR(d.LeaderAngle(), kPi / 4, 1e-12);
    ExpectPoint(d.TextPoint(), Polar(15, 45).X(), Polar(15, 45).Y());

    // From 350 to 10 degrees: through 0 counter-clockwise, through 180 clockwise.
    const gsl_Point from = Polar(10, 350), to = Polar(10, 10);
    // The third argument is the tangent at the start point, which alone tells the two arcs apart:
    // their end points are equal, and the opposite tangent gives the opposite sense.
    ske_Arc* ccw = AddArc(s, from, to, gsl_Vector(-std::sin(-10 * kPi / 180), std::cos(-10 * kPi / 180), 0));
    ske_Arc* cw = AddArc(s, from, to, gsl_Vector(std::sin(-10 * kPi / 180), -std::cos(-10 * kPi / 180), 0));
    ASSERT_FALSE(ccw->ClockWise());
    ASSERT_TRUE(cw->ClockWise());
    // Each pick lies off its own arc. The counter-clockwise arc spans 20 degrees with its middle
    // at 0, the clockwise one 340 degrees with its middle at 180. Averaging the end angles, (350 +
    // 10) / 2 = 180, would be right only for the second.
    const ske_DimRad onCcw(ccw, Polar(15, 180));
    const ske_DimRad onCw(cw, Polar(15, 0));
    // The remainder folds whole turns away, so a leader angle near 0 and one near 2 pi both pass.
    EXPECT_NEAR(std::remainder(onCcw.LeaderAngle(), 2 * kPi), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(onCw.LeaderAngle() - kPi, 2 * kPi), 0.0, 1e-9);
}

TEST_F(SkeDimAngRad, TheUndoCopyOfASketchCopiesEveryKind) {
    ske_Line* a = AddLine(s, P(0, 0), P(10, 0));
    ske_Line* b = AddLine(s, P(0, 0), P(0, 10));
    ske_Circle* c = AddCircle(s, P(20, 20), P(25, 20));
    s.SetIdKind(FOREGROUND);
    s.AddDim(new ske_DimAng(a, b, P(3, 4)));
    s.AddDim(new ske_DimRad(c, P(30, 20)));
    s.AddDim(new ske_DimHor(a->GetHandle1st(), a->GetHandle2nd(), P(3, 4)));
    const ske_Sketch copy(s, 0u);
    ASSERT_EQ(copy.NmrDimensions(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each copy must be a separate object of the same dynamic type, in the same order, and
        // must measure the same value.
        EXPECT_EQ(copy.DimAt(i)->DynTypeId(), s.DimAt(i)->DynTypeId());
        EXPECT_NE(copy.DimAt(i), s.DimAt(i));
        EXPECT_DOUBLE_EQ(copy.DimAt(i)->Value(), s.DimAt(i)->Value());
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
