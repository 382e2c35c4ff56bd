// Blends of the old sketch: line pairs (meeting, apart, parallel, too short), a line and a circle,
// refused kinds, radius changes, regeneration, deletion, duplicates and the fitting of blended lines.
#include <memory>
#include <sstream>
#include <string>

#include "app/gsl/gsl_Matrix.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Blend.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

// Collects the sketch's debug lines at level 2 while alive.
class DebugCapture {
public:
    // The buffer swap relies on m_Out being declared before m_Old: members are built in that
    // order, so the stream already exists when its buffer is handed to pnt_debugPrint, and m_Old
    // then keeps the buffer that was there before.
    DebugCapture() : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) { typ_DebugFlags::SetDebugFlags(779, 2); }
    ~DebugCapture() {
        // The destructor body runs before the members are destroyed, so pnt_debugPrint gets its
        // old buffer back while m_Out still exists. Without this it would go on writing into a
        // dead stream. The flag goes to 0, not to a value saved earlier.
        typ_DebugFlags::SetDebugFlags(779, 0);
        pnt_debugPrint.rdbuf(m_Old);
    }
    bool Has(const std::string& text) const { return m_Out.str().find(text) != std::string::npos; }
    std::string Text() const { return m_Out.str(); }

private:
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

void ExpectAt(const gsl_Point& p, double x, double y) {
    EXPECT_NEAR(p.X(), x, 1e-9);
    EXPECT_NEAR(p.Y(), y, 1e-9);
}

// The cast is unchecked and the pointer is followed at once, so the id must belong to a line still
// in the sketch. GetGeom gives null for a geometry that has been destroyed.
const ske_Line& LineOf(const ske_Sketch& s, int id) { return static_cast<const ske_Line&>(*s.GetGeom(id)); }
const ske_Blend& BlendOf(const ske_Sketch& s, int id) { return static_cast<const ske_Blend&>(*s.GetGeom(id)); }

TEST(SkeBlend, ACornerOfTwoLinesIsRoundedAndTheLinesTrimmedAndFitted) {
    // The lines meet at a right angle in (0, 0), so a radius of 2 takes 2 off each: the ends
    // become (-2, 0) and (0, 2), and the centre is (-2, 2), 2 away from both lines.
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    DebugCapture debug;
    const int id = s->CreateBlendArc(a, b, P(-0.5, 0), P(0, 0.5), 2.0, FOREGROUND);
    // CreateBlendArc reports failure as id 0, so this has to hold before the id is used to look up
    // the blend.
    ASSERT_NE(id, 0);
    EXPECT_TRUE(s->IsBlendGeom(id));
    EXPECT_FALSE(s->IsBlendGeom(a));
    const ske_Blend& blend = BlendOf(*s, id);
    ExpectAt(LineOf(*s, a).End(), -2, 0);
    ExpectAt(LineOf(*s, b).Start(), 0, 2);
    ExpectAt(blend.Start(), -2, 0);
    ExpectAt(blend.End(), 0, 2);
    ExpectAt(blend.Center(), -2, 2);
    ExpectAt(blend.HandleCen()->Coords(), -2, 2);
    EXPECT_NEAR(blend.Radius(), 2.0, 1e-9);
    // Seen from the centre (-2, 2), the arc starts straight below and ends straight to the right,
    // a quarter turn counter-clockwise.
    EXPECT_FALSE(blend.ClockWise());
    EXPECT_EQ(blend.GetColor(), 4);
    // The lines shared one corner vertex until now. Each needs its own, because the two trimmed
    // ends lie at different points.
    EXPECT_NE(LineOf(*s, a).GetHandle2nd(), LineOf(*s, b).GetHandle1st());
    EXPECT_EQ(LineOf(*s, a).EndBlend(), &blend);
    EXPECT_EQ(LineOf(*s, b).StartBlend(), &blend);
    // With a blend on one end only, the stored tangent number is negative here. The middle line of
    // TwoBlends, blended at both ends, has a positive one, and an unblended line has 0.
    EXPECT_EQ(LineOf(*s, a).CrossOver(), -1);
    EXPECT_EQ(LineOf(*s, b).CrossOver(), -2);
    EXPECT_TRUE(debug.Has("Warning - changing the cross-over info")) << debug.Text();
}

