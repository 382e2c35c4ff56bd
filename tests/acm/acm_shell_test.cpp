// Tool shells: cone and sphere shells, N-sided patches, shells from faces, the cutting wires and
// the flat tool through two points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Shell.h"
#include "acm_shell_test_util.h"
#include "app/aio/aio_Streams.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using namespace acm_shell_test;
using kernel_fixtures::faces_of;

// Builds tool bodies and cutting wires through acm_Shell and judges them by measurement: face
// count, surface type, area, normals, corner positions and edge lengths. The shell makers are
// called directly and hand back a body through an out pointer, while the wire makers run inside
// aci_InModifyBracket and are measured once it has returned. Refused calls are checked by their
// stored error text, and two of the tests also compare the live entity count with one taken
// beforehand. The fixtures share ShellTest, which clears the error text and the debug flag before
// each test, and DebugCapture reads the console messages that tell which path a patch took.
constexpr double kPi = 3.141592653589793;

class ShellPrimitives : public ShellTest {};

TEST_F(ShellPrimitives, ConeShellTakesDegreesAndIsOneSheetFace) {
    // A cylinder of radius 2 and height 5: the full turn has area 2 pi r h, a quarter turn a quarter.
    struct Case {
        // End of the turn in degrees; the start angle passed below is 0.
        double endDegrees;
        // Expected share of the full lateral area 2 * pi * 2 * 5, about 62.83. A turn of 90 out of
        // 360 degrees gives 0.25, so about 15.71.
        double fraction;
    } cases[] = {{360.0, 1.0}, {90.0, 0.25}};
    for (const Case& c : cases) {
        BODY* body = nullptr;
        // The axis vector has length 3 while the height is the separate 5.0. The area expected
        // below uses 5, so the axis counts for its direction only. Sine 0 with cosine 1 makes the
        // cone a cylinder.
        ASSERT_TRUE(acm_Shell::MakeConeShell({0, 0, 0}, {0, 0, 3}, {2, 0, 0}, 1.0, 0.0, 1.0, 0.0, c.endDegrees, 5.0,
                                             &body));
        ASSERT_NE(body, nullptr);
        const std::vector<FACE*> faces = faces_of(body);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_TRUE(aci_Face::IsShell(faces[0]));
        EXPECT_EQ(faces[0]->geometry()->equation().type(), cone_type);
        EXPECT_NEAR(Area(faces[0]), c.fraction * 2.0 * kPi * 2.0 * 5.0, 1e-3) << c.endDegrees;
    }
}

TEST_F(ShellPrimitives, SphereShellTakesDegrees) {
    BODY* body = nullptr;
    // The upper hemisphere of radius 3 over half the longitudes: a quarter of the sphere.
    ASSERT_TRUE(acm_Shell::MakeSphereShell({1, 1, 1}, {1, 0, 0}, {0, 0, 1}, 3.0, 0.0, 90.0, 0.0, 180.0, &body));
    const std::vector<FACE*> faces = faces_of(body);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(aci_Face::IsShell(faces[0]));
    EXPECT_EQ(faces[0]->geometry()->equation().type(), sphere_type);
    // The whole sphere has area 4 * pi * 9, so a quarter of it is 9 * pi, about 28.27.
    EXPECT_NEAR(Area(faces[0]), kPi * 9.0, 1e-3);
}

