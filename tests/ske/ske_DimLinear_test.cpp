// Horizontal, vertical and oblique dimensions: the shape and offset the picked text point
// fixes, what a regeneration keeps when the vertices move, witness lines, arrows and text.
#include <memory>
#include <numbers>
#include <sstream>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimVer.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

void ExpectPoint(const gsl_Point& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
    EXPECT_EQ(p.Z(), 0.0);
}

class SkeDimLinear : public ::testing::Test {
protected:
    SkeDimLinear() : m_Sketch(std::make_unique<ske_Sketch>(&m_Identity, 100.0, -1.0)) {}
    ske_SkVertex* V(double x, double y) { return m_Sketch->AddVertex(P(x, y), -1); }
    // This writes straight into the vertex, so a dimension on it keeps its old geometry until the
    // test calls Regenerate.
    static void MoveTo(ske_SkVertex* v, double x, double y) { v->PointPtr()->Set(x, y, 0.0); }
    const gsl_Matrix m_Identity;
    std::unique_ptr<ske_Sketch> m_Sketch;
};

TEST_F(SkeDimLinear, HorizontalKeepsItsLineAboveTheHigherVertex) {
    ske_SkVertex* a = V(0, 0);
    ske_SkVertex* b = V(10, 5);
    // The offset is counted from the higher vertex: 8 - 5 = 3. Only the height of the pick matters
    // to the line; its x of 3 is dropped and the text is centred at x = 5.
    ske_DimHor d(a, b, P(3, 8));
    EXPECT_TRUE(d.OK());
    EXPECT_EQ(d.GetColor(), 2);
    EXPECT_EQ(d.Shape(), HOR_ABOVE);
    EXPECT_DOUBLE_EQ(d.TextOffset(), 3.0);
    EXPECT_DOUBLE_EQ(d.Value(), 10.0);
    EXPECT_DOUBLE_EQ(d.TextAngle(), 0.0);
    ExpectPoint(d.TextPoint(), 5, 8);

    // The higher vertex rises to 9 and the offset of 3 is kept, so the line goes to 12.
    MoveTo(b, 10, 9);
    d.Regenerate();
    gsl_Point s, e, anchor;
    int alignment = 0;
    // The first argument sets the spacing: with 3.0 the text anchor stands a third of it, 1, above
    // the line at 12.
    d.GetDimensionLine(3.0, s, e, anchor, alignment);
    ExpectPoint(s, 0, 12);
    ExpectPoint(e, 10, 12);
    ExpectPoint(anchor, 5, 13);
    EXPECT_EQ(alignment, 1);

    // The vertices brought to one x: not OK, and OK again once they part.
    MoveTo(b, 0, 9);
    d.Regenerate();
    EXPECT_FALSE(d.OK());
    MoveTo(b, 4, 9);
    d.Regenerate();
    EXPECT_TRUE(d.OK());
}

TEST_F(SkeDimLinear, AHeightBetweenTheVerticesIsKeptAsItIs) {
    for (double y : {2.0, 0.0}) {  // between, and exactly at the start vertex's height
        ske_SkVertex* a = V(0, 0);
        ske_SkVertex* b = V(10, 5);
        ske_DimHor d(a, b, P(3, y));
        EXPECT_EQ(d.Shape(), HOR_BETWEEN) << y;
        EXPECT_DOUBLE_EQ(d.TextOffset(), 0.0);
        // The stored height is absolute here, with no offset from a vertex, so the line stays at y
        // while the text's x follows the new middle, (-4 + 6) / 2 = 1.
        MoveTo(a, -4, 30);
        MoveTo(b, 6, -7);
        d.Regenerate();
        ExpectPoint(d.TextPoint(), 1, y);
    }
}

