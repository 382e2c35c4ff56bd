// Circles: validity, the display polyline, parameters and tangents, circle relations, moves that
// respect the first owner of a vertex, and the line cases that need circles and arcs.
#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
constexpr double kPi = std::numbers::pi;

struct FreeCircle {
    gsl_Point c, p;
    ske_Circle circle;
    FreeCircle(gsl_Point centre, gsl_Point point) : c(centre), p(point), circle(&c, &p) {}
};

void ExpectPoint(const gsl_Point& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
}

TEST(SkeCircle, ValidityPolylineAndParameters) {
    EXPECT_FALSE(FreeCircle(P(1, 1), P(1, 1)).circle.OK());
    EXPECT_FALSE(FreeCircle(P(1, 1), P(1 + 0.9e-6, 1)).circle.OK());

    FreeCircle left(P(0, 0), P(-2, 0));  // the start at angle pi
    ASSERT_TRUE(left.circle.OK());
    EXPECT_DOUBLE_EQ(left.circle.StartAngle(), kPi);
    std::vector<double> r(3 * 1080);
    ASSERT_EQ(left.circle.GetPolyline(r.data()), 3 * 73);
    ExpectPoint(P(r[0], r[1]), -2, 0);
    ExpectPoint(P(r[3 * 72], r[3 * 72 + 1]), -2, 0);
    const double b = kPi + 355.0 * kPi / 180.0;  // the last inner point, just below the bound
    ExpectPoint(P(r[3 * 71], r[3 * 71 + 1]), 2 * std::cos(b), 2 * std::sin(b), 1e-9);

    ExpectPoint(left.circle.PointAtParam(1), 2, 0);
    ExpectPoint(left.circle.PointAtParam(0.5), 0, -2);  // a quarter turn counter-clockwise
    ExpectPoint(left.circle.PointAtParam(0), -2, 0);

    gsl_Vector t;
    ASSERT_TRUE(left.circle.PointTangent(P(-2, 0), t));  // clockwise: opposite StartDirection
    EXPECT_DOUBLE_EQ(t.GetY(), 1.0);
    EXPECT_DOUBLE_EQ(left.circle.StartDirection().GetY(), -1.0);
}

TEST(SkeCircle, OperationsAtTheCentreOrInsideFailWithoutWriting) {
    FreeCircle c(P(0, 0), P(1, 0));
    gsl_Vector t(7, 7, 7);
    EXPECT_FALSE(c.circle.PointTangent(P(0, 0), t));
    EXPECT_DOUBLE_EQ(t.StoredX(), 7.0);
    gsl_Point foot(7, 7, 7), t1(7, 7, 7), t2(7, 7, 7);
    EXPECT_FALSE(c.circle.NearestPoint(P(0, 0), foot));
    EXPECT_EQ(c.circle.TangentPoints(P(0.5, 0), t1, t2), 0);
    EXPECT_EQ(c.circle.TangentPoints(P(1 + 0.5e-6, 0), t1, t2), 0);  // within the tolerance
    ExpectPoint(foot, 7, 7);
    ExpectPoint(t1, 7, 7);
    ExpectPoint(t2, 7, 7);

    ASSERT_TRUE(c.circle.NearestPoint(P(3, 4), foot));
    ExpectPoint(foot, 0.6, 0.8);
    ASSERT_EQ(c.circle.TangentPoints(P(2, 0), t1, t2), 2);
    ExpectPoint(t1, 0.5, std::sqrt(0.75));
    ExpectPoint(t2, 0.5, -std::sqrt(0.75));
    EXPECT_TRUE(c.circle.IsOnCircle(P(0, -1)));
    EXPECT_FALSE(c.circle.IsOnCircle(P(0, -1.00001)));
}

