// Arcs: the three constructions, the display polyline, the interior and tangent tests, moves,
// kernel edges and snapping, and arcs following their vertices.
#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "cax/impl/cax_GslConvert.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Util.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
constexpr double kPi = std::numbers::pi;

// An arc over points of its own, from start, end and start direction.
struct FreeArc {
    gsl_Point s, e;
    ske_Arc arc;
    FreeArc(gsl_Point a, gsl_Point b, const gsl_Vector& d) : s(a), e(b), arc(&s, &e, d) {}
};

void ExpectPoint(const gsl_Point& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
}

TEST(SkeArc, StartEndAndDirectionSettleCentreSenseAnglesAndEndDirection) {
    struct Case {
        double dx, dy;
        bool ok, clockwise;
        double endDirY;
    };
    const Case cases[] = {{0, 1, true, true, -1}, {0, -1, true, false, 1}};
    for (const Case& c : cases) {
        FreeArc f(P(0, 0), P(2, 0), gsl_Vector(c.dx, c.dy, 0));
        ASSERT_EQ(f.arc.OK(), c.ok) << c.dy;
        ExpectPoint(f.arc.Center(), 1, 0);
        EXPECT_DOUBLE_EQ(f.arc.Radius(), 1.0);
        EXPECT_EQ(f.arc.ClockWise(), c.clockwise);
        EXPECT_DOUBLE_EQ(std::fabs(f.arc.StartAngle()), kPi);
        EXPECT_DOUBLE_EQ(f.arc.EndAngle(), 0.0);
        EXPECT_NEAR(f.arc.EndDirection().GetX(), 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(f.arc.EndDirection().GetY(), c.endDirY);
        EXPECT_DOUBLE_EQ(f.arc.SubtendedAngle(), kPi);
    }
    EXPECT_DOUBLE_EQ(FreeArc(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0)).arc.StartAngle(), kPi);

    // Along the chord: ends and direction updated, the derived data keeps its previous values.
    FreeArc along(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    gsl_Point s2(0, 0, 0), e2(4, 0, 0);
    along.arc.SetStartEndDirection(&s2, &e2, gsl_Vector(1, 0, 0));
    EXPECT_FALSE(along.arc.OK());
    ExpectPoint(along.arc.End(), 4, 0);
    EXPECT_DOUBLE_EQ(along.arc.StartDirection().GetX(), 1.0);
    ExpectPoint(along.arc.Center(), 1, 0);
    EXPECT_DOUBLE_EQ(along.arc.Radius(), 1.0);
    EXPECT_DOUBLE_EQ(along.arc.StartAngle(), kPi);
    EXPECT_TRUE(along.arc.ClockWise());

    // A zero direction reads as (1, 0, 0): along this chord, so not OK.
    FreeArc zero(P(0, 0), P(2, 0), gsl_Vector(0, 0, 0));
    EXPECT_FALSE(zero.arc.OK());
    EXPECT_DOUBLE_EQ(zero.arc.StartDirection().GetX(), 1.0);
    FreeArc zeroUp(P(0, 0), P(0, 2), gsl_Vector(0, 0, 0));  // (1, 0) across this chord
    ASSERT_TRUE(zeroUp.arc.OK());
    ExpectPoint(zeroUp.arc.Center(), 0, 1);
    EXPECT_FALSE(zeroUp.arc.ClockWise());
}

TEST(SkeArc, ThreePointsAndCentreConstructions) {
    for (double y3 : {1.0, -1.0}) {
        gsl_Point a(0, 0, 5), b(2, 0, 0), c(1, y3, 3);
        ske_Arc arc(&a, &b, &c);
        ASSERT_TRUE(arc.OK());
        ExpectPoint(arc.Center(), 1, 0);
        EXPECT_EQ(arc.ClockWise(), y3 > 0) << y3;
        EXPECT_EQ(a.Z(), 0.0);  // the given points are put into the plane
        EXPECT_EQ(c.Z(), 0.0);
        EXPECT_TRUE(arc.IsOnArc(c));
        EXPECT_FALSE(arc.IsOnArc(P(1, -y3)));
    }
    gsl_Point a(0, 0, 0), b(2, 0, 0), c(1, 0, 0);
    ske_Arc collinear(&a, &b, &c);
    EXPECT_FALSE(collinear.OK());
    ExpectPoint(collinear.Start(), 0, 0);
    ExpectPoint(collinear.End(), 2, 0);

    gsl_Point centre(0, 0, 0), start(1, 0, 0), end(0, 5, 0);
    ske_Arc cse(&centre, &start, &end, gsl_Vector(0, 0, 0));
    ASSERT_TRUE(cse.OK());
    ExpectPoint(end, 0, 1);  // moved onto the circle through the start
    EXPECT_TRUE(cse.ClockWise());
    ExpectPoint(cse.Center(), 0, 0);
    EXPECT_NEAR(cse.SubtendedAngle(), 1.5 * kPi, 1e-12);
    EXPECT_TRUE(cse.IsOnArc(P(-1, 0)));
    EXPECT_FALSE(cse.IsOnArc(P(std::sqrt(0.5), std::sqrt(0.5))));
    // A sense along the counter-clockwise tangent turns it round.
    gsl_Point end2(0, 5, 0);
    ske_Arc ccw(&centre, &start, &end2, gsl_Vector(0, 1, 0));
    EXPECT_FALSE(ccw.ClockWise());
    EXPECT_NEAR(ccw.SubtendedAngle(), 0.5 * kPi, 1e-12);
    gsl_Point atCentre(0, 0, 0), end3(0, 5, 0);
    EXPECT_FALSE(ske_Arc(&centre, &atCentre, &end3, gsl_Vector(0, 0, 0)).OK());
}

TEST(SkeArc, PolylinesStepFiveDegreesInTheArcsSense) {
    std::vector<double> r(3 * 1080);
    // Less than 5 degrees: its two ends only.
    const double a = 4.0 * kPi / 180.0;
    FreeArc small(P(1, 0), P(std::cos(a), std::sin(a)), gsl_Vector(0, 1, 0));
    ASSERT_TRUE(small.arc.OK());
    EXPECT_EQ(small.arc.GetPolyline(r.data()), 6);

    FreeArc half(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    const int n = half.arc.GetPolyline(r.data());
    ASSERT_EQ(n, 3 * 37);  // start, 35 points at 175 .. 5 degrees, end
    ExpectPoint(P(r[0], r[1]), 0, 0);
    ExpectPoint(P(r[3], r[4]), 1 + std::cos(kPi - kPi / 36), std::sin(kPi - kPi / 36));
    EXPECT_GT(r[4], 0.0);  // clockwise from (0, 0) goes over the top
    ExpectPoint(P(r[n - 3], r[n - 2]), 2, 0);

    FreeArc ccw(P(0, 0), P(2, 0), gsl_Vector(0, -1, 0));
    ASSERT_EQ(ccw.arc.GetPolyline(r.data()), 3 * 37);
    EXPECT_LT(r[4], 0.0);  // counter-clockwise from (0, 0) goes under

    // Made from a circle: the whole circle. Counter-clockwise with equal angles (coincident
    // ends leave the angles at 0): its two ends only.
    gsl_Point c0(0, 0, 0), p0(1, 0, 0);
    ske_Circle circle(&c0, &p0);
    ske_Arc full(circle);
    EXPECT_EQ(full.GetPolyline(r.data()), 3 * 73);
    EXPECT_NEAR(full.SubtendedAngle(), 0.0, 0.0);
    FreeArc equal(P(1, 0), P(1, 0), gsl_Vector(0, 1, 0));
    EXPECT_FALSE(equal.arc.OK());
    EXPECT_FALSE(equal.arc.ClockWise());
    EXPECT_EQ(equal.arc.StartAngle(), equal.arc.EndAngle());
    EXPECT_EQ(equal.arc.GetPolyline(r.data()), 6);
}

TEST(SkeArc, InteriorAndTangents) {
    FreeArc half(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    EXPECT_FALSE(half.arc.IsOnArc(P(0, 0)));
    EXPECT_FALSE(half.arc.IsOnArc(P(2, 0)));
    EXPECT_FALSE(half.arc.IsOnArc(P(1, 0)));
    EXPECT_TRUE(half.arc.IsOnArc(P(1, 1)));
    EXPECT_FALSE(half.arc.IsOnArc(P(1, -1)));
    EXPECT_FALSE(half.arc.IsOnArc(P(1, 1.01)));

    gsl_Vector t;
    ASSERT_TRUE(half.arc.PointTangent(P(0, 0), t));  // reversed at the start
    EXPECT_DOUBLE_EQ(t.GetY(), -1.0);
    ASSERT_TRUE(half.arc.PointTangent(P(2, 0), t));
    EXPECT_DOUBLE_EQ(t.GetY(), -1.0);
    ASSERT_TRUE(half.arc.PointTangent(P(1, 2), t));  // clockwise at the top: to +x
    EXPECT_DOUBLE_EQ(t.GetX(), 1.0);
    gsl_Vector untouched(7, 7, 7);
    EXPECT_FALSE(half.arc.PointTangent(P(1, 0), untouched));
    EXPECT_DOUBLE_EQ(untouched.StoredX(), 7.0);

    gsl_Point c0(0, 0, 0), p0(1, 0, 0);
    ske_Circle circle(&c0, &p0);
    ske_Arc full(circle);
    ASSERT_TRUE(full.PointTangent(P(1, 0), t));  // the start test comes before the end test
    EXPECT_DOUBLE_EQ(t.GetY(), -circle.StartDirection().GetY());
    EXPECT_TRUE(full.IsOnArc(P(-1, 0)));
    EXPECT_TRUE(full.IsOnArc(P(0, -1)));
}

TEST(SkeArc, ArcsMeetWhereBothHoldThePoint) {
    FreeArc upper(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));  // centre (1, 0), upper half
    FreeArc other(P(1, 0), P(3, 0), gsl_Vector(0, 1, 0));  // centre (2, 0), upper half
    gsl_Point a, b;
    ASSERT_EQ(upper.arc.IntersectArc(&other.arc, a, b), 1);
    ExpectPoint(a, 1.5, std::sqrt(0.75));
    FreeArc lower(P(1, 0), P(3, 0), gsl_Vector(0, -1, 0));
    EXPECT_EQ(upper.arc.IntersectArc(&lower.arc, a, b), 0);
    EXPECT_EQ(upper.arc.IntersectArc(&upper.arc, a, b), 0);
}

class SkeArcEdges : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
};

TEST_F(SkeArcEdges, EdgesRunFromStartToEndInEitherSense) {
    for (double dy : {1.0, -1.0}) {
        FreeArc f(P(0, 0), P(2, 0), gsl_Vector(0, dy, 0));
        ske_Geom::EdgeHolder edge(f.arc.MakeEdge(0));
        ASSERT_TRUE(edge);
        cax_Point a{}, b{};
        ASSERT_EQ(cax_Edge_GetStartPoint(edge.get(), &a), 0);
        ASSERT_EQ(cax_Edge_GetEndPoint(edge.get(), &b), 0);
        ExpectPoint(CaxToGsl(a), 0, 0, 1e-9);
        ExpectPoint(CaxToGsl(b), 2, 0, 1e-9);
        double length = 0.0;
        cax_Edge_GetLength(edge.get(), &length);
        EXPECT_NEAR(length, kPi, 1e-9);
        ExpectPoint(f.arc.PointAtParam(0.5), 1, dy, 1e-9);  // the mid-point by length
        for (int mode : {1, 2, 3}) {
            ske_Geom::EdgeHolder whole(f.arc.MakeEdge(mode));
            ASSERT_TRUE(whole) << mode;
            cax_Edge_GetLength(whole.get(), &length);
            EXPECT_NEAR(length, 2 * kPi, 1e-9) << mode;
        }
    }
}

TEST_F(SkeArcEdges, ProjectPointPrefersATangentPointOverTheFoot) {
    FreeArc half(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));  // unit circle about (1, 0), upper half
    // From (1, 3) the tangents touch at angles pi/2 +- acos(1/3).
    const double phi = std::acos(1.0 / 3.0);
    const gsl_Point touch(1 + std::cos(kPi / 2 - phi), std::sin(kPi / 2 - phi), 0);
    gsl_Point foot;
    int kind = 0;
    ASSERT_TRUE(half.arc.ProjectPoint(touch, P(1, 3), 0.01f, foot, kind));
    EXPECT_EQ(kind, 4);
    ExpectPoint(foot, touch.X(), touch.Y(), 1e-12);
    // Near the top no tangent point is within reach: the perpendicular foot from (1, 3).
    ASSERT_TRUE(half.arc.ProjectPoint(P(1, 1.001), P(1, 3), 0.01f, foot, kind));
    EXPECT_EQ(kind, 6);
    ExpectPoint(foot, 1, 1, 1e-9);
    EXPECT_FALSE(half.arc.ProjectPoint(P(5, 5), P(1, 3), 0.01f, foot, kind));
}

