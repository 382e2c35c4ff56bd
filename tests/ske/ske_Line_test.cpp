// Lines: construction and regeneration, intersections and feet, moving ends, clipping, kernel
// edges, and lines following their shared vertices.
#include <cmath>
#include <sstream>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "cax/impl/cax_GslConvert.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Util.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// A line over points of its own (not a sketch's vertices).
struct FreeLine {
    // The points must stand before the line: members are built in declaration order, and the line
    // is constructed from the addresses of both.
    gsl_Point s, e;
    ske_Line line;
    FreeLine(double x0, double y0, double x1, double y1) : s(x0, y0, 0), e(x1, y1, 0), line(&s, &e) {}
};

// The two limits differ at exactly 1e-6. Construction refuses that length and leaves the length at
// 0, while Regenerate still accepts it and refuses only what is shorter.
TEST(SkeLine, ConstructionNeedsMoreThanTheToleranceRegenerationLessThanIt) {
    FreeLine degenerate(0, 0, 1e-6, 0);
    EXPECT_FALSE(degenerate.line.OK());
    EXPECT_EQ(degenerate.line.GetLength(), 0.0);
    FreeLine ok(0, 0, 3, 4);
    EXPECT_TRUE(ok.line.OK());
    EXPECT_DOUBLE_EQ(ok.line.GetLength(), 5.0);
    EXPECT_DOUBLE_EQ(ok.line.Direction().StoredX(), 0.6);

    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* l = AddLine(s, P(0, 0), P(1, 0));
    // Writing through the vertex moves the line's end at once, but length and direction keep their
    // old values until Regenerate runs.
    l->GetHandle2nd()->PointPtr()->Set(1e-6, 0, 0);
    EXPECT_TRUE(l->Regenerate());
    EXPECT_DOUBLE_EQ(l->GetLength(), 1e-6);
    // The ends are now about 0.71e-6 apart. The refused call leaves the length of the last
    // successful regeneration, 1e-6, in place.
    l->GetHandle2nd()->PointPtr()->Set(0.5e-6, 0.5e-6, 0);
    EXPECT_FALSE(l->Regenerate());
    EXPECT_DOUBLE_EQ(l->GetLength(), 1e-6);
}

TEST(SkeLine, IntersectLineFlagsTheCrossingInsideTheOtherLineOnly) {
    // Both b and c lie on x = 0.5 and meet a at (0.5, 0). That point is within b, which runs from
    // y = -1 to 1, but only on the extension of c, which starts at y = 1. So the flag differs
    // although the point is the same.
    FreeLine a(0, 0, 1, 0), b(0.5, -1, 0.5, 1), c(0.5, 1, 0.5, 3), parallel(0, 1, 1, 1);
    gsl_Point p;
    bool inside = false;
    ASSERT_TRUE(a.line.IntersectLine(b.line, p, inside));
    EXPECT_DOUBLE_EQ(p.X(), 0.5);
    EXPECT_DOUBLE_EQ(p.Y(), 0.0);
    EXPECT_TRUE(inside);
    ASSERT_TRUE(a.line.IntersectLine(c.line, p, inside));
    EXPECT_DOUBLE_EQ(p.X(), 0.5);
    EXPECT_DOUBLE_EQ(p.Y(), 0.0);
    EXPECT_FALSE(inside);
    EXPECT_FALSE(a.line.IntersectLine(parallel.line, p, inside));
}

