// Dimension-driven moves of the old sketch: which groups can change a dimension, the moves that
// give a new length, radius or angle, their undo, and the searches for the vertex that ties the
// sketch to its reference geometry.
#include <memory>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

std::unique_ptr<ske_Sketch> NewSketch() {
    const gsl_Matrix identity;
    return std::make_unique<ske_Sketch>(&identity, 100.0, -1.0);
}

// Only X and Y are compared. The small tolerance absorbs rounding from the rotations and scalings
// behind the coordinates.
void ExpectAt(const gsl_Point& p, double x, double y) {
    EXPECT_NEAR(p.X(), x, 1e-9);
    EXPECT_NEAR(p.Y(), y, 1e-9);
}

// Holds the outputs of one validation. The values also carry the reason for a refusal: -1 for an
// unknown dimension, -2 for a length within one closed ellipse.
struct Validation {
    bool ok = false;
    double value = 0.0, value2 = 0.0;
    bool sideA = false, sideB = false;
};

// The sketch is not const because validating can change the group, as the circle test below shows.
Validation Validate(ske_Sketch& s, int dim) {
    Validation v;
    v.ok = s.GroupValidateDimension(dim, v.value, v.value2, v.sideA, v.sideB);
    return v;
}

// Exactly one end may be selected. To turn 10 into 12, selecting the right end moves it to 12 and
// selecting the left end moves it to -2. With both ends or neither selected the move is refused
// and both stay put.
TEST(SkeDimMoves, AHorizontalDimensionMovesTheOneSelectedSide) {
    struct Case {
        bool selectA, selectB, valid;
        double ax, bx;  // after moving to 12
    } cases[] = {{false, true, true, 0, 12}, {true, false, true, -2, 10}, {true, true, false, 0, 10},
                 {false, false, false, 0, 10}};
    for (const Case& c : cases) {
        auto s = NewSketch();
        const int line = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
        const int a = s->LocateVertexOnGeom(line, P(0, 0)), b = s->LocateVertexOnGeom(line, P(10, 0));
        const int dim = s->CreateDimHor(a, b, P(5, 3));
        ASSERT_NE(dim, 0);
        if (c.selectA) s->GroupAddVertex(a);
        if (c.selectB) s->GroupAddVertex(b);
        const Validation v = Validate(*s, dim);
        EXPECT_EQ(v.ok, c.valid) << c.selectA << c.selectB;
        // The current length is reported even when the selection is refused.
        EXPECT_NEAR(v.value, 10.0, 1e-9);
        // This dimension has a single value, so -1.0 fills the place of the second one, which the
        // ellipse test below uses.
        EXPECT_EQ(s->GroupMoveToDimension(dim, 12.0, -1.0, true), c.valid);
        ExpectAt(s->GetVert(a)->Coords(), c.ax, 0);
        ExpectAt(s->GetVert(b)->Coords(), c.bx, 0);
    }
    auto s = NewSketch();
    double value = 0, value2 = 0;
    bool sa = false, sb = false;
    EXPECT_FALSE(s->GroupValidateDimension(77, value, value2, sa, sb));
    // The value started at 0, so the -1 was written by the refused call for an id that does not
    // exist.
    EXPECT_EQ(value, -1.0);
    EXPECT_FALSE(s->GroupMoveToDimension(77, 1.0, -1.0, true));
}

TEST(SkeDimMoves, UndoAfterADimensionMoveRestoresGeometryAndValue) {
    auto s = NewSketch();
    const int line = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    const int a = s->LocateVertexOnGeom(line, P(0, 0)), b = s->LocateVertexOnGeom(line, P(10, 0));
    const int dim = s->CreateDimHor(a, b, P(5, 3));
    // The mark is set before the vertex is selected, so one Undo takes back the move, brings the
    // dimension from 14 to 10 and leaves the group empty.
    s->SetUndoMark();
    s->GroupAddVertex(b);
    ASSERT_TRUE(s->GroupMoveToDimension(dim, 14.0, -1.0, true));
    ExpectAt(s->GetGeom(line)->End(), 14, 0);
    ASSERT_TRUE(s->Undo());
    ExpectAt(s->GetGeom(line)->End(), 10, 0);
    EXPECT_NEAR(s->GetDim(dim)->Value(), 10.0, 1e-9);
    EXPECT_EQ(s->NmrGroup(), 0);
}

