// Trim, extend and break of the old sketch on kernel edges: what each cut leaves, the geometry
// that can be neither cut nor lengthened, and splines replaced by NURBS curves first.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_Spline.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

class SkeTrim : public ::testing::Test {
protected:
    // The cuts run on kernel edges, so the modeller has to be running before the first test; this
    // hook runs once ahead of all tests of the suite.
    static void SetUpTestSuite() { kernel_fixtures::start_modeller_with_attributes(false); }
    // Each test gets a fixture object of its own and with it an empty sketch, so ids and geometry
    // counts do not carry over from one test to the next.
    std::unique_ptr<ske_Sketch> s = [] {
        const gsl_Matrix identity;
        return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
    }();

    int Line(double x0, double y0, double x1, double y1, DrawType type = FOREGROUND) {
        return s->CreateLine(P(x0, y0), P(x1, y1), type, 0);
    }
    // The id must exist: GetGeom gives null for an unknown one, and that would be dereferenced
    // here.
    const ske_Geom& G(int id) const { return *s->GetGeom(id); }
    // A geometry that has been cut away is not removed at once. It stays in the table marked
    // DOOMED, so its id still resolves and the tests can ask for its state.
    bool Doomed(int id) const { return G(id).GetDrawType() == DOOMED; }
    // The visible geometries that are lines from a to b (either way round).
    int LinesBetween(const gsl_Point& a, const gsl_Point& b) const {
        int n = 0;
        for (int i = 0; i < s->NmrGeoms(); ++i) {
            const ske_Geom* g = s->GeomAt(i);
            // Doomed lines are passed over, or a line that was cut would still be counted next to
            // its own pieces.
            if (g->DynTypeId() != ske_Line::TypeId() || g->GetDrawType() == DOOMED) continue;
            const bool same = (Near(g->Start(), a) && Near(g->End(), b)) || (Near(g->Start(), b) && Near(g->End(), a));
            n += same ? 1 : 0;
        }
        return n;
    }
    static bool Near(const gsl_Point& p, const gsl_Point& q) { return p.GetDistance(q) < 1e-6; }
    // The distance from the point to the geometry's drawn polyline points.
    static double PolylineDistance(const ske_Geom& g, const gsl_Point& p) {
        // A polyline point takes three reals, and the buffer has room for one point more than the
        // stated maximum. GetPolyline returns the number of reals written, hence the division by
        // 3.
        std::vector<double> reals(static_cast<std::size_t>(3 * g.MaxPolylinePoints() + 3));
        const int n = g.GetPolyline(reals.data()) / 3;
        // Without any points the largest double comes back, which passes a "far away" check and
        // fails a "close by" one.
        double best = std::numeric_limits<double>::max();
        for (int i = 0; i < n; ++i) best = std::min(best, P(reals[3 * i], reals[3 * i + 1]).GetDistance(p));
        return best;
    }
};

// Three figures at different heights keep clear of each other. With no crossing the whole line
// goes, with one crossing the side of the pick goes, and with a crossing on either side the middle
// goes and two pieces stay.
TEST_F(SkeTrim, ALineLosesThePieceBetweenTheCrossingsNearestThePick) {
    const int lonely = Line(0, 20, 10, 20);
    const double stamp = s->GetTimeStamp();
    EXPECT_EQ(s->TrimCurve(lonely, P(5, 20)), 1);
    EXPECT_TRUE(Doomed(lonely));
    EXPECT_GT(s->GetTimeStamp(), stamp);

    const int once = Line(0, 0, 10, 0);
    Line(5, -5, 5, 5);
    // The crossing is at x = 5 and the pick at x = 8, so the part from 5 to 10 is dropped and the
    // part from 0 to 5 is left.
    EXPECT_EQ(s->TrimCurve(once, P(8, 0)), 1);
    EXPECT_EQ(LinesBetween(P(0, 0), P(5, 0)), 1);
    EXPECT_EQ(LinesBetween(P(0, 0), P(10, 0)), 0);

    const int twice = Line(0, 10, 10, 10);
    Line(3, 5, 3, 15);
    Line(7, 5, 7, 15);
    const int before = s->NmrVisibleGeoms();
    EXPECT_EQ(s->TrimCurve(twice, P(5, 10)), 1);
    EXPECT_EQ(LinesBetween(P(0, 10), P(3, 10)), 1);
    EXPECT_EQ(LinesBetween(P(7, 10), P(10, 10)), 1);
    // The middle from 3 to 7 is dropped; one visible line has become two, a gain of one.
    EXPECT_EQ(s->NmrVisibleGeoms(), before + 1);
}

