// The cutting tool between two points of a face: the wire by surface kind, the fast flat tool
// and its offset-curve fallback, and the path choice on periodic surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Shell.h"
#include "acm_shell_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using namespace acm_shell_test;
using kernel_fixtures::faces_of;

constexpr double kPi = 3.141592653589793;

// Puts the face into a body of its own. The face object stays the same, so a caller may ignore the
// returned body and go on with the face alone, as OpenCylinder does.
BODY* SheetOf(FACE* face) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_mk_by_faces(nullptr, 1, &face, body).ok());
    return body;
}

// Takes the first match in the order of the body's faces and returns null when no face has the
// type. Cylinders are looked up with cone_type too, because the kernel represents a cylinder as a
// cone with parallel sides.
FACE* FirstFaceOfType(BODY* body, int type) {
    for (FACE* f : faces_of(body))
        if (f->geometry()->equation().type() == type) return f;
    return nullptr;
}

// Counts an edge once even where faces share it, because the list holds an entity only once. A
// band with n points on each of its two lines has n - 1 edges along each line and one across each
// end, so 2n in all.
int EdgeCount(BODY* body) {
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    return edges.iteration_count();
}

// Gives the D that expected tool sizes are multiples of. On the plane and the cone the band
// reaches 0.04 D to each side of the face.
double Diagonal(FACE* face) {
    const SPAbox b = get_face_box(face, nullptr, TRUE);
    return (b.high() - b.low()).len();
}

class LineTool : public ShellTest {};

TEST_F(LineTool, PlaneGivesABandAcrossTheFace) {
    // A square whose box diagonal is 100.
    const double side = 100.0 / std::sqrt(2.0);
    // The first point is repeated as the fifth to close the wire, which covering needs to make a
    // face. D is side x sqrt(2) = 100, so the band reaches 0.04 x 100 = 4 above and below the
    // face.
    const SPAposition pts[5] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}, {0, 0, 0}};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    ENTITY_LIST made;
    ASSERT_TRUE(api_cover_wires(wire, nullptr, made).ok());
    FACE* face = static_cast<FACE*>(made[0]);
    const cax_Point p1{20, 30, 0}, p2{30, 30, 0};
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(face, &p1, &p2, nullptr, &tool)) << aci_GetErrorText();
    const std::vector<FACE*> faces = faces_of(tool);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(aci_Face::IsShell(faces[0]));
    // (The face box the tool is sized from may be a little larger than the face.)
    ExpectCorners(LoopCorners(faces[0]), {{20, 30, 4}, {20, 30, -4}, {30, 30, -4}, {30, 30, 4}}, 1e-5);
}

TEST_F(LineTool, TransformMovesTheTool) {
    BODY* box = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    const cax_Point p1{-2, 0, 5}, p2{2, 0, 5};
    const cax_Transform up = Translation(0, 0, 10);
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(top, &p1, &p2, &up, &tool));
    // The move must be folded into the geometry, leaving no transform on the body.
    EXPECT_EQ(tool->transform(), nullptr);
    const SPAbox b = get_body_box(tool, nullptr, TRUE);
    // The band is symmetric about its line, so low plus high is twice the line's height whatever
    // the band's width: the top face at z = 5 moved up by 10 gives 2 x 15 = 30.
    EXPECT_NEAR(b.low().z() + b.high().z(), 30.0, 1e-9);
}

TEST_F(LineTool, SphereEndsAtThePolesOrOppositeOnTheEquatorFail) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(10.0, ball).ok());
    FACE* face = faces_of(ball)[0];
    const std::size_t before = kernel_live_entity_count();
    const cax_Point north{0, 0, 10}, south{0, 0, -10}, east{10, 0, 0}, west{-10, 0, 0};
    // A non-null start value shows that a failing call resets the output itself.
    BODY* tool = reinterpret_cast<BODY*>(1);
    EXPECT_FALSE(acm_Shell::SplitShellLineBy2Points(face, &north, &south, nullptr, &tool));
    EXPECT_EQ(tool, nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "Unsuccessful : both end points of the cutting line are singular");
    {
        const DebugCapture capture(1);
        // Both half circles between these points are equally long, so no shortest path exists. The
        // warning has to come before the error, because it explains why no wire was made.
        EXPECT_FALSE(acm_Shell::SplitShellLineBy2Points(face, &east, &west, nullptr, &tool));
        EXPECT_STREQ(aci_GetErrorText(), "Error: failed to create wire bounding cutting tool");
        const std::string text = capture.Text();
        const size_t warning = text.find("Warning: the cut path is ambiguous");
        ASSERT_NE(warning, std::string::npos);
        EXPECT_LT(warning, text.find("Error: failed to create wire bounding cutting tool"));
    }
    EXPECT_EQ(kernel_live_entity_count(), before);
    // A quarter of the equator: the band of two arcs.
    const cax_Point north_east{0, 10, 0};
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(face, &east, &north_east, nullptr, &tool));
    // One edge on each offset line and one across each end. The points are 90 degrees apart, so
    // the shorter arc is unambiguous.
    EXPECT_EQ(EdgeCount(tool), 4);
}

