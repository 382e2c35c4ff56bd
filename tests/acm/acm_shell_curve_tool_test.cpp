// The cutting tool between points on two coedges of a face: the parametric path, its offset
// lines and the band covered into a sheet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Shell.h"
#include "acm_shell_test_util.h"
#include "acm_test_util.h"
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

using acm_test::PolygonFace;

// The coedge of the face whose edge passes through the position, and the curve parameter there.
struct EdgePoint {
    COEDGE* coedge = nullptr;
    double t = 0.0;
};
EdgePoint On(FACE* face, const SPAposition& p) {
    std::vector<COEDGE*> cs;
    face->loop()->coedges(cs);
    for (COEDGE* c : cs) {
        const curve& crv = c->edge()->geometry()->equation();
        const double t = crv.param(p);
        if ((crv.eval_position(t) - p).len() < 1e-9 && c->edge()->param_range().contains(t, 1e-9)) return {c, t};
    }
    ADD_FAILURE() << "no edge through the point";
    return {};
}

class CurveTool : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        square = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
        ASSERT_NE(square, nullptr);
    }
    FACE* square = nullptr;
    const double size = 10.0 * std::sqrt(2.0);
};

TEST_F(CurveTool, OppositeEdgesGiveAStraightBandAcrossTheFace) {
    const EdgePoint a = On(square, {5, 0, 0}), b = On(square, {5, 10, 0});
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellCurveBy2EdgePoints(square, a.coedge, b.coedge, a.t, b.t, nullptr, &tool))
        << aci_GetErrorText();
    const std::vector<FACE*> faces = faces_of(tool);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(aci_Face::IsShell(faces[0]));
    // The band stands in the plane x = 5, 0.08 D high, from one edge to the other.
    const SPAbox box = get_body_box(tool, nullptr, TRUE);
    EXPECT_NEAR(box.low().x(), 5.0, 1e-6);
    EXPECT_NEAR(box.high().x(), 5.0, 1e-6);
    EXPECT_NEAR(box.low().y(), 0.0, 1e-6);
    EXPECT_NEAR(box.high().y(), 10.0, 1e-6);
    EXPECT_NEAR(box.high().z() - box.low().z(), 0.08 * size, 1e-6);
    EXPECT_NEAR(box.high().z() + box.low().z(), 0.0, 1e-9);
}

TEST_F(CurveTool, AdjacentEdgesGiveABandThatBulgesAwayFromTheCorner) {
    const EdgePoint a = On(square, {5, 0, 0}), b = On(square, {0, 5, 0});
    BODY* tool = nullptr;
    ASSERT_TRUE(acm_Shell::SplitShellCurveBy2EdgePoints(square, a.coedge, b.coedge, a.t, b.t, nullptr, &tool))
        << aci_GetErrorText();
    ASSERT_EQ(faces_of(tool).size(), 1u);
    // The tool's highest point along (1, 1) lies beyond the chord x + y = 5.
    const SPAbox box = get_body_box(tool, nullptr, TRUE);
    EXPECT_GT(box.high().x() + box.high().y(), 5.0 + 1.0);
    EXPECT_NEAR(box.low().x(), 0.0, 1e-3);
    EXPECT_NEAR(box.low().y(), 0.0, 1e-3);
}

TEST_F(CurveTool, ParametricPaths) {
    EDGE* straight = nullptr;
    EDGE* cubic = nullptr;
    const EdgePoint bottom = On(square, {5, 0, 0}), top = On(square, {5, 10, 0}), left = On(square, {0, 5, 0});
    aci_InModifyBracket([&](outcome&) {
        EXPECT_TRUE(acm_Shell::MakeParametricPath({5, 0}, {5, 10}, {0, 1}, {0, -1}, square, bottom.coedge,
                                                  top.coedge, straight));
        EXPECT_TRUE(acm_Shell::MakeParametricPath({5, 0}, {0, 5}, {0, 1}, {1, 0}, square, bottom.coedge,
                                                  left.coedge, cubic));
    });
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(cubic, nullptr);
    EXPECT_EQ(straight->geometry()->equation().type(), straight_type);
    EXPECT_NEAR(straight->length(), 10.0, 1e-9);
    // The cubic's middle lies off the chord, away from the corner (0, 0): at (3.54, 3.54).
    const SPAposition mid = cubic->mid_pos();
    EXPECT_GT(mid.x() + mid.y(), 6.5);
    EXPECT_NEAR(mid.x(), mid.y(), 1e-6);
    EXPECT_NEAR(mid.z(), 0.0, 1e-12);
}