TEST_F(ShellPrimitives, FailedPrimitivesStoreTheirMessageAndLeaveNothing) {
    // Taken before the first refused call, so the comparison at the end covers both attempts; an
    // entity left behind by either one would raise the count.
    const std::size_t before = kernel_live_entity_count();
    // A non-null marker that is only compared, never dereferenced. The null check after the call
    // passes only if the failing call itself writes null to the out pointer.
    BODY* body = reinterpret_cast<BODY*>(1);
    // A cosine of 0 is no cone; a radius of 0 is no sphere.
    EXPECT_FALSE(acm_Shell::MakeConeShell({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 1.0, 1.0, 0.0, 0.0, 360.0, 5.0, &body));
    EXPECT_EQ(body, nullptr);
    // The whole string is compared, so the stored message ends at the tab with nothing after it.
    EXPECT_STREQ(aci_GetErrorText(), "failed to create a conical face - error:\t");
    // The first call has set the pointer to null, so the marker is needed again for the second
    // check to mean anything.
    body = reinterpret_cast<BODY*>(1);
    EXPECT_FALSE(acm_Shell::MakeSphereShell({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.0, -90.0, 90.0, 0.0, 360.0, &body));
    EXPECT_EQ(body, nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "failed to create a spherical face - error:\t");
    EXPECT_EQ(kernel_live_entity_count(), before);
}

// --- N-sided patches
class NSidedPatch : public ShellTest {};

TEST_F(NSidedPatch, BoxFaceCoedgesGiveAPatchOnThatPlane) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    // The cuboid is centred on the origin, so this face lies at z = 15 and measures 10 by 20.
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    std::vector<COEDGE*> loop;
    top->loop()->coedges(loop);
    ASSERT_EQ(loop.size(), 4u);
    // Holds the same four coedge pointers in the opposite order. Both passes work on the one box,
    // so the second also depends on the first having left the coedges usable.
    const std::vector<COEDGE*> reversed(loop.rbegin(), loop.rend());
    const std::vector<COEDGE*>* orders[2] = {&loop, &reversed};
    for (const std::vector<COEDGE*>* order : orders) {
        // A new capture for each order keeps the text of the first pass from satisfying the checks
        // of the second. It has to exist before the call, as it both sets the level and collects
        // the messages.
        const DebugCapture capture(1);
        BODY* patch = nullptr;
        ASSERT_TRUE(acm_Shell::ShellNCoedgesInterpolate(order->data(), 4, nullptr, &patch));
        const std::vector<FACE*> faces = faces_of(patch);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_TRUE(aci_Face::IsShell(faces[0]));
        EXPECT_EQ(faces[0]->geometry()->equation().type(), plane_type);
        // The patch lies on the box face's plane and its normal agrees with the face's.
        const SPAposition centre(0, 0, 15);
        // Checked in both passes: the reversed input must also end with a patch facing +z, not
        // with one facing -z.
        EXPECT_NEAR(FaceNormalAt(faces[0], centre).z(), 1.0, 1e-9);
        EXPECT_NEAR(Area(faces[0]), 200.0, 1e-6);
        EXPECT_NE(capture.Text().find("Best fit surface has been found for N-sided patch.\n"), std::string::npos);
        // The loop's own order conforms; the reversed order is turned round once.
        EXPECT_EQ(capture.Text().find("Wire sense reversed.\n") != std::string::npos, order == &reversed);
    }
    // The given face and coedges are untouched.
    EXPECT_EQ(faces_of(box).size(), 6u);
    EXPECT_EQ(top->loop()->count_coedges(), 4);
}

TEST_F(NSidedPatch, ReversalIsPrintedOnlyAtDebugLevelOne) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    std::vector<COEDGE*> loop;
    top->loop()->coedges(loop);
    std::reverse(loop.begin(), loop.end());
    // The input is the reversed loop that prints the message at level 1. Levels 0 and 2 lie on
    // either side of it, so a test for "level 1 or higher" in the shell code would fail here at 2.
    for (int level : {0, 2}) {
        const DebugCapture capture(level);
        BODY* patch = nullptr;
        ASSERT_TRUE(acm_Shell::ShellNCoedgesInterpolate(loop.data(), 4, nullptr, &patch));
        EXPECT_EQ(capture.Text().find("Wire sense reversed."), std::string::npos) << level;
    }
}

TEST_F(NSidedPatch, SkewCoedgesAreCoveredOnTheKernelsSurface) {
    // A wire of four edges with no common face: no best-fit surface, no sense test.
    const SPAposition pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 3}, {0, 10, 0}, {0, 0, 0}};
    BODY* wire = nullptr;
    // The fifth point repeats the first, which closes the wire and gives four edges.
    ASSERT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    ENTITY_LIST coedges;
    api_get_coedges(wire, coedges);
    std::vector<COEDGE*> cs;
    for (ENTITY* e : coedges) cs.push_back(static_cast<COEDGE*>(e));
    ASSERT_EQ(cs.size(), 4u);
    const DebugCapture capture(1);
    BODY* patch = nullptr;
    // The console text goes into the failure message, since it would otherwise stay unseen in the
    // capture buffer.
    ASSERT_TRUE(acm_Shell::ShellNCoedgesInterpolate(cs.data(), 4, nullptr, &patch)) << capture.Text();
    const std::vector<FACE*> faces = faces_of(patch);
    ASSERT_EQ(faces.size(), 1u);
    // Three corners lie in the plane z = 0 and the fourth is (10, 10, 3), so no plane can hold all
    // four edges.
    EXPECT_NE(faces[0]->geometry()->equation().type(), plane_type);
    EXPECT_EQ(capture.Text().find("Best fit surface"), std::string::npos);
    EXPECT_EQ(capture.Text().find("Wire sense reversed."), std::string::npos);
}

