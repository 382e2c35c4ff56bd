// The background tetrahedral mesh: building, walking, near and far points, degenerate elements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/gsl/gsl_Point.h"
#include "bgm/impl/bgm_TetMesh.h"
#include "gml/debug_capture.h"

namespace CAE_TEST_FILE {

namespace {

// The unit corner tetrahedron with node sizes 1, 2, 3, 4, and optionally a second one below
// the face z = 0 (apex (0, 0, -1), size 5) or a flat one on that face (fourth node (1, 1, 0)).
enum class Second { none, below, flat };
std::unique_ptr<bgm_TetMesh> Corner(Second second = Second::none, int debug = 0) {
    auto mesh = std::make_unique<bgm_TetMesh>(5, 2, debug);
    const gsl_Point p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) mesh->AddNode(&p[i], 1.0f + i);
    if (second == Second::below) mesh->AddNode(&p[4], 5.0f);
    if (second == Second::flat) mesh->AddNode(&p[5], 5.0f);
    if (second != Second::none) mesh->AddTet(0, 2, 1, 4);
    mesh->AddTet(0, 1, 2, 3);
    return mesh;
}

}  // namespace

TEST(BgmTetMesh, FinalizeBuildsNeighboursPlanesAndHeights) {
    auto mesh = Corner(Second::below);
    ASSERT_TRUE(mesh->Finalize());
    EXPECT_EQ(mesh->NumTets(), 2);
    EXPECT_EQ(mesh->Neighbour(0, 3), 1);  // the face opposite the apex is shared
    EXPECT_EQ(mesh->Neighbour(1, 3), 0);
    EXPECT_EQ(mesh->Neighbour(1, 0), -1);
    EXPECT_NEAR(mesh->Height(1, 3), 1.0, 1e-6);
    EXPECT_NEAR(mesh->Height(1, 0), 1.0 / std::sqrt(3.0), 1e-6);
    // Filled once: no more input, no second finalize.
    const gsl_Point p(0, 0, 0);
    EXPECT_FALSE(mesh->AddNode(&p, 1));
    EXPECT_FALSE(mesh->AddTet(0, 1, 2, 3));
    EXPECT_FALSE(mesh->Finalize());
}

TEST(BgmTetMesh, BadNodeIndicesAreRefused) {
    for (int bad : {4, 9, -1}) {
        auto mesh = Corner();
        mesh->AddTet(0, 1, bad, 3);
        EXPECT_FALSE(mesh->Finalize()) << bad;
        float size = 0;
        EXPECT_FALSE(mesh->TargetSizeAtCoord(gsl_Point(0.1, 0.1, 0.1), size));
        EXPECT_EQ(size, -999.0f);
    }
}

TEST(BgmTetMesh, PointsInsideNearAndFar) {
    auto mesh = Corner();
    ASSERT_TRUE(mesh->Finalize());
    float size = 0;
    EXPECT_TRUE(mesh->TargetSizeAtCoord(gsl_Point(0.25, 0.25, 0.25), size));
    EXPECT_NEAR(size, 2.5, 1e-5);
    EXPECT_TRUE(mesh->TargetSizeAtCoord(gsl_Point(0, 0, 1), size));
    EXPECT_NEAR(size, 4.0, 1e-5);

    // Just beyond the slanted boundary face: found, with the weights clamped.
    double w[4];
    bool found = false;
    EXPECT_EQ(mesh->FindEnclosingTet(gsl_Point(0.4, 0.4, 0.4), w, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_NEAR(w[1], -0.4, 1e-6);
    EXPECT_TRUE(mesh->TargetSizeAtCoord(gsl_Point(0.4, 0.4, 0.4), size));
    EXPECT_NEAR(size, 0.4 * (2 + 3 + 4), 1e-5);

    // Far away: the closest match, weights summing to -1, false with a positive size.
    DebugCapture capture;
    auto loud = Corner(Second::none, 1);
    ASSERT_TRUE(loud->Finalize());
    EXPECT_EQ(loud->FindEnclosingTet(gsl_Point(10, 10, 10), w, found), 0);
    EXPECT_FALSE(found);
    EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], -1.0, 1e-9);
    EXPECT_FALSE(loud->TargetSizeAtCoord(gsl_Point(10, 10, 10), size));
    EXPECT_GT(size, 0.0f);
    EXPECT_NE(capture.Text().find("Warning: Failed to find enclosing tet after traversing entire mesh.\n"
                                  "         Using closest match: 0"),
              std::string::npos);
    // Actual size: the mean distance from each node to the other nodes around it.
    EXPECT_TRUE(mesh->ActualSizeAtCoord(gsl_Point(0, 0, 0), size));
    EXPECT_NEAR(size, 1.0, 1e-5);
}

TEST(BgmTetMesh, WalksAcrossNeighbours) {
    auto mesh = Corner(Second::below);
    ASSERT_TRUE(mesh->Finalize());
    float size = 0;
    EXPECT_TRUE(mesh->TargetSizeAtCoord(gsl_Point(0.1, 0.1, -0.5), size));  // starts at 0, found there
    EXPECT_NEAR(size, 0.3 * 1 + 0.1 * 2 + 0.1 * 3 + 0.5 * 5, 1e-5);
    EXPECT_TRUE(mesh->TargetSizeAtCoord(gsl_Point(0.1, 0.1, 0.5), size));  // walks to 1
    EXPECT_NEAR(size, 0.3 * 1 + 0.1 * 2 + 0.1 * 3 + 0.5 * 4, 1e-5);
}

TEST(BgmTetMesh, ZeroVolumeElementsAreReportedAndNeverFound) {
    DebugCapture capture;
    auto mesh = Corner(Second::flat, 1);
    ASSERT_TRUE(mesh->Finalize());
    EXPECT_NE(capture.Text().find("Warning: 1 zero-volume elements found."), std::string::npos);
    EXPECT_EQ(mesh->Height(0, 0), 0.0f);
    double w[4];
    bool found = false;
    // The walk starts at the flat element and moves on.
    EXPECT_EQ(mesh->FindEnclosingTet(gsl_Point(0.2, 0.2, 0.2), w, found), 1);
    EXPECT_TRUE(found);
    // A point in the flat element's plane, beyond the other: never the flat one.
    EXPECT_EQ(mesh->FindEnclosingTet(gsl_Point(0.9, 0.9, 0), w, found), 1);
}

}  // namespace CAE_TEST_FILE