TEST_F(CurveTool, DirectionAwayFromTheOtherEndFailsUnlessAtASeam) {
    // An L-shaped face: from the inner vertical edge the way into the face runs to -x, away from
    // a point on the outer right edge below it.
    FACE* ell = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}});
    ASSERT_NE(ell, nullptr);
    const EdgePoint a = On(ell, {5, 8, 0}), b = On(ell, {10, 2, 0});
    const std::size_t before = kernel_live_entity_count();
    const DebugCapture capture(0);
    BODY* tool = reinterpret_cast<BODY*>(1);
    EXPECT_FALSE(acm_Shell::SplitShellCurveBy2EdgePoints(ell, a.coedge, b.coedge, a.t, b.t, nullptr, &tool));
    EXPECT_EQ(tool, nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "Unsuccessful: direction of split at start point not pointing towards end point");
    EXPECT_EQ(capture.Text(), "2 cut paths possible\n");
    EXPECT_EQ(kernel_live_entity_count(), before);

    // The end direction of the same pair the other way round.
    EXPECT_FALSE(acm_Shell::SplitShellCurveBy2EdgePoints(ell, b.coedge, a.coedge, b.t, a.t, nullptr, &tool));
    EXPECT_STREQ(aci_GetErrorText(), "Unsuccessful: direction of split at end point not pointing towards start point");

}

TEST_F(CurveTool, SeamCoedgeDirectionIsTurnedRound) {
    // A loop that runs along one edge twice (bottom, seam up, top back, seam down), built by
    // hand and rolled back.
    EDGE* bottom = nullptr;
    EDGE* seam = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), bottom).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(1, 1, 0), seam).ok());
    aci_InQueryBracket([&](outcome&) {
        COEDGE* c1 = new COEDGE(bottom, FORWARD);
        COEDGE* c2 = new COEDGE(seam, FORWARD, c1);
        COEDGE* c3 = new COEDGE(bottom, REVERSED, c2);
        COEDGE* c4 = new COEDGE(seam, REVERSED, c3, c1);
        new FACE(new LOOP(c1));
        EXPECT_TRUE(acm_Shell::IsSeamCoedge(c2));
        EXPECT_TRUE(acm_Shell::IsSeamCoedge(c4));
        EDGE* path = nullptr;
        // The start direction points away from the end: turned round on a seam coedge, after
        // which it points straight at the end.
        EXPECT_TRUE(acm_Shell::MakeParametricPath({0, 0}, {1, 0}, {-1, 0}, {-1, 0}, nullptr, c2, c3, path));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->geometry()->equation().type(), straight_type);
    });
    // On a plain coedge the same directions are refused.
    EDGE* path = nullptr;
    COEDGE* plain = square->loop()->start();
    EXPECT_FALSE(acm_Shell::IsSeamCoedge(plain));
    aci_InQueryBracket([&](outcome&) {
        EXPECT_FALSE(acm_Shell::MakeParametricPath({0, 0}, {1, 0}, {-1, 0}, {-1, 0}, nullptr, plain, plain, path));
    });
    EXPECT_EQ(path, nullptr);
    api_del_entity(bottom);
    api_del_entity(seam);
}

