// Angular and radial dimensions: quadrants, measured values and the solver's directed angle,
// label moves, the dimension arc, radial leaders and labels, the solver slots of every
// dimension kind, and a sketch of lines, an arc and an ellipse driven by its dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Parameter.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

constexpr double kPi = std::numbers::pi;

// Enters the dimension in the sketch first and then in the solver, and returns it with its
// concrete type. Dimensions built as plain locals below skip both steps: they measure and place
// their label, but drive nothing.
template <class D>
D* AddDim(skc_Sketch& s, D* d) {
    EXPECT_TRUE(s.AddDimension(d));
    EXPECT_TRUE(d->AddToDcm(s));
    return d;
}

// Two lines from the origin: along +x and at `degrees` from it.
struct Corner {
    // The sketch must be declared before `o`, whose initialiser already uses it; members are
    // initialised in the order of declaration.
    skc_Sketch s;
    skc_Vertex* o = AddVertex(s, 0, 0);
    skc_Vertex* a;
    skc_Vertex* b;
    skc_Line* l1;
    skc_Line* l2;
    // Both lines are 3 long and start at the same vertex `o`, so the apex of any angle between
    // them is the origin.
    explicit Corner(double degrees) {
        a = AddVertex(s, 3, 0);
        b = AddVertex(s, 3 * std::cos(degrees * kPi / 180), 3 * std::sin(degrees * kPi / 180));
        l1 = AddLine(s, o, a);
        l2 = AddLine(s, o, b);
    }
};

// Polar form of a label point: its angle picks the sector, and its distance `r` from the origin
// becomes the radius of the dimension arc.
gsl_Point At(double degrees, double r = 2.0) {
    return gsl_Point(r * std::cos(degrees * kPi / 180), r * std::sin(degrees * kPi / 180), 0);
}

}  // namespace

// The label point chooses which of the four sectors between the two lines is measured. With d1 and
// d2 as the line directions, the first quadrant lies between +d1 and +d2, the second between +d1
// and -d2, the third between -d1 and -d2, the fourth between -d1 and +d2.
TEST(SkcDimAng, QuadrantsAndValues) {
    Corner right(90);
    const struct {
        gsl_Point label;
        skc_DimAngShapeType shape;
        double value;
    } square[] = {{{1, 1, 0}, skc_DimAngShapeType::FIRSTQUAD, 90},
                  {{1, -1, 0}, skc_DimAngShapeType::SECONDQUAD, 90},
                  {{-1, -1, 0}, skc_DimAngShapeType::THIRDQUAD, 90},
                  {{-1, 1, 0}, skc_DimAngShapeType::FOURTHQUAD, 90}};
    for (const auto& c : square) {
        skc_DimAng d(*right.l1, *right.l2, c.label, false);
        EXPECT_EQ(d.GetShape(), c.shape) << c.label;
        EXPECT_NEAR(d.GetValue(), c.value, 1e-12) << c.label;
        // The text offset of an angle is the distance from apex to label, here from (0, 0) to a
        // point at (±1, ±1).
        EXPECT_NEAR(d.GetTextOffset(), std::sqrt(2.0), 1e-12);
    }

    Corner sixty(60);
    // Opposite sectors are equal and neighbours add up to 180: lines at 0 and 60 degrees give 60
    // and 120 in turn. The right angle above can't tell a sector from its neighbour by value.
    const double expected[4] = {60, 120, 60, 120};
    const double middles[4] = {30, -60, 210, 120};  // one label inside each sector
    for (int q = 0; q < 4; ++q) {
        skc_DimAng d(*sixty.l1, *sixty.l2, At(middles[q]), false);
        // Relies on the quadrant enumerators being numbered 0 to 3 in the order first to fourth.
        EXPECT_EQ(static_cast<int>(d.GetShape()), q);
        EXPECT_NEAR(d.GetValue(), expected[q], 1e-9) << q;
        // The same sectors seen from the other line (it turns clockwise to the first).
        skc_DimAng r(*sixty.l2, *sixty.l1, At(middles[q]), false);
        EXPECT_TRUE(r.IsClockwise());
        EXPECT_NEAR(r.GetValue(), expected[q], 1e-9) << q;
    }
    // The label is 4 from the apex but the lines are 3 long, so the arc ends lie beyond the lines
    // and an extension has to bridge from 3 to 4.
    skc_DimAng first(*sixty.l1, *sixty.l2, At(30, 4), false);
    EXPECT_TRUE(first.GetApex().IsOn(gsl_Point(0, 0, 0)));
    EXPECT_TRUE(first.ArcEnd1().IsOn(gsl_Point(4, 0, 0)));
    EXPECT_TRUE(first.ArcEnd2().IsOn(At(60, 4)));
    EXPECT_TRUE(first.ExtensionStart1().IsOn(gsl_Point(3, 0, 0)));  // beyond the line: its end
    EXPECT_FALSE(first.IsClockwise());

    // Parallel lines: no apex, the value stays 0 and the label unplaced.
    skc_Vertex* p = AddVertex(sixty.s, 0, 1);
    skc_Vertex* q = AddVertex(sixty.s, 5, 1);
    skc_Line* parallel = AddLine(sixty.s, p, q);
    skc_DimAng none(*sixty.l1, *parallel, gsl_Point(1, 2, 0), false);
    EXPECT_EQ(none.GetValue(), 0.0);
    EXPECT_EQ(none.GetTextOffset(), 0.0);
}