TEST(SkeLine, FootPointsAndContainment) {
    FreeLine a(0, 0, 10, 0);
    gsl_Point f;
    bool inside = false;
    EXPECT_EQ(a.line.FootPoint(P(3, 7), f, inside), 1);
    EXPECT_EQ(f.X(), 3.0);
    EXPECT_TRUE(inside);
    EXPECT_EQ(a.line.FootPoint(P(-3, 7), f, inside), 1);  // the line is infinite here
    EXPECT_EQ(f.X(), -3.0);
    EXPECT_FALSE(inside);
    // At 0.5e-6 this line is too short to give a direction, so there is no foot and the count
    // returned is 0.
    FreeLine tiny(0, 0, 0.5e-6, 0);
    EXPECT_EQ(tiny.line.FootPoint(P(3, 7), f, inside), 0);

    // The test compares the distances to both ends with the length. A point h beside the middle of
    // this line of length 10 adds about h * h / 5: 2e-7 for h = 1e-3, which passes, and 2e-5 for h
    // = 1e-2, which does not.
    EXPECT_TRUE(a.line.ContainsPoint(P(5, 1e-3)));  // the distance sum grows with the square
    EXPECT_FALSE(a.line.ContainsPoint(P(5, 1e-2)));
    // Past an end the excess is twice the overshoot: 0.4e-6 gives 0.8e-6 and passes, 0.6e-6 gives
    // 1.2e-6 and fails. The two values bracket a tolerance of 1e-6.
    EXPECT_TRUE(a.line.ContainsPoint(P(10 + 0.4e-6, 0)));
    EXPECT_FALSE(a.line.ContainsPoint(P(10 + 0.6e-6, 0)));
    EXPECT_FALSE(a.line.ContainsPoint(P(-0.6e-6, 0)));
}

TEST(SkeLine, SetStartRefusesToTurnTheLineOver) {
    FreeLine a(0, 0, 2, 0);
    // A start at x = 3 would turn the direction from (1, 0) to (-1, 0). The refused call must
    // leave ends, length and direction as they were, which the next four checks confirm.
    EXPECT_FALSE(a.line.SetStart(P(3, 0)));  // beyond the end
    EXPECT_EQ(a.line.Start().X(), 0.0);
    EXPECT_EQ(a.line.End().X(), 2.0);
    EXPECT_DOUBLE_EQ(a.line.GetLength(), 2.0);
    EXPECT_DOUBLE_EQ(a.line.Direction().StoredX(), 1.0);
    EXPECT_FALSE(a.line.SetStart(P(2, 0.5e-6)));  // onto the end
    EXPECT_FALSE(a.line.SetEnd(P(-1, 0)));        // beyond the start
    EXPECT_EQ(a.line.End().X(), 2.0);

    EXPECT_TRUE(a.line.SetStart(P(1, 0)));
    EXPECT_DOUBLE_EQ(a.line.GetLength(), 1.0);
    // From (1, 0) to (1, 3) the direction turns by a right angle, from x to y. That is still
    // accepted; only a reversal or a vanishing length is refused above.
    EXPECT_TRUE(a.line.SetEnd(P(1, 3)));
    EXPECT_DOUBLE_EQ(a.line.GetLength(), 3.0);
    EXPECT_DOUBLE_EQ(a.line.Direction().StoredY(), 1.0);
    EXPECT_FALSE(a.line.SetEnds(P(4, 4), P(4, 4)));
    EXPECT_TRUE(a.line.SetEnds(P(4, 4), P(0, 4)));
    EXPECT_DOUBLE_EQ(a.line.Direction().StoredX(), -1.0);
}

