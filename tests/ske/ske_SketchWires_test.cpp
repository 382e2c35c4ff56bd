// Wires and shells of the old sketch's profiles through the kernel, and the choice of its centre
// line and twist centre.
#include <cmath>
#include <memory>
#include <numbers>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "app/gsl/gsl_Matrix.h"
#include "cax/impl/cax_GslConvert.h"
#include "fixtures/model_start.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "ske/impl/ske_Spot.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
using F = gml_BaseSketch::Failure;

// Twice-signed area (halved) of the coedges in their own sense, sampled along each coedge:
// positive when they run counter-clockwise about +z. Coedges near `centre` within `radius`
// count into `inner`, the others into `outer`.
void CoedgeAreas(const cax_ENTITY_LIST& coedges, const gsl_Point& centre, double radius, double& outer,
                 double& inner) {
    // Both sums are cleared first because a failing ASSERT leaves just this function, and the
    // calling test goes on to read them.
    outer = inner = 0.0;
    for (int i = 0; i < coedges.count; ++i) {
        cax_COEDGE c = CaxCoedgeFromEntity(coedges.items[i]);
        double part = 0.0;
        cax_Point prev{}, p{};
        double t = 0.0;
        constexpr int kSteps = 64;
        for (int k = 0; k <= kSteps; ++k) {
            ASSERT_EQ(cax_Coedge_EvalPoint(&c, static_cast<double>(k) / kSteps, &p, &t), 0);
            // Each step adds the signed triangle between the origin and two neighbouring samples.
            // A single coedge's share means little; the sum round a closed loop is its area. For
            // the 10 by 10 square drawn counter-clockwise from the origin the sides add 0, 50, 50
            // and 0.
            if (k > 0) part += 0.5 * (prev.x * p.y - p.x * prev.y);
            prev = p;
        }
        // The last sample decides for the whole coedge. An end on the hole's circle is at most the
        // radius away, while the corners of the square lie about 7.07 from (5, 5).
        const bool near = std::hypot(p.x - centre.GetX(), p.y - centre.GetY()) < radius + 1e-6;
        (near ? inner : outer) += part;
    }
}

class SkeWires : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller_with_attributes(false); }
    // As a member the matrix outlives the sketches that the tests build on its address.
    const gsl_Matrix m_Identity;

    // The flag swaps the ends of each side but not the order in which the sides are created, so
    // the profile's direction changes and its table order does not.
    static void Rectangle(ske_Sketch& s, bool clockwise) {
        const gsl_Point c[4] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
        for (int i = 0; i < 4; ++i) {
            const gsl_Point& a = c[i];
            const gsl_Point& b = c[(i + 1) % 4];
            ASSERT_NE(clockwise ? s.CreateLine(b, a, FOREGROUND, 0) : s.CreateLine(a, b, FOREGROUND, 0), 0);
        }
    }
};