// The dimension holds degrees of the chosen sector, the solver a directed angle in radians from
// the first line to the second. Second and fourth quadrants use one reversed direction, so the
// supplement is passed on; a clockwise pair then takes the result from 2 pi.
TEST(SkcDimAng, SolverAngles) {
    Corner c(30);
    skc_DimAng first(*c.l1, *c.l2, At(15), false);
    EXPECT_NEAR(first.GetSolverValue(), kPi / 6, 1e-12);
    skc_DimAng second(*c.l1, *c.l2, At(-80), false);  // 150 degrees; set to 30
    // SetValue changes the number without moving the lines, so the sector is still drawn at 150
    // degrees while the solver is asked for 180 - 30 = 150 between the undirected lines' own
    // directions.
    second.SetValue(30);
    EXPECT_NEAR(second.GetSolverValue(), kPi - kPi / 6, 1e-12);
    skc_DimAng firstCw(*c.l2, *c.l1, At(15), false);
    EXPECT_TRUE(firstCw.IsClockwise());
    EXPECT_NEAR(firstCw.GetSolverValue(), 2 * kPi - kPi / 6, 1e-12);
    skc_DimAng secondCw(*c.l2, *c.l1, At(100), false);  // between +d1 (30) and -d2 (180)
    secondCw.SetValue(30);
    EXPECT_EQ(secondCw.GetShape(), skc_DimAngShapeType::SECONDQUAD);
    // Both rules at once: the supplement of 30 is 150 degrees, and the clockwise turn makes it 360
    // - 150 = 210.
    EXPECT_NEAR(secondCw.GetSolverValue(), 2 * kPi - (kPi - kPi / 6), 1e-12);

    // Back and forth gives the degrees again in every quadrant and orientation.
    const double labels[4] = {15, -80, 200, 100};
    for (int q = 0; q < 4; ++q)
        for (bool reversed : {false, true}) {
            skc_DimAng d(reversed ? *c.l2 : *c.l1, reversed ? *c.l1 : *c.l2, At(labels[q]), false);
            // The values 0.5 and 179.5 come close to both ends of the range. At 90 an angle equals
            // its supplement, so that value alone would not show a missed conversion.
            for (double x : {0.5, 30.0, 90.0, 135.0, 179.5})
                EXPECT_NEAR(d.SolverToDegrees(d.DegreesToSolver(x)), x, 1e-9) << q << " " << reversed << " " << x;
            d.SetValueFromSolver(d.DegreesToSolver(42.0));
            EXPECT_NEAR(d.GetValue(), 42.0, 1e-9);
        }
}

