#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "tet/impl/tet_ShortEdgeCensus.h"

namespace CAE_TEST_FILE {

namespace {

// Nodes: 0 and 1 a short side apart (0.05), 2 and 3 a unit away; 4 to 7 a regular tetrahedron.
const std::vector<float> kXyz = {0, 0, 0, 0.05f, 0, 0, 0, 1, 0, 0, 0, 1,
                                 1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1};
const std::vector<int> kSliver = {0, 1, 2, 3};   // its shortest edge 0-1, scaled Jacobian 0.05
const std::vector<int> kRegular = {4, 5, 7, 6};  // scaled Jacobian 1

// A poor tetrahedron is counted when, and only when, its shortest edge is a side of the surface
// and short against its longest; each face of the side gets it once.
TEST(TetShortEdgeCensus, CountsPoorTetrahedraOnShortSurfaceSides) {
    struct Case {
        const char* name;
        std::vector<int> tets, triangles, faceOf;
        double ratio;
        int poor, onShort, sides;
        std::vector<std::pair<int, int>> faces;
    } cases[] = {
        {"side between two faces", kSliver, {0, 1, 2, 0, 3, 1}, {7, 9}, 0.25, 1, 1, 1, {{7, 1}, {9, 1}}},
        {"side inside one face", kSliver, {0, 1, 2, 0, 3, 1}, {4, 4}, 0.25, 1, 1, 1, {{4, 1}}},
        {"short edge not on the surface", kSliver, {0, 2, 3}, {7}, 0.25, 1, 0, 0, {}},
        {"side not short at this ratio", kSliver, {0, 1, 2, 0, 3, 1}, {7, 9}, 0.02, 1, 0, 0, {}},
        {"no poor tetrahedron", kRegular, {4, 5, 7}, {2}, 0.25, 0, 0, 0, {}},
        // Two tetrahedra on the side: one side, each tetrahedron counted once for each face.
        {"two on one side", {0, 1, 2, 3, 0, 1, 3, 5}, {0, 1, 2, 0, 3, 1}, {7, 9}, 0.25, 2, 2, 1, {{7, 2}, {9, 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const tet_ShortEdgeCensus c = tet_ShortEdgeCensus::Take(kXyz, k.tets, k.triangles, k.faceOf, 0.2, k.ratio);
        EXPECT_EQ(k.poor, c.poor);
        EXPECT_EQ(k.onShort, c.onShort);
        EXPECT_EQ(k.sides, c.shortSides);
        EXPECT_EQ(k.faces, c.faces);
    }
}

// Input that does not fit counts nothing rather than reading past the arrays.
TEST(TetShortEdgeCensus, BadInputCountsNothing) {
    const std::vector<int> triangles = {0, 1, 2}, faceOf = {1};
    for (const auto& [tets, tris, faces] :
         {std::tuple{std::vector<int>{0, 1, 2, 8}, triangles, faceOf}, std::tuple{kSliver, std::vector<int>{0, 1, -1}, faceOf},
          std::tuple{std::vector<int>{0, 1, 2}, triangles, faceOf}, std::tuple{kSliver, triangles, std::vector<int>{}}}) {
        const tet_ShortEdgeCensus c = tet_ShortEdgeCensus::Take(kXyz, tets, tris, faces);
        EXPECT_EQ(0, c.poor);
        EXPECT_EQ(0, c.onShort);
        EXPECT_TRUE(c.faces.empty());
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