// Whatever way the outline is drawn and whichever figure comes first, the shell must come out as
// one face with two loops. The two low bits of the counter give the four combinations: 2, for
// instance, means counter-clockwise with the circle first.
TEST_F(SkeWires, ShellOfARectangleWithAHoleRunsOutsideCounterClockwiseAndInsideClockwise) {
    for (int drawn = 0; drawn < 4; ++drawn) {
        const bool clockwise = drawn & 1, circleFirst = drawn & 2;
        SCOPED_TRACE(testing::Message() << "clockwise " << clockwise << " circle first " << circleFirst);
        ske_Sketch s(&m_Identity, 100.0, -1.0);
        if (circleFirst) s.CreateCircle(P(5, 5), P(7, 5), FOREGROUND);
        Rectangle(s, clockwise);
        if (!circleFirst) s.CreateCircle(P(5, 5), P(5, 7), FOREGROUND);
        ASSERT_TRUE(s.MakeSection(nullptr));
        // Profiles count from 1 and their order depends on what was drawn first, so the rectangle
        // is recognised by its four sides. The circle is then the other number, 3 - rect.
        const int rect = s.NmrGeomsInProfile(1) == 4 ? 1 : 2;
        // ProfileArea carries the sign of the drawing direction; the clockwise rectangle gives
        // -100. The circle of radius 2 gives plus 4 pi in either case.
        EXPECT_NEAR(s.ProfileArea(rect), clockwise ? -100.0 : 100.0, 1e-9);
        EXPECT_NEAR(s.ProfileArea(3 - rect), 4.0 * std::numbers::pi, 1e-9);

        // The caller owns the returned geometry. The unique_ptr keeps it until the end of the
        // pass, because the body and faces asked for below belong to it.
        std::unique_ptr<gml_ToolGeometry> shell(s.ShellFromSketch());
        ASSERT_TRUE(shell && shell->OK()) << cax_GetErrorString();
        cax_BODY body = shell->GetCaxBody();
        cax_ENTITY whole = CaxEntity(body);
        cax_ENTITY_LIST faces{nullptr, 0};
        ASSERT_EQ(cax_Entity_GetFaces(&whole, &faces), 0);
        ASSERT_EQ(faces.count, 1);
        cax_FACE face = CaxFaceFromEntity(faces.items[0]);
        int loops = 0;
        cax_Face_CountLoops(&face, &loops);
        EXPECT_EQ(loops, 2);
        double area = 0.0;
        ASSERT_EQ(cax_Entity_GetArea(&whole, &area, 1e-6), 0);
        EXPECT_NEAR(area, 100.0 - 4.0 * std::numbers::pi, 1e-3);
        cax_ClearEntityList(&faces);

        // The wires as BuildShell orients them, each on its own.
        for (int p = 1; p <= 2; ++p) {
            const double a = s.ProfileArea(p);
            const bool odd = s.ProfileEnclosure(p) % 2 != 0;
            cax_BODY wire{nullptr};
            // An odd enclosure marks a hole. The wire is reversed when its sign does not suit its
            // role: a clockwise outline has a < 0 and an even enclosure, so it is turned; the
            // circle has a > 0 and an odd one, so it is turned to run clockwise.
            ASSERT_TRUE(s.BuildWires(p, wire, (a < 0) != odd, true));
            cax_ENTITY_LIST coedges{nullptr, 0};
            ASSERT_EQ(cax_Body_GetWireCoedges(&wire, &coedges), 0);
            double outer = 0.0, inner = 0.0;
            // With 64 steps round a circle of radius 2 the polygon has an area of about 12.546
            // against 12.566 for the circle, which is why the hole gets a wider tolerance than the
            // square.
            CoedgeAreas(coedges, P(5, 5), 2.0, outer, inner);
            if (p == rect)
                EXPECT_NEAR(outer, 100.0, 1e-3);
            else
                EXPECT_NEAR(inner, -4.0 * std::numbers::pi, 0.05);  // the sampled polygon of the circle
            cax_ClearEntityList(&coedges);
            // BuildWires filled in a body that no tool geometry owns, so the test deletes it
            // itself.
            cax_Modeling_Delete(&wire);
        }
    }
}

// Each case fails for a different reason and must leave its own text: an open corner whose ends do
// not meet, a closed pair of lines with no area, and a spot, which has neither direction nor area.
TEST_F(SkeWires, ShellFailuresLeaveTheirText) {
    struct Case {
        const char* name;
        int kind;  // 0 open, 1 degenerate triangle, 2 spot
        const char* text;
    };
    const Case cases[] = {{"open profile", 0, "Cannot make shell from open profile"},
                          {"no area", 1, "section has invalid area"},
                          {"spot", 2, "section has invalid area"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ske_Sketch s(&m_Identity, 100.0, -1.0);
        if (c.kind == 0) {
            s.CreateLine(P(0, 0), P(5, 0), FOREGROUND, 0);
            s.CreateLine(P(5, 0), P(5, 5), FOREGROUND, 0);
        } else if (c.kind == 1) {
            // Two lines there and back: closed, with a polygon of two points.
            ske_Line* a = AddLine(s, P(0, 0), P(5, 0));
            ske_Line* b = AddLine(s, P(5, 0), P(0, 0));
            (void)a;
            (void)b;
        } else {
            // A spot built by hand needs its vertex first, since it is constructed on the vertex's
            // point. Once it is in the sketch the vertex is told who owns it.
            ske_SkVertex* v = s.AddVertex(P(1, 1), -1);
            auto* spot = new ske_Spot(v->PointPtr());
            s.AddGeom(spot);
            v->SetOwner(spot, 0);
        }
        s.MakeProfiles(nullptr);
        // The error text is global and outlasts a call, so it is emptied first; otherwise the text
        // of the previous case could pass for this one's.
        cax_SetError("");
        EXPECT_EQ(s.ShellFromSketch(), nullptr);
        EXPECT_STREQ(cax_GetErrorString(), c.text);
        if (c.kind == 2) {
            cax_SetError("");
            // Asking for a wire skips the area check that stops the shell, so the spot gets as far
            // as BuildWires, which refuses its type.
            EXPECT_EQ(s.WireFromSketch1(1, true), nullptr);
            EXPECT_STREQ(cax_GetErrorString(), "Error - BuildWires - Bad geom type");
        }
    }
}

// Profile number 0 stands for all profiles and a positive number for that one alone. Two triangles
// of three sides make six coedges; with two profiles, 3 is out of range and gives null.
TEST_F(SkeWires, WiresOfEveryProfileOrOfOne) {
    ske_Sketch s(&m_Identity, 100.0, -1.0);
    for (double x : {0.0, 20.0}) {
        s.CreateLine(P(x, 0), P(x + 4, 0), FOREGROUND, 0);
        s.CreateLine(P(x + 4, 0), P(x, 3), FOREGROUND, 0);
        s.CreateLine(P(x, 3), P(x, 0), FOREGROUND, 0);
    }
    ASSERT_TRUE(s.MakeSection(nullptr));
    ASSERT_EQ(s.NmrProfiles(), 2);
    std::unique_ptr<gml_ToolGeometry> all(s.WireFromSketch1(0, true));
    ASSERT_TRUE(all && all->OK()) << cax_GetErrorString();
    cax_BODY body = all->GetCaxBody();
    cax_ENTITY_LIST coedges{nullptr, 0};
    ASSERT_EQ(cax_Body_GetWireCoedges(&body, &coedges), 0);
    EXPECT_EQ(coedges.count, 6);
    cax_ClearEntityList(&coedges);

    std::unique_ptr<gml_GeometricModel> one(s.WireFromSketch(2, true));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->OK());
    EXPECT_EQ(s.WireFromSketch1(3, true), nullptr);

    // A figure-eight: one closed chain that crosses itself.
    ske_Sketch eight(&m_Identity, 100.0, -1.0);
    ske_test::AddLine(eight, P(0, 0), P(4, 4));
    ske_test::AddLine(eight, P(4, 4), P(4, 0));
    ske_test::AddLine(eight, P(4, 0), P(0, 4));
    ske_test::AddLine(eight, P(0, 4), P(0, 0));
    ASSERT_TRUE(eight.MakeProfiles(nullptr));
    ASSERT_EQ(eight.NmrProfiles(), 1);
    ASSERT_TRUE(eight.IsProfileClosed(1));
    cax_SetError("");
    EXPECT_EQ(eight.WireFromSketch1(1, true), nullptr);
    EXPECT_STREQ(cax_GetErrorString(), "Failure: sketch either self intersecting or too small");
    // The second argument switches the check for self-crossing: with false the same chain is made
    // into a wire.
    std::unique_ptr<gml_ToolGeometry> unchecked(eight.WireFromSketch1(1, false));
    EXPECT_TRUE(unchecked && unchecked->OK());
}