TEST(SkeLine, ProjectPointRefusesFeetNearTheEnds) {
    FreeLine a(0, 0, 10, 0);
    // The odd coordinates serve as a marker: a refused call must not write the foot, so x still
    // has to be 9 after the failures below.
    gsl_Point foot(9, 9, 9);
    int kind = 0;
    // The first point is the cursor, which must lie within the given distance of the line (0.1
    // against 0.2). The foot is that of the second point, (4, 3), and so falls on (4, 0).
    EXPECT_TRUE(a.line.ProjectPoint(P(4, 0.1), P(4, 3), 0.2f, foot, kind));
    EXPECT_EQ(foot.X(), 4.0);
    EXPECT_EQ(kind, 6);
    foot = gsl_Point(9, 9, 9);
    EXPECT_FALSE(a.line.ProjectPoint(P(4, 0.3), P(4, 3), 0.2f, foot, kind));  // cursor too far
    // Feet 0.5e-6 from either end are refused although the cursor lies on the line, and so is a
    // foot beyond the end at x = 12. The last call, with a foot 2e-6 from the start, shows where
    // acceptance begins again.
    EXPECT_FALSE(a.line.ProjectPoint(P(0.5e-6, 0), P(0.5e-6, 3), 1.0f, foot, kind));
    EXPECT_FALSE(a.line.ProjectPoint(P(10 - 0.5e-6, 0), P(10 - 0.5e-6, 3), 1.0f, foot, kind));
    EXPECT_FALSE(a.line.ProjectPoint(P(12, 0), P(12, 3), 5.0f, foot, kind));
    EXPECT_EQ(foot.X(), 9.0);
    EXPECT_TRUE(a.line.ProjectPoint(P(2e-6, 0), P(2e-6, 3), 1.0f, foot, kind));
}

TEST(SkeLine, ClippingKeepsOrTurnsTheDirection) {
    // The line is treated as infinite and its ends are put on the box. The second row runs from 1
    // to -1 and comes out from 10 to -10, so the sense is kept. The last row lies on y = x / 2 and
    // therefore leaves through the sides at (-10, -5) and (10, 5), not through the top or bottom.
    const struct {
        double x0, y0, x1, y1;
        bool keep;
        double ex0, ey0, ex1, ey1;
    } cases[] = {
        {-1, 0, 1, 0, true, -10, 0, 10, 0},
        {1, 0, -1, 0, true, 10, 0, -10, 0},
        {0, -1, 0, 1, true, 0, -10, 0, 10},
        {-1, -1, 1, 1, true, -10, -10, 10, 10},  // through two corners
        {2, 1, 4, 2, true, -10, -5, 10, 5},
    };
    for (const auto& c : cases) {
        FreeLine l(c.x0, c.y0, c.x1, c.y1);
        EXPECT_TRUE(l.line.ClipToBox(P(-10, -10), P(10, 10), c.keep));
        EXPECT_NEAR(l.line.Start().X(), c.ex0, 1e-9) << c.x0 << "," << c.y0;
        EXPECT_NEAR(l.line.Start().Y(), c.ey0, 1e-9);
        EXPECT_NEAR(l.line.End().X(), c.ex1, 1e-9);
        EXPECT_NEAR(l.line.End().Y(), c.ey1, 1e-9);
    }
    // Outside the box: no crossing, the line stays.
    FreeLine away(20, 20, 30, 21);
    // On this line y is 17 at x = -10 and 19 at x = 10, so even its extension passes above the
    // box. That counts as success with nothing to clip, unlike the box without size below, which
    // returns false.
    EXPECT_TRUE(away.line.ClipToBox(P(-10, -10), P(10, 10), true));
    EXPECT_EQ(away.line.Start().X(), 20.0);
    // A degenerate box.
    FreeLine l(0, 0, 1, 0);
    EXPECT_FALSE(l.line.ClipToBox(P(0, 0), P(0, 0), true));
    EXPECT_EQ(l.line.End().X(), 1.0);
}

TEST(SkeLine, TangentsPointOutOfTheLineAtItsStart) {
    FreeLine a(0, 0, 4, 0);
    gsl_Vector t;
    // The half in which the point lies decides the sign: x = 1 is nearer the start and gives -1, x
    // = 3 gives +1. The exact middle, x = 2, counts with the end.
    EXPECT_TRUE(a.line.PointTangent(P(1, 0), t));
    EXPECT_DOUBLE_EQ(t.StoredX(), -1.0);
    EXPECT_TRUE(a.line.PointTangent(P(3, 0), t));
    EXPECT_DOUBLE_EQ(t.StoredX(), 1.0);
    EXPECT_TRUE(a.line.PointTangent(P(2, 0), t));
    EXPECT_DOUBLE_EQ(t.StoredX(), 1.0);
    const gsl_Point mid = a.line.PointAtParam(0.25);
    EXPECT_EQ(mid.X(), 1.0);
    // The parameter is not limited to the range 0 to 1: 1.5 times the length 4 gives x = 6, beyond
    // the end.
    EXPECT_EQ(a.line.PointAtParam(1.5).X(), 6.0);
}