TEST(SkeBlend, RadiusZeroJoinsLinesApartAndFailsOnASharedCorner) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(-1, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 1), P(0, 10), FOREGROUND, 0);
    // A radius of 0 asks for the arc that joins the ends as they stand. Both ends are 1 from the
    // point (0, 0) where the extended lines cross at a right angle, which gives centre (-1, 1) and
    // radius 1, and neither line is trimmed.
    const int id = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 0.0, FOREGROUND);
    ASSERT_NE(id, 0);
    const ske_Blend& blend = BlendOf(*s, id);
    ExpectAt(blend.Start(), -1, 0);
    ExpectAt(blend.End(), 0, 1);
    ExpectAt(blend.Center(), -1, 1);
    EXPECT_FALSE(blend.ClockWise());
    EXPECT_NEAR(blend.BlendRadius(), 1.0, 1e-9);

    auto t = NewSketch();
    const int c = t->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int d = t->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    DebugCapture debug;
    // Here both ends lie in the same point, so there is no gap for an arc to span and the call
    // returns 0 with a message.
    EXPECT_EQ(t->CreateBlendArc(c, d, P(-1, 0), P(0, 1), 0.0, FOREGROUND), 0);
    EXPECT_TRUE(debug.Has("Error - can't create a valid arc")) << debug.Text();
}

TEST(SkeBlend, ParallelLinesGetTheHalfCircleAcrossTheGap) {
    // One radius below and one above the possible value show that the request is ignored for
    // parallel lines: the gap of 4 settles the radius at 2 and the centre at (10, 2), halfway
    // between the ends.
    for (double asked : {0.5, 7.0}) {
        auto s = NewSketch();
        const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
        const int b = s->CreateLine(P(10, 4), P(0, 4), FOREGROUND, 0);
        DebugCapture debug;
        const int id = s->CreateBlendArc(a, b, P(9.5, 0), P(9.5, 4), asked, FOREGROUND);
        ASSERT_NE(id, 0) << asked;
        const ske_Blend& blend = BlendOf(*s, id);
        ExpectAt(blend.Start(), 10, 0);
        ExpectAt(blend.End(), 10, 4);
        ExpectAt(blend.Center(), 10, 2);
        EXPECT_NEAR(blend.BlendRadius(), 2.0, 1e-9);
        EXPECT_TRUE(debug.Has("Parallel lines ")) << debug.Text();
    }
}

TEST(SkeBlend, ATooBigRadiusIsRefusedAndLeavesTheEndsOnVerticesOfTheirOwn) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    DebugCapture debug;
    // At a right angle a radius of 20 would take 20 off each line, but each is only 10 long.
    EXPECT_EQ(s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 20.0, FOREGROUND), 0);
    EXPECT_TRUE(debug.Has("Error Can't trim the lines (blend too big?)")) << debug.Text();
    EXPECT_NEAR(LineOf(*s, a).GetLength(), 10.0, 1e-12);
    EXPECT_NEAR(LineOf(*s, b).GetLength(), 10.0, 1e-12);
    EXPECT_EQ(s->NmrGeoms(), 2);
    // The corner, one new end vertex per line, and none of the blend's own.
    EXPECT_EQ(s->NmrVertices(), 5);
    // The refusal does not put everything back: the lines keep their lengths, but the shared
    // corner stays split. Code that compares vertices after a failed blend must allow for that.
    EXPECT_NE(LineOf(*s, a).GetHandle2nd(), LineOf(*s, b).GetHandle1st());
    EXPECT_EQ(LineOf(*s, a).GetHandle2nd()->UseCount(), 1);
    // No trace of the refused blend may stay on the lines, neither a tangent number nor a link,
    // since the blend itself is gone.
    EXPECT_EQ(LineOf(*s, a).CrossOver(), 0);
    EXPECT_EQ(LineOf(*s, b).CrossOver(), 0);
    EXPECT_EQ(LineOf(*s, a).EndBlend(), nullptr);
    EXPECT_EQ(LineOf(*s, b).StartBlend(), nullptr);
}

