// The dimension factory: ids, refusals taken out again, default label positions, parameters
// and computed spline help values.
#include <cmath>

#include <gtest/gtest.h>

#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Spline.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Spells the path by which a parameter refers to a dimension, so id 3 gives "dims[3]".
cow_String PathOf(int id) { return cow_String("dims[" + std::to_string(id) + "]"); }

} // namespace

// A refused dimension or constraint is reported as -1 and is no longer in the sketch, but its id
// is used up. Dimensions and constraints count their ids separately, each from 0.
TEST(SkcDimFactory, IdsAndRefusalsTakenOutAgain) {
    skc_Sketch s;
    skc_DimFactory f(s);
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    skc_Vertex* c = AddVertex(s, 4, 3);
    auto* loose = new skc_Vertex(gsl_Point(9, 9, 0));  // in the sketch, not in the solver
    ASSERT_TRUE(s.AddVertex(loose));

    const int d0 = f.CreateHorizontalDimension(*a, *b, gsl_Point(2, -1, 0), false);
    const int d1 = f.CreateVerticalDimension(*b, *c, gsl_Point(5, 1, 0), false);
    EXPECT_EQ(d0, 0);
    EXPECT_EQ(d1, 1);
    EXPECT_EQ(f.CreateObliqueDimension(*a, *loose, false), -1);  // the solver refuses it
    // The refused dimension had taken id 2: the count is back at 2, and looking up that id gives
    // null.
    EXPECT_EQ(s.NmrDimensions(), 2);
    EXPECT_EQ(s.GetDimension(2), nullptr);
    EXPECT_EQ(f.CreateObliqueDimension(*a, *c, false), 3);  // 2 is not reused

    // Constraints enter the same way; one on a vertex outside the solver is taken out.
    EXPECT_EQ(f.CreateConstraint(a, skc_ConstraintType::FIXED, false), 0);
    EXPECT_EQ(f.CreateConstraint(a, loose, skc_ConstraintType::COINCIDENT, true), -1);
    EXPECT_EQ(s.GetConstraint(1), nullptr);
    const int c2 = f.CreateConstraint(b, c, skc_ConstraintType::COINCIDENT, true);
    // Id 1 went to the refused constraint, so the next one gets 2.
    EXPECT_EQ(c2, 2);
    EXPECT_TRUE(s.GetConstraint(c2)->IsInternal());
}

// Whichever way round line and vertex are passed, the factory stores the vertex as entity 0 and
// the line as entity 1, so later code can rely on that order.
TEST(SkcDimFactory, DistanceDimensionPutsTheVertexFirst) {
    skc_Sketch s;
    skc_DimFactory f(s);
    skc_Vertex* p = AddVertex(s, 2, 5);
    skc_Line* l = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 10, 0));
    const int one = f.CreateDistanceDimension(*l, *p, gsl_Point(1, 1, 0), false);
    const int two = f.CreateDistanceDimension(*p, *l, gsl_Point(1, 1, 0), false);
    // Stops here if a creation failed with -1, before the ids are used for lookups whose results
    // are dereferenced.
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
    for (int id : {one, two}) {
        EXPECT_EQ(s.GetDimension(id)->GetEntity(0), p) << id;
        EXPECT_EQ(s.GetDimension(id)->GetEntity(1), l) << id;
        // The vertex (2, 5) stands 5 above the line along the x axis.
        EXPECT_NEAR(s.GetDimension(id)->GetValue(), 5.0, 1e-12) << id;
    }
}

