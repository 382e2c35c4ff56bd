// Nodes a rounding apart made one, and the elements they collapse.
#include "pmj/impl/pmj_NodeWeld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace CAE_TEST_FILE {

TEST(PmjNodeWeld, WeldsOnlyNodesNearerThanTheDistance) {
    // A unit square of two triangles (nodes 0 to 3) and a quad beside it (1, 4, 5, 2); node 6
    // stands `gap` from node 1 in x, and the quad takes it in place of node 1.
    struct Case {
        const char* what;
        float gap;
        double within;
        int merged;
        std::vector<int> triangles, quads;
    };
    const Case cases[] = {
        {"a rounding apart", 1e-7f, 1e-6, 1, {0, 1, 2, 0, 2, 3}, {1, 4, 5, 2}},
        {"apart by more than the distance", 1e-5f, 1e-6, 0, {0, 1, 2, 0, 2, 3}, {6, 4, 5, 2}},
        {"no distance", 1e-7f, 0.0, 0, {0, 1, 2, 0, 2, 3}, {6, 4, 5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0, 1 + c.gap, 0, 0};
        std::vector<int> tris = {0, 1, 2, 0, 2, 3}, triFace = {1, 1}, quads = {6, 4, 5, 2}, quadFace = {2};
        EXPECT_EQ(WeldNearNodes(xyz, c.within, tris, triFace, quads, quadFace), c.merged);
        EXPECT_EQ(tris, c.triangles);
        EXPECT_EQ(quads, c.quads);
        EXPECT_EQ(triFace.size(), tris.size() / 3);
        EXPECT_EQ(quadFace.size(), quads.size() / 4);
    }
}

TEST(PmjNodeWeld, QuadLosingOneCornerBecomesATriangleAndUnusedNodesGo) {
    // The unit square as the quad 0 1 4 3, node 4 a rounding from node 1 (node 2 unused).
    std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1e-7f, 0};
    std::vector<int> tris, triFace, quads = {0, 1, 4, 3}, quadFace = {7};
    // Nodes 1 and 4 become one: the quad's corners 0 1 1 3 are the triangle 0 1 3.
    EXPECT_EQ(WeldNearNodes(xyz, 1e-6, tris, triFace, quads, quadFace), 1);
    EXPECT_EQ(tris, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(triFace, (std::vector<int>{7}));
    EXPECT_TRUE(quads.empty());
    EXPECT_TRUE(quadFace.empty());
    KeepUsedNodes(xyz, tris, quads);
    // Nodes 2 and 4 are no element's: 0 1 3 left, renumbered 0 1 2.
    EXPECT_EQ(xyz, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(tris, (std::vector<int>{0, 1, 2}));
}

// A flat ring of six triangles round a hole of three sides (corners 0 to 2, `hole` from the
// middle), the big triangle of its outer corners (3 to 5) a unit from it. The ring's triangles
// all turn one way; the sides at corners 0-1 and 1-2 are face 2's, the rest face 1's.
struct Ring {
    std::vector<float> xyz;
    std::vector<int> triangles, faces;
};

Ring RingRound(double hole, bool flat) {
    Ring r;
    const double pi = 3.141592653589793;
    for (const double radius : {hole, 1.0})
        for (int k = 0; k < 3; ++k) {
            const double a = pi / 2 + 2 * pi * k / 3;
            r.xyz.insert(r.xyz.end(), {static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0.0f});
        }
    if (flat) {
        // Corner 2 halfway between 0 and 1: the hole has no area.
        for (int c = 0; c < 3; ++c) r.xyz[6 + c] = 0.5f * (r.xyz[c] + r.xyz[3 + c]);
    }
    const int ring[6][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {2, 0, 3}, {2, 3, 5}};
    const int face[6] = {2, 2, 2, 2, 1, 1};
    for (int t = 0; t < 6; ++t) {
        int v[3] = {ring[t][0], ring[t][1], ring[t][2]};
        const float* p[3] = {&r.xyz[3 * v[0]], &r.xyz[3 * v[1]], &r.xyz[3 * v[2]]};
        const double turn = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        if (turn < 0) std::swap(v[1], v[2]);
        r.triangles.insert(r.triangles.end(), v, v + 3);
        r.faces.push_back(face[t]);
    }
    return r;
}

TEST(PmjNodeWeld, ClosesOnlyTinyHolesOfThreeSidesWithATriangleTurnedAsItsNeighbours) {
    struct Case {
        const char* what;
        double hole, most;
        bool flat;
        std::vector<int> closed;
    };
    const Case cases[] = {
        {"a gap at a vertex", 1e-4, 1e-2, false, {2}},
        {"a hole larger than the bound", 0.1, 1e-2, false, {}},
        {"a hole of no area", 1e-4, 1e-2, true, {}},
        {"no bound", 1e-4, 0.0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring r = RingRound(c.hole, c.flat);
        const std::size_t before = r.faces.size();
        EXPECT_EQ(CloseTinyHoles(r.xyz, c.most, r.triangles, r.faces, {}, {}), c.closed);
        ASSERT_EQ(r.faces.size(), before + c.closed.size());
        ASSERT_EQ(r.triangles.size(), 3 * r.faces.size());
        if (c.closed.empty()) continue;
        EXPECT_EQ(r.faces.back(), 2);
        // Every side inside the ring's outer triangle is now run once each way; the outer
        // triangle's three sides (a hole of three sides too, but a unit across) stay open.
        std::map<std::pair<int, int>, int> runs;
        for (std::size_t t = 0; t < r.faces.size(); ++t)
            for (int k = 0; k < 3; ++k) ++runs[{r.triangles[3 * t + k], r.triangles[3 * t + (k + 1) % 3]}];
        for (const auto& [side, n] : runs) {
            EXPECT_EQ(n, 1);
            const bool outer = side.first >= 3 && side.second >= 3;
            EXPECT_EQ(runs.count({side.second, side.first}), outer ? 0u : 1u) << side.first << "-" << side.second;
        }
    }
}

}  // namespace CAE_TEST_FILE