TEST_F(SkeDimLinear, VerticalIsTheHorizontalWithTheAxesExchanged) {
    ske_SkVertex* a = V(0, 0);
    ske_SkVertex* b = V(4, 10);
    // The leftmost vertex is at x = 0, so a pick at -2 gives an offset of 2. The text's y is the
    // middle of 0 and 10, not the picked 3.
    ske_DimVer d(a, b, P(-2, 3));
    EXPECT_EQ(d.Shape(), VER_LEFT);
    EXPECT_DOUBLE_EQ(d.TextOffset(), 2.0);
    ExpectPoint(d.TextPoint(), -2, 5);
    EXPECT_DOUBLE_EQ(d.TextAngle(), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(d.Value(), 10.0);

    // The leftmost x is now -3, which puts the line at -3 - 2 = -5.
    MoveTo(a, -3, 0);
    d.Regenerate();
    ExpectPoint(d.TextPoint(), -5, 5);
    gsl_Point s, e, anchor;
    int alignment = 0;
    d.GetDimensionLine(3.0, s, e, anchor, alignment);
    ExpectPoint(s, -5, 0);
    ExpectPoint(e, -5, 10);
    ExpectPoint(anchor, -6, 5);
    EXPECT_EQ(alignment, 3);
    gsl_Point a1, a2, b1, b2;
    // The first witness line runs from its vertex outward, the second from the dimension line back
    // to its vertex. With 3.0 the gap and the overshoot are 1 each: -3 - 1 = -4 and -5 - 1 = -6
    // for the first, 4 - 1 = 3 at the vertex end of the second.
    ASSERT_TRUE(d.GetWitnessLines(3.0, a1, a2, b1, b2));
    ExpectPoint(a1, -4, 0);
    ExpectPoint(a2, -6, 0);
    ExpectPoint(b1, -6, 10);
    ExpectPoint(b2, 3, 10);
    gsl_Vector dir;
    // The point at y = 1 is nearer to the end at 0 than to the one at 10, so the arrow points
    // down, away from the middle.
    d.ArrowDirection(P(-5, 1), dir);
    EXPECT_DOUBLE_EQ(dir.GetY(), -1.0);
}

TEST_F(SkeDimLinear, WitnessLinesLeaveAGapAndOvershootAndArrowsPointOutward) {
    ske_DimHor d(V(0, 0), V(10, 5), P(3, 8));
    gsl_Point a1, a2, b1, b2;
    ASSERT_TRUE(d.GetWitnessLines(3.0, a1, a2, b1, b2));
    ExpectPoint(a1, 0, 1);
    ExpectPoint(a2, 0, 9);
    ExpectPoint(b1, 10, 9);
    ExpectPoint(b2, 10, 6);

    gsl_Vector dir;
    // x = 5 is equally far from both ends, so neither is nearer, and the tie must still give a
    // definite answer.
    ASSERT_TRUE(d.ArrowDirection(P(5, 2.5), dir));  // halfway: the stored direction
    EXPECT_DOUBLE_EQ(dir.GetX(), 1.0);
    ASSERT_TRUE(d.ArrowDirection(P(1, 8), dir));
    EXPECT_DOUBLE_EQ(dir.GetX(), -1.0);

    std::ostringstream os;
    d.Print(os);
    // Searching backwards from position 0 can match only at the very beginning, so this checks the
    // prefix of the printout.
    EXPECT_EQ(os.str().rfind("ske_Sketch horizontal dimension, id:\t0\n\tStart\t", 0), 0u) << os.str();
    EXPECT_NE(os.str().find("\tLength\t10\n"), std::string::npos);
}

TEST_F(SkeDimLinear, ObliqueKeepsItsOffsetFromTheStartVertex) {
    ske_SkVertex* a = V(0, 0);
    ske_SkVertex* b = V(10, 0);
    // Only the part of the pick square to the measured direction is kept: (4, 3) becomes the
    // offset (0, 3), and the text is centred between the vertices at x = 5.
    ske_DimObl d(a, b, P(4, 3));
    ASSERT_TRUE(d.OK());
    ExpectPoint(d.LeaderAStart(), 0, 0);
    ExpectPoint(d.LeaderAEnd(), 0, 3);
    ExpectPoint(d.LeaderBEnd(), 10, 3);
    ExpectPoint(d.TextPoint(), 5, 3);
    EXPECT_NEAR(d.TextOffset().StoredX(), 0.0, 1e-12);
    EXPECT_NEAR(d.TextOffset().StoredY(), 3.0, 1e-12);
    gsl_Point s, e, anchor;
    int alignment = 0;
    d.GetDimensionLine(3.0, s, e, anchor, alignment);
    ExpectPoint(anchor, 5, 4);
    EXPECT_EQ(alignment, 1);

    // The offset (0, 3) is not turned with the vertices. It now points along the measured
    // direction, so the dimension line falls onto the vertices themselves.
    MoveTo(b, 0, 10);
    d.Regenerate();
    ASSERT_TRUE(d.OK());
    ExpectPoint(d.LeaderAEnd(), 0, 0);  // the line runs through (0, 3) along y: no leader left
    ExpectPoint(d.LeaderBEnd(), 0, 10);
    ExpectPoint(d.TextPoint(), 0, 5);
    EXPECT_DOUBLE_EQ(d.Value(), 10.0);
    EXPECT_NEAR(d.TextAngle(), std::numbers::pi / 2, 1e-12);

    gsl_Vector dir(7, 0, 0);
    EXPECT_FALSE(d.ArrowDirection(P(0, 0), dir));
    EXPECT_DOUBLE_EQ(dir.GetX(), 1.0);  // untouched
    EXPECT_DOUBLE_EQ(dir.W(), 7.0);

    ske_SkVertex* c = V(3, 3);
    // One vertex used for both ends gives no direction to measure along.
    EXPECT_FALSE(ske_DimObl(c, c, P(5, 5)).OK());
}

// Directions pointing left are turned by half a turn: 135 degrees reads at 315 and 225 at 45. A
// direction of 180 degrees gives 2 pi, not 0, so a caller comparing angles must expect a full
// turn.
TEST_F(SkeDimLinear, ObliqueTextReadsUprightWhateverTheDirection) {
    constexpr double pi = std::numbers::pi;
    const struct {
        double x, y, angle;
    } cases[] = {{1, 1, pi / 4},          {-1, 1, 7 * pi / 4}, {-1, -1, pi / 4},
                 {1, -1, 7 * pi / 4},     {-1, 0, 2 * pi},     {1, 0, 0}};
    for (const auto& c : cases) {
        ske_DimObl d(V(0, 0), V(c.x, c.y), P(0, 3));
        EXPECT_NEAR(d.TextAngle(), c.angle, 1e-12) << c.x << ", " << c.y;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
