// Centre lines and twist centres: which candidate is unique or taken, the one-side test of the
// section, flags set by taking, the analytic rigid check and a profile point off a line.
#include <string>

#include <gtest/gtest.h>

#include "app/gsl/gsl_References.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

using F = gml_BaseSketch::Failure;

// Bundles a sketch with a factory working on it. The factory is given the address of s, so s has
// to be declared before f, and a copied Fixture would hold a factory tied to the first sketch.
struct Fixture {
    skc_Sketch s;
    // The check as a feature reaches it: the sketch interface's section check.
    bool Check(atr_String& message, bool needCenterLine) {
        gml_BaseSketch& asked = s;
        return asked.CheckSection(message, needCenterLine);
    }
    skc_GeomFactory f{&s, skc_NotBackground};
    int Line(double x0, double y0, double x1, double y1) {
        const int id = f.CreateLine(gsl_Point(x0, y0, 0), gsl_Point(x1, y1, 0), skc_DrawType::FG, false);
        // EXPECT is used because GoogleTest's ASSERT macros return without a value, which a
        // function returning int does not allow.
        EXPECT_GE(id, 0);
        return id;
    }
    skc_ConstructionLine* Cons(double x0, double y0, double x1, double y1) {
        return AddConstructionLine(s, gsl_Point(x0, y0, 0), gsl_Point(x1, y1, 0));
    }
};

}  // namespace

TEST(SkcCentreLine, UniquenessAndTakingTheLowerCandidate) {
    Fixture t;
    // Two unflagged candidates pass through the origin, one along y and one along y = x. The
    // section's points (2, 1), (4, 1) and (4, 3) lie wholly to one side of both, so the section
    // does not settle the choice; the line made first is taken.
    skc_ConstructionLine* axis = t.Cons(0, 0, 0, 1);
    skc_ConstructionLine* other = t.Cons(0, 0, 1, 1);
    t.Line(2, 1, 4, 1);
    t.Line(4, 1, 4, 3);
    F failure = F::NoFailure;
    EXPECT_FALSE(t.s.IsUniqueCenterLine(&failure));
    EXPECT_EQ(failure, F::SeveralCenterLineCandidates);

    gsl_Point a, b;
    bool side = true;
    ASSERT_TRUE(t.s.MakeCenterLine(a, b, side, &failure, false));
    // Seen along an upward line, x > 0 is the right-hand side, which gives false. If b lies below
    // a the direction is reversed, the section is on the left and the answer is true.
    EXPECT_EQ(failure, F::NoFailure);
    // The section lies in x > 0: on the negative side when the sheet's clipped line runs down.
    EXPECT_EQ(side, b.Y() < a.Y());
    EXPECT_TRUE(axis->IsCenterLine());
    EXPECT_FALSE(other->IsCenterLine());
    // Clipped to the sheet: both points on x = 0, far apart.
    EXPECT_NEAR(a.X(), 0.0, 1e-9);
    EXPECT_NEAR(b.X(), 0.0, 1e-9);
    EXPECT_GT(std::fabs(a.Y() - b.Y()), 1.0);
    // Both lines are still there, but one now carries the flag, and a single flagged line settles
    // the question.
    EXPECT_TRUE(t.s.IsUniqueCenterLine(&failure));
    EXPECT_EQ(failure, F::NoFailure);

    other->SetCenterLine(true);
    EXPECT_FALSE(t.s.IsUniqueCenterLine(&failure));
    EXPECT_EQ(failure, F::SeveralFlaggedCenterLines);
    // The failure pointer may be null, and the answer is the same without it.
    EXPECT_FALSE(t.s.IsUniqueCenterLine(nullptr));
}

TEST(SkcCentreLine, MissingCandidates) {
    Fixture t;
    t.Line(2, 1, 4, 1);
    F failure = F::NoFailure;
    gsl_Point a, b;
    bool side = false;
    EXPECT_FALSE(t.s.IsUniqueCenterLine(&failure));
    EXPECT_EQ(failure, F::NoCenterLine);
    EXPECT_FALSE(t.s.MakeCenterLine(a, b, side, &failure, false));
    EXPECT_EQ(failure, F::NoCenterLine);
    // This line is parallel to the vertical axis but 5 away from it. With the last argument true
    // the candidate has to lie on the axis, so the failure differs from having no candidate at
    // all, and the line stays unflagged.
    skc_ConstructionLine* off = t.Cons(5, 0, 5, 1);
    EXPECT_FALSE(t.s.MakeCenterLine(a, b, side, &failure, true));
    EXPECT_EQ(failure, F::NoCenterLineOnVerticalAxis);
    EXPECT_FALSE(off->IsCenterLine());
    // An internal construction line (the sketch's own axes) is no candidate.
    skc_ConstructionLine* internal = t.Cons(0, 0, 0, 1);
    // The line lies exactly on the vertical axis, so the internal flag is what disqualifies it.
    internal->SetInternal(true);
    EXPECT_FALSE(t.s.MakeCenterLine(a, b, side, &failure, true));
    EXPECT_EQ(failure, F::NoCenterLineOnVerticalAxis);
}