// The sides from (0, 0) to (8, 0) and from (12, 0) to (20, 0) lie on one straight line with a gap
// of 4 between them. They must not be reported as meeting, or an ordinary notched outline would be
// refused.
TEST_F(SkeWires, AnOutlineWithSidesOnOneLineIsNotTakenForACrossing) {
    // A notch in the lower side: the two pieces of that side lie on one line, apart.
    ske_Sketch s(&m_Identity, 100.0, -1.0);
    const gsl_Point c[8] = {P(0, 0), P(8, 0), P(8, 5), P(12, 5), P(12, 0), P(20, 0), P(20, 20), P(0, 20)};
    for (int i = 0; i < 8; ++i) ASSERT_NE(s.CreateLine(c[i], c[(i + 1) % 8], FOREGROUND, 0), 0);
    ASSERT_TRUE(s.MakeSection(nullptr));
    std::unique_ptr<gml_ToolGeometry> wire(s.WireFromSketch1(1, true));
    EXPECT_TRUE(wire && wire->OK()) << cax_GetErrorString();
    std::unique_ptr<gml_ToolGeometry> shell(s.ShellFromSketch());
    ASSERT_TRUE(shell && shell->OK()) << cax_GetErrorString();
    cax_ENTITY whole = CaxEntity(shell->GetCaxBody());
    double area = 0.0;
    ASSERT_EQ(cax_Entity_GetArea(&whole, &area, 1e-6), 0);
    // The square has an area of 20 by 20 = 400, and the notch takes away 4 by 5 = 20.
    EXPECT_NEAR(area, 400.0 - 20.0, 1e-6);
}