TEST(SkeArcSketch, ArcsFollowTheirEndVerticesAndMoveOnlyWhatTheyOwn) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Arc* arc = AddArc(s, P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    ASSERT_TRUE(arc->OK());
    ske_SkVertex* centre = arc->HandleCen();
    ASSERT_NE(centre, nullptr);  // SetOwner on a -3 entry hangs the vertex on the arc
    EXPECT_EQ(arc->GetHandle(2), centre);
    ExpectPoint(centre->Coords(), 1, 0);

    // The end vertex moves: Regenerate keeps the start direction, the centre vertex follows.
    arc->GetHandle2nd()->PointPtr()->Set(4, 0, 0);
    ASSERT_TRUE(arc->Regenerate());
    ExpectPoint(arc->Center(), 2, 0);
    ExpectPoint(centre->Coords(), 2, 0);
    EXPECT_DOUBLE_EQ(arc->StartDirection().GetY(), 1.0);

    EXPECT_TRUE(arc->Translate(gsl_Vector(1, 1, 0)));
    ExpectPoint(arc->Start(), 1, 1);
    ExpectPoint(arc->End(), 5, 1);

    // An end vertex first owned by a line: nothing moves.
    ske_Line* line = AddLine(s, P(9, 9), P(8, 8));
    ske_Arc* second = AddArc(s, P(0, 5), P(9, 9), gsl_Vector(0, 1, 0));
    ASSERT_EQ(second->GetHandle2nd(), line->GetHandle1st());
    EXPECT_TRUE(second->Translate(gsl_Vector(1, 1, 0)));
    ExpectPoint(second->Start(), 0, 5);
    ExpectPoint(second->End(), 9, 9);
    EXPECT_TRUE(second->MoveStart(gsl_Vector(1, 0, 0)));  // the ends themselves always move
    ExpectPoint(second->Start(), 1, 5);

    ASSERT_TRUE(arc->ScaleToRadius(4.0));
    EXPECT_DOUBLE_EQ(arc->Radius(), 4.0);
}

TEST(SkeArcSketch, DuplicatesAndTheUndoCopy) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Arc* a = AddArc(s, P(0, 0), P(2, 0), gsl_Vector(0, 1, 0));
    ske_Arc* reversed = AddArc(s, P(2, 0), P(0, 0), gsl_Vector(0, 1, 0));  // the same arc backwards
    ske_Arc* lower = AddArc(s, P(0, 0), P(2, 0), gsl_Vector(0, -1, 0));
    EXPECT_TRUE(a->IsDuplicateOf(reversed));
    EXPECT_FALSE(a->IsDuplicateOf(lower));
    EXPECT_FALSE(a->IsDuplicateOf(a));

    ske_Sketch undo(s, 0u);
    ASSERT_EQ(undo.NmrGeoms(), s.NmrGeoms());
    a->GetHandle2nd()->PointPtr()->Set(4, 0, 0);
    a->Regenerate();
    s = undo;  // restores the arc's values, and its vertices' points
    EXPECT_DOUBLE_EQ(a->Radius(), 1.0);
    ExpectPoint(a->End(), 2, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
