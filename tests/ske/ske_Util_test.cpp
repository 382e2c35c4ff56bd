// The sketch tolerances and geometry utilities: coincidence, the nearer point, parameters and
// points on a geometry's kernel edge, nearest intersections.
#include "app/cmdC/cmdC_WIP.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Util.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

TEST(SkeUtil, TheTolerancesAreFixed) {
    const ske_Util& u = ske_Util::Instance();
    EXPECT_EQ(&u, &ske_Util::Instance());
    // EXPECT_EQ on doubles asks for exactly these values, with no rounding allowed. The squared
    // tolerance is the first one squared, 1e-6 * 1e-6 = 1e-12, so the two have to change together.
    EXPECT_EQ(u._tolerance, 1e-6);
    EXPECT_EQ(u._squaredTolerance, 1e-12);
    EXPECT_EQ(u._parameterTolerance, 1e-10);
    EXPECT_EQ(u._coarseTolerance, 1e-4);
}

TEST(SkeUtil, CoincidenceIsDecidedByTheSquaredPlaneDistance) {
    const struct {
        // Each b is tested against the origin. (0.8e-6, 0.8e-6) has both coordinates under 1e-6,
        // yet its squared distance is 1.28e-12, above 1e-12, so it counts as apart. A distance of
        // 1e-6 itself is apart too, and z = 5 alone changes nothing.
        gsl_Point b;
        bool coincident;
    } cases[] = {
        {gsl_Point(1.1e-6, 0, 0), false},   {gsl_Point(0.9e-6, 0, 0), true},
        {gsl_Point(0.8e-6, 0.8e-6, 0), false}, {gsl_Point(0, 0, 5), true},
        {gsl_Point(1e-6, 0, 0), false},     {gsl_Point(0, -0.5e-6, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ske_coincidentPoints(gsl_Point(0, 0, 0), c.b), c.coincident) << c.b.X() << " " << c.b.Y();
        EXPECT_EQ(ske_coincidentPoints(c.b, gsl_Point(0, 0, 0)), c.coincident);
    }
}

TEST(SkeUtil, TheNearerPointGoesToTheSecondOnATie) {
    const gsl_Point a(1, 0, 0), b(-1, 0, 0), c(0.5, 0, 9);
    // Both points lie 1 from the origin, so swapping the arguments swaps the answer: the second
    // one wins each time.
    EXPECT_EQ(ske_nearerPoint(P(0, 0), a, b).X(), -1.0);
    EXPECT_EQ(ske_nearerPoint(P(0, 0), b, a).X(), 1.0);
    EXPECT_EQ(ske_nearerPoint(P(0, 0), c, a).X(), 0.5);  // the plane distance: z does not count
    EXPECT_EQ(ske_nearerPoint(P(0, 0), a, c).X(), 0.5);
}

class SkeUtilEdges : public ::testing::Test {
protected:
    // Parameters and intersections are worked out on kernel edges, so the modeller has to run
    // before each of these tests.
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
};

TEST_F(SkeUtilEdges, NormalizedParametersRunFromZeroToOneAlongTheGeometry) {
    gsl_Point a(2, 1, 0), b(6, 4, 0);  // length 5
    ske_Line line(&a, &b);
    EXPECT_NEAR(ske_paramFromPointOnGeom(line, a, true), 0.0, 1e-9);
    EXPECT_NEAR(ske_paramFromPointOnGeom(line, b, true), 1.0, 1e-9);
    EXPECT_NEAR(ske_paramFromPointOnGeom(line, gsl_Point(4, 2.5, 0), true), 0.5, 1e-9);
    // The curve parameter and the point at it agree.
    const double t = ske_paramFromPointOnGeom(line, gsl_Point(5, 3.25, 0), false);
    ASSERT_NE(t, ske_NoParameter);
    const gsl_Point back = ske_pointFromParamOnGeom(line, t, false);
    EXPECT_NEAR(back.X(), 5.0, 1e-9);
    EXPECT_NEAR(back.Y(), 3.25, 1e-9);
    const gsl_Point quarter = ske_pointFromParamOnGeom(line, 0.25, true);
    EXPECT_NEAR(quarter.X(), 3.0, 1e-9);
    EXPECT_NEAR(quarter.Y(), 1.75, 1e-9);
}

// Keeps the last error posted and counts the errors, ignoring events of other kinds. The level
// starts at -1 so that a reported 0 can be told from no report.
struct ErrorProbe : cmdC_WIPSink {
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kError) {
            text = e.text.CStr();
            level = e.level;
            ++count;
        }
    }
    std::string text;
    int level = -1, count = 0;
};

TEST_F(SkeUtilEdges, AGeometryWithoutAnEdgeHasNoParameterAndReportsThePoint) {
    OtherKind none;
    EXPECT_EQ(ske_paramFromPointOnGeom(none, P(0, 0), true), 1987654321.0);
    EXPECT_EQ(ske_paramFromPointOnGeom(none, P(0, 0), false), 1987654321.0);
    ErrorProbe probe;
    // The sink is a pointer to a local object, so it has to be taken off again before probe goes
    // out of scope.
    cmdC_WIP::Get().SetSink(&probe);
    ske_pointFromParamOnGeom(none, 0.5, true);
    cmdC_WIP::Get().SetSink(nullptr);
    EXPECT_EQ(probe.count, 1);
    EXPECT_EQ(probe.text, "Can't convert parameter to point");
    EXPECT_EQ(probe.level, 0);
}

TEST_F(SkeUtilEdges, NearestIntersectionsOfBoundedAndExtendedGeometry) {
    gsl_Point a0(0, 0, 0), a1(4, 0, 0), b0(2, -1, 0), b1(2, 1, 0), c0(6, 1, 0), c1(6, 3, 0);
    ske_Line a(&a0, &a1), b(&b0, &b1), c(&c0, &c1);
    gsl_Point r(9, 9, 9);
    ASSERT_TRUE(ske_intersectNearest(a, b, true, P(0, 0), r));
    EXPECT_NEAR(r.X(), 2.0, 1e-9);
    EXPECT_NEAR(r.Y(), 0.0, 1e-9);
    // Reset to a value no intersection here has, which shows that a failed search leaves the
    // result alone: c stands at x = 6, past the end of a at x = 4.
    r = gsl_Point(9, 9, 9);
    EXPECT_FALSE(ske_intersectNearest(a, c, true, P(0, 0), r));
    EXPECT_EQ(r.X(), 9.0);
    // c extended both ways reaches the line of a beyond its end? No: a is bounded, c extended.
    gsl_Point d0(3, 1, 0), d1(3, 3, 0);
    ske_Line d(&d0, &d1);
    // d starts at y = 1 and does not touch a; only its extension downwards meets a, at (3, 0).
    ASSERT_TRUE(ske_intersectExtendedNearest(a, d, P(0, 0), r));
    EXPECT_NEAR(r.X(), 3.0, 1e-9);
    EXPECT_NEAR(r.Y(), 0.0, 1e-9);
    OtherKind none;
    EXPECT_FALSE(ske_intersectNearest(a, none, true, P(0, 0), r));
}

}  // namespace

}  // namespace CAE_TEST_FILE