TEST(SkeLine, DuplicatesHaveTheSameEndsInEitherOrderAndTheSameDrawType) {
    FreeLine a(0, 0, 1, 0), b(1, 0, 0, 0), c(0, 0, 1, 1);
    EXPECT_TRUE(a.line.IsDuplicateOf(&b.line));
    EXPECT_FALSE(a.line.IsDuplicateOf(&a.line));
    EXPECT_FALSE(a.line.IsDuplicateOf(&c.line));
    b.line.SetDrawType(CONSTRUCTION);
    EXPECT_FALSE(a.line.IsDuplicateOf(&b.line));
    // Equal ends and equal draw types are still not enough here: two BACKGROUND lines are not
    // reported as duplicates of each other.
    a.line.SetDrawType(BACKGROUND);
    b.line.SetDrawType(BACKGROUND);
    EXPECT_FALSE(a.line.IsDuplicateOf(&b.line));
    OtherKind other;
    EXPECT_FALSE(c.line.IsDuplicateOf(&other));
}

TEST(SkeLine, PrintWritesFiveParts) {
    FreeLine a(0, 0, 2, 0);
    a.line.SetID(3);
    std::ostringstream out;
    a.line.Print(out);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the very beginning, so this checks
    // that the text starts with the heading.
    EXPECT_EQ(text.rfind("ske_Sketch line, id:\t3\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tStart\t"), std::string::npos);
    EXPECT_NE(text.find("\tEnd\t"), std::string::npos);
    EXPECT_NE(text.find("\tDirection\t"), std::string::npos);
    EXPECT_NE(text.find("\tLength\t2\n"), std::string::npos);
    EXPECT_EQ(text.find("Blend"), std::string::npos);
}

class SkeLineEdges : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }
    // The ASSERT macros need a function that returns void, hence the output parameters. A failure
    // in here ends only this helper, and the calling test goes on.
    static void Ends(cax_EDGE* e, gsl_Point& s, gsl_Point& t) {
        cax_Point a{}, b{};
        ASSERT_EQ(cax_Edge_GetStartPoint(e, &a), 0);
        ASSERT_EQ(cax_Edge_GetEndPoint(e, &b), 0);
        s = CaxToGsl(a);
        t = CaxToGsl(b);
    }
};

TEST_F(SkeLineEdges, MakeEdgeGivesTheSegmentOrTheLineAcrossTheBigBox) {
    FreeLine a(-1, 0, 1, 0);
    ske_Geom::EdgeHolder segment(a.line.MakeEdge(0));
    ASSERT_TRUE(segment);
    gsl_Point s, e;
    Ends(segment.get(), s, e);
    EXPECT_NEAR(s.GetDistance(e), 2.0, 1e-9);
    EXPECT_NEAR(s.X(), -1.0, 1e-9);
    for (int mode : {1, 2, 3}) {
        ske_Geom::EdgeHolder big(a.line.MakeEdge(mode));
        ASSERT_TRUE(big) << mode;
        Ends(big.get(), s, e);
        EXPECT_NEAR(s.X(), -ske_Geom::kBigBox, 1e-6) << mode;
        EXPECT_NEAR(e.X(), ske_Geom::kBigBox, 1e-6);
    }
    // The line itself is not changed.
    EXPECT_EQ(a.line.Start().X(), -1.0);
    EXPECT_DOUBLE_EQ(a.line.GetLength(), 2.0);
}