TEST_F(NSidedPatch, TransformMovesThePatch) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    std::vector<COEDGE*> loop;
    top->loop()->coedges(loop);
    const cax_Transform shift = Translation(0, 0, 5);
    BODY* patch = nullptr;
    ASSERT_TRUE(acm_Shell::ShellNCoedgesInterpolate(loop.data(), 4, &shift, &patch));
    EXPECT_EQ(patch->transform(), nullptr);   // folded into the geometry
    const SPAbox box2 = get_body_box(patch, nullptr, TRUE);
    // The top at z = 15 plus the shift of 5 gives 20. Equal low and high values show that the
    // moved patch is still flat and level.
    EXPECT_NEAR(box2.low().z(), 20.0, 1e-9);
    EXPECT_NEAR(box2.high().z(), 20.0, 1e-9);
}

TEST_F(NSidedPatch, FailuresStoreTheirMessageAndLeaveNothing) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    std::vector<COEDGE*> loop;
    top->loop()->coedges(loop);
    // Counted after the box is made, so that the box's own entities belong to the baseline.
    const std::size_t before = kernel_live_entity_count();
    BODY* patch = reinterpret_cast<BODY*>(1);
    // An open chain of three: the sense test finds no closed loop, twice.
    EXPECT_FALSE(acm_Shell::ShellNCoedgesInterpolate(loop.data(), 3, nullptr, &patch));
    EXPECT_EQ(patch, nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "Error: failed to make wire conform with surface normal\n");
    // More coedges than the count can hold are refused before any work.
    std::vector<COEDGE*> many(128, loop[0]);
    patch = reinterpret_cast<BODY*>(1);
    // 128 is the first count above the limit of 127. The array repeats one coedge, which is enough
    // because the count is refused first.
    EXPECT_FALSE(acm_Shell::ShellNCoedgesInterpolate(many.data(), 128, nullptr, &patch));
    EXPECT_EQ(patch, nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "Error: an N-sided patch takes from 1 to 127 coedges");
    EXPECT_EQ(kernel_live_entity_count(), before);
}