TEST(SkeBlend, ALineIsLengthenedToTouchTheCircleWhichStaysAsItWas) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int circle = s->CreateCircle(P(5, 3), P(6, 3), FOREGROUND);
    // The blend's centre must be 1 above the line and 1 + 1 = 2 from the circle's centre (5, 3).
    // Only (5, 1) meets both, so the arc touches the line at (5, 0) and the circle at (5, 2), and
    // the line's end moves from x = 0 to x = 5.
    const int id = s->CreateBlendArc(line, circle, P(0, 0), P(4, 3), 1.0, FOREGROUND);
    ASSERT_NE(id, 0);
    const ske_Blend& blend = BlendOf(*s, id);
    ExpectAt(blend.Center(), 5, 1);
    ExpectAt(LineOf(*s, line).End(), 5, 0);
    ExpectAt(blend.Start(), 5, 0);
    ExpectAt(blend.End(), 5, 2);
    EXPECT_FALSE(blend.ClockWise());
    const auto& c = static_cast<const ske_Circle&>(*s->GetGeom(circle));
    ExpectAt(c.Center(), 5, 3);
    EXPECT_NEAR(c.Radius(), 1.0, 1e-12);
}

TEST(SkeBlend, ACircleFirstBlendKeepsTheCircleFirstThroughRegeneration) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int circle = s->CreateCircle(P(5, 3), P(6, 3), FOREGROUND);
    // This is the geometry of the previous test with the two arguments exchanged. The centre has
    // to come out the same, while A stays the circle and B the line, even after Regenerate has
    // worked the blend out again.
    const int id = s->CreateBlendArc(circle, line, P(4, 3), P(0, 0), 1.0, FOREGROUND);
    ASSERT_NE(id, 0);
    auto& blend = static_cast<ske_Blend&>(*s->GetGeomForEdit(id));
    EXPECT_TRUE(blend.Regenerate());
    EXPECT_EQ(blend.TrimmedGeomA(), s->GetGeom(circle));
    EXPECT_EQ(static_cast<int>(blend.IdA()), circle);
    EXPECT_EQ(static_cast<int>(blend.IdB()), line);
    ExpectAt(blend.Center(), 5, 1);
    EXPECT_EQ(LineOf(*s, line).EndBlend(), &blend);
}