TEST(SkcDimAng, LabelMovesAndTheDimensionArc) {
    Corner c(90);
    auto* d = AddDim(c.s, new skc_DimAng(*c.l1, *c.l2, gsl_Point(1, 1, 0), false));
    // The label goes from (1, 1) to (2, -2), which lies between +x and -y.
    d->SetTextPosition(gsl_Point(2, -2, 0));  // free: follows into the second quadrant
    EXPECT_EQ(d->GetShape(), skc_DimAngShapeType::SECONDQUAD);

    // Bound to a parameter, the quadrant stays: nothing changes.
    auto* p = new skc_Parameter("corner", d->GetID());
    ASSERT_TRUE(c.s.AddParameter(p, ""));
    p->RecoverPointersFromIds(c.s);
    const double offset = d->GetTextOffset();
    // (3, 3) would be in the first quadrant. The move is refused as a whole: the offset keeps its
    // old value as well, and the label is not merely pulled back into its sector.
    d->SetTextPosition(gsl_Point(3, 3, 0));
    EXPECT_EQ(d->GetShape(), skc_DimAngShapeType::SECONDQUAD);
    EXPECT_EQ(d->GetTextOffset(), offset);
    d->SetTextPosition(gsl_Point(1, -3, 0));  // within its quadrant it still moves
    // The distance from the apex to (1, -3) is the root of 1 + 9.
    EXPECT_NEAR(d->GetTextOffset(), std::sqrt(10.0), 1e-12);

    // Above 180 degrees the label stays where it is.
    skc_DimAng big(*c.l1, *c.l2, gsl_Point(1, 1, 0), false);
    big.SetValue(270);
    // The point lies in the third quadrant, but at 270 degrees neither the shape nor the offset,
    // still the root of 2, may change.
    big.SetTextPosition(gsl_Point(-5, -1, 0));
    EXPECT_EQ(big.GetShape(), skc_DimAngShapeType::FIRSTQUAD);
    EXPECT_NEAR(big.GetTextOffset(), std::sqrt(2.0), 1e-12);

    // The dimension arc: a quarter of radius 2 about the apex, within the room asked for.
    skc_DimAng arc(*c.l1, *c.l2, gsl_Point(std::sqrt(2.0), std::sqrt(2.0), 0), false);
    // NmrArcDisplayPoints gives room in points, so the buffer takes three doubles for each.
    // GetArcDisplayPoints returns the number of doubles written, which is why the loop steps by 3
    // and the limit is the buffer's size.
    std::vector<double> points(3 * static_cast<std::size_t>(arc.NmrArcDisplayPoints()));
    const int n = arc.GetArcDisplayPoints(points.data(), c.s);
    // More than 6 doubles means more than two points, so the arc is really subdivided.
    ASSERT_GT(n, 6);
    ASSERT_LE(n, static_cast<int>(points.size()));
    for (int i = 0; i < n; i += 3) EXPECT_NEAR(std::hypot(points[i], points[i + 1]), 2.0, 1e-9) << i / 3;
    gsl_Vector t;
    arc.GetArcTangent(At(45), t);
    // The tangent at 45 degrees runs along (-1, 1) or (1, -1); the absolute value accepts either
    // sense.
    EXPECT_NEAR(std::fabs(t.GetX()), std::sqrt(0.5), 1e-9);

    // A label on the apex: the arc collapses to its two ends.
    skc_DimAng flat(*c.l1, *c.l2, gsl_Point(0, 0, 0), false);
    // Even with radius 0 the announced room must hold two points, that is 6 doubles, because both
    // ends are still written.
    std::vector<double> two(3 * static_cast<std::size_t>(flat.NmrArcDisplayPoints()), -1.0);
    ASSERT_GE(two.size(), 6u);
    EXPECT_EQ(flat.GetArcDisplayPoints(two.data(), c.s), 6);
    arc.SetReference(true);
    // A reference dimension puts its label in brackets. The second argument is the number of
    // decimals, and the two escaped bytes are the UTF-8 form of the degree-like sign º.
    EXPECT_EQ(arc.GetLabelText(c.s, 1, false), "( 90.0\xC2\xBA )");
    arc.SetReference(false);
    EXPECT_EQ(arc.GetLabelText(c.s, 0, false), "90\xC2\xBA");
}