// The second line just touches the first with its end at (4, 0), and that end bounds the cut like
// a crossing: a pick at 8 leaves 0 to 4. A vertex exactly at the pick does not count as a bound,
// so in the second figure nothing limits the cut and the whole line goes.
TEST_F(SkeTrim, AVertexOnTheLineBoundsTheTrimUnlessItIsAtThePick) {
    const int line = Line(0, 0, 10, 0);
    Line(4, 0, 4, 5);
    EXPECT_EQ(s->TrimCurve(line, P(8, 0)), 1);
    EXPECT_EQ(LinesBetween(P(0, 0), P(4, 0)), 1);

    const int other = Line(0, 30, 10, 30);
    Line(4, 30, 4, 35);
    EXPECT_EQ(s->TrimCurve(other, P(4, 30)), 1);
    EXPECT_TRUE(Doomed(other));
}

// The horizontal line crosses the circle at (5, 0) and (-5, 0). A pick at the top removes the
// upper half, so what is left must pass close to (0, -5) and stay away from (0, 5). The ellipse, 4
// by 2 about (0, 30), is checked the same way.
TEST_F(SkeTrim, ACircleAndAClosedEllipseKeepTheirOtherSide) {
    const int circle = s->CreateCircle(P(0, 0), P(5, 0), FOREGROUND);
    Line(-10, 0, 10, 0);
    const int geoms = s->NmrGeoms();
    ASSERT_EQ(s->TrimCurve(circle, P(0, 5)), 1);
    EXPECT_TRUE(Doomed(circle));
    // The remaining piece is appended to the table, so the last entry is the arc; without this
    // check the last entry might be the line drawn before.
    ASSERT_GT(s->NmrGeoms(), geoms);
    const ske_Geom& arc = *s->GeomAt(s->NmrGeoms() - 1);
    ASSERT_EQ(arc.DynTypeId(), ske_Arc::TypeId());
    EXPECT_NEAR(static_cast<const ske_Arc&>(arc).Radius(), 5.0, 1e-9);
    // Distances are taken to the drawn points and not to the true curve, hence a tolerance far
    // wider than the one for the radius.
    EXPECT_LT(PolylineDistance(arc, P(0, -5)), 0.05);
    EXPECT_GT(PolylineDistance(arc, P(0, 5)), 1.0);

    gsl_Point major = P(4, 30), minor = P(0, 32);
    const int ellipse = s->CreateEllipse(P(0, 30), major, minor, FOREGROUND);
    ASSERT_NE(ellipse, 0);
    Line(-10, 30, 10, 30);
    ASSERT_EQ(s->TrimCurve(ellipse, P(0, 32)), 1);
    EXPECT_TRUE(Doomed(ellipse));
    const ske_Geom& rest = *s->GeomAt(s->NmrGeoms() - 1);
    EXPECT_LT(PolylineDistance(rest, P(0, 28)), 0.1);
    EXPECT_GT(PolylineDistance(rest, P(0, 32)), 1.0);
}