// Nothing is selected by hand. The validation itself puts the circle in the group with its rim
// flagged, and the move then pushes the rim out from 2 to 3 while the centre stays.
TEST(SkeDimMoves, ARadialDimensionOfACircleMovesItsRim) {
    auto s = NewSketch();
    const int c = s->CreateCircle(P(0, 0), P(2, 0), FOREGROUND);
    const int dim = s->CreateDimRad(c, P(3, 3));
    ASSERT_NE(dim, 0);
    const Validation v = Validate(*s, dim);
    EXPECT_TRUE(v.ok);
    EXPECT_NEAR(v.value, 2.0, 1e-9);
    ASSERT_EQ(s->NmrGroup(), 1);
    EXPECT_TRUE(s->GroupEntryAt(0)->endSelected);
    ASSERT_TRUE(s->GroupMoveToDimension(dim, 3.0, -1.0, true));
    const auto& circle = static_cast<const ske_Circle&>(*s->GetGeom(c));
    ExpectAt(circle.Center(), 0, 0);
    EXPECT_NEAR(circle.Radius(), 3.0, 1e-9);
}

// An arc of radius 2 starts at (2, 0), where a line hangs on it. Changing the radius to 3 must
// keep the two joined.
TEST(SkeDimMoves, ARadialDimensionOfAnArcChangesItsRadiusAndItsNeighboursFollow) {
    auto s = NewSketch();
    const int arc = s->CreateArcCSE(P(0, 0), P(2, 0), P(0, 2), gsl_Vector(0, 1, 0), FOREGROUND);
    const int line = s->CreateLine(P(2, 0), P(2, -5), FOREGROUND, 0);
    const int dim = s->CreateDimRad(arc, P(3, 3));
    ASSERT_NE(dim, 0);
    const Validation v = Validate(*s, dim);
    EXPECT_TRUE(v.ok);
    EXPECT_NEAR(v.value, 2.0, 1e-9);
    // Unlike the circle, an arc is validated without being put in the group.
    EXPECT_EQ(s->NmrGroup(), 0);
    ASSERT_TRUE(s->GroupMoveToDimension(dim, 3.0, 0.0, true));
    EXPECT_NEAR(static_cast<const ske_Arc&>(*s->GetGeom(arc)).Radius(), 3.0, 1e-9);
    // The start of the line is compared with the start of the arc as it is now, not with fixed
    // numbers, because what matters is that they still meet.
    ExpectAt(s->GetGeom(line)->Start(), s->GetGeom(arc)->Start().X(), s->GetGeom(arc)->Start().Y());
    EXPECT_NEAR(s->GetDim(dim)->Value(), 3.0, 1e-9);
}

TEST(SkeDimMoves, ARadialDimensionOfAnEllipseSetsBothAxes) {
    auto s = NewSketch();
    gsl_Point first = P(4, 0), second = P(0, 2);
    const int id = s->CreateEllipse(P(0, 0), first, second, FOREGROUND);
    ASSERT_NE(id, 0);
    const int dim = s->CreateDimRad(id, P(5, 5));
    ASSERT_NE(dim, 0);
    const Validation v = Validate(*s, dim);
    EXPECT_TRUE(v.ok);
    // The two values are the half axes: 4 from the point (4, 0) and 2 from the point (0, 2). The
    // move then gives a new length for each.
    EXPECT_NEAR(v.value, 4.0, 1e-9);
    EXPECT_NEAR(v.value2, 2.0, 1e-9);
    EXPECT_EQ(s->NmrGroup(), 0);
    ASSERT_TRUE(s->GroupMoveToDimension(dim, 6.0, 3.0, true));
    const auto& e = static_cast<const ske_Ellipse&>(*s->GetGeom(id));
    EXPECT_NEAR(e.MajorAxis().Length(), 6.0, 1e-9);
    EXPECT_NEAR(e.MinorAxis().Length(), 3.0, 1e-9);
    ExpectAt(e.CenterPoint(), 0, 0);
}

// Both lines start at the origin at a right angle. With the far end of the upright line selected,
// that line turns about the origin to 60 degrees and keeps its length of 10, while the other
// stays.
TEST(SkeDimMoves, AnAngleTurnsTheLineWhoseFarEndIsSelected) {
    auto s = NewSketch();
    const int a = s->CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(0, 0), P(0, 10), FOREGROUND, 0);
    const int dim = s->CreateDimAng(a, b, P(3, 3));
    ASSERT_NE(dim, 0);
    s->GroupAddVertex(s->LocateVertexOnGeom(b, P(0, 10)));
    Validation v = Validate(*s, dim);
    ASSERT_TRUE(v.ok);
    EXPECT_NEAR(v.value, 90.0, 1e-9);
    // Side B is the second line passed to CreateDimAng, the one that will turn.
    EXPECT_TRUE(v.sideB);
    ASSERT_TRUE(s->GroupMoveToDimension(dim, 60.0, -1.0, true));
    ExpectAt(s->GetGeom(b)->Start(), 0, 0);
    ExpectAt(s->GetGeom(a)->End(), 10, 0);
    EXPECT_NEAR(s->GetGeom(b)->End().GetDistance(P(0, 0)), 10.0, 1e-9);
    v = Validate(*s, dim);
    EXPECT_NEAR(v.value, 60.0, 1e-9);

    // One end of each line: both lines would turn.
    s->GroupClear();
    s->GroupAddVertex(s->LocateVertexOnGeom(a, P(10, 0)));
    // The line has turned, so its far end is looked up where it is now; (0, 10) would no longer
    // find it.
    s->GroupAddVertex(s->LocateVertexOnGeom(b, s->GetGeom(b)->End()));
    EXPECT_FALSE(Validate(*s, dim).ok);
}