// A radial label is kept as a leader angle about the centre and an offset counted from the curve.
// The circle has its centre at (1, 1) and passes through (1, 6), so its radius is 5.
TEST(SkcDimRad, LeadersValuesAndLabels) {
    skc_Sketch s;
    skc_Vertex* c = AddVertex(s, 1, 1);
    skc_Vertex* top = AddVertex(s, 1, 6);
    skc_Circle* circle = AddCurve(s, new skc_Circle(*c, *top));
    // A label right on the centre gives no direction, and the leader falls back to 45 degrees.
    skc_DimRad onCentre(*circle, gsl_Point(1, 1, 0), skc_DimRadDimType::RADIUS, false);
    EXPECT_NEAR(onCentre.GetLeaderAngle(), kPi / 4, 1e-15);
    skc_DimRad diameter(*circle, gsl_Point(1, 9, 0), skc_DimRadDimType::DIAMETER, false);
    // GetValue gives the radius, 5, for this DIAMETER dimension too, and its label prints the same
    // number.
    EXPECT_EQ(diameter.GetValue(), 5.0);
    // The label is 8 from the centre and the curve 5, which leaves 3.
    EXPECT_NEAR(diameter.GetTextOffset(), 3.0, 1e-12);
    EXPECT_TRUE(diameter.GetCurvePoint().IsOn(gsl_Point(1, 6, 0)));
    EXPECT_EQ(diameter.GetLabelText(s, 2, false), "5.00");
    gsl_Point e1, e2, anchor, p3, p4;
    EXPECT_FALSE(diameter.GetExtensionLines(3, e1, e2, p3, p4));
    int code = 0;
    diameter.GetLeaderPoints(3, e1, e2, anchor, code);
    EXPECT_TRUE(anchor.IsOn(gsl_Point(1, 10, 0)));
    EXPECT_EQ(code, 1);
    // Scaling takes the offset along with the value, 5 to 10 and 3 to 6, so the label keeps its
    // proportion to the curve.
    diameter.Scale(2.0);
    EXPECT_EQ(diameter.GetValue(), 10.0);
    EXPECT_NEAR(diameter.GetTextOffset(), 6.0, 1e-12);
    // Maps (x, y) to (-y, x), so the leader turns from +y, angle pi / 2, to -x, angle pi.
    double turn[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // a quarter turn
    diameter.Transform(gsl_Matrix(turn));
    EXPECT_NEAR(diameter.GetLeaderAngle(), kPi, 1e-12);

    // An arc's label outside its sweep swings to the middle direction at the same distance.
    skc_Vertex* a = AddVertex(s, 6, 1);
    // A quarter arc about (1, 1) from direction 0 to direction pi / 2, so its middle direction is
    // pi / 4. The constructor takes start, end, centre.
    skc_Arc* arc = AddCurve(s, new skc_Arc(*a, *top, *c, skc_ArcType::CENTERSTARTEND, true));
    skc_DimRad outside(*arc, gsl_Point(1, -7, 0), skc_DimRadDimType::RADIUS, false);
    EXPECT_NEAR(outside.GetLeaderAngle(), kPi / 4, 1e-12);
    // The label was given at (1, -7), 8 below the centre; after the swing it is still 8 away.
    EXPECT_NEAR(outside.GetTextPosition().GetDistance(c->Coords()), 8.0, 1e-12);
    EXPECT_NEAR(outside.GetValue(), 5.0, 1e-12);
    skc_DimRad inside(*arc, gsl_Point(1 + 4 * std::cos(0.3), 1 + 4 * std::sin(0.3), 0), skc_DimRadDimType::RADIUS, true);
    EXPECT_NEAR(inside.GetLeaderAngle(), 0.3, 1e-12);
    // The offset is signed: a label 4 from the centre of a radius-5 arc lies inside the curve, at
    // 4 - 5 = -1.
    EXPECT_NEAR(inside.GetTextOffset(), -1.0, 1e-12);
    EXPECT_EQ(inside.GetLabelText(s, 1, false), "( 5.0 )");

    // Ellipse radii: labels, and a reference major radius that follows the ellipse.
    skc_Vertex* ec = AddVertex(s, 20, 0);
    skc_Vertex* es = AddVertex(s, 24, 0);
    skc_Vertex* ee = AddVertex(s, 24, 0);
    // Start and end vertex have the same place, which closes the ellipse. The major axis vector is
    // 4 long and the ratio 0.5 makes the minor radius 2.
    skc_Ellipse* ellipse = AddCurve(s, new skc_Ellipse(*ec, *es, *ee, gsl_Vector(4, 0, 0), 0.5, false));
    skc_DimRad major(*ellipse, gsl_Point(20, 5, 0), skc_DimRadDimType::MAJOR_RADIUS, true);
    skc_DimRad minor(*ellipse, gsl_Point(20, 5, 0), skc_DimRadDimType::MINOR_RADIUS, false);
    EXPECT_EQ(major.GetValue(), 4.0);
    EXPECT_EQ(minor.GetValue(), 2.0);
    EXPECT_TRUE(minor.GetCurvePoint().IsOn(gsl_Point(20, 2, 0))) << minor.GetCurvePoint();
    // The label is 5 above the centre and the minor radius ends at 2, so the offset is 3.
    EXPECT_NEAR(minor.GetTextOffset(), 3.0, 1e-9);
    // On an ellipse a capital R marks the major radius and a small r the minor one, inside the
    // brackets of a reference dimension.
    EXPECT_EQ(major.GetLabelText(s, 1, false), "( R4.0 )");
    EXPECT_EQ(minor.GetLabelText(s, 1, false), "r2.0");
    ellipse->SetMajorRadius(6.0);
    ellipse->UpdateFromSolver();
    // A reference dimension reports that it is out of date and takes the new radius in Update. A
    // driving one holds the value it asks of the solver, so Update must not overwrite it.
    EXPECT_TRUE(major.NeedsUpdate());
    major.Update();
    minor.Update();
    EXPECT_EQ(major.GetValue(), 6.0);
    EXPECT_EQ(minor.GetValue(), 2.0);  // driving: kept

    // A curve of another kind leaves the dimension unplaced.
    skc_Line* l = AddLine(s, c, a);
    skc_DimRad line(*l, gsl_Point(3, 3, 0), skc_DimRadDimType::RADIUS, false);
    EXPECT_EQ(line.GetValue(), 0.0);
    // The geometry kind -1 goes with a value of 0 for a curve that has no radius to measure.
    EXPECT_EQ(line.GeometryKind(), -1);
}

// Calls the solver's callbacks directly through the function table. None of the dimensions is
// entered in the solver, so kind and value must come from the dimension object alone.
TEST(SkcDim, SolverSlotsOfAngularAndRadialKinds) {
    skc_Sketch s;
    // The order counts: the table is cleared, then filled from the sketch's solver system, and
    // last handed to skc_FillFrustumFunctions, whose callbacks are read from the slots below.
    DCM_frustum_functions t{};
    DCM_enquire_frustum_functions(s.GetDcmSystem(), &t);
    skc_FillFrustumFunctions(t);
    Corner c(30);
    skc_Vertex* ec = AddVertex(s, 0, 0);
    skc_Vertex* es = AddVertex(s, 4, 0);
    skc_Ellipse ellipse(*ec, *es, *es, gsl_Vector(4, 0, 0), 0.5, false);
    skc_Circle circle(*ec, *es);
    skc_DimAng angle(*c.l1, *c.l2, At(15), false);
    skc_DimRad radius(circle, gsl_Point(9, 9, 0), skc_DimRadDimType::DIAMETER, false);
    skc_DimRad ellipseRadius(ellipse, gsl_Point(9, 9, 0), skc_DimRadDimType::RADIUS, false);
    skc_DimRad major(ellipse, gsl_Point(9, 9, 0), skc_DimRadDimType::MAJOR_RADIUS, false);
    skc_DimRad minor(ellipse, gsl_Point(9, 9, 0), skc_DimRadDimType::MINOR_RADIUS, false);
    // The dimensions are held as skc_Relation pointers, so the callbacks receive the address of
    // that base and not of the derived class.
    const struct {
        skc_Relation* d;
        int kind;
        double value;
    } cases[] = {{&angle, 1, kPi / 6}, {&radius, 3, 4}, {&ellipseRadius, 3, ellipseRadius.GetValue()},
                 {&major, 10, 4},      {&minor, 11, 2}};
    for (const auto& k : cases) {
        EXPECT_EQ(reinterpret_cast<DCM_d_kind_fn>(t.slot[13])(k.d), k.kind);
        EXPECT_NEAR(reinterpret_cast<DCM_d_value_fn>(t.slot[14])(k.d), k.value, 1e-12);
        // The -7 is a marker: the direction callback returns 0 for these kinds and must leave the
        // output as it was.
        double out[2] = {-7, -7};
        EXPECT_EQ(reinterpret_cast<DCM_d_direction_fn>(t.slot[19])(k.d, out), 0);
        EXPECT_EQ(out[0], -7.0);
    }
}

// Three separate groups, a rectangle, an arc and an ellipse, are solved in one system. Each is
// anchored by a fixed vertex, so its dimensions determine the size and an unwanted movement in
// another group can be seen.
TEST(SkcDim, OneSketchDrivenByEveryKind) {
    skc_Sketch s;
    // The fixed construction line gives the rectangle its direction: l[0] is made parallel to it,
    // and with v[0] fixed the rectangle can neither turn nor shift.
    skc_ConstructionLine* x = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(20, 0, 0));
    Constrain(s, new skc_Constraint(x, skc_ConstraintType::FIXED));
    // The corners are slightly off square on purpose, so the solve has to straighten the shape as
    // well as size it.
    const gsl_Point corners[4] = {{0, 0, 0}, {9, 0.5, 0}, {9.5, 6, 0}, {0.2, 5, 0}};
    const Rectangle r = AddRectangle(s, corners);
    Constrain(s, new skc_Constraint(r.v[0], skc_ConstraintType::FIXED));
    Constrain(s, r.l[0], x, skc_ConstraintType::PARALLEL);
    auto* width = AddDim(s, new skc_DimHor(*r.v[0], *r.v[1], gsl_Point(5, -3, 0), false));
    auto* height = AddDim(s, new skc_DimVer(*r.v[1], *r.v[2], gsl_Point(13, 3, 0), false));

    // An arc about a fixed centre, its ends held on it.
    skc_Vertex* ac = AddVertex(s, 30, 0);
    skc_Vertex* a1 = AddVertex(s, 34, 0);
    skc_Vertex* a2 = AddVertex(s, 30, 4);
    skc_Arc* arc = AddCurve(s, new skc_Arc(*a1, *a2, *ac, skc_ArcType::CENTERSTARTEND, true));
    Constrain(s, new skc_Constraint(ac, skc_ConstraintType::FIXED));
    // The solver needs the ties between a curve and its vertices spelled out: centre concentric
    // with the arc, both ends on it. Without them a new radius would leave the end vertices
    // behind.
    Constrain(s, ac, arc, skc_ConstraintType::CONCENTRIC, true);
    Constrain(s, a1, arc, skc_ConstraintType::COINCIDENT, true);
    Constrain(s, a2, arc, skc_ConstraintType::COINCIDENT, true);
    auto* arcRadius = AddDim(s, new skc_DimRad(*arc, gsl_Point(35, 5, 0), skc_DimRadDimType::RADIUS, false));

    // A closed ellipse about a fixed centre.
    skc_Vertex* ec = AddVertex(s, 60, 0);
    skc_Vertex* es = AddVertex(s, 64, 0);
    skc_Vertex* ee = AddVertex(s, 64, 0);
    skc_Ellipse* ellipse = AddCurve(s, new skc_Ellipse(*ec, *es, *ee, gsl_Vector(4, 0, 0), 0.5, false));
    Constrain(s, new skc_Constraint(ec, skc_ConstraintType::FIXED));
    Constrain(s, ec, ellipse, skc_ConstraintType::CONCENTRIC, true);
    Constrain(s, es, ellipse, skc_ConstraintType::COINCIDENT, true);
    Constrain(s, ee, ellipse, skc_ConstraintType::COINCIDENT, true);
    // Holds the two end vertices together, so the ellipse stays closed when its radii change.
    Constrain(s, es, ee, skc_ConstraintType::COINCIDENT, true);
    auto* major = AddDim(s, new skc_DimRad(*ellipse, gsl_Point(60, 9, 0), skc_DimRadDimType::MAJOR_RADIUS, false));
    auto* minor = AddDim(s, new skc_DimRad(*ellipse, gsl_Point(60, 9, 0), skc_DimRadDimType::MINOR_RADIUS, false));

    // All five values are set before a single Evaluate, so one solve has to satisfy them together.
    width->SetValue(12);
    height->SetValue(7);
    arcRadius->SetValue(6);
    major->SetValue(5);
    minor->SetValue(3);
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    // v[2] is the corner opposite the fixed origin, so its coordinates are the width and the
    // height themselves.
    EXPECT_NEAR(r.v[2]->Coords().X(), 12, 1e-9);
    EXPECT_NEAR(r.v[2]->Coords().Y(), 7, 1e-9);
    EXPECT_NEAR(arc->Radius(), 6, 1e-9);
    EXPECT_NEAR(a2->Coords().GetDistance(ac->Coords()), 6, 1e-9);
    EXPECT_NEAR(ellipse->MajorRadius(), 5, 1e-9);
    EXPECT_NEAR(ellipse->MinorRadius(), 3, 1e-9);
    EXPECT_TRUE(ellipse->IsPointOn(es->Coords()));
    // The label follows the curve: its distance from the centre is the new radius plus the offset.
    EXPECT_NEAR(arcRadius->GetTextPosition().GetDistance(ac->Coords()), 6 + arcRadius->GetTextOffset(), 1e-9);

    // Each new value moves only what depends on it.
    const auto snapshot = [&] {
        // The order fixes the indices used in the steps: 0 to 3 are the rectangle's corners, 4 and
        // 5 the arc's ends, 6 the ellipse's start vertex.
        std::vector<gsl_Point> points;
        for (skc_Vertex* v : {r.v[0], r.v[1], r.v[2], r.v[3], a1, a2, es}) points.push_back(v->Coords());
        return points;
    };
    struct Step {
        skc_Dim* dim;
        double value;
        std::vector<int> moving;  // indices into the snapshot
    };
    // The width moves the two corners away from v[0] in x, the height the two away from it in y.
    // The ellipse's start vertex lies at the end of the major axis, so the major radius moves it,
    // while the minor radius moves none of the watched points.
    const Step steps[] = {{width, 15, {1, 2}}, {height, 4, {2, 3}}, {arcRadius, 2, {4, 5}}, {major, 7, {6}},
                          {minor, 1, {}}};
    // Each step starts from the result of the one before, and earlier values stay in force.
    for (const Step& step : steps) {
        const std::vector<gsl_Point> before = snapshot();
        step.dim->SetValue(step.value);
        ASSERT_TRUE(s.Evaluate(skc_FullEvaluation)) << step.value;
        const std::vector<gsl_Point> after = snapshot();
        for (int i = 0; i < static_cast<int>(before.size()); ++i) {
            const bool moves = std::find(step.moving.begin(), step.moving.end(), i) != step.moving.end();
            // Compares both ways: a point that should stay but moves fails, and so does one that
            // should move but stays.
            EXPECT_EQ(!before[static_cast<std::size_t>(i)].IsOn(after[static_cast<std::size_t>(i)], 1e-9), moves)
                << "step " << step.value << " point " << i;
        }
    }
    // After the last step all five new values must hold at once, so no step has undone an earlier
    // one.
    EXPECT_NEAR(arc->Radius(), 2, 1e-9);
    EXPECT_NEAR(ellipse->MajorRadius(), 7, 1e-9);
    EXPECT_NEAR(ellipse->MinorRadius(), 1, 1e-9);
    EXPECT_NEAR(r.v[2]->Coords().X(), 15, 1e-9);
    EXPECT_NEAR(r.v[2]->Coords().Y(), 4, 1e-9);
}