TEST_F(CurveTool, EndPointsTooCloseFailBeforeAnyPath) {
    // The corner (10, 0) on the bottom edge and on the right edge.
    const EdgePoint a = On(square, {9.999, 0, 0}), b = On(square, {10, 0.001, 0});
    const DebugCapture capture(0);
    BODY* tool = nullptr;
    EXPECT_FALSE(acm_Shell::SplitShellCurveBy2EdgePoints(square, a.coedge, b.coedge, a.t, b.t, nullptr, &tool));
    EXPECT_STREQ(aci_GetErrorText(), "Unsuccessful : the end points of the cutting path are too close");
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(CurveTool, FailedPathIsDumpedAtDebugLevelTwoOnly) {
    FACE* ell = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}});
    const EdgePoint a = On(ell, {5, 8, 0}), b = On(ell, {10, 2, 0});
    const std::filesystem::path old = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("acm_shell_dump_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    BODY* tool = nullptr;
    for (int level : {1, 2}) {
        const DebugCapture capture(level);
        EXPECT_FALSE(acm_Shell::SplitShellCurveBy2EdgePoints(ell, a.coedge, b.coedge, a.t, b.t, nullptr, &tool));
        const bool dumped = std::filesystem::exists("unsuccess.sat");
        EXPECT_EQ(dumped, level == 2);
        EXPECT_EQ(capture.Text().find("The unsuccessful points are ****") != std::string::npos, level == 2);
        if (level == 2) {
            EXPECT_NE(capture.Text().find("First point 5   8  0\n"), std::string::npos) << capture.Text();
            EXPECT_NE(capture.Text().find("Start Par Dir  "), std::string::npos);
            EXPECT_GT(std::filesystem::file_size("unsuccess.sat"), 0u);
        }
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST_F(CurveTool, OffsetPointsCheckThePath) {
    const surface& surf = square->geometry()->equation();
    const SPApar_pos in1 = surf.param({5, 1, 0}), out = surf.param({5, 30, 0});
    SPAposition lower[9], upper[9];
    EDGE* inside = nullptr;
    EDGE* leaving = nullptr;
    EDGE* lifted = nullptr;
    const SPApar_pos in2 = surf.param({5, 9, 0});
    ASSERT_TRUE(api_mk_ed_line({in1.u, in1.v, 0}, {in2.u, in2.v, 0}, inside).ok());
    ASSERT_TRUE(api_mk_ed_line({in1.u, in1.v, 0}, {out.u, out.v, 0}, leaving).ok());
    ASSERT_TRUE(api_mk_ed_line({in1.u, in1.v, 0.5}, {out.u, out.v, 0.5}, lifted).ok());
    kernel_clear_history();   // deleted entities are held by the history until it is cleared
    const std::size_t before = kernel_live_entity_count();
    aci_InModifyBracket([&](outcome&) {
        EXPECT_TRUE(acm_Shell::OffsetPathPoints(9, lower, upper, square, inside, 1.0));
        // The lower line below the face, the upper line above it running back.
        EXPECT_NEAR(lower[1].z(), -1.0, 1e-9);
        EXPECT_NEAR(upper[7].z(), 1.0, 1e-9);
        EXPECT_NEAR(lower[1].y(), 2.0, 1e-9);
        EXPECT_NEAR(upper[7].y(), 2.0, 1e-9);
        EXPECT_NEAR(lower[7].y(), 8.0, 1e-9);
        EXPECT_FALSE(acm_Shell::OffsetPathPoints(9, lower, upper, square, leaving, 1.0));
        EXPECT_STREQ(aci_GetErrorText(), "Unsuccessful : split path cannot be constructed to lie within the face");
        EXPECT_FALSE(acm_Shell::OffsetPathPoints(9, lower, upper, square, lifted, 1.0));
        EXPECT_STREQ(aci_GetErrorText(), "Error : unexpected z value on a planar spline point");
        EXPECT_FALSE(acm_Shell::OffsetPathPoints(2, lower, upper, square, inside, 1.0));
        EXPECT_STREQ(aci_GetErrorText(), "Error : too few points used to construct offset edge");
    });
    // No temporary point remains.
    kernel_clear_history();
    EXPECT_EQ(kernel_live_entity_count(), before);
}

}  // namespace

}  // namespace CAE_TEST_FILE
