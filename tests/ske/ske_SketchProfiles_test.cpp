// Profiles, sections and paths of the old sketch: chains in any drawing order, nesting, crossings
// and branches, open ends, the analytic-section check, paths and sweep paths, and the point and
// tangent queries.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;
using F = gml_BaseSketch::Failure;

// The modeller is started once for the whole suite, while the sketch s is new for each test, since
// every test runs on its own fixture object.
class SkeProfiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller_with_attributes(false); }
    // Must stay declared before s: members are initialised in order of declaration, and s is built
    // from the address of this matrix.
    const gsl_Matrix m_Identity;
    ske_Sketch s{&m_Identity, 100.0, -1.0};

    // Returns the id of the new line, which is 0 when none could be made. Tests that go on to use
    // the geometry depend on it being nonzero.
    int Line(double x0, double y0, double x1, double y1, DrawType t = FOREGROUND) {
        return s.CreateLine(P(x0, y0), P(x1, y1), t, 0);
    }
    void Rectangle(double x0, double y0, double x1, double y1, bool clockwise = false) {
        const gsl_Point c[4] = {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)};
        for (int i = 0; i < 4; ++i) {
            const gsl_Point& a = c[clockwise ? (4 - i) % 4 : i];
            const gsl_Point& b = c[clockwise ? (3 - i) % 4 : (i + 1) % 4];
            ASSERT_NE(s.CreateLine(a, b, FOREGROUND, 0), 0);
        }
    }
    // Where the chain enters entry e of profile p, both counted from 1. The flag r says that the
    // geometry is run against its own direction, in which case the chain enters at its End.
    // LastPoint is the mirror image, so the two together show whether neighbouring entries meet.
    gsl_Point FirstPoint(int p, int e) const {
        bool r = false;
        const ske_Geom* g = s.GetGeomInProfile(p, e, &r);
        return r ? g->End() : g->Start();
    }
    gsl_Point LastPoint(int p, int e) const {
        bool r = false;
        const ske_Geom* g = s.GetGeomInProfile(p, e, &r);
        return r ? g->Start() : g->End();
    }
    int ProfilePointsAt(const gsl_Point& at) const {
        int n = 0;
        for (int i = 1; i <= s.NmrInterestingPoints(); ++i) {
            gsl_Point p, q;
            int kind = 0, id = 0;
            ske_Geom *a = nullptr, *b = nullptr;
            s.GetInterestingPoint(i, p, kind, q, id, a, b);
            if (kind == PROFILE_POINT && p == at) ++n;
        }
        return n;
    }
};

TEST_F(SkeProfiles, NoForegroundGeometryMakesNoProfiles) {
    // Construction geometry must count as nothing at all, so both rounds expect identical results.
    for (bool construction : {false, true}) {
        SCOPED_TRACE(construction);
        ske_Sketch sketch(&m_Identity, 100.0, -1.0);
        if (construction) sketch.CreateLine(P(0, 0), P(5, 0), CONSTRUCTION, 0);
        // Finding no profile is a success for MakeProfiles, but a failure with NoProfile for a
        // section or a path.
        EXPECT_TRUE(sketch.MakeProfiles(nullptr));
        EXPECT_EQ(sketch.NmrProfiles(), 0);
        F f = F::NoFailure;
        EXPECT_FALSE(sketch.MakeSection(&f));
        EXPECT_EQ(f, F::NoProfile);
        // Reset so that the value checked next must come from MakePath and cannot be left over
        // from MakeSection.
        f = F::NoFailure;
        EXPECT_FALSE(sketch.MakePath(&f));
        EXPECT_EQ(f, F::NoProfile);
        EXPECT_EQ(sketch.MakePaths(gml_BaseSketch::TestSelfIntersection), 0);
        // The failure argument may be null when the caller does not want the reason.
        EXPECT_FALSE(sketch.MakeSection(nullptr));
        EXPECT_FALSE(sketch.MakeSweepPath(nullptr));
        // Profile 1 does not exist here. The queries answer 0 and nullptr for a number out of
        // range, so callers need not check the count first.
        EXPECT_EQ(sketch.NmrGeomsInProfile(1), 0);
        EXPECT_EQ(sketch.GetGeomInProfile(1, 1, nullptr), nullptr);
    }
}

