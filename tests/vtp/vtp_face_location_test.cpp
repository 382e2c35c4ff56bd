// Point location on a virtual face over the 400 faces of a 20 x 20 grid (unit squares in z = 0):
// the remembered child, box rejection and its restarts, faces of many coedges, closest points
// and projections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/debug_capture.h"
#include "gml/impl/gml_FaceGI.h"
#include "vtp/impl/vtp_Face.h"
#include "fixtures/vtp_models.h"
#include "vtp_face_bodies.h"
#include "vtp_face_models.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_face_models::Part;

void ExpectPoint(const gsl_Point& p, double x, double y, double z, double tol = 1e-6) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
    EXPECT_NEAR(p.Z(), z, tol);
}

// Looks at x and y only and counts the box's border as inside, so a point on a grid line can be
// held by two squares. Callers pass points well inside one square.
bool Holds(const gml_FaceGI* f, double x, double y) {
    const gsl_BBox b = f->GetBBox();
    return b.Min().X() <= x && x <= b.Max().X() && b.Min().Y() <= y && y <= b.Max().Y();
}

// The part and its 400-child face are built once and shared by the suite's tests. The remembered
// child index is static in vtp_Face, so it carries over from one test to the next; a test whose
// result depends on the starting child sets it first.
class VtpFaceLocation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_part = new Part(vtp_face_bodies::GridPlate(20, 1.0));
        // Without a model s_face stays null, and the assertion in SetUp then stops each test
        // before its body runs.
        if (s_part->model) s_face = new vtp_Face(s_part->AllFaces());
    }
    static void TearDownTestSuite() {
        // The face goes before the part, because its children were taken from that part.
        delete s_face;
        delete s_part;
        s_face = nullptr;
        s_part = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_face);
        ASSERT_EQ(s_face->ChildCount(), 400);
        // Flag 810 turns on the search trace that the tests read through DebugCapture; TearDown
        // clears it so that later suites run without it.
        typ_DebugFlags::SetDebugFlags(810, 1);
    }
    void TearDown() override { typ_DebugFlags::SetDebugFlags(810, 0); }

    // The child index of the square holding (x, y).
    static int ChildAt(double x, double y) {
        // Finds the index by box because the order of AllFaces() is not assumed to follow the
        // grid. The first match wins, and -1 means that no child holds the point.
        for (int i = 0; i < s_face->ChildCount(); ++i)
            if (Holds(s_face->Child(i), x, y)) return i;
        return -1;
    }

    static Part* s_part;
    static vtp_Face* s_face;
};
Part* VtpFaceLocation::s_part = nullptr;
vtp_Face* VtpFaceLocation::s_face = nullptr;

TEST_F(VtpFaceLocation, RememberedChildWithinTolAnswersAtOnce) {
    const int k = ChildAt(7.5, 12.5);
    ASSERT_GE(k, 0);
    struct Case {
        double height, tol;
        bool quick;
    };
    // A tol of 0 or less is 0.001.
    const Case cases[] = {{0.0005, 0.001, true}, {0.0005, 0.0, true}, {0.0005, -1.0, true},
                          {0.002, 0.0, false},   {0.002, 0.01, true}};
    // The height is the point's distance from child k. 0.0005 is within the default of 0.001,
    // while 0.002 is beyond it but within 0.01. In the fourth case the quick answer is missed, yet
    // the full search must end at the same child.
    for (const Case& c : cases) {
        vtp_Face::SetCachedFaceIndex(k);
        gsl_Point projection;
        DebugCapture out;
        const gml_FaceGI* found = s_face->GetChildFaceContainingProjectedPoint(gsl_Point(7.5, 12.5, c.height),
                                                                             projection, c.tol);
        EXPECT_EQ(found, s_face->Child(k)) << c.height << " " << c.tol;
        ExpectPoint(projection, 7.5, 12.5, 0);
        EXPECT_EQ(vtp_Face::CachedFaceIndex(), k);
        const bool quick = out.Text().find("Quickly located the child face last visited") != std::string::npos;
        EXPECT_EQ(quick, c.quick) << c.height << " " << c.tol << "\n" << out.Text();
    }
}

