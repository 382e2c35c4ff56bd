// Whether tetrahedra fill exactly the surface they were made on: a region left empty, a region
// past the surface filled, tetrahedra overlapping, each told with the faces they touch.
#include "pmj/impl/pmj_FilledSurface.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// The unit cube, node x + 2y + 4z at (x, y, z), and a node past its side x = 1.
std::vector<float> CubeNodes() {
    std::vector<float> xyz;
    for (int i = 0; i < 8; ++i) xyz.insert(xyz.end(), {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    return xyz;
}

// Its sides split on the diagonals of the six tetrahedra round the diagonal 0-7, a face per side:
// z = 0, z = 1, y = 0, y = 1, x = 0, x = 1.
const std::vector<int> kTriangles = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 5, 1, 0, 4, 5,
                                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 7, 3, 1, 5, 7};
const std::vector<int> kFaceOf = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
const std::vector<int> kTets = {0, 1, 3, 7, 0, 1, 5, 7, 0, 2, 3, 7, 0, 2, 6, 7, 0, 4, 5, 7, 0, 4, 6, 7};

}  // namespace

TEST(PmjFilledSurface, TellsTetrahedraThatDoNotFillTheirSurface) {
    struct Case {
        const char* what;
        std::vector<int> tets;
        bool pastNode;  // a node at (2, 0.5, 0.5) after the cube's
        int unfilled, stray, overfull;
        std::set<int> faces;
    };
    std::vector<int> lessOne(kTets.begin() + 4, kTets.end());
    std::vector<int> pastIt = kTets;
    pastIt.insert(pastIt.end(), {1, 3, 7, 8});
    std::vector<int> twice = kTets;
    twice.insert(twice.end(), {0, 1, 3, 7});
    const Case cases[] = {
        {"the six tetrahedra fill the cube", kTets, false, 0, 0, 0, {}},
        {"a node inside the tetrahedra but none used: still filled", kTets, true, 0, 0, 0, {}},
        {"one left out: a region left empty", lessOne, false, 2, 2, 0, {1, 6}},
        {"one past the side x = 1: a region the surface leaves out filled", pastIt, true, 1, 3, 0, {6}},
        {"one twice: tetrahedra overlapping", twice, false, 2, 0, 2, {1, 6}},
    };
    for (const Case& c : cases) {
        std::vector<float> tetXyz = CubeNodes();
        if (c.pastNode) tetXyz.insert(tetXyz.end(), {2.0f, 0.5f, 0.5f});
        const SurfaceFill fill = CheckSurfaceFilled(CubeNodes(), kTriangles, kFaceOf, tetXyz, c.tets);
        EXPECT_EQ(fill.unfilledTriangles, c.unfilled) << c.what;
        EXPECT_EQ(fill.strayFaces, c.stray) << c.what;
        EXPECT_EQ(fill.overfullFaces, c.overfull) << c.what;
        EXPECT_EQ(fill.faces, c.faces) << c.what;
        EXPECT_EQ(fill.Filled(), c.unfilled + c.stray + c.overfull == 0) << c.what;
        EXPECT_EQ(fill.Describe().empty(), fill.Filled()) << c.what;
    }
}

// A surface triangle naming a node the surface does not have (numbered as the check might number
// a node inside) is filled by no tetrahedron's face, however the faces are keyed.
TEST(PmjFilledSurface, ATriangleOnANodeBeyondTheSurfaceIsNeverFilled) {
    std::vector<int> tets = kTets;
    tets.insert(tets.end(), {1, 3, 7, 8});  // past the side x = 1, to the node inside 8
    std::vector<float> tetXyz = CubeNodes();
    tetXyz.insert(tetXyz.end(), {2.0f, 0.5f, 0.5f});
    for (const int beyond : {8, 16}) {
        std::vector<int> triangles = kTriangles;
        triangles.insert(triangles.end(), {1, 3, beyond});
        std::vector<int> faceOf = kFaceOf;
        faceOf.push_back(7);
        const SurfaceFill fill = CheckSurfaceFilled(CubeNodes(), triangles, faceOf, tetXyz, tets);
        EXPECT_EQ(fill.unfilledTriangles, 2) << beyond;
        EXPECT_EQ(fill.strayFaces, 3) << beyond;
        EXPECT_EQ(fill.faces, (std::set<int>{6, 7})) << beyond;
    }
}

// The tetrahedra's nodes in an order of their own (not the surface's first): matched by their
// coordinates, the same verdicts.
TEST(PmjFilledSurface, MatchesNodesByTheirCoordinates) {
    const std::vector<float> surface = CubeNodes();
    std::vector<float> reversed;
    for (int i = 7; i >= 0; --i) reversed.insert(reversed.end(), surface.begin() + 3 * i, surface.begin() + 3 * i + 3);
    std::vector<int> tets = kTets;
    for (int& n : tets) n = 7 - n;
    EXPECT_TRUE(CheckSurfaceFilled(surface, kTriangles, kFaceOf, reversed, tets).Filled());
    tets.resize(tets.size() - 4);
    const SurfaceFill fill = CheckSurfaceFilled(surface, kTriangles, kFaceOf, reversed, tets);
    EXPECT_EQ(fill.unfilledTriangles, 2);
    EXPECT_EQ(fill.faces, (std::set<int>{2, 5}));
    EXPECT_NE(fill.Describe().find("faces 2, 5"), std::string::npos) << fill.Describe();
}

}  // namespace CAE_TEST_FILE