TEST_F(LineTool, ConeFromApexToBaseGivesATriangle) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_frustum(8.0, 3.0, 3.0, 0.0, body).ok());
    FACE* side = FirstFaceOfType(body, cone_type);
    ASSERT_NE(side, nullptr);
    const double d = Diagonal(side);
    const cax_Point apex{0, 0, 8}, base{3, 0, 0};
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(side, &apex, &base, nullptr, &tool)) << aci_GetErrorText();
    const std::vector<SPAposition> corners = LoopCorners(faces_of(tool)[0]);
    // At the apex the two offset lines meet in one point, so the band loses its edge there and has
    // three corners instead of four.
    ASSERT_EQ(corners.size(), 3u);
    // The apex corner and a base 2 x 0.04 D wide around the base point along the normal there.
    const SPAvector n = SPAvector(8, 0, 3) / std::sqrt(73.0);
    ExpectCorners(corners, {{0, 0, 8}, SPAposition(3, 0, 0) - 0.04 * d * n, SPAposition(3, 0, 0) + 0.04 * d * n},
                  1e-5);
}

TEST_F(LineTool, EndsTooCloseFailBeforeAnyWire) {
    BODY* box = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    const double d = Diagonal(top);
    // The ends are half of 1e-5 D apart. With D about 14.14 that is roughly 0.00007, so the limit
    // has to be judged against the face's size.
    const cax_Point p1{1, 1, 5}, p2{1 + 0.5e-5 * d, 1, 5};
    // The history keeps deleted entities alive, so it is cleared before both counts; otherwise
    // leftovers would blur the comparison.
    kernel_clear_history();
    const std::size_t before = kernel_live_entity_count();
    BODY* tool = nullptr;
    EXPECT_FALSE(acm_Shell::SplitShellLineBy2Points(top, &p1, &p2, nullptr, &tool));
    EXPECT_STREQ(aci_GetErrorText(), "Unsuccessful : the end points of the cutting line too close");
    kernel_clear_history();
    EXPECT_EQ(kernel_live_entity_count(), before);
}

TEST_F(LineTool, StraightGeneratorOfACylinderGivesTheFlatRectangle) {
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = FirstFaceOfType(cylinder, cone_type);
    const cax_Point p1{2, 0, 1}, p2{2, 0, 4};
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(side, &p1, &p2, nullptr, &tool)) << aci_GetErrorText();
    // The offset here is 0.2, a tenth of the radius, and not 0.04 D, which would be about 0.30 for
    // a box of 4 x 4 x 5.
    ExpectCorners(LoopCorners(faces_of(tool)[0]), {{1.8, 0, 1}, {2.2, 0, 1}, {2.2, 0, 4}, {1.8, 0, 4}}, 1e-9);
}

// An open cylindrical face of radius 2 over 0 .. 300 degrees, z from 0 to 5.
FACE* OpenCylinder() {
    FACE* face = nullptr;
    EXPECT_TRUE(api_make_cnface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0, 1.0, 0.0,
                                300.0 * kPi / 180.0, 5.0, face)
                    .ok());
    SheetOf(face);
    return face;
}