TEST_F(SkeProfiles, TriangleInAnyOrderAndDirectionIsOneContinuousClosedChain) {
    const gsl_Point c[3] = {P(0, 0), P(4, 0), P(0, 3)};
    const int orders[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 0, 2}};
    for (const auto& order : orders)
        for (int flip = 0; flip < 8; ++flip) {
            SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << " flip " << flip);
            ske_Sketch sketch(&m_Identity, 100.0, -1.0);
            for (int k = 0; k < 3; ++k) {
                const int side = order[k];
                const gsl_Point& a = c[side];
                const gsl_Point& b = c[(side + 1) % 3];
                ASSERT_NE((flip >> k) & 1 ? sketch.CreateLine(b, a, FOREGROUND, 0)
                                          : sketch.CreateLine(a, b, FOREGROUND, 0),
                          0);
            }
            ASSERT_TRUE(sketch.MakeProfiles(nullptr));
            ASSERT_EQ(sketch.NmrProfiles(), 1);
            ASSERT_EQ(sketch.NmrGeomsInProfile(1), 3);
            EXPECT_TRUE(sketch.IsProfileClosed(1));
            for (int e = 1; e <= 3; ++e) {
                bool r1 = false, r2 = false;
                const ske_Geom* g1 = sketch.GetGeomInProfile(1, e, &r1);
                // The next entry, wrapping round at the end: 1 goes to 2, 2 to 3 and 3 back to 1.
                // The wrap makes this check the closing joint as well.
                const ske_Geom* g2 = sketch.GetGeomInProfile(1, e % 3 + 1, &r2);
                // The leaving point of an entry must equal the entering point of the next, with
                // start and end exchanged for an entry that is run in reverse.
                EXPECT_TRUE((r1 ? g1->Start() : g1->End()) == (r2 ? g2->End() : g2->Start())) << "entry " << e;
            }
        }
}

TEST_F(SkeProfiles, OpenPolylineStartedInTheMiddleRunsFromEndToEnd) {
    // The first geometry of the table is the second of the run.
    Line(1, 0, 2, 0);
    Line(0, 0, 1, 0);
    Line(2, 0, 3, 1);
    Line(3, 1, 4, 1);
    ASSERT_TRUE(s.MakeProfiles(nullptr));
    ASSERT_EQ(s.NmrProfiles(), 1);
    ASSERT_EQ(s.NmrGeomsInProfile(1), 4);
    EXPECT_FALSE(s.IsProfileClosed(1));
    const gsl_Point a = FirstPoint(1, 1), b = LastPoint(1, 4);
    // Which end the chain starts from is left open. What counts is that it spans the whole run,
    // although it was begun from a geometry in the middle.
    EXPECT_TRUE((a == P(0, 0) && b == P(4, 1)) || (a == P(4, 1) && b == P(0, 0)));
    for (int e = 1; e < 4; ++e) EXPECT_TRUE(LastPoint(1, e) == FirstPoint(1, e + 1));
}