TEST(SkcCentreLine, TheSectionMustLieOnOneSide) {
    // The side is true for a section to the left of the upward direction (0, 1). Touching the line
    // at one vertex is allowed, but a section lying entirely on the line has no side and fails
    // just as a straddling one does.
    struct Case {
        const char* what;
        double x0, y0, x1, y1, x2, y2;
        bool ok, side;
    } cases[] = {
        {"right of the line", 1, 0, 2, 0, 2, 1, true, false},
        {"left of the line", -1, 0, -2, 0, -2, 1, true, true},
        {"touching at one vertex", 0, 0, 2, 0, 2, 1, true, false},
        {"straddling", -1, 0, 2, 0, 2, 1, false, false},
        {"on the line", 0, 0, 0, 2, 0, 3, false, false},
    };
    for (const Case& c : cases) {
        Fixture t;
        t.Line(c.x0, c.y0, c.x1, c.y1);
        t.Line(c.x1, c.y1, c.x2, c.y2);
        // Construction geometry never counts as section.
        t.Cons(-7, -7, -6, -6);
        F failure = F::NoFailure;
        // Starting from the opposite of the expected value shows that a successful call really
        // sets the side.
        bool side = !c.side;
        EXPECT_EQ(t.s.TestValidCenterLine(gsl_Point(0, 0, 0), gsl_Point(0, 1, 0), side, &failure), c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(side, c.side) << c.what;
        else
            EXPECT_EQ(failure, F::SectionAcrossCenterLine) << c.what;
    }
    // Without geometry there is nothing to take a side from, and the call reports the same failure
    // as for a straddling section.
    skc_Sketch empty;
    bool side = false;
    F failure = F::NoFailure;
    EXPECT_FALSE(empty.TestValidCenterLine(gsl_Point(0, 0, 0), gsl_Point(0, 1, 0), side, &failure));
    EXPECT_EQ(failure, F::SectionAcrossCenterLine);
}

TEST(SkcCentreLine, TwistCentres) {
    // Flagged vertices take precedence over spots: one flagged vertex is unique even beside two
    // spots. Spots matter when no vertex is flagged, and then there must be exactly one.
    struct Case {
        int flagged, spots;
        bool unique;
        F failure;
    } cases[] = {
        {1, 2, true, F::NoFailure},
        {0, 2, false, F::SeveralTwistCenterSpots},
        {0, 0, false, F::NoTwistCenter},
        {2, 0, false, F::SeveralFlaggedTwistCenters},
        {0, 1, true, F::NoFailure},
    };
    for (const Case& c : cases) {
        skc_Sketch s;
        for (int i = 0; i < c.flagged; ++i) AddVertex(s, i, 5)->SetTwistCenter(true);
        for (int i = 0; i < c.spots; ++i) AddVertex(s, i, 9)->SetSpot(true);
        // No case expects this starting value, so each comparison below also proves that the call
        // has written a result, NoFailure included.
        F failure = F::WireConstructionFailed;
        EXPECT_EQ(s.IsUniqueTwistCenter(&failure), c.unique);
        EXPECT_EQ(failure, c.failure);
    }

    skc_Sketch s;
    // A plain vertex, neither a spot nor flagged, which must not compete with the spot made next.
    AddVertex(s, 1, 1);
    skc_Vertex* spot = AddVertex(s, 3, 4);
    spot->SetSpot(true);
    gsl_Point centre;
    F failure = F::WireConstructionFailed;
    ASSERT_TRUE(s.MakeTwistCenter(centre, &failure));
    EXPECT_EQ(failure, F::NoFailure);
    EXPECT_TRUE(centre.IsOn(gsl_Point(3, 4, 0)));
    // Taking the spot also flags it, and that is why a second spot does not make the answer
    // ambiguous further down.
    EXPECT_TRUE(spot->IsTwistCenter());
    // A second spot: the flagged one still wins.
    AddVertex(s, 7, 7)->SetSpot(true);
    EXPECT_TRUE(s.IsUniqueTwistCenter(&failure));
}

TEST(SkcCentreLine, AnalyticRigidCheck) {
    const std::string head =
        "An analytic rigid shell sketch may contain only lines,\ncircular arcs of less than 180 degrees, and "
        "parabolas.\n\n";
    {
        Fixture t;  // a half disc: a 180-degree arc closed by its diameter
        // The arc spans exactly 180 degrees and is already refused, so the limit itself is
        // excluded.
        ASSERT_GE(t.f.CreateArcCSE(gsl_Point(10, 0, 0), gsl_Point(-10, 0, 0), gsl_Point(0, 0, 0), true,
                                   skc_DrawType::FG, false),
                  0);
        t.Line(-10, 0, 10, 0);
        atr_String message;
        EXPECT_FALSE(t.Check(message, false));
        EXPECT_EQ(message.AsStdString(), head + "This sketch contains an arc greater than 180 degrees.");
    }
    // A spline through three points passes as a parabola, and one more point is enough to have it
    // refused. The line from (8, 0) to (2, 0) closes the section in both cases.
    for (int count : {3, 4}) {
        Fixture t;
        const gsl_Point three[] = {gsl_Point(2, 0, 0), gsl_Point(5, 3, 0), gsl_Point(8, 0, 0)};
        const gsl_Point four[] = {gsl_Point(2, 0, 0), gsl_Point(4, 3, 0), gsl_Point(6, 3, 0), gsl_Point(8, 0, 0)};
        ASSERT_GE(t.f.CreateSpline(count == 3 ? three : four, count, skc_DrawType::FG, false), 0);
        t.Line(8, 0, 2, 0);
        atr_String message;
        if (count == 3) {
            EXPECT_TRUE(t.Check(message, false));
            EXPECT_TRUE(message.IsEmpty());
            // The section that has just passed now fails purely because a centre line is demanded
            // and none exists yet.
            EXPECT_FALSE(t.Check(message, true));
            EXPECT_EQ(message.AsStdString(), "This sketch does not have a centerline.");
            t.Cons(0, 0, 0, 1)->SetCenterLine(true);
            // Clears the text of the failed check, so that a failure printed below shows what the
            // new call reported.
            message = atr_String();
            EXPECT_TRUE(t.Check(message, true)) << message.AsStdString();
        } else {
            EXPECT_FALSE(t.Check(message, false));
            EXPECT_EQ(message.AsStdString(),
                      head + "This sketch contains a spline that is not a parabola(the spline has more than three "
                             "vertices).");
        }
    }
    {
        Fixture t;  // a triangle with a side on the centre line
        // This side runs along x = 0, on the centre line flagged below. The rest of the triangle
        // stays at x >= 0, so the refusal comes from the side on the line, not from a section
        // across it.
        t.Line(0, 0, 0, 5);
        t.Line(0, 5, 4, 0);
        t.Line(4, 0, 0, 0);
        t.Cons(0, -1, 0, 1)->SetCenterLine(true);
        atr_String message;
        EXPECT_FALSE(t.Check(message, true));
        EXPECT_EQ(message.AsStdString(), "An analytic rigid part sketch cannot have entities which lie on the centerline.");
    }
}

TEST(SkcCentreLine, PointOffLineFromInsideACurvedCoedge) {
    Fixture t;
    ASSERT_GE(t.f.CreateArcCSE(gsl_Point(10, 0, 0), gsl_Point(-10, 0, 0), gsl_Point(0, 0, 0), true, skc_DrawType::FG,
                               false),
              0);
    t.Line(-10, 0, 10, 0);
    gsl_StLine xAxis;
    xAxis.SetPointOn(gsl_Point(0, 0, 0));
    xAxis.SetDirection(gsl_Vector(1, 0, 0));
    gsl_Point p;
    // The ends of the arc and of its diameter all have y = 0 and lie on the given line, so no end
    // point will do. The point has to come from the interior of the arc, on the circle of radius
    // 10, hence the sum of squares of 100.
    ASSERT_TRUE(t.s.PointOffLine(xAxis, p));
    EXPECT_GT(std::fabs(p.Y()), 1.0);
    EXPECT_NEAR(p.X() * p.X() + p.Y() * p.Y(), 100.0, 1e-6);
    // Searching for the point must not leave profiles behind in the sketch.
    EXPECT_EQ(t.s.NmrProfiles(), 0);

    // The line y = 5 misses the ends of both curves, so an end point is good enough and the result
    // has y = 0.
    gsl_StLine other;
    other.SetPointOn(gsl_Point(0, 5, 0));
    other.SetDirection(gsl_Vector(1, 0, 0));
    ASSERT_TRUE(t.s.PointOffLine(other, p));
    EXPECT_NEAR(p.Y(), 0.0, 1e-9);  // an end of the first coedge

    skc_Sketch empty;
    EXPECT_FALSE(empty.PointOffLine(xAxis, p));
}

}  // namespace CAE_TEST_FILE