TEST_F(VtpFaceLocation, PointOutsideEveryBoxRestartsAndFindsTheNearestChild) {
    // The hint is a square far from the target, so the index checked afterwards shows that the
    // search stored its own result.
    vtp_Face::SetCachedFaceIndex(ChildAt(0.5, 0.5));
    gsl_Point projection;
    std::string text;
    const gml_FaceGI* found = nullptr;
    {
        DebugCapture out;
        // At height 50 the point is far above the flat boxes, so the first pass and the loosened
        // one both reject all children, and only the pass over all faces can answer.
        found = s_face->GetChildFaceContainingProjectedPoint(gsl_Point(10.5, 10.25, 50), projection, 0.001);
        text = out.Text();
    }
    ASSERT_TRUE(found);
    EXPECT_TRUE(Holds(found, 10.5, 10.25));
    EXPECT_EQ(vtp_Face::CachedFaceIndex(), ChildAt(10.5, 10.25));
    ExpectPoint(projection, 10.5, 10.25, 0);
    const std::size_t first = text.find("All child faces fast-rejected by bbox. Restart the search...\n");
    const std::size_t second =
        text.find("All child faces still fast-rejected by already loosen bbox. All faces will be examined.\n");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // Without the debug flag nothing is written.
    typ_DebugFlags::SetDebugFlags(810, 0);
    DebugCapture quiet;
    // Height 50 again forces the restarts that wrote text above, so the empty capture comes from
    // the cleared flag and not from a quick hit.
    s_face->GetChildFaceContainingProjectedPoint(gsl_Point(3.5, 3.5, 50), projection, 0.001);
    EXPECT_EQ(quiet.Text(), "");
}

TEST_F(VtpFaceLocation, InvalidCachedIndexIsReset) {
    // 100000 is past the 400 children and -3 is below zero, so both ends of the valid range are
    // covered.
    vtp_Face::SetCachedFaceIndex(100000);
    gsl_Point projection;
    const gml_FaceGI* found = s_face->GetChildFaceContainingProjectedPoint(gsl_Point(19.5, 0.5, 0), projection, 0.001);
    ASSERT_TRUE(found);
    EXPECT_TRUE(Holds(found, 19.5, 0.5));
    vtp_Face::SetCachedFaceIndex(-3);
    const gml_FaceGI* nearest = s_face->GetChildSurfaceClosestToPoint(gsl_Point(4.5, 4.5, 2), projection, 0.001);
    // The children are coplanar, so all are equally near: the reset hint's child stands.
    EXPECT_EQ(nearest, s_face->Child(0));
    EXPECT_EQ(vtp_Face::CachedFaceIndex(), 0);
    // The foot is taken on the child's unbounded surface, so it is right whether or not child 0's
    // square holds (4.5, 4.5).
    ExpectPoint(projection, 4.5, 4.5, 0);
}

TEST_F(VtpFaceLocation, ClosestPointBeyondTheOuterEdgeLiesOnTheEdge) {
    vtp_Face::SetCachedFaceIndex(ChildAt(19.5, 10.5));
    gsl_Point out;
    ASSERT_TRUE(s_face->GetClosestPoint(gsl_Point(25, 10.5, 0), out));
    ExpectPoint(out, 20, 10.5, 0);
    // Outside in both x and y, so the nearest point is the corner rather than a point inside an
    // edge.
    ASSERT_TRUE(s_face->GetClosestPoint(gsl_Point(-4, -3, 2), out));
    ExpectPoint(out, 0, 0, 0);
    ASSERT_TRUE(s_face->ProjectOntoFace(gsl_Point(10.25, 3.5, 2), out));
    ExpectPoint(out, 10.25, 3.5, 0);
    double dist = 0;
    // The plate ends at x = 20 and the identity matrix leaves the point as it is, so the distance
    // is 25 - 20 = 5.
    ASSERT_TRUE(s_face->GetDistanceFromPoint(gsl_Point(25, 10.5, 0), gsl_Matrix(), dist));
    EXPECT_NEAR(dist, 5.0, 1e-6);
    // The same point given in a frame moved by 5 along x.
    ASSERT_TRUE(s_face->GetDistanceFromPoint(gsl_Point(30, 10.5, 0), gsl_Matrix::Translation(gsl_Vector(5, 0, 0)), dist));
    // Taken back into the face's frame, x is 30 - 5 = 25 and the distance stays 5. Applying the
    // matrix the other way would give x = 35 and a distance of 15.
    EXPECT_NEAR(dist, 5.0, 1e-6);
}

TEST_F(VtpFaceLocation, ProjectionWithoutAPointGivesTheInputBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const gsl_Point bad(nan, 1, 1);
    // Starts with values unlike the input, so an output left untouched would fail the checks
    // below.
    gsl_Point out(7, 7, 7);
    EXPECT_FALSE(s_face->ProjectOntoFace(bad, out));
    // NaN is not equal to itself, so x needs isnan where y and z can be compared directly.
    EXPECT_TRUE(std::isnan(out.X()));
    EXPECT_EQ(out.Y(), 1);
    EXPECT_EQ(out.Z(), 1);
}