// Checks that the solver turns the line the right way, in the sector the label chose, and not to a
// mirrored solution with the same angle.
TEST(SkcDimAng, DrivesTheSecondLineInItsQuadrant) {
    // The first line fixed along +x, the second turning about their common vertex.
    const struct {
        double start;  // degrees of the second line before the solve
        double label;  // degrees of the label point
        bool reversed;  // the second line handed over first
        double value;
        // In the second case the line points to 130, so its reverse points to -50, and the label
        // at -20 lies between +x and that reverse. Setting 30 brings the reverse to -30 and the
        // line itself to 150.
        double expected;  // the second line's direction after the solve, degrees
    } cases[] = {{50, 25, false, 30, 30}, {130, -20, false, 30, 150}, {-50, -25, false, 30, -30},
                 {50, 25, true, 20, 20}};
    for (const auto& c : cases) {
        skc_Sketch s;
        skc_Vertex* o = AddVertex(s, 0, 0);
        skc_Vertex* a = AddVertex(s, 4, 0);
        skc_Vertex* b = AddVertex(s, 4 * std::cos(c.start * kPi / 180), 4 * std::sin(c.start * kPi / 180));
        skc_Line* l1 = AddLine(s, o, a);
        skc_Line* l2 = AddLine(s, o, b);
        // Ties both end vertices to each line, so that turning the line takes its vertices along.
        for (skc_Line* l : {l1, l2})
            for (int i = 0; i < 2; ++i) Constrain(s, l->GetVertex(i), l, skc_ConstraintType::COINCIDENT, true);
        Constrain(s, new skc_Constraint(o, skc_ConstraintType::FIXED));
        // With `o` and `a` fixed, the first line can't move and the second has to do all the
        // turning.
        Constrain(s, new skc_Constraint(a, skc_ConstraintType::FIXED));
        auto* d = AddDim(s, c.reversed ? new skc_DimAng(*l2, *l1, At(c.label), false)
                                       : new skc_DimAng(*l1, *l2, At(c.label), false));
        d->SetValue(c.value);
        ASSERT_TRUE(s.Evaluate(skc_FullEvaluation)) << c.start;
        // The length of l2 is left free, so its direction is compared and not the place of `b`.
        // atan2 gives -180 to 180, which is why the third case expects -30 and not 330.
        const double got = std::atan2(b->Coords().Y(), b->Coords().X()) * 180 / kPi;
        EXPECT_NEAR(got, c.expected, 1e-7) << c.start << " " << c.label;
        EXPECT_NEAR(d->GetValue(), c.value, 1e-9);
    }
}

}  // namespace CAE_TEST_FILE