TEST(SkcDimFactory, DefaultLabelPositions) {
    skc_Sketch s;
    skc_DimFactory f(s);
    s.DisplayOptions().SetGridSize(5);
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    // The midpoint (5, 0) moved by one grid unit of 5, to the side of negative y.
    EXPECT_TRUE(f.DefaultObliquePosition(*a, *b).IsOn(gsl_Point(5, -5, 0)));

    s.DisplayOptions().SetGridSize(2);
    skc_Circle* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 0, 0), *AddVertex(s, 10, 0)));
    const int r = f.CreateRadialDimension(*circle, skc_DimRadDimType::RADIUS, false);
    ASSERT_GE(r, 0);
    const gsl_Point label = f.DefaultRadialPosition(*circle, skc_DimRadDimType::RADIUS);
    // The label stands in the 45-degree direction at 13 from the centre, 3 beyond the radius of
    // 10, so each coordinate is 13 / 1.414, about 9.19.
    EXPECT_NEAR(label.X(), 13 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(label.Y(), 13 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(label.X(), 9.19, 0.01);

    // Collinear lines: each midpoint moves one grid unit along its line.
    skc_Line* l1 = AddLine(s, AddVertex(s, 0, 20), AddVertex(s, 4, 20));
    skc_Line* l2 = AddLine(s, AddVertex(s, 10, 20), AddVertex(s, 14, 20));
    // The midpoints are at x = 2 and x = 12. With a grid size of 2 they move to 4 and 14, and the
    // label goes halfway between them, to 9.
    EXPECT_TRUE(f.DefaultAngularPosition(*l1, *l2).IsOn(gsl_Point(9, 20, 0)));

    // Two lines of equal length: one grid unit beyond the first line's first vertex.
    skc_Line* m1 = AddLine(s, AddVertex(s, 0, 30), AddVertex(s, 4, 30));
    skc_Line* m2 = AddLine(s, AddVertex(s, 0, 33), AddVertex(s, 4, 33));
    // The first vertex (0, 30) is moved 2 away from the line's other end, which gives x = -2.
    EXPECT_TRUE(f.DefaultDistancePosition(*m1, *m2).IsOn(gsl_Point(-2, 30, 0)));
}

TEST(SkcDimFactory, ParametersAndReferenceDimensions) {
    skc_Sketch s;
    skc_DimFactory f(s);
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 3);
    atr_String message;
    // The second argument names the parameter to insert after, the third the path of a dimension,
    // the fourth the expression. On a refusal the message carries the reason.
    ASSERT_TRUE(f.AddParameter("a", "", "", "1", message));
    ASSERT_TRUE(f.AddParameter("b", "a", "", "2", message));
    ASSERT_TRUE(f.AddParameter("c", "", "", "3", message));  // empty "after": first
    EXPECT_EQ(s.GetParameterNames()[0], "c");
    // An unknown name to insert after is a refusal: nothing is appended at the end instead, and
    // the count stays at 3.
    EXPECT_FALSE(f.AddParameter("d", "nobody", "", "4", message));
    EXPECT_STREQ(message.CStr(), "Parameter cannot be added");
    EXPECT_EQ(s.NmrParameters(), 3);
    EXPECT_FALSE(f.AddParameter("log", "", "", "4", message));
    EXPECT_STREQ(message.CStr(), "Invalid Name: log is a reserved keyword");
    EXPECT_EQ(s.NmrParameters(), 3);

    // A reference dimension measures without driving, so it starts with no solver node.
    const int ref = f.CreateObliqueDimension(*a, *b, true);
    ASSERT_GE(ref, 0);
    EXPECT_EQ(s.GetDimension(ref)->GetDcmNode(), nullptr);
    // Binding a parameter to the reference dimension through its path brings the dimension into
    // the solver, with a node of its own, and gives the parameter a solver variable.
    ASSERT_TRUE(f.AddParameter("len", "b", PathOf(ref), "", message));
    EXPECT_NE(s.GetDimension(ref)->GetDcmNode(), nullptr);
    EXPECT_NE(s.GetParameter("len")->GetDcmVariable(), nullptr);
}

// For a vertex on a spline the factory works out the curve parameter of the vertex and stores it
// as a help value. The slot follows the position of the spline among the two entities, and the
// other slot stays at -1, meaning no value.
TEST(SkcDimFactory, SplineHelpValuesByPosition) {
    skc_Sketch s;
    skc_DimFactory f(s);
    skc_Vertex* v[4] = {AddVertex(s, 0, 0), AddVertex(s, 1, 1), AddVertex(s, 2, 0), AddVertex(s, 3, 1)};
    auto* spline = AddCurve(s, new skc_Spline(v, 4));
    // A separate vertex in the same place as v[1], so that it is not one of the spline's own.
    skc_Vertex* on = AddVertex(s, v[1]->Coords().X(), v[1]->Coords().Y());
    const double expected = spline->GetParamAtPoint(on->Coords());
    const int first = f.CreateConstraint(spline, on, skc_ConstraintType::COINCIDENT, false);
    ASSERT_GE(first, 0);
    EXPECT_DOUBLE_EQ(s.GetConstraint(first)->GetHelp(0), expected);
    EXPECT_EQ(s.GetConstraint(first)->GetHelp(1), -1.0);
    // The same pair with the entities swapped, so the computed value has to move from slot 0 to
    // slot 1.
    const int second = f.CreateConstraint(on, spline, skc_ConstraintType::COINCIDENT, false);
    ASSERT_GE(second, 0);
    EXPECT_EQ(s.GetConstraint(second)->GetHelp(0), -1.0);
    EXPECT_DOUBLE_EQ(s.GetConstraint(second)->GetHelp(1), expected);
    // Given help values are kept as they are.
    const int given = f.CreateConstraint(on, spline, skc_ConstraintType::COINCIDENT, false, -1.0, 0.25);
    EXPECT_EQ(s.GetConstraint(given)->GetHelp(1), 0.25);
}

}  // namespace CAE_TEST_FILE