TEST_F(SkeWires, CentreLines) {
    // Two chosen centre lines: not unique, yet the first is taken and tested.
    {
        ske_Sketch s(&m_Identity, 100.0, -1.0);
        Rectangle(s, false);
        // The rectangle spans x from 0 to 10, so the lines at -1 and 20 both pass clear of it and
        // either could serve as an axis. The refusal below is therefore about their number and not
        // their position.
        const int first = s.CreateLine(P(-1, -5), P(-1, 5), CONSTRUCTION, 0);
        s.CreateLine(P(20, -5), P(20, 5), CONSTRUCTION, 0);
        for (int i = 0; i < s.NmrGeoms(); ++i)
            if (s.GeomAt(i)->GetDrawType() == CONSTRUCTION) s.GeomAt(i)->SetDrawType(CENTERLINE_CONSTRUCTION);
        F f = F::NoFailure;
        EXPECT_FALSE(s.IsUniqueCenterLine(&f));
        EXPECT_EQ(f, F::SeveralFlaggedCenterLines);
        ASSERT_TRUE(s.MakeSection(nullptr));
        gsl_Point a, b;
        bool side = false;
        // Uniqueness is a separate question: MakeCenterLine accepts the first flagged line and
        // also resets the failure left by the call before.
        EXPECT_TRUE(s.MakeCenterLine(a, b, side, &f, false));
        EXPECT_EQ(f, F::NoFailure);
        EXPECT_TRUE(a == s.GetGeom(first)->Start());
    }
    // One construction line: taken, tested, promoted; the second call changes nothing.
    {
        ske_Sketch s(&m_Identity, 100.0, -1.0);
        Rectangle(s, false);
        // This axis runs along the rectangle's side at x = 0. Touching is allowed; a section
        // counts as across the axis when it reaches over it or, as in the last block, lies wholly
        // on it.
        const int axis = s.CreateLine(P(0, -5), P(0, 15), CONSTRUCTION, 0);
        F f = F::NoFailure;
        EXPECT_TRUE(s.IsUniqueCenterLine(&f));
        ASSERT_TRUE(s.MakeSection(nullptr));
        gsl_Point a, b;
        bool side = true;
        ASSERT_TRUE(s.MakeCenterLine(a, b, side, &f, false));  // the rectangle touches it along an edge
        EXPECT_EQ(s.GetGeom(axis)->GetDrawType(), CENTERLINE_CONSTRUCTION);
        const double stamp = s.GetTimeStamp();
        // It starts as the opposite of the first answer, so the two can agree only if the second
        // call really writes it.
        bool side2 = !side;
        ASSERT_TRUE(s.MakeCenterLine(a, b, side2, &f, false));
        EXPECT_EQ(side2, side);
        // The line was promoted by the first call, so the second has nothing to change and must
        // not mark the sketch as modified.
        EXPECT_EQ(s.GetTimeStamp(), stamp);
        // None on the x axis: the last centre line all the same.
        EXPECT_TRUE(s.MakeCenterLine(a, b, side, &f, true));
        EXPECT_TRUE(a == s.GetGeom(axis)->Start());
    }
    // A section lying wholly on the axis crosses it; none at all gives no centre line.
    {
        ske_Sketch s(&m_Identity, 100.0, -1.0);
        s.CreateLine(P(0, 0), P(5, 0), FOREGROUND, 0);
        ASSERT_TRUE(s.MakeProfiles(nullptr));
        bool side = false;
        F f = F::NoFailure;
        EXPECT_FALSE(s.TestValidCenterLine(P(-1, 0), P(9, 0), side, &f));
        EXPECT_EQ(f, F::SectionAcrossCenterLine);
        gsl_Point a, b;
        // With no construction line in the sketch the search itself fails. The last argument
        // chooses between the two searches, and each reports a failure of its own.
        EXPECT_FALSE(s.MakeCenterLine(a, b, side, &f, false));
        EXPECT_EQ(f, F::NoCenterLine);
        EXPECT_FALSE(s.MakeCenterLine(a, b, side, &f, true));
        EXPECT_EQ(f, F::NoCenterLineOnVerticalAxis);
        // The failure pointer is optional: null is accepted and the answer is still given.
        EXPECT_FALSE(s.IsUniqueCenterLine(nullptr));
    }
}

TEST_F(SkeWires, TwistCentres) {
    ske_Sketch s(&m_Identity, 100.0, -1.0);
    gsl_Point c;
    F f = F::NoFailure;
    EXPECT_FALSE(s.MakeTwistCenter(c, &f));
    EXPECT_EQ(f, F::NoTwistCenter);
    const int first = s.CreateSpot(P(1, 2), FOREGROUND);
    const int second = s.CreateSpot(P(3, 4), CONSTRUCTION);
    // With two spots the call fails, yet it still has effects: the point is set to the first spot,
    // and that spot turns from foreground to construction geometry.
    EXPECT_FALSE(s.MakeTwistCenter(c, &f));
    EXPECT_EQ(f, F::SeveralTwistCenterSpots);
    EXPECT_TRUE(c == P(1, 2));
    EXPECT_EQ(s.GetGeom(first)->GetDrawType(), CONSTRUCTION);
    // Once the second spot is deleted and tidied away a single candidate is left, so the same call
    // now succeeds and promotes the first spot from construction to twist centre.
    s.Delete(second);
    s.Tidy(true, true, true, true);
    EXPECT_TRUE(s.MakeTwistCenter(c, nullptr));
    EXPECT_EQ(s.GetGeom(first)->GetDrawType(), TWISTCENTER_SPOT);
    // The promoted spot still counts as the one twist centre, so asking again after the promotion
    // gives no failure.
    EXPECT_TRUE(s.IsUniqueTwistCenter(&f));
    EXPECT_EQ(f, F::NoFailure);
}

}  // namespace

}  // namespace CAE_TEST_FILE
