// The sag limit of a thin wall's curved face: a share of the gap across it, never looser than
// the part's, never asking sides shorter than a quarter of the size (nor the smallest size).
#include "pmj/impl/pmj_ThinWalls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CAE_TEST_FILE {

namespace {

TEST(ThinWalls, SagHeldToAShareOfTheGap) {
    const double size = 10.0, part = 0.1;
    struct Case {
        const char* what;
        double gap, bend, smallest;
        double sag;   // relative to the size
    } cases[] = {
        // A wall of 2 round a radius of 40: a twentieth of it, 0.1, is the sag of a chord of
        // 5.66 there, over the quarter of the size.
        {"a thin wall", 2.0, 1.0 / 40.0, 1.0, kGapSagShare * 2.0 / size},
        // The same wall round a radius of 4: a chord of a quarter of the size sags 0.195 there.
        {"the shortest side bounds it", 2.0, 1.0 / 4.0, 1.0, 2.5 * 2.5 / (8.0 * 4.0) / size},
        // Round a radius of 10 a quarter of the size sags less than the share; a smallest size
        // of 4 sags more, and bounds it instead.
        {"the smallest size bounds it", 2.0, 1.0 / 10.0, 4.0, 4.0 * 4.0 / (8.0 * 10.0) / size},
        {"a gap over a quarter of the size is no thin wall", 2.6, 1.0 / 40.0, 1.0, part},
        {"no gap met", 0.0, 1.0 / 40.0, 1.0, part},
        {"a face that does not bend", 2.0, 0.0, 1.0, part},
        {"a bend of no figure", 2.0, std::nan(""), 1.0, part},
        // A tight bend whose shortest side sags more than the part allows keeps the part's.
        {"never looser than the part's", 2.0, 2.0, 1.0, part},
    };
    for (const Case& c : cases) EXPECT_NEAR(ThinWallSag(c.gap, c.bend, size, c.smallest, part), c.sag, 1e-12) << c.what;
    EXPECT_EQ(ThinWallSag(2.0, 1.0 / 40.0, 0.0, 1.0, part), part);
}

TEST(ThinWalls, FinerFacesCarryEachWallsAreaAndSide) {
    const std::map<int, ThinWall> walls = {{3, {0.01, 4.0, 120.0}}, {7, {0.02, 2.5, 30.0}}};
    const std::vector<dns_FaceSide> faces = FinerFaces(walls);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].area, 120.0);
    EXPECT_EQ(faces[0].side, 4.0);
    EXPECT_EQ(faces[1].area, 30.0);
    EXPECT_EQ(faces[1].side, 2.5);
    EXPECT_TRUE(FinerFaces({}).empty());
    // The faces across the walls' gaps count after the walls.
    WallGaps gaps;
    gaps.faces = {{50.0, 6.0}};
    const std::vector<dns_FaceSide> both = FinerFaces(walls, gaps);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[2].area, 50.0);
    EXPECT_EQ(both[2].side, 6.0);
}

TEST(ThinWalls, AGapLimitGrowsFromTheWallsSides) {
    const std::vector<WallPoint> points = {{{0, 0, 0}, 1.0}, {{10, 0, 0}, 2.0}};
    const tri_SizeLimit limit = GapLimit(points, 8.0);
    EXPECT_NEAR(limit.At(gsl_Point(0, 0, 0.5)), 1.0 + kGapGrowth * 0.5, 1e-12);
    EXPECT_NEAR(limit.At(gsl_Point(10, 1, 0)), 2.0 + kGapGrowth, 1e-12);
    EXPECT_NEAR(limit.At(gsl_Point(5, 30, 0)), 8.0, 1e-12);
    EXPECT_TRUE(GapLimit({}, 8.0).Empty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