TEST_F(SkeProfiles, SectionsNestAndReportTheirFailures) {
    struct Case {
        const char* name;
        double cx, cy;  // circle centre (radius 1); none when negative
        bool t, open;
        bool ok;
        F failure;
        // The expected enclosure is 0 for a profile that lies in no other one, and 1 for the
        // circle inside the rectangle.
        int enclosureRect, enclosureCircle;
    };
    const Case cases[] = {
        {"circle inside", 5, 5, false, false, true, F::NoFailure, 0, 1},
        {"circle outside", 20, 5, false, false, true, F::NoFailure, 0, 0},
        {"T junction", -1, 0, true, false, false, F::ProfilesIntersect, 0, 0},
        {"open", -1, 0, false, true, false, F::OpenProfile, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ske_Sketch sketch(&m_Identity, 100.0, -1.0);
        if (c.open) {
            sketch.CreateLine(P(0, 0), P(10, 0), FOREGROUND, 0);
            sketch.CreateLine(P(10, 0), P(10, 10), FOREGROUND, 0);
            sketch.CreateLine(P(10, 10), P(0, 10), FOREGROUND, 0);
        } else {
            const gsl_Point k[4] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
            for (int i = 0; i < 4; ++i) sketch.CreateLine(k[i], k[(i + 1) % 4], FOREGROUND, 0);
        }
        // The extra line starts at a corner of the rectangle, so three lines meet at (10, 0) and
        // the profile branches there.
        if (c.t) sketch.CreateLine(P(10, 0), P(15, 0), FOREGROUND, 0);
        if (c.cx >= 0) sketch.CreateCircle(P(c.cx, c.cy), P(c.cx + 1, c.cy), FOREGROUND);
        // Preset to a value that no row expects. MakeSection must therefore write its result on
        // success too, unlike MakeSweepPath in a later test.
        F f = F::WireConstructionFailed;
        EXPECT_EQ(sketch.MakeSection(&f), c.ok);
        EXPECT_EQ(f, c.failure);
        EXPECT_EQ(sketch.GetProfileFailure(), !c.ok);
        // A second run on the same sketch, now without a place for the reason, must come to the
        // same answer. It also rebuilds the profiles that the checks below read.
        EXPECT_EQ(sketch.MakeSection(nullptr), c.ok);
        if (c.ok) {
            ASSERT_EQ(sketch.NmrProfiles(), 2);
            for (int p = 1; p <= 2; ++p) {
                EXPECT_TRUE(sketch.IsProfileClosed(p));
                // The circle is recognised by its single geometry, the rectangle having four, so
                // the test does not depend on which profile gets which number.
                const bool circle = sketch.NmrGeomsInProfile(p) == 1;
                EXPECT_EQ(sketch.ProfileEnclosure(p), circle ? c.enclosureCircle : c.enclosureRect);
            }
        }
        if (c.t) {
            F pf = F::NoFailure;
            EXPECT_FALSE(sketch.MakePath(&pf));
            EXPECT_EQ(pf, F::ProfilesIntersect);
            int markers = 0;
            for (int i = 1; i <= sketch.NmrInterestingPoints(); ++i) {
                gsl_Point p, q;
                int kind = 0, id = 0;
                ske_Geom *a = nullptr, *b = nullptr;
                sketch.GetInterestingPoint(i, p, kind, q, id, a, b);
                if (kind == PROFILE_POINT) {
                    // The marks for a branch must lie on the branching corner and nowhere else.
                    // Their number is not fixed, just that there is at least one.
                    EXPECT_TRUE(p == P(10, 0));
                    ++markers;
                }
            }
            EXPECT_GE(markers, 1);
        }
        if (c.open) {
            ASSERT_EQ(sketch.NmrProfiles(), 1);
            // The open ends come back as vertex ids, not as points, and have to be looked up in
            // the sketch. Either end may be reported first.
            const int a = sketch.GetProfileOpenEnd(1, false), b = sketch.GetProfileOpenEnd(1, true);
            gsl_Point pa, pb;
            ASSERT_TRUE(sketch.FindVertex(a, pa));
            ASSERT_TRUE(sketch.FindVertex(b, pb));
            EXPECT_TRUE((pa == P(0, 0) && pb == P(0, 10)) || (pa == P(0, 10) && pb == P(0, 0)));
        }
    }
}

TEST_F(SkeProfiles, CheckSectionRejectsHalfCirclesCirclesAndCubicSplines) {
    struct Case {
        const char* name;
        int kind;  // 0 half disc, 1 shallow arc, 2 circle, 3 spline of 3, 4 spline of 4
        bool ok;
    };
    const Case cases[] = {{"arc of 180 degrees", 0, false},
                          {"arc below 180", 1, true},
                          {"circle", 2, false},
                          {"spline of three", 3, true},
                          {"spline of four", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ske_Sketch sketch(&m_Identity, 100.0, -1.0);
        if (c.kind == 0) {
            // The direction at the start is square to the chord from (0, 0) to (2, 0), which makes
            // a half circle. The shallow arc below starts at 45 degrees to the same chord and
            // spans 90 degrees.
            ASSERT_NE(sketch.CreateArcSE(P(0, 0), P(2, 0), gsl_Vector(0, 1, 0), FOREGROUND), 0);
            sketch.CreateLine(P(2, 0), P(0, 0), FOREGROUND, 0);
        } else if (c.kind == 1) {
            ASSERT_NE(sketch.CreateArcSE(P(0, 0), P(2, 0), gsl_Vector(1, 1, 0), FOREGROUND), 0);
            sketch.CreateLine(P(2, 0), P(0, 0), FOREGROUND, 0);
        } else if (c.kind == 2) {
            sketch.CreateCircle(P(0, 0), P(1, 0), FOREGROUND);
        } else {
            const gsl_Point three[3] = {P(0, 0), P(1, 1), P(2, 0)};
            const gsl_Point four[4] = {P(0, 0), P(1, 1), P(2, 1), P(3, 0)};
            ASSERT_NE(c.kind == 3 ? sketch.CreateSpline(3, three, FOREGROUND)
                                  : sketch.CreateSpline(4, four, FOREGROUND),
                      0);
            // The line back from the last spline point to the first closes the profile. Without it
            // the section itself would fail, and CheckSection would not be what is tested.
            sketch.CreateLine(c.kind == 3 ? P(2, 0) : P(3, 0), P(0, 0), FOREGROUND, 0);
        }
        // All five shapes are valid sections. A refusal below thus comes from the stricter
        // CheckSection alone.
        ASSERT_TRUE(sketch.MakeSection(nullptr));
        atr_String message;
        EXPECT_EQ(sketch.CheckSection(message, false), c.ok);
        // A text is given exactly when the section is refused.
        EXPECT_EQ(message.IsEmpty(), c.ok);
    }
}

TEST_F(SkeProfiles, DisconnectedPathsFail) {
    for (bool loops : {false, true}) {
        SCOPED_TRACE(loops);
        ske_Sketch sketch(&m_Identity, 100.0, -1.0);
        // Two separate pieces of width 3 start at x = 0 and x = 10, so they never touch. They are
        // single lines in the first round and closed triangles in the second.
        for (double x : {0.0, 10.0}) {
            sketch.CreateLine(P(x, 0), P(x + 3, 0), FOREGROUND, 0);
            if (loops) {
                sketch.CreateLine(P(x + 3, 0), P(x, 3), FOREGROUND, 0);
                sketch.CreateLine(P(x, 3), P(x, 0), FOREGROUND, 0);
            }
        }
        F f = F::NoFailure;
        EXPECT_FALSE(sketch.MakePath(&f));
        EXPECT_EQ(f, F::SeveralProfiles);
        EXPECT_EQ(sketch.GetProfileFailure(), !loops);  // only open profiles record their ends
    }
}

TEST_F(SkeProfiles, SweepPathMustBeSmoothWhereItCloses) {
    Line(0, 0, 4, 0);
    Line(4, 0, 0, 3);
    Line(0, 3, 0, 0);
    F f = F::NoFailure;
    // The triangle is acceptable as a path in spite of its corners. The stricter sweep path then
    // refuses the same geometry, because the path closes at a corner.
    EXPECT_TRUE(s.MakePath(&f)) << cax_GetErrorString();
    EXPECT_FALSE(s.MakeSweepPath(&f));
    EXPECT_EQ(f, F::PathNotSmooth);
    // The refusal also changes the stored profile: it now counts as open and has an open end
    // vertex, which marks the place where the path fails to close smoothly.
    EXPECT_FALSE(s.IsProfileClosed(1));
    EXPECT_TRUE(s.GetProfileFailure());
    EXPECT_NE(s.GetProfileOpenEnd(1, false), 0);

    ske_Sketch circle(&m_Identity, 100.0, -1.0);
    circle.CreateCircle(P(0, 0), P(2, 0), FOREGROUND);
    f = F::WireConstructionFailed;
    EXPECT_TRUE(circle.MakeSweepPath(&f));
    EXPECT_EQ(f, F::WireConstructionFailed);  // success leaves the caller's value
    EXPECT_TRUE(circle.IsProfileClosed(1));
}

TEST_F(SkeProfiles, PathsOfABranchedSketch) {
    Line(0, 0, 5, 0);
    Line(5, 0, 10, 0);
    Line(5, 0, 5, 5);
    // The three lines meet at (5, 0). With splitting, the branch ends every path, so each line
    // becomes a path of its own, even the two that continue straight.
    EXPECT_EQ(s.MakePaths(gml_BaseSketch::TestSelfIntersection), 3);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(s.NmrGeomsInProfile(p), 1);
        EXPECT_FALSE(s.IsProfileClosed(p));
    }
    // Without splitting, two of the lines run on through the branch as one chain and the third is
    // left over. This must agree with the count from MakeProfiles, which builds the profiles anew.
    const int chains = s.MakePaths(gml_BaseSketch::NoSplit);
    ASSERT_TRUE(s.MakeProfiles(nullptr));
    EXPECT_EQ(chains, s.NmrProfiles());
    EXPECT_EQ(chains, 2);
    // Taken together the two chains hold each of the three lines once.
    EXPECT_EQ(s.NmrGeomsInProfile(1) + s.NmrGeomsInProfile(2), 3);

    // An unbranched run is one path.
    ske_Sketch run(&m_Identity, 100.0, -1.0);
    run.CreateLine(P(0, 0), P(5, 0), FOREGROUND, 0);
    run.CreateLine(P(5, 0), P(5, 5), FOREGROUND, 0);
    EXPECT_EQ(run.MakePaths(gml_BaseSketch::TestSelfIntersection), 1);
}

TEST_F(SkeProfiles, PointOffLine) {
    Line(0, 0, 5, 0);
    Line(5, 0, 9, 0);
    gsl_StLine axis;
    axis.SetPointOn(P(0, 0));
    axis.SetDirection(gsl_Vector(1, 0, 0));
    ASSERT_TRUE(s.MakeProfiles(nullptr));
    // Starts away from any geometry, so the check after the failed call shows that p is written
    // even when no point off the axis is found.
    gsl_Point p(7, 7, 7);
    EXPECT_FALSE(s.PointOffLine(axis, p));
    // The last point tried: the last entry at the smallest parameter, 0.015625.
    const ske_Geom* last = s.GetGeomInProfile(1, s.NmrGeomsInProfile(1), nullptr);
    EXPECT_TRUE(p == last->PointAtParam(0.015625));

    Line(9, 0, 9, 3);
    // The profiles do not follow the sketch by themselves. They have to be made again before the
    // new line, the first one to leave the axis, can be found.
    ASSERT_TRUE(s.MakeProfiles(nullptr));
    ASSERT_TRUE(s.PointOffLine(axis, p));
    EXPECT_GT(p.GetY(), 1e-3);
}

TEST_F(SkeProfiles, PointTangentPassesOverDoomedGeometry) {
    const int live = Line(0, 0, 5, 0);
    const int doomed = Line(0, 0, 0, 5);
    // The geometry is marked but stays in the table, so the search for a tangent still meets it
    // and has to step over it.
    s.GetGeomForEdit(doomed)->SetDrawType(DOOMED);
    gsl_Vector t;
    // An id of 0 names no geometry, and the search goes by the point alone. Both lines start at
    // (0, 0), one along x and one along y, so the result shows which of them answered. Its sign is
    // left open.
    ASSERT_TRUE(s.PointTangent(0, P(0, 0), t));
    EXPECT_NEAR(std::fabs(t.GetX()), 1.0, 1e-9);
    EXPECT_NEAR(t.GetY(), 0.0, 1e-9);
    // Named, the live geometry answers for itself; a DOOMED one is passed over.
    gsl_Vector named;
    EXPECT_TRUE(s.PointTangent(live, P(0, 0), named));
    // Naming the DOOMED line is not an error: the answer comes from the live line through the same
    // point, hence the tangent along x.
    EXPECT_TRUE(s.PointTangent(doomed, P(0, 0), named));
    EXPECT_NEAR(std::fabs(named.GetX()), 1.0, 1e-9);
    EXPECT_FALSE(s.PointTangent(0, P(50, 50), t));
}

TEST_F(SkeProfiles, ArcCentreOnALineEndDoesNotJoinTheChain) {
    // The line starts at (1, 0), the centre of the arc from (2, 0) to (0, 0) made next. Chains are
    // joined at the ends of an arc, so the common point must not connect the two.
    Line(1, 0, 1, -5);
    ASSERT_NE(s.CreateArcSE(P(2, 0), P(0, 0), gsl_Vector(0, 1, 0), FOREGROUND), 0);
    ASSERT_TRUE(s.MakeProfiles(nullptr));
    EXPECT_EQ(s.NmrProfiles(), 2);
    EXPECT_EQ(s.NmrGeomsInProfile(1), 1);
    EXPECT_EQ(s.NmrGeomsInProfile(2), 1);
}

TEST_F(SkeProfiles, ProfileTablesGrowAndChainsThroughAGeometry) {
    // Circles of radius 1 stand 3 apart, which leaves a gap of 1 between neighbours. Each is
    // therefore a closed profile of its own.
    for (int i = 0; i < 20; ++i) s.CreateCircle(P(3.0 * i, 0), P(3.0 * i + 1, 0), FOREGROUND);
    ASSERT_TRUE(s.MakeProfiles(nullptr));
    EXPECT_EQ(s.NmrProfiles(), 20);
    // The capacity runs ahead of the 20 profiles in use. A change in the way the table grows has
    // to change this number too.
    EXPECT_EQ(s.ProfilesCapacity(), 32);
    EXPECT_TRUE(s.IsProfileClosed(20));
    // A number just past the last profile is answered with false, although the table has room for
    // it.
    EXPECT_FALSE(s.IsProfileClosed(21));

    ske_Sketch run(&m_Identity, 100.0, -1.0);
    const int a = run.CreateLine(P(0, 0), P(1, 0), FOREGROUND, 0);
    const int b = run.CreateLine(P(1, 0), P(2, 0), FOREGROUND, 0);
    const int c = run.CreateLine(P(2, 0), P(3, 0), FOREGROUND, 0);
    // Started from the middle line, the search goes both ways and returns the ids in chain order.
    // It leaves the sketch's profiles untouched, as the count of 0 below shows.
    const cow_List<int> ids = run.ChainThroughGeom(b);
    ASSERT_EQ(ids.Size(), 3);
    EXPECT_TRUE((ids[0] == a && ids[2] == c) || (ids[0] == c && ids[2] == a));
    EXPECT_EQ(run.NmrProfiles(), 0);
    // MakeProfile, in contrast, does store a profile, and it follows the chain from b one way
    // only: b and one neighbour make two of the three lines.
    ASSERT_TRUE(run.MakeProfile(b));
    EXPECT_EQ(run.NmrProfiles(), 1);
    EXPECT_EQ(run.NmrGeomsInProfile(1), 2);  // from the geometry on, in the direction chosen
}

}  // namespace

}  // namespace CAE_TEST_FILE