// The upper half circle is crossed at (3, 4) and (-3, 4). Each piece that stays runs from a
// crossing down to the x axis, an angle of acos(3/5).
TEST_F(SkeTrim, AnArcCrossedOnBothSidesBecomesTwoArcsAndABrokenCircleTwoArcs) {
    const int arc = s->CreateArcCSE(P(0, 0), P(5, 0), P(-5, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    ASSERT_NE(arc, 0);
    Line(-3, -1, -3, 10);
    Line(3, -1, 3, 10);
    ASSERT_EQ(s->TrimCurve(arc, P(0, 5)), 1);
    std::vector<const ske_Arc*> arcs;
    for (int i = 0; i < s->NmrGeoms(); ++i)
        if (s->GeomAt(i)->DynTypeId() == ske_Arc::TypeId() && s->GeomAt(i)->GetDrawType() != DOOMED)
            arcs.push_back(static_cast<const ske_Arc*>(s->GeomAt(i)));
    // This has to stop the test on failure, because arcs[1] is read below.
    ASSERT_EQ(arcs.size(), 2u);
    for (const ske_Arc* a : arcs) {
        EXPECT_TRUE(Near(a->Center(), P(0, 0)));
        EXPECT_NEAR(a->Radius(), 5.0, 1e-9);
        EXPECT_GT(PolylineDistance(*a, P(0, 5)), 1.0);
        EXPECT_NEAR(a->SubtendedAngle(), std::acos(0.6), 1e-6);
    }
    // Exactly one of the two pieces starts at (5, 0). The inequality of the two tests says so
    // without relying on their order in the table.
    EXPECT_TRUE(Near(arcs[0]->Start(), P(5, 0)) != Near(arcs[1]->Start(), P(5, 0)));

    const int circle = s->CreateCircle(P(30, 0), P(35, 0), FOREGROUND);
    const int across = Line(30, -10, 30, 10);
    ASSERT_EQ(s->BreakCurve(circle, across, P(35, 0), P(30, 8)), 1);
    EXPECT_TRUE(Doomed(circle));
    double sweep = 0.0;
    int pieces = 0;
    for (int i = 0; i < s->NmrGeoms(); ++i) {
        const ske_Geom* g = s->GeomAt(i);
        // The start at (35, 0) also keeps out the arcs left over from the first figure.
        if (g->DynTypeId() != ske_Arc::TypeId() || g->GetDrawType() == DOOMED || !Near(g->Start(), P(35, 0))) continue;
        ++pieces;
        sweep += static_cast<const ske_Arc*>(g)->SubtendedAngle();
        EXPECT_TRUE(Near(g->End(), P(30, 5)) || Near(g->End(), P(30, -5)));
    }
    EXPECT_EQ(pieces, 2);
    // A piece from (35, 0) to either crossing sweeps a quarter or three quarters of the circle, so
    // a total of a full turn means one of each. The test leaves open which crossing ends which
    // piece.
    EXPECT_NEAR(sweep, 2 * M_PI, 1e-6);
}

// The search for crossings works with a mode of its own, and the caller's mode must be back once
// the cut is done, with interesting points present for the result.
TEST_F(SkeTrim, TheSearchRestoresTheInterestingPointMode) {
    s->SetIPCalculationsMode(1);
    const int line = Line(0, 0, 10, 0);
    Line(5, -5, 5, 5);
    ASSERT_EQ(s->TrimCurve(line, P(8, 0)), 1);
    EXPECT_EQ(s->GetIPCalculationsMode(), 1);
    EXPECT_GT(s->NmrInterestingPoints(), 0);
}

TEST_F(SkeTrim, ExtendReachesTheBoundaryAndRefusesWhatCannotMeetIt) {
    const int line = Line(0, 0, 5, 0);
    const int wall = Line(8, -5, 8, 5);
    EXPECT_EQ(s->ExtendCurve(line, wall, P(4, 0), P(8, 0)), 1);
    // The line is lengthened in place and keeps its id, unlike a trim, which dooms the old
    // geometry and adds new pieces.
    EXPECT_TRUE(Near(G(line).End(), P(8, 0)));
    // The boundary is broken where the line now meets it.
    EXPECT_EQ(LinesBetween(P(8, -5), P(8, 0)) + LinesBetween(P(8, 0), P(8, 5)), 2);

    // The line already ends on the post, so there is nothing to lengthen: the result is 0 and the
    // end stays. The parallel line after it has no meeting point at all and gives the same result.
    const int reaching = Line(0, 20, 8, 20);
    const int post = Line(8, 15, 8, 25);
    EXPECT_EQ(s->ExtendCurve(reaching, post, P(6, 20), P(8, 20)), 0);
    EXPECT_TRUE(Near(G(reaching).End(), P(8, 20)));

    const int a = Line(0, 40, 5, 40);
    const int parallel = Line(0, 45, 5, 45);
    EXPECT_EQ(s->ExtendCurve(a, parallel, P(4, 40), P(4, 45)), 0);
    EXPECT_TRUE(Near(G(a).End(), P(5, 40)));

    // A full circle or closed ellipse has no free end that could be moved.
    const int circle = s->CreateCircle(P(30, 0), P(32, 0), FOREGROUND);
    EXPECT_EQ(s->ExtendCurve(circle, wall, P(32, 0), P(8, 0)), 0);
    gsl_Point major = P(34, 30), minor = P(30, 32);
    const int ellipse = s->CreateEllipse(P(30, 30), major, minor, FOREGROUND);
    EXPECT_EQ(s->ExtendCurve(ellipse, wall, P(34, 30), P(8, 0)), 0);
    EXPECT_FALSE(Doomed(circle) || Doomed(ellipse));
}

// In the first figure the lines cross at (5, 0) and both are cut, which makes four visible lines.
// In the second, d starts at y = 22 and does not reach c at y = 20. It is lengthened for the
// search alone: c is cut at (5, 20) and d keeps its own ends.
TEST_F(SkeTrim, BreakCutsCrossingLinesAndExtendsTheOtherForTheSearch) {
    const int a = Line(0, 0, 10, 0);
    const int b = Line(5, -5, 5, 5);
    ASSERT_EQ(s->BreakCurve(a, b, P(2, 0), P(5, 3)), 1);
    EXPECT_EQ(s->NmrVisibleGeoms(), 4);
    EXPECT_EQ(LinesBetween(P(0, 0), P(5, 0)) + LinesBetween(P(5, 0), P(10, 0)), 2);
    EXPECT_EQ(LinesBetween(P(5, -5), P(5, 0)) + LinesBetween(P(5, 0), P(5, 5)), 2);

    const int c = Line(0, 20, 10, 20);
    const int d = Line(5, 22, 5, 28);
    ASSERT_EQ(s->BreakCurve(c, d, P(2, 20), P(5, 25)), 1);
    EXPECT_EQ(LinesBetween(P(0, 20), P(5, 20)) + LinesBetween(P(5, 20), P(10, 20)), 2);
    EXPECT_EQ(LinesBetween(P(5, 22), P(5, 28)), 1);
}

TEST_F(SkeTrim, ConstructionGeometryAndBlendsAreNeitherTrimmedExtendedNorBroken) {
    const int guide = Line(0, 0, 10, 0, CONSTRUCTION);
    ASSERT_NE(guide, 0);
    const int centre = static_cast<int>(AddLine(*s, P(0, 2), P(10, 2), CENTERLINE_CONSTRUCTION)->GetID());
    const int cross = Line(5, -5, 5, 5);
    const int a = Line(-10, 20, 0, 20);
    const int b = Line(0, 20, 0, 30);
    const int blend = s->CreateBlendArc(a, b, P(-0.5, 20), P(0, 20.5), 2.0, FOREGROUND);
    ASSERT_NE(blend, 0);
    // The count is taken after all the setup, so any piece added by a refused operation would
    // show.
    const int geoms = s->NmrGeoms();
    // The pick is the start of the geometry itself, so it lies on the curve and a miss cannot be
    // the reason for the 0.
    for (int id : {guide, centre, blend}) {
        EXPECT_EQ(s->TrimCurve(id, G(id).Start()), 0) << id;
        EXPECT_EQ(s->ExtendCurve(id, cross, G(id).Start(), P(5, 0)), 0) << id;
        EXPECT_EQ(s->BreakCurve(id, cross, G(id).Start(), P(5, 0)), 0) << id;
        EXPECT_FALSE(Doomed(id));
    }
    EXPECT_EQ(s->NmrGeoms(), geoms);
    EXPECT_EQ(s->TrimCurve(4242, P(0, 0)), 0);
}

TEST_F(SkeTrim, ASplineIsReplacedByANurbsCurveBeforeItIsCut) {
    const gsl_Point pts[] = {P(0, 0), P(3, 2), P(6, -2), P(10, 0)};
    const int spline = s->CreateSpline(4, pts, FOREGROUND);
    ASSERT_NE(spline, 0);
    Line(5, -10, 5, 10);
    EXPECT_EQ(s->TrimCurve(spline, P(9, 0)), 1);
    EXPECT_TRUE(Doomed(spline));
    int nurbs = 0;
    for (int i = 0; i < s->NmrGeoms(); ++i)
        nurbs += s->GeomAt(i)->DynTypeId() == ske_Nurbs::TypeId() && s->GeomAt(i)->GetDrawType() != DOOMED ? 1 : 0;
    // How many pieces the curve is left in is not fixed here; what matters is that a visible NURBS
    // curve stands in for the doomed spline.
    EXPECT_GE(nurbs, 1);

    // Even an operation that then fails converts the spline first.
    const gsl_Point other[] = {P(0, 30), P(3, 32), P(6, 28), P(10, 30)};
    const int second = s->CreateSpline(4, other, FOREGROUND);
    const int circle = s->CreateCircle(P(30, 30), P(32, 30), FOREGROUND);
    // A circle cannot be extended, so the call gives 0, yet the spline named as the boundary has
    // been replaced by then. The break below shows the same with a construction line, which is
    // refused, and a spline as the other curve.
    EXPECT_EQ(s->ExtendCurve(circle, second, P(32, 30), P(5, 30)), 0);
    EXPECT_TRUE(Doomed(second));
    const gsl_Point third[] = {P(0, 60), P(3, 62), P(6, 58), P(10, 60)};
    const int broken = s->CreateSpline(4, third, FOREGROUND);
    const int guide = Line(5, 50, 5, 70, CONSTRUCTION);
    EXPECT_EQ(s->BreakCurve(guide, broken, P(5, 55), P(5, 60)), 0);
    EXPECT_TRUE(Doomed(broken));
}

// Replacement has to succeed before the spline is given up. If the new curve is refused, the trim
// gives 0 and the spline stays visible.
TEST_F(SkeTrim, ASplineWhoseCurveCannotBeMadeIsLeftAsItWas) {
    const gsl_Point pts[] = {P(0, 0), P(3, 2), P(6, -2), P(10, 0)};
    const int spline = s->CreateSpline(4, pts, FOREGROUND);
    ASSERT_NE(spline, 0);
    // A NURBS curve of the same shape already there: the replacement is refused as a duplicate.
    ASSERT_NE(s->CreateNurbs(G(spline).MakeEdge(0), P(0, 0), P(10, 0), FOREGROUND), 0);
    // This is read before the crossing line is drawn, so the one extra geometry at the end is that
    // line and no NURBS piece was left behind.
    const int geoms = s->NmrGeoms();
    Line(5, -10, 5, 10);
    EXPECT_EQ(s->TrimCurve(spline, P(9, 0)), 0);
    EXPECT_FALSE(Doomed(spline));
    EXPECT_EQ(s->NmrGeoms(), geoms + 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