TEST_F(SkeLineEdges, SetFromEdgeKeepsUncutEndsAndDetachesMovedSharedOnes) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* a = AddLine(s, P(0, 0), P(4, 0));
    ske_Line* b = AddLine(s, P(4, 0), P(4, 4));
    // An edge across the big box at the start, ending at x = 3: the end was cut.
    FreeLine cut(-ske_Geom::kBigBox, 0, 3, 0);
    // The edge's start lies at the big box and so counts as uncut, which keeps a's start at x = 0.
    // Its end at x = 3 is a real cut. The corner at x = 4 is shared with b, so a must take a new
    // vertex there or b would be dragged along.
    ske_Geom::EdgeHolder edge(cut.line.MakeEdge(0));
    ASSERT_TRUE(a->SetFromEdge(edge.get(), &s));
    EXPECT_EQ(a->Start().X(), 0.0);  // the uncut end stays where it was
    EXPECT_NEAR(a->End().X(), 3.0, 1e-9);
    EXPECT_NE(a->GetHandle2nd(), b->GetHandle1st());  // the moved end has a vertex of its own
    EXPECT_EQ(b->Start().X(), 4.0);
    // The two lines began with three vertices, at (0, 0), (4, 0) and (4, 4); the detached end adds
    // the fourth.
    EXPECT_EQ(s.NmrVertices(), 4);
}

TEST(SkeLine, LinesFollowTheirSharedVertices) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* bottom = AddLine(s, P(0, 0), P(4, 0));
    ske_Line* right = AddLine(s, P(4, 0), P(4, 3));
    ske_SkVertex* corner = bottom->GetHandle2nd();
    ASSERT_EQ(corner, right->GetHandle1st());
    // One write to the shared corner is seen by both lines at once. Their lengths need Regenerate:
    // the right line then runs from (5, 1) to (4, 3), which gives hypot(1, 2).
    corner->PointPtr()->Set(5, 1, 0);
    EXPECT_EQ(bottom->End().X(), 5.0);
    EXPECT_EQ(right->Start().Y(), 1.0);
    EXPECT_TRUE(bottom->Regenerate());
    EXPECT_TRUE(right->Regenerate());
    EXPECT_NEAR(right->GetLength(), std::hypot(1.0, 2.0), 1e-12);

    // Moving a line's ends moves its vertices, and so the other line.
    EXPECT_TRUE(bottom->SetEnds(P(0, 0), P(6, 0)));
    EXPECT_EQ(corner->Coords().X(), 6.0);
    EXPECT_EQ(right->Start().X(), 6.0);
    // The right line starts at the corner, now (6, 0), so moving it by (1, 1) takes the bottom
    // line's end to x = 7.
    EXPECT_TRUE(right->Translate(gsl_Vector(1, 1, 0)));
    EXPECT_EQ(bottom->End().X(), 7.0);
    EXPECT_TRUE(bottom->MoveStart(gsl_Vector(-2, 0, 0)));
    EXPECT_EQ(bottom->GetHandle1st()->Coords().X(), -2.0);
}

TEST(SkeLine, CopiesReferToPointsOfTheirOwn) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* l = AddLine(s, P(0, 0), P(4, 0));
    // The copy keeps the handles and the persistent ids but holds its coordinates in points of its
    // own. Translating it therefore leaves the sketch alone.
    ske_Line copy(*l);
    EXPECT_NE(&copy.Start(), &l->Start());
    EXPECT_EQ(copy.Start().PersistentId(), l->Start().PersistentId());
    EXPECT_EQ(copy.GetHandle1st(), l->GetHandle1st());
    copy.Translate(gsl_Vector(1, 1, 0));  // in place, on the copy's own points
    EXPECT_EQ(copy.End().X(), 5.0);
    EXPECT_EQ(l->End().X(), 4.0);
    // Assigning the copy back moves the vertices the line refers to.
    *l = copy;
    // Assignment writes the coordinates through the line's existing points, so the vertices go
    // from (0, 0) and (4, 0) to (1, 1) and (5, 1).
    EXPECT_EQ(l->GetHandle2nd()->Coords().X(), 5.0);
    EXPECT_EQ(l->GetHandle1st()->Coords().Y(), 1.0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