TEST(SkeBlend, OnlyLinesAndCirclesAreBlended) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int arc = s->CreateArcSE(P(5, 0), P(9, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    const int arc2 = s->CreateArcSE(P(5, 10), P(9, 10), gsl_Vector(0, 1, 0), FOREGROUND);
    const int construction = s->CreateLine(P(0, -5), P(0, 5), CONSTRUCTION, 0);
    ASSERT_NE(arc, 0);
    EXPECT_EQ(s->CreateBlendArc(line, arc, P(0, 0), P(5, 0), 1.0, FOREGROUND), 0);
    EXPECT_EQ(s->CreateBlendArc(arc, arc2, P(9, 0), P(9, 10), 1.0, FOREGROUND), 0);
    // A construction line is refused as a partner although it is a line and passes through the
    // other line's end.
    EXPECT_EQ(s->CreateBlendArc(line, construction, P(0, 0), P(0, 0), 1.0, FOREGROUND), 0);
    // An id that the sketch does not hold gives 0, like the refused kinds.
    EXPECT_EQ(s->CreateBlendArc(line, 999, P(0, 0), P(0, 0), 1.0, FOREGROUND), 0);
}

TEST(SkeBlend, SetBlendRadiusRefusesOtherGeometryAndNegativeRadii) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    const int circle = s->CreateCircle(P(20, 20), P(21, 20), FOREGROUND);
    const int id = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
    ASSERT_NE(id, 0);
    EXPECT_FALSE(s->SetBlendRadius(a, 3.0));
    EXPECT_FALSE(s->SetBlendRadius(circle, 3.0));
    // The time stamp is compared exactly: a refused radius must leave the sketch unmarked as well
    // as unchanged, so the old radius and trimmed ends are checked too.
    const double stamp = s->GetTimeStamp();
    EXPECT_FALSE(s->SetBlendRadius(id, -1.0));
    EXPECT_EQ(s->GetTimeStamp(), stamp);
    EXPECT_NEAR(BlendOf(*s, id).BlendRadius(), 2.0, 1e-12);
    ExpectAt(LineOf(*s, a).End(), -2, 0);

    // Radius 3 is measured from the original corner, not from the ends trimmed for radius 2: the
    // line ends go to (-3, 0) and (0, 3), and both lines still link to the same blend.
    EXPECT_TRUE(s->SetBlendRadius(id, 3.0));
    EXPECT_NEAR(BlendOf(*s, id).BlendRadius(), 3.0, 1e-12);
    ExpectAt(LineOf(*s, a).End(), -3, 0);
    ExpectAt(LineOf(*s, b).Start(), 0, 3);
    ExpectAt(BlendOf(*s, id).Center(), -3, 3);
    EXPECT_EQ(LineOf(*s, a).EndBlend(), s->GetGeom(id));
    EXPECT_EQ(LineOf(*s, b).StartBlend(), s->GetGeom(id));
}

TEST(SkeBlend, UndoTakesABlendBackAndRedoRestoresIt) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    // The mark goes before the blend is made, so that Undo has the plain corner to return to.
    s->SetUndoMark();
    const int id = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(s->Undo());
    // The undone blend stays in the sketch under its id and is only marked DOOMED, which is what
    // lets the next step bring it back. The lines share one corner vertex again and have lost
    // their links.
    EXPECT_EQ(s->GetGeom(id)->GetDrawType(), DOOMED);
    ExpectAt(LineOf(*s, a).End(), 0, 0);
    ExpectAt(LineOf(*s, b).Start(), 0, 0);
    EXPECT_EQ(LineOf(*s, a).GetHandle2nd(), LineOf(*s, b).GetHandle1st());
    EXPECT_EQ(LineOf(*s, a).EndBlend(), nullptr);
    EXPECT_EQ(LineOf(*s, b).StartBlend(), nullptr);

    // With no new mark in between, a second Undo acts as the redo: it returns to the state that
    // the first one left.
    ASSERT_TRUE(s->Undo());
    EXPECT_EQ(s->GetGeom(id)->GetDrawType(), FOREGROUND);
    ExpectAt(LineOf(*s, a).End(), -2, 0);
    ExpectAt(LineOf(*s, b).Start(), 0, 2);
    EXPECT_EQ(LineOf(*s, a).EndBlend(), s->GetGeom(id));
    ExpectAt(BlendOf(*s, id).Center(), -2, 2);
}

// Three lines of a U, both corners rounded: the middle line carries a blend on each end.
struct TwoBlends {
    std::unique_ptr<ske_Sketch> s = NewSketch();
    int left = 0, middle = 0, right = 0, first = 0, second = 0;
    // The lines run down, across and up, so each corner is the end of one line and the start of
    // the next. The middle line gives up one radius at each end: width 3.5 with radius 1 leaves it
    // from x = 1 to x = 2.5.
    TwoBlends(double width, double radius) {
        left = s->CreateLine(P(0, 10), P(0, 0), FOREGROUND, 0);
        middle = s->CreateLine(P(0, 0), P(width, 0), FOREGROUND, 0);
        right = s->CreateLine(P(width, 0), P(width, 10), FOREGROUND, 0);
        first = s->CreateBlendArc(left, middle, P(0, 0.1), P(0.1, 0), radius, FOREGROUND);
        second = s->CreateBlendArc(middle, right, P(width - 0.1, 0), P(width, 0.1), radius, FOREGROUND);
    }
    // Both accessors follow the looked-up pointer at once, so the geometry must exist. The tests
    // check the blend ids against 0 before they use them.
    ske_Line& Middle() { return static_cast<ske_Line&>(*s->GetGeomForEdit(middle)); }
    ske_Blend& Second() { return static_cast<ske_Blend&>(*s->GetGeomForEdit(second)); }
};