TEST(SkeCircle, RelationsBetweenCircles) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Circle* a = AddCircle(s, P(0, 0), P(1, 0));
    ske_Circle* same = AddCircle(s, P(0, 0), P(0, 1));  // same centre and radius, other start
    ske_Circle* bigger = AddCircle(s, P(0, 0), P(0, -1 - 1e-12));
    ske_Circle* construction = AddCircle(s, P(0, 0), P(-1, 0), CONSTRUCTION);
    EXPECT_TRUE(a->IsDuplicateOf(same));
    EXPECT_FALSE(a->IsDuplicateOf(bigger));
    EXPECT_FALSE(a->IsDuplicateOf(construction));
    EXPECT_FALSE(a->IsDuplicateOf(a));

    gsl_Point p1, p2;
    EXPECT_FALSE(a->IntersectCircle(bigger, p1, p2));  // concentric
    FreeCircle touching(P(3, 0), P(1, 0));
    ASSERT_TRUE(a->IntersectCircle(&touching.circle, p1, p2));
    ExpectPoint(p1, 1, 0);
    ExpectPoint(p2, 1, 0);
    FreeCircle crossing(P(1, 0), P(2, 0));
    ASSERT_TRUE(a->IntersectCircle(&crossing.circle, p1, p2));
    ExpectPoint(p1, 0.5, std::sqrt(0.75));
    ExpectPoint(p2, 0.5, -std::sqrt(0.75));
    FreeCircle apart(P(5, 0), P(6, 0));
    EXPECT_FALSE(a->IntersectCircle(&apart.circle, p1, p2));

    // Only the crossings inside the arc count.
    gsl_Point as(0, 0, 0), ae(2, 0, 0);
    ske_Arc upper(&as, &ae, gsl_Vector(0, 1, 0));  // centre (1, 0), upper half
    ASSERT_EQ(a->IntersectArc(&upper, p1, p2), 1);
    ExpectPoint(p1, 0.5, std::sqrt(0.75));
}

TEST(SkeCircle, MovesRespectTheFirstOwnerOfEachVertex) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Circle* c = AddCircle(s, P(0, 0), P(2, 0));
    EXPECT_TRUE(c->MoveStart(gsl_Vector(1, 0, 0)));  // the centre moves towards the point
    ExpectPoint(c->Center(), 1, 0);
    EXPECT_DOUBLE_EQ(c->Radius(), 1.0);
    EXPECT_TRUE(c->MoveEnd(gsl_Vector(0, 1, 0)));
    EXPECT_DOUBLE_EQ(c->Radius(), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(c->StartAngle(), kPi / 4);

    // The centre vertex is first owned by a line: MoveStart changes nothing.
    ske_Line* line = AddLine(s, P(10, 10), P(11, 10));
    ske_Circle* other = AddCircle(s, P(10, 10), P(12, 10));
    ASSERT_EQ(other->GetHandle1st(), line->GetHandle1st());
    EXPECT_TRUE(other->MoveStart(gsl_Vector(1, 0, 0)));
    ExpectPoint(other->Center(), 10, 10);
    EXPECT_DOUBLE_EQ(other->Radius(), 2.0);

    // Translate then Regenerate keep radius and start angle.
    const double radius = c->Radius(), angle = c->StartAngle();
    EXPECT_TRUE(c->Translate(gsl_Vector(3, -2, 0)));
    ASSERT_TRUE(c->Regenerate());
    EXPECT_DOUBLE_EQ(c->Radius(), radius);
    EXPECT_DOUBLE_EQ(c->StartAngle(), angle);
    ExpectPoint(c->Center(), 4, -2);
    // A moved centre vertex carries the point along on Regenerate.
    c->GetHandle1st()->PointPtr()->Set(0, 0, 0);
    ASSERT_TRUE(c->Regenerate());
    ExpectPoint(c->Start(), 1, 1);
    EXPECT_EQ(&c->Start(), c->GetHandle2nd()->PointPtr());

    // The undo copy restores the circle and its vertices.
    ske_Sketch undo(s, 0u);
    c->Translate(gsl_Vector(5, 5, 0));
    s = undo;
    ExpectPoint(c->Center(), 0, 0);
    ExpectPoint(c->GetHandle2nd()->Coords(), 1, 1);
}