// The arcs start at 10 degrees and end at 280 at the latest, inside the face's 0 to 300. For the
// 200 and 270 degree cases the shorter way round would cross the gap in the face, so the long arc
// has to be taken.
TEST_F(LineTool, CirclePathsUseMorePointsForLongerArcs) {
    FACE* face = OpenCylinder();
    struct Case {
        double degrees;
        int points;
    } cases[] = {{90.0, 7}, {180.0, 13}, {200.0, 19}, {270.0, 25}};
    for (const Case& c : cases) {
        const double a = 10.0 * kPi / 180.0, b = (10.0 + c.degrees) * kPi / 180.0;
        const cax_Point p1{2 * std::cos(a), 2 * std::sin(a), 1.0}, p2{2 * std::cos(b), 2 * std::sin(b), 1.0};
        const DebugCapture capture(1);
        BODY* tool = nullptr;
        ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(face, &p1, &p2, nullptr, &tool)) << c.degrees;
        EXPECT_NE(capture.Text().find(std::to_string(c.points) + " offset points are used by fast cutting tool.\n"),
                  std::string::npos)
            << c.degrees << capture.Text();
        EXPECT_EQ(EdgeCount(tool), 2 * c.points);
        // Every point in the circle's plane.
        const SPAbox box = get_body_box(tool, nullptr, TRUE);
        // The normals of the cylinder have no z part, so offsetting along them keeps both lines at
        // z = 1 and the band is flat.
        EXPECT_NEAR(box.low().z(), 1.0, 1e-9);
        EXPECT_NEAR(box.high().z(), 1.0, 1e-9);
    }
}

TEST_F(LineTool, TorusPathUsesTwiceTheCount) {
    FACE* face = TorusSheet(10.0, 2.0);
    ASSERT_NE(face, nullptr);
    // A quarter of the outer equator.
    const cax_Point p1{12, 0, 0}, p2{0, 12, 0};
    const DebugCapture capture(1);
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(face, &p1, &p2, nullptr, &tool)) << aci_GetErrorText();
    // A quarter turn takes 7 points on the cylinder and 2 x 7 = 14 here, which gives 13 + 13 + 2 =
    // 28 edges.
    EXPECT_NE(capture.Text().find("14 offset points are used by fast cutting tool.\n"), std::string::npos)
        << capture.Text();
    EXPECT_EQ(EdgeCount(tool), 28);
}

TEST_F(LineTool, PathLeavingThePlaneFallsBackToOffsetCurves) {
    FACE* face = OpenCylinder();
    // A helix-like path: half a turn while rising 4.
    const cax_Point p1{2, 0, 0.5}, p2{-2, 0, 4.5};
    const DebugCapture capture(1);
    BODY* tool = nullptr;
    // The path turns while it rises, so its offset points fit no common plane. Refusing the fast
    // tool is not an error: the call still succeeds by the other construction.
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(face, &p1, &p2, nullptr, &tool)) << aci_GetErrorText();
    EXPECT_NE(capture.Text().find("Fast cutting tool cannot be used, due to excessive projection.\n"),
              std::string::npos);
    // Two cubic offset edges joined by two straight edges.
    EXPECT_EQ(EdgeCount(tool), 4);
    // At level 0 the refusal is not printed.
    const DebugCapture quiet(0);
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(face, &p1, &p2, nullptr, &tool));
    EXPECT_EQ(quiet.Text(), "");
}

TEST_F(LineTool, StartAcrossTheSeamMovesByOnePeriod) {
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = FirstFaceOfType(cylinder, cone_type);
    const surface& surf = side->geometry()->equation();
    const double a = 10.0 * kPi / 180.0, b = 350.0 * kPi / 180.0;
    SPApar_pos uv1 = surf.param(SPAposition(2 * std::cos(a), 2 * std::sin(a), 2.0));
    SPApar_pos uv2 = surf.param(SPAposition(2 * std::cos(b), 2 * std::sin(b), 2.0));
    // ComputeShortestPath changes its arguments in place, so the original values are kept for
    // comparison.
    const SPApar_pos start = uv1, end = uv2;
    bool ok = false;
    aci_InModifyBracket([&](outcome&) { ok = acm_Shell::ComputeShortestPath(uv1, uv2, side); });
    ASSERT_TRUE(ok);
    EXPECT_NEAR(uv2.v, end.v, 1e-12);
    // Only the start may move. The shift is compared without its sign, as either direction is
    // acceptable provided the remaining distance is under half a turn.
    EXPECT_NEAR(std::fabs(uv1.v - start.v), 2 * kPi, 1e-9);
    EXPECT_LT(std::fabs(uv1.v - uv2.v), kPi);
    // Then the tool is the short arc of 20 degrees: 7 points a line.
    const cax_Point p1{2 * std::cos(a), 2 * std::sin(a), 2.0}, p2{2 * std::cos(b), 2 * std::sin(b), 2.0};
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(side, &p1, &p2, nullptr, &tool));
    const SPAbox box = get_body_box(tool, nullptr, TRUE);
    // The short arc has x between 2 cos 10 = 1.97 and 2, less a small offset, while the long way
    // round would reach x = -2.
    EXPECT_GT(box.low().x(), 1.5);
}

}  // namespace

}  // namespace CAE_TEST_FILE