TEST(SkeBlend, DeletingALineTakesTheBlendsOnBothItsEnds) {
    TwoBlends u(10.0, 1.0);
    ASSERT_NE(u.first, 0);
    ASSERT_NE(u.second, 0);
    // Marked for deletion, the line dooms its blends; destroyed, it takes them along.
    u.s->SetUndoMark();
    u.s->Delete(u.middle);
    EXPECT_EQ(u.s->GetGeom(u.first)->GetDrawType(), DOOMED);
    EXPECT_EQ(u.s->GetGeom(u.second)->GetDrawType(), DOOMED);
    EXPECT_EQ(u.s->GetGeom(u.left)->GetDrawType(), FOREGROUND);
    // Undo revives the line and its blends first, so that DeleteGeom below starts from live
    // geometry and not from doomed.
    ASSERT_TRUE(u.s->Undo());
    EXPECT_EQ(u.s->GetGeom(u.first)->GetDrawType(), FOREGROUND);
    u.s->DeleteGeom(u.middle);
    // Of three lines and two blends, the middle line and both blends are gone, so 2 remain. The
    // outer lines must also have dropped their links, which would otherwise point at destroyed
    // blends.
    EXPECT_EQ(u.s->NmrGeoms(), 2);
    EXPECT_EQ(u.s->GetGeom(u.first), nullptr);
    EXPECT_EQ(u.s->GetGeom(u.second), nullptr);
    EXPECT_EQ(LineOf(*u.s, u.left).EndBlend(), nullptr);
    EXPECT_EQ(LineOf(*u.s, u.right).StartBlend(), nullptr);
    EXPECT_EQ(LineOf(*u.s, u.left).CrossOver(), 0);
}