TEST(SkeCircle, LinesMeetCirclesAndArcs) {
    FreeCircle unit(P(0, 0), P(1, 0));
    gsl_Point s(-2, 0, 0), e(2, 0, 0);
    const ske_Line across(&s, &e);
    gsl_Point p1, p2;
    bool in1 = false, in2 = false;
    ASSERT_EQ(across.IntersectCircle(unit.circle, p1, in1, p2, in2), 2);
    ExpectPoint(p1, 1, 0);
    ExpectPoint(p2, -1, 0);
    EXPECT_TRUE(in1);
    EXPECT_TRUE(in2);
    gsl_Point ts(-2, 1, 0), te(2, 1, 0);
    const ske_Line tangent(&ts, &te);
    ASSERT_EQ(tangent.IntersectCircle(unit.circle, p1, in1, p2, in2), 1);
    ExpectPoint(p1, 0, 1);
    EXPECT_TRUE(in1);
    gsl_Point ms(-2, 2, 0), me(2, 2, 0);
    EXPECT_EQ(ske_Line(&ms, &me).IntersectCircle(unit.circle, p1, in1, p2, in2), 0);

    // The upper half arc from (1, 0) to (-1, 0): the line y = 0 meets its circle at its ends
    // only, which are not inside it; the line x = 0 meets it at (0, 1) alone.
    gsl_Point as(1, 0, 0), ae(-1, 0, 0);
    ske_Arc upper(&as, &ae, gsl_Vector(0, 1, 0));
    ASSERT_FALSE(upper.ClockWise());
    EXPECT_EQ(across.IntersectArc(upper, p1, in1, p2, in2), 0);
    gsl_Point vs(0, -2, 0), ve(0, 2, 0);
    const ske_Line vertical(&vs, &ve);
    ASSERT_EQ(vertical.IntersectArc(upper, p1, in1, p2, in2), 1);
    ExpectPoint(p1, 0, 1);
    EXPECT_TRUE(in1);
}

class SkeCircleEdges : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
};

TEST_F(SkeCircleEdges, TheEdgeIsTheWholeCircleAndProjectionGoesThroughAnArc) {
    FreeCircle c(P(1, 1), P(1, 3));
    for (int mode : {0, 1, 2, 3}) {
        ske_Geom::EdgeHolder edge(c.circle.MakeEdge(mode));
        ASSERT_TRUE(edge);
        double length = 0.0;
        cax_Edge_GetLength(edge.get(), &length);
        EXPECT_NEAR(length, 4 * kPi, 1e-9);
        cax_Point a{};
        ASSERT_EQ(cax_Edge_GetStartPoint(edge.get(), &a), 0);
        EXPECT_NEAR(a.x, 1.0, 1e-9);
        EXPECT_NEAR(a.y, 3.0, 1e-9);
    }
    EXPECT_TRUE(c.circle.SetFromEdge(nullptr, nullptr));

    gsl_Point foot;
    int kind = 0;
    ASSERT_TRUE(c.circle.ProjectPoint(P(3, 1), P(5, 1), 0.01f, foot, kind));
    EXPECT_EQ(kind, 6);  // from (5, 1) the tangent points lie far from the cursor
    ExpectPoint(foot, 3, 1, 1e-9);
    const double phi = std::asin(0.5);  // from (5, 1): r / d = 2 / 4
    const gsl_Point touch(1 + 2 * std::cos(kPi / 2 - phi), 1 + 2 * std::sin(kPi / 2 - phi), 0);
    ASSERT_TRUE(c.circle.ProjectPoint(touch, P(5, 1), 0.01f, foot, kind));
    EXPECT_EQ(kind, 4);
}

}  // namespace

}  // namespace CAE_TEST_FILE
