// The edges whose seed segments pass through another face's triangles: the ones the crossing
// mend seeds again, since meshing the faces again on the same seeds crosses again.
#include "pmj/impl/pmj_SeedCrossings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// Two faces: face 1 is a strip of two triangles along an edge (seeds at nodes 0, 1, 2 on the
// x axis, z = 0); face 2 is one triangle (nodes 3, 4, 5) standing across the x axis at x = `at`
// and dipping `dip` below it. A dip of 0 keeps the triangle above the edge: then nothing pierces.
struct Surface {
    std::vector<float> xyz;
    std::vector<int> triangles, faceOf;
};

Surface StripAndFin(float at, float dip) {
    Surface s;
    s.xyz = {0, 0, 0,  2, 0, 0,  4, 0, 0,     // the edge's seeds
             at, -1, -dip, at, 1, -dip, at, 0, 3,  // the fin of face 2
             1, 1, 0,  3, 1, 0};                 // face 1's far side
    s.triangles = {0, 1, 6,  1, 2, 7,  3, 4, 5};
    s.faceOf = {1, 1, 2};
    return s;
}

const std::vector<double> kEdge = {0, 0, 0, 2, 0, 0, 4, 0, 0};

}  // namespace

TEST(PmjSeedCrossings, FindsTheEdgesWhoseSeedSegmentsPierceAnotherFace) {
    struct Case {
        const char* fault;
        Surface surface;
        std::vector<int> crossing;
        std::vector<std::vector<double>> edges;
        std::vector<int> expected;
    } cases[] = {
        {"a seed segment passes through the fin: its edge is named", StripAndFin(1.0f, 0.5f), {0, 2}, {kEdge}, {0}},
        {"the other segment passes through it: the same edge", StripAndFin(3.0f, 0.5f), {1, 2}, {kEdge}, {0}},
        {"the fin stands clear of the edge: nothing pierces", StripAndFin(1.0f, -0.5f), {0, 2}, {kEdge}, {}},
        {"the fin meets the edge at a seed only: a touch, not a crossing", StripAndFin(2.0f, 0.5f), {0, 1, 2}, {kEdge}, {}},
        {"only triangles the check named are looked at", StripAndFin(1.0f, 0.5f), {2}, {kEdge}, {}},
        {"seeds the surface has no nodes at make no segment", StripAndFin(1.0f, 0.5f), {0, 2},
         {{0, 0, 0.5, 2, 0, 0.5, 4, 0, 0.5}}, {}},
        {"of several edges, only the piercing one", StripAndFin(1.0f, 0.5f), {0, 2},
         {{1, 1, 0, 3, 1, 0}, kEdge}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(SeedSegmentsThroughFaces(c.surface.xyz, c.surface.triangles, c.surface.faceOf, c.crossing, c.edges),
                  c.expected);
    }
}

// The crossing is as much the pierced face's: where its triangle's own side lies on a coarse
// edge, that edge is named too, so that its chords stop cutting inside the surface.
TEST(PmjSeedCrossings, NamesThePiercedTrianglesOwnSeedSidesToo) {
    Surface s = StripAndFin(1.0f, 0.5f);
    const std::vector<double> finEdge = {1, -1, -0.5, 1, 1, -0.5};  // nodes 3 and 4
    EXPECT_EQ(SeedSegmentsThroughFaces(s.xyz, s.triangles, s.faceOf, {0, 2}, {kEdge, finEdge}), (std::vector<int>{0, 1}));
    // A side of the same face as the piercing segment's triangle is not a crossing of faces.
    s.faceOf = {1, 1, 1};
    EXPECT_TRUE(SeedSegmentsThroughFaces(s.xyz, s.triangles, s.faceOf, {0, 2}, {kEdge, finEdge}).empty());
}

}  // namespace CAE_TEST_FILE