// The fitting of a blended line, case by case: how the line was fitted before, the geometry, and
// the outcome.
TEST(SkeBlendFit, TheLineStaysOnItsKindOfTangentOrFailsWithTheReason) {
    {  // one blend on each end: the first outer tangent is the line itself
        TwoBlends u(10.0, 1.0);
        ASSERT_NE(u.second, 0);
        ExpectAt(u.Middle().Start(), 1, 0);
        ExpectAt(u.Middle().End(), 9, 0);
        EXPECT_EQ(u.Middle().CrossOver(), 1);
        EXPECT_LT(static_cast<const ske_Blend&>(*u.s->GetGeom(u.first)).ThisId(), u.Second().ThisId());

        // Fitted as the second outer tangent before: it jumps to y = 2.
        u.Middle().SetCrossOver(2);
        // The blend circles have centres (1, 1) and (9, 1) and radius 1, so their outer tangents
        // are y = 0 and y = 2. FitLine goes by the stored number, not by where the line lies, and
        // therefore moves it to y = 2.
        EXPECT_TRUE(u.Second().FitLine(&u.Middle()));
        ExpectAt(u.Middle().Start(), 1, 2);
        ExpectAt(u.Middle().End(), 9, 2);
        EXPECT_EQ(u.Middle().CrossOver(), 2);
    }
    {  // circles overlapping: no inner tangent for a line fitted as tangent 3
        // The centres are (1, 1) and (2.5, 1), 1.5 apart, which is less than the two radii
        // together. The circles overlap and have no inner tangent.
        TwoBlends u(3.5, 1.0);
        ASSERT_NE(u.second, 0);
        EXPECT_EQ(u.Middle().CrossOver(), 1);
        u.Middle().SetCrossOver(3);
        const gsl_Point start = u.Middle().Start(), end = u.Middle().End();
        DebugCapture debug;
        EXPECT_FALSE(u.Second().FitLine(&u.Middle()));
        EXPECT_TRUE(debug.Has("Best line is too far off")) << debug.Text();
        // A failed fit must not move the line at all, hence the exact comparison with the ends
        // saved before the call.
        EXPECT_EQ(u.Middle().Start(), start);
        EXPECT_EQ(u.Middle().End(), end);
    }
    {  // a free end inside the blend's circle
        auto s = NewSketch();
        const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
        const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
        const int id = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
        ASSERT_NE(id, 0);
        auto& line = static_cast<ske_Line&>(*s->GetGeomForEdit(a));
        *line.GetHandle1st()->PointPtr() = P(-2.5, 0.5);
        // The vertex point was written directly, so the line has to take up its new start before
        // it is fitted.
        ASSERT_TRUE(line.Regenerate());
        DebugCapture debug;
        // The blend's centre is (-2, 2) with radius 2, and the free end (-2.5, 0.5) is about 1.58
        // from it. No tangent to a circle passes through a point inside it, so the fit fails and
        // both ends stay.
        EXPECT_FALSE(static_cast<ske_Blend&>(*s->GetGeomForEdit(id)).FitLine(&line));
        EXPECT_TRUE(debug.Has("Tang1 - ske_Blend is too close ")) << debug.Text();
        ExpectAt(line.Start(), -2.5, 0.5);
        ExpectAt(line.End(), -2, 0);
    }
    {  // a line the blend does not sit on
        auto s = NewSketch();
        const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
        const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
        const int c = s->CreateLine(P(5, 5), P(6, 6), FOREGROUND, 0);
        const int id = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
        // The blend joins the first two lines only, so it must refuse to fit this third one.
        EXPECT_FALSE(static_cast<ske_Blend&>(*s->GetGeomForEdit(id))
                         .FitLine(static_cast<ske_Line*>(s->GetGeomForEdit(c))));
    }
}

TEST(SkeBlend, ADuplicateBlendLeavesNoLinkToItself) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(-10, 0), P(0, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    const int first = s->CreateBlendArc(a, b, P(-1, 0), P(0, 1), 2.0, FOREGROUND);
    ASSERT_NE(first, 0);
    const int geoms = s->NmrGeoms();
    // The lines already end at (-2, 0) and (0, 2), so the same radius yields the same arc again.
    // The call returns 0 and sets the duplicate flag, and the lines must still link to the first
    // blend, not to the discarded one.
    EXPECT_EQ(s->CreateBlendArc(a, b, P(-2, 0), P(0, 2), 2.0, FOREGROUND), 0);
    EXPECT_TRUE(s->GetDuplicate());
    EXPECT_EQ(s->NmrGeoms(), geoms);
    const ske_Geom* blend = s->GetGeom(first);
    EXPECT_EQ(blend->GetDrawType(), FOREGROUND);
    EXPECT_EQ(LineOf(*s, a).EndBlend(), blend);
    EXPECT_EQ(LineOf(*s, b).StartBlend(), blend);
    ExpectAt(LineOf(*s, a).End(), -2, 0);

    // Everything that walks the links afterwards: regeneration, the undo copy, deletion.
    for (int i = 0; i < s->NmrGeoms(); ++i) EXPECT_TRUE(s->GeomAt(i)->Regenerate()) << i;
    s->SetUndoMark();
    s->Delete(a);
    EXPECT_TRUE(s->Undo());
    // Destroying the first line takes the blend with it, so the second must be deletable with its
    // partner and blend already gone. A link left over from the duplicate would be followed here.
    s->DeleteGeom(a);
    s->DeleteGeom(b);
    EXPECT_EQ(s->NmrGeoms(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