TEST_F(NSidedPatch, WireSenseTestFollowsTheCornerAtTheFirstVertex) {
    const plane up(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    // At the first vertex the incoming edge runs along (0, -1, 0) and the outgoing one along (1,
    // 0, 0); their cross product is (0, 0, 1), the plane's normal. In the clockwise wire the two
    // are (-1, 0, 0) and (0, 1, 0), and the product is (0, 0, -1).
    const SPAposition ccw[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const SPAposition cw[5] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    // The first point is not repeated, so this gives three edges and a gap from (0, 1, 0) back to
    // the origin.
    const SPAposition open[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    BODY* a = nullptr;
    BODY* b = nullptr;
    BODY* c = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, ccw, a).ok());
    ASSERT_TRUE(api_make_wire(nullptr, 5, cw, b).ok());
    ASSERT_TRUE(api_make_wire(nullptr, 4, open, c).ok());
    EXPECT_TRUE(acm_Shell::WireConformsToSurfaceNormal(a, up));
    EXPECT_FALSE(acm_Shell::WireConformsToSurfaceNormal(b, up));
    EXPECT_FALSE(acm_Shell::WireConformsToSurfaceNormal(c, up));
    // The clockwise wire and the open one both return false; the text is what names the open loop
    // as the reason for the last call.
    EXPECT_STREQ(aci_GetErrorText(), "ERROR: coedges of wire body do not form a closed loop.");
}

// --- shells from faces
class ShellFromFaces : public ShellTest {};

TEST_F(ShellFromFaces, EachCopyMovesByItsOwnTransform) {
    BODY* box = kernel_fixtures::make_cuboid(10, 20, 30);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    FACE* side = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(1, 0, 0));
    FACE* faces[2] = {top, side};
    // moves[i] belongs to faces[i]: the top goes up by 100, the side goes outward by 50.
    const cax_Transform moves[2] = {Translation(0, 0, 100), Translation(50, 0, 0)};
    BODY* shell = nullptr;
    ASSERT_TRUE(acm_Shell::MakeShellFromFaces(2, faces, moves, &shell));
    const std::vector<FACE*> copies = faces_of(shell);
    ASSERT_EQ(copies.size(), 2u);
    // The order of the copies in the body is not relied on. A copy without z extent is the top and
    // is measured by its z, the other is the side and is measured by its x; sorting then puts 55
    // ahead of 115.
    std::vector<double> levels;
    for (FACE* f : copies) {
        const SPAbox b = get_face_box(f, nullptr, TRUE);
        if (std::fabs(b.high().z() - b.low().z()) < 1e-9) levels.push_back(b.low().z());
        else levels.push_back(b.low().x());
    }
    std::sort(levels.begin(), levels.end());
    EXPECT_NEAR(levels[0], 55.0, 1e-9);    // the side x = 5 moved by 50
    EXPECT_NEAR(levels[1], 115.0, 1e-9);   // the top z = 15 moved by 100
    // The given faces stay where and as they were.
    EXPECT_NEAR(get_face_box(top, nullptr, TRUE).low().z(), 15.0, 1e-9);
    EXPECT_EQ(top->sides(), SINGLE_SIDED);
    EXPECT_EQ(faces_of(box).size(), 6u);
}

TEST_F(ShellFromFaces, NoFacesGiveTheEmptyBody) {
    BODY* shell = nullptr;
    // With a count of 0 both arrays may be null, and the call succeeds with a body that has
    // neither lump nor wire.
    ASSERT_TRUE(acm_Shell::MakeShellFromFaces(0, nullptr, nullptr, &shell));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->lump(), nullptr);
    EXPECT_EQ(shell->wire(), nullptr);
}

// --- the flat tool and the wires
class CuttingWires : public ShellTest {};

TEST_F(CuttingWires, FlatToolIsTheRectangleAroundThePoints) {
    const cax_Point p1{0, 0, 0}, p2{10, 0, 0};
    // The normal has length 3, yet the corners expected below lie 2 off the line, so the half
    // width comes from the 2.0 argument alone.
    const cax_Vector n{0, 0, 3};
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellPointsAndNormal(&p1, &p2, &n, 2.0, &tool));
    const std::vector<FACE*> faces = faces_of(tool);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(aci_Face::IsShell(faces[0]));
    // The normal's direction (0, 0, 1) crossed with (1, 0, 0) is (0, 1, 0), so the corners lie at
    // y = 2 and y = -2 beside both points, a rectangle of 10 by 4.
    ExpectCorners(LoopCorners(faces[0]), {{0, 2, 0}, {0, -2, 0}, {10, -2, 0}, {10, 2, 0}});
}

