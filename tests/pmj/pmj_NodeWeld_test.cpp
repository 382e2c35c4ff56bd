// Nodes a rounding apart made one, and the elements they collapse.
#include "pmj/impl/pmj_NodeWeld.h"

#include <gtest/gtest.h>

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

}  // namespace CAE_TEST_FILE
