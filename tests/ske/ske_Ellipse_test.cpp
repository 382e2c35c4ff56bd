// Ellipses: the three constructions and their refusals, polylines, mirroring, end-point moves
// and their refits, duplicates, tangents, projection, and an ellipse on sketch vertices.
#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
constexpr double kPi = std::numbers::pi;

void ExpectPoint(const gsl_Point& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
}

class SkeEllipse : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
    // The arc of x^2/4 + y^2 = 1 from (2, 0) to (0, 1) or, clockwise, from (0, 1) to (2, 0).
    static ske_Ellipse Quarter(bool clockWise) {
        return clockWise ? ske_Ellipse(P(0, 0), P(2, 0), P(0, 1), P(0, 1), P(2, 0), true, FOREGROUND)
                         : ske_Ellipse(P(0, 0), P(2, 0), P(0, 1), P(2, 0), P(0, 1), false, FOREGROUND);
    }
};

TEST_F(SkeEllipse, ConstructionsAndTheirRefusals) {
    // Constructor 1: the second point lies 3 from the line of the first, which is 1 from the
    // centre: the major axis ends at F = (0, 3), the minor at the first point.
    gsl_Point first(1, 0, 0), second(0.5, 3, 0);
    ske_Ellipse e1(P(0, 0), first, second, nullptr, FOREGROUND);
    ASSERT_TRUE(e1.OK());
    ExpectPoint(e1.MajorAxisPoint(), 0, 3);
    ExpectPoint(e1.MinorAxisPoint(), 1, 0);
    ExpectPoint(first, 0, 3);  // handed back exchanged
    ExpectPoint(second, 1, 0);
    EXPECT_TRUE(e1.Closed());
    EXPECT_NEAR(e1.RadiusRatio(), 1.0 / 3.0, 1e-12);
    gsl_Point f2(1, 0, 0), onLine(3, 0, 0);
    EXPECT_FALSE(ske_Ellipse(P(0, 0), f2, onLine, nullptr, FOREGROUND).OK());

    // Both points the same: a preview without a sketch shows the ellipse of ratio one half
    // (its minor axis half the first point's distance, a quarter turn counter-clockwise); in a
    // sketch the same input stays refused.
    const gsl_Matrix identity;
    ske_Sketch sketch(&identity, 100.0, -1.0);
    struct Same {
        gsl_Point centre, at;
        bool inSketch, ok;
        gsl_Point minor;
    };
    const Same same[] = {{P(0, 0), P(4, 0), false, true, P(0, 2)},
                         {P(1, 1), P(1, 5), false, true, P(-1, 1)},
                         {P(0, 0), P(-2, -2), false, true, P(1, -1)},
                         {P(0, 0), P(4, 0), true, false, P(0, 0)}};
    for (const Same& c : same) {
        gsl_Point first = c.at, second = c.at;
        const ske_Ellipse e(c.centre, first, second, c.inSketch ? &sketch : nullptr, FOREGROUND);
        ASSERT_EQ(e.OK(), c.ok) << c.at.X() << "," << c.at.Y();
        if (!c.ok) continue;
        EXPECT_NEAR(e.RadiusRatio(), 0.5, 1e-12);
        ExpectPoint(e.MajorAxisPoint(), c.at.X(), c.at.Y());
        ExpectPoint(e.MinorAxisPoint(), c.minor.X(), c.minor.Y());
    }

    struct Case {
        const char* what;
        gsl_Point major, minor;
        bool ok;
    };
    const Case cases[] = {{"dot +2e-6", P(2, 0), P(1e-6, 1), false},
                          {"dot -2e-6", P(2, 0), P(-1e-6, 1), true},
                          {"minor below the tolerance", P(2, 0), P(0, 0.9e-6), false}};
    for (const Case& c : cases)
        EXPECT_EQ(ske_Ellipse(P(0, 0), c.major, c.minor, P(2, 0), P(2, 0), false, FOREGROUND).OK(), c.ok) << c.what;

    // Constructor 3: a ratio below 1e-6 reads as 0; a direction along the chord gives nothing; an
    // end to the right of the direction gives a clockwise arc.
    const ske_Ellipse thin(P(0, 0), gsl_Vector(2, 0, 0), 0.9e-6, P(2, 0), P(2, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    EXPECT_EQ(thin.RadiusRatio(), 0.0);
    EXPECT_FALSE(thin.OK());
    EXPECT_FALSE(
        ske_Ellipse(P(0, 0), gsl_Vector(2, 0, 0), 0.5, P(2, 0), P(-2, 0), gsl_Vector(1, 0, 0), FOREGROUND).OK());
    const ske_Ellipse right(P(0, 0), gsl_Vector(2, 0, 0), 0.5, P(2, 0), P(0, -1), gsl_Vector(0, -1, 0), FOREGROUND);
    ASSERT_TRUE(right.OK());
    EXPECT_TRUE(right.ClockWise());
    ExpectPoint(right.MinorAxisPoint(), 0, -1);
    ExpectPoint(right.PointAtParam(0.0), 2, 0);
    ExpectPoint(right.PointAtParam(1.0), 0, -1);
    const ske_Ellipse left(P(0, 0), gsl_Vector(2, 0, 0), 0.5, P(2, 0), P(0, 1), gsl_Vector(0, 1, 0), FOREGROUND);
    EXPECT_FALSE(left.ClockWise());
}

TEST_F(SkeEllipse, PolylinesTangentsAndProjection) {
    std::vector<double> r(3 * 1080);
    const ske_Ellipse arc = Quarter(false);
    ASSERT_EQ(arc.GetPolyline(r.data()), 360);
    ExpectPoint(P(r[0], r[1]), 2, 0);
    ExpectPoint(P(r[357], r[358]), 0, 1);  // the edge begins and ends at the arc's own points
    const ske_Ellipse invalid(P(0, 0), gsl_Vector(2, 0, 0), 0.9e-6, P(2, 0), P(2, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    EXPECT_EQ(invalid.GetPolyline(r.data()), 0);

    gsl_Vector t;
    ASSERT_TRUE(arc.PointTangent(P(2, 0), t));  // toward the end, not reversed
    EXPECT_NEAR(t.GetY(), 1.0, 1e-9);
    const ske_Ellipse cw = Quarter(true);
    ASSERT_TRUE(cw.PointTangent(P(0, 1), t));
    EXPECT_NEAR(t.GetX(), 1.0, 1e-9);
    ASSERT_TRUE(arc.PointTangent(P(std::sqrt(2.0), std::sqrt(0.5)), t));  // slope -x/(4y) = -1/2
    EXPECT_NEAR(t.GetY() / t.GetX(), -0.5, 1e-9);
    EXPECT_LT(t.GetX(), 0.0);
    EXPECT_FALSE(arc.PointTangent(P(1, 1), t));

    // The base projection: a foot exactly at the tolerance from the cursor is taken (kind 6).
    gsl_Point foot;
    int kind = 0;
    const float tol = 0.25f;
    ASSERT_TRUE(arc.ProjectPoint(P(std::sqrt(2.0) + 0.25, std::sqrt(0.5)), P(std::sqrt(2.0) + 0.25, std::sqrt(0.5)),
                                 1.0f, foot, kind));
    EXPECT_EQ(kind, 6);
    gsl_Point onAxis;
    const ske_Ellipse whole(P(0, 0), P(2, 0), P(0, 1), P(0, 1), P(0, 1), false, FOREGROUND);
    ASSERT_TRUE(whole.ProjectPoint(P(0, 1.0 + tol), P(0, 3), tol, onAxis, kind));
    ExpectPoint(onAxis, 0, 1);
    kind = 0;
    EXPECT_FALSE(whole.ProjectPoint(P(0, 1.0 + tol + 1e-6), P(0, 3), tol, onAxis, kind));
}

TEST_F(SkeEllipse, MirrorsMovesAndDuplicates) {
    ske_Ellipse arc = Quarter(false);
    gsl_Matrix mirror;  // about the y axis
    mirror.Set(0, 0, -1.0);
    ASSERT_TRUE(arc.Transform(mirror, 2));
    EXPECT_TRUE(arc.ClockWise());
    ExpectPoint(arc.Start(), -2, 0);
    ske_Ellipse whole(P(0, 0), P(2, 0), P(0, 1), P(0, 1), P(0, 1), false, FOREGROUND);
    ASSERT_TRUE(whole.Transform(mirror, 2));
    EXPECT_FALSE(whole.ClockWise());

    ske_Ellipse moved = Quarter(false);
    EXPECT_TRUE(moved.MoveStart(gsl_Vector(0.5e-6, 0, 0)));
    EXPECT_EQ(moved.Start().X(), 2.0);
    // The start dragged out to (3, 0): the ellipse through (3, 0) and (0, 1).
    ASSERT_TRUE(moved.MoveStart(gsl_Vector(1, 0, 0)));
    ExpectPoint(moved.MajorAxisPoint(), 3, 0);
    ExpectPoint(moved.MinorAxisPoint(), 0, 1);
    ExpectPoint(moved.Start(), 3, 0);

    // Start and end symmetric in the ellipse's frame: taken only on the curve.
    const double yb = std::sqrt(0.125);  // x^2/4 + y^2/0.25 = 1 at x = sqrt 2
    ske_Ellipse flat(P(0, 0), P(2, 0), P(0, 0.5), P(2, 0), P(std::sqrt(2.0), yb), false, FOREGROUND);
    ASSERT_TRUE(flat.OK());
    ske_Ellipse kept = flat;
    EXPECT_FALSE(flat.MoveStart(gsl_Vector(-std::sqrt(2.0) - 2.0, -std::sqrt(0.125 + 0.9e-6), 0)));
    ExpectPoint(flat.Start(), 2, 0, 0.0);  // unchanged
    EXPECT_TRUE(kept.MoveStart(gsl_Vector(-std::sqrt(2.0) - 2.0, -yb, 0)));
    ExpectPoint(kept.Start(), -std::sqrt(2.0), -yb);
    ExpectPoint(kept.MajorAxisPoint(), 2, 0);

    const ske_Ellipse a = Quarter(false), b = Quarter(true);
    EXPECT_TRUE(a.IsDuplicateOf(&b));
    const ske_Ellipse c(P(0, 0), P(2, 0), P(0, 1), P(0, 1), P(2, 0), false, FOREGROUND);  // the other 3/4
    EXPECT_FALSE(a.IsDuplicateOf(&c));
    EXPECT_FALSE(a.IsDuplicateOf(&a));
}

TEST_F(SkeEllipse, OnSketchVerticesTheHandlesTravelWithTheEllipse) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    auto* e = new ske_Ellipse(P(0, 0), P(2, 0), P(0, 1), P(2, 0), P(0, 1), false, FOREGROUND);
    s.AddGeom(e);
    ske_SkVertex* vs = s.AddVertex(e->Start(), -1);
    ske_SkVertex* ve = s.AddVertex(e->End(), -2);
    ske_SkVertex* vc = s.AddVertex(e->CenterPoint(), -3);
    for (ske_SkVertex* v : {vs, ve, vc}) v->SetOwner(e, 0);
    ASSERT_EQ(e->CenterHandle(), vc);
    EXPECT_EQ(e->GetHandle(2), vc);

    EXPECT_TRUE(e->Translate(gsl_Vector(1, 1, 0)));
    ExpectPoint(vc->Coords(), 1, 1);
    ExpectPoint(vs->Coords(), 3, 1);
    ExpectPoint(e->End(), 1, 2);

    // A start vertex moved off the curve: Regenerate refits the axes through it.
    vs->PointPtr()->Set(4, 1, 0);
    ASSERT_TRUE(e->Regenerate());
    ExpectPoint(e->MajorAxisPoint(), 4, 1);
    ExpectPoint(e->Start(), 4, 1);

    ske_Sketch undo(s, 0u);
    e->Translate(gsl_Vector(5, 5, 0));
    s = undo;
    ExpectPoint(e->CenterPoint(), 1, 1);
    ExpectPoint(vc->Coords(), 1, 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