TEST_F(CuttingWires, BandAndApexWires) {
    BODY* band = nullptr;
    BODY* flat = nullptr;
    BODY* none = reinterpret_cast<BODY*>(1);
    BODY* apex = nullptr;
    // The body pointers are declared outside the lambda because the corners are read after the
    // bracket has closed.
    aci_InModifyBracket([&](outcome&) {
        const SPAposition p1(0, 0, 0), p2(10, 0, 0);
        EXPECT_TRUE(acm_Shell::MakeBandWire(p1, p2, SPAvector(0, 0, 1), SPAvector(0, 0, 1), 3.0, false, band));
        // Flattening moves the far corners into the plane of P1, P2 and P1 + s d1.
        EXPECT_TRUE(acm_Shell::MakeBandWire(p1, p2, SPAvector(0, 0, 1), SPAvector(0, 1, 1), 3.0, true, flat));
        // d1 along P2 - P1 spans no plane.
        EXPECT_FALSE(acm_Shell::MakeBandWire(p1, p2, SPAvector(1, 0, 0), SPAvector(0, 0, 1), 3.0, true, none));
        EXPECT_TRUE(acm_Shell::MakeApexWire(p1, p2, SPAvector(0, 0, 1), SPAvector(0, 0, 1), true, 2.0, apex));
    });
    // The corners are P1 and P2, each moved by 3 both ways along its own direction. WireCorners
    // gives an empty list for a null body, so a failed maker shows up as a wrong corner count and
    // not as a crash.
    ExpectCorners(WireCorners(band), {{0, 0, 3}, {0, 0, -3}, {10, 0, -3}, {10, 0, 3}});
    // The direction (0, 1, 1) scaled by 3 leads from P2 to (10, 3, 3) and (10, -3, -3). The plane
    // is y = 0, and without their y part these corners equal those of the band.
    ExpectCorners(WireCorners(flat), {{0, 0, 3}, {0, 0, -3}, {10, 0, -3}, {10, 0, 3}});
    // The direction (1, 0, 0) is parallel to P2 - P1 = (10, 0, 0), so the call is refused and must
    // have replaced the marker with null.
    EXPECT_EQ(none, nullptr);
    // The wire narrows to P1 itself and opens at P2 by 2 each way along z, hence three corners and
    // not four.
    ExpectCorners(WireCorners(apex), {{0, 0, 0}, {10, 0, -2}, {10, 0, 2}});
}

TEST_F(CuttingWires, SphereBandOfTwoArcsAndTwoRadialEdges) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(10.0, ball).ok());
    FACE* face = faces_of(ball)[0];
    BODY* wire = nullptr;
    // EXPECT is used within the lambda because an ASSERT would return from the lambda only and let
    // the test run on. The null check that must stop the test comes after the bracket.
    aci_InModifyBracket([&](outcome&) {
        EXPECT_TRUE(acm_Shell::MakeSphereBandWire(face, SPAposition(10, 0, 0), SPAposition(0, 10, 0),
                                                  SPAvector(1, 0, 0), SPAvector(0, 1, 0), wire));
    });
    ASSERT_NE(wire, nullptr);
    std::vector<double> lengths;
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    for (ENTITY* e : edges) lengths.push_back(static_cast<EDGE*>(e)->length());
    // The order of the edges is not relied on; sorting puts the two short radial edges ahead of
    // the arcs.
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_NEAR(lengths[0], 2.0, 1e-9);
    EXPECT_NEAR(lengths[1], 2.0, 1e-9);
    // The points lie at radius 10 and the directions of length 1 reach to radii 9 and 11, so the
    // radial edges are 2 long. The points are a quarter turn apart, which makes the arcs about
    // 14.14 and 17.28.
    EXPECT_NEAR(lengths[2], kPi / 2 * 9.0, 1e-6);
    EXPECT_NEAR(lengths[3], kPi / 2 * 11.0, 1e-6);
}

TEST_F(CuttingWires, SphereBandRefusals) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(10.0, ball).ok());
    BODY* box = kernel_fixtures::make_cuboid();
    BODY* wire = nullptr;
    const DebugCapture capture(1);
    aci_InModifyBracket([&](outcome&) {
        EXPECT_FALSE(acm_Shell::MakeSphereBandWire(faces_of(box)[0], SPAposition(10, 0, 0), SPAposition(0, 10, 0),
                                                   SPAvector(1, 0, 0), SPAvector(0, 1, 0), wire));
        // Read here, before the next refused call can replace the text.
        EXPECT_STREQ(aci_GetErrorText(), "Error: incorrect surface type.");
        // Opposite points: the path is ambiguous and no arc plane exists.
        EXPECT_FALSE(acm_Shell::MakeSphereBandWire(faces_of(ball)[0], SPAposition(10, 0, 0), SPAposition(-10, 0, 0),
                                                   SPAvector(1, 0, 0), SPAvector(-1, 0, 0), wire));
    });
    EXPECT_EQ(wire, nullptr);
    // From the ball's centre the points (10, 0, 0) and (-10, 0, 0) lie in opposite directions.
    // Their cross product is zero, so it gives no normal for an arc plane.
    EXPECT_NE(capture.Text().find("Warning: the cut path is ambiguous"), std::string::npos);
}

}  // namespace

}  // namespace CAE_TEST_FILE