// With one vertex selected a length is normally accepted, as for the line above. Here the centre
// and the rim belong to the same closed ellipse, and that alone leads to the refusal.
TEST(SkeDimMoves, ALengthBetweenTwoVerticesOfOneClosedEllipseIsRefusedWithMinusTwo) {
    auto s = NewSketch();
    gsl_Point first = P(4, 0), second = P(0, 2);
    const int id = s->CreateEllipse(P(0, 0), first, second, FOREGROUND);
    ASSERT_NE(id, 0);
    const auto& e = static_cast<const ske_Ellipse&>(*s->GetGeom(id));
    ASSERT_TRUE(e.Closed());
    ASSERT_NE(e.CenterHandle(), nullptr);
    const int centre = static_cast<int>(e.CenterHandle()->GetID());
    const int rim = static_cast<int>(e.GetHandle1st()->GetID());
    s->GroupAddVertex(rim);
    // All three kinds of length are tried between the same two vertices, so the refusal does not
    // depend on the direction measured.
    const int dims[] = {s->CreateDimHor(centre, rim, P(2, 5)), s->CreateDimVer(centre, rim, P(6, 1)),
                        s->CreateDimObl(centre, rim, P(2, -3))};
    for (int dim : dims) {
        ASSERT_NE(dim, 0);
        const Validation v = Validate(*s, dim);
        EXPECT_FALSE(v.ok) << dim;
        EXPECT_EQ(v.value, -2.0) << dim;
        EXPECT_EQ(v.value2, -2.0) << dim;
        EXPECT_FALSE(s->GroupMoveToDimension(dim, 7.0, -1.0, true)) << dim;
    }
    // None of the three refused moves may have shifted the rim.
    ExpectAt(e.GetHandle1st()->Coords(), 4, 0);
}

TEST(SkeDimMoves, TheSearchesFindTheVertexTiedToTheReferenceGeometry) {
    auto s = NewSketch();
    ske_Line* ref = AddLine(*s, P(0, 0), P(10, 0), BACKGROUND);
    ske_Line* own = AddLine(*s, P(20, 5), P(30, 5), FOREGROUND);
    const int r0 = static_cast<int>(ref->GetHandle1st()->GetID()), r1 = static_cast<int>(ref->GetHandle2nd()->GetID());
    // Each dimension ties one end of the reference line to one end of the foreground line, so both
    // reference ends are candidates and the first is found.
    ASSERT_NE(s->CreateDimHor(r0, static_cast<int>(own->GetHandle1st()->GetID()), P(10, 10)), 0);
    ASSERT_NE(s->CreateDimHor(r1, static_cast<int>(own->GetHandle2nd()->GetID()), P(20, 10)), 0);
    EXPECT_EQ(s->SearchForConstrainingDimension(ske_Sketch::HOR_DIM, false), r0);
    EXPECT_EQ(s->SearchForConstrainingDimension(ske_Sketch::VER_DIM, true), 0);
    // Marking the second end as constraining puts it ahead of the first in the search.
    s->ResetConstraintReferences(r1, 0);
    EXPECT_EQ(s->SearchForConstrainingDimension(ske_Sketch::HOR_DIM, false), r1);
    // A vertex with this field set to 3 is passed over even when it is marked, so the search falls
    // back to the first end.
    s->GetVert(r1)->_dtmax_id = 3;
    EXPECT_EQ(s->SearchForConstrainingDimension(ske_Sketch::HOR_DIM, false), r0);

    EXPECT_EQ(s->SearchForConstrainingCoincidence(true), 0);
    // This foreground line starts at the end of the reference line and shares its vertex. Until
    // now no foreground geometry touched the reference line, so the search gave 0.
    AddLine(*s, P(10, 0), P(10, 10), FOREGROUND);
    // The field is put back first, as the vertex would otherwise still be passed over.
    s->GetVert(r1)->_dtmax_id = 0;
    EXPECT_EQ(s->SearchForConstrainingCoincidence(true), r1);
    s->GetVert(r1)->_dtmax_id = 3;
    // No other vertex is shared with the reference line, so passing over this one leaves nothing
    // to find.
    EXPECT_EQ(s->SearchForConstrainingCoincidence(true), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