TEST_F(VtpFaceLocation, ExtrapolatedProjection) {
    struct Case {
        gsl_Point p;
        double x, y, z;
    };
    const Case cases[] = {
        {gsl_Point(10.5, 10.5, 0), 10.5, 10.5, 0},   // on a child: its projection
        {gsl_Point(10.5, 3.25, 2), 10.5, 3.25, 0},   // above the face
        {gsl_Point(25, 10.5, 3), 25, 10.5, 0},       // beyond the edge: the surface goes on
    };
    for (const Case& c : cases) {
        gsl_Point out;
        // Unlike GetClosestPoint, which stops at the edge x = 20, this must keep x = 25 in the
        // third case.
        s_face->ProjectOntoExtrapulatedSurf(c.p, out);
        ExpectPoint(out, c.x, c.y, c.z);
    }
    gsl_Point foot;
    // The point is below the plate here, so the foot must not depend on the side it is seen from.
    s_face->ProjectOntoSurf(gsl_Point(12.5, 6.5, -3), foot);
    ExpectPoint(foot, 12.5, 6.5, 0);
}

TEST(VtpFaceLocationSmall, SmallChildNearerThanTheBestIsNotPassedOver) {
    vtp_fixtures::Start();
    Part part(vtp_fixtures::BlockTopSquareBody());
    ASSERT_TRUE(part.model);
    gml_FaceGI* front = vtp_fixtures::FaceContaining(*part.model, gsl_Point(5, 0, 5));
    gml_FaceGI* square = vtp_fixtures::FaceContaining(*part.model, gsl_Point(5, 5, 10));
    ASSERT_TRUE(front && square && front != square);
    omu_ObjVarray<gml_FaceGI> children;
    // The order matters: front becomes child 0, the index remembered below, so the search starts
    // with the worse candidate.
    children.append(front);
    children.append(square);
    vtp_Face face(children);
    // The front face answers first, at distance 3 (its top edge); the 0.5 square lies 1.75 away,
    // farther than 3 times its own size from the point.
    vtp_Face::SetCachedFaceIndex(0);
    gsl_Point out;
    ASSERT_TRUE(face.GetClosestPoint(gsl_Point(5, 3, 10), out));
    // The square spans y from 4.75 to 5.25, so it is 4.75 - 3 = 1.75 away. That is more than 3 x
    // 0.5 = 1.5, so a skip based on size alone would leave the answer on the front face's edge at
    // (5, 0, 10).
    ExpectPoint(out, 5, 4.75, 10);
}

TEST(VtpFaceLocationLarge, ChildOfManyCoedgesGetsNoInOutTest) {
    Part part(vtp_face_bodies::CombPlate(55));
    ASSERT_TRUE(part.model);
    vtp_Face face(part.AllFaces());
    int big = -1;
    for (int i = 0; i < face.ChildCount(); ++i)
        if (face.Child(i)->CoedgeCount() > 50) big = i;
    ASSERT_GE(big, 0);
    // This test has no fixture to clear the flag, so it is cleared by hand below, and no fatal
    // assertion stands in between that could leave it set.
    typ_DebugFlags::SetDebugFlags(810, 1);
    vtp_Face::SetCachedFaceIndex(big);
    gsl_Point projection;
    std::string text;
    const gml_FaceGI* found = nullptr;
    {
        DebugCapture out;
        // A height of 0.05 is beyond the tol of 0.001, so the remembered child cannot answer at
        // once and the search has to go through the boxes.
        found = face.GetChildFaceContainingProjectedPoint(gsl_Point(0.5, 0.5, 0.05), projection, 0.001);
        text = out.Text();
    }
    typ_DebugFlags::SetDebugFlags(810, 0);
    // The nearest projection wins though it lies outside the large face.
    EXPECT_EQ(found, face.Child(big));
    EXPECT_EQ(found->PointContainment(&projection), 1);
    // The count of remaining boxes checked next proves that the trace was written, so the missing
    // in/out text means the test was not made rather than that nothing was captured.
    EXPECT_EQ(text.find("in/out"), std::string::npos) << text;
    EXPECT_NE(text.find("2 of 56 left after bbox fast-reject.\n"), std::string::npos) << text;
}

}  // namespace

}  // namespace CAE_TEST_FILE
