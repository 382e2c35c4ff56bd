// The checks a face's quad-dominant mesh passes before it stands in the surface, on small meshes
// of the faults the QMorph mesher was seen to leave: a folded quad, two quads round a node of two
// elements (split for the tetrahedra along one diagonal, the surface opens there), a corner
// repeated, a boundary moved off the triangles', a triangle of no area.
#include "pmj/impl/pmj_QuadFace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

using Nodes = std::vector<std::array<double, 3>>;
using Elements = std::vector<std::array<int, 4>>;

// A unit square 0 1 2 3 (counter-clockwise) with a node 4 inside, off its diagonals, as four
// triangles round it: the triangles before the quads.
const Nodes kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.4, 0.6, 0}};
const Elements kFan = {{0, 1, 4, -1}, {1, 2, 4, -1}, {2, 3, 4, -1}, {3, 0, 4, -1}};

}  // namespace

TEST(PmjQuadFace, RefusesTheQuadsTheSurfaceCannotTake) {
    struct Case {
        const char* what;
        Nodes nodes;
        Elements elements;
        const char* fault;  // part of the reason; empty: the quads stand
    };
    Nodes moved = kSquare;
    moved[1] = {1.1, 0, 0};
    // Two quads a d c b and d e b c round c, a node of theirs alone: both split along b-d.
    const Nodes doublet = {{0, 0, 0}, {1, 2, 0}, {1.5, 1.5, 0}, {2, 1, 0}, {3, 3, 0}};
    // A node on the side 0-1: the triangle 0 4 1 lies on one line.
    Nodes onSide = kSquare;
    onSide[4] = {0.5, 0, 0};
    // Node 4 a hundred-thousandth beside the diagonal 0-2: the triangle 0 4 2 keeps that height
    // near the origin; a thousand away the node rounds onto the diagonal as the surface stores it.
    const Elements sliver = {{0, 1, 4, -1}, {1, 2, 4, -1}, {0, 4, 2, -1}, {0, 2, 3, -1}};
    Nodes nearSliver = kSquare, farSliver;
    nearSliver[4] = {0.5 + 1e-5, 0.5 - 1e-5, 0};
    for (const auto& p : nearSliver) farSliver.push_back({p[0] + 1000, p[1] + 1000, p[2]});
    const Case cases[] = {
        {"a triangle on one line", onSide, {{0, 4, 1, -1}, {1, 2, 4, -1}, {2, 3, 4, -1}, {3, 0, 4, -1}}, "1 triangle of no area"},
        {"a sliver near the origin", nearSliver, sliver, ""},
        {"the sliver far from the origin, on one line once stored", farSliver, sliver, "1 triangle of no area"},
        {"the fan's triangles as they were", kSquare, kFan, ""},
        {"a quad and two triangles", kSquare, {{0, 1, 2, 4}, {2, 3, 4, -1}, {3, 0, 4, -1}}, ""},
        {"two quads, one of them not convex", kSquare, {{0, 1, 2, 4}, {2, 3, 0, 4}}, "1 quad folded"},
        {"two quads round a node of two elements", doublet, {{0, 3, 2, 1}, {3, 4, 1, 2}}, "not shared"},
        {"a corner moved off the boundary", moved, kFan, "boundary"},
        {"a quad with a corner twice", kSquare, {{0, 1, 1, 4}, {1, 2, 4, -1}, {2, 3, 4, -1}, {3, 0, 4, -1}}, "two corners"},
        {"a triangle turned over", kSquare, {{0, 1, 4, -1}, {1, 4, 2, -1}, {2, 3, 4, -1}, {3, 0, 4, -1}}, "turned"},
    };
    const auto before = FreeSides(kSquare, kFan);
    ASSERT_EQ(before.size(), 4u);
    for (const Case& c : cases) {
        const std::string fault = QuadFaceFault(c.nodes, c.elements, before);
        if (*c.fault) EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
        else EXPECT_EQ(fault, "") << c.what;
    }
}

TEST(PmjQuadFace, FoldsAndSplitsAsTheTetrahedraSeeThem) {
    struct Case {
        const char* what;
        std::array<std::array<double, 3>, 4> corners;
        bool folded, along02;
        double halfAngle;  // the smallest angle of the halves, degrees
    };
    const double deg = 180.0 / std::acos(-1.0);
    const Case cases[] = {
        {"a square", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, false, true, 45.0},
        {"a rhombus long from 0 to 2", {{{0, 0, 0}, {2, 0.9, 0}, {3, 3, 0}, {0.9, 2, 0}}}, false, false, -1.0},
        {"a rhombus long from 1 to 3", {{{1, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}}, false, true, 2.0 * std::atan2(1.0, 2.0) * deg},
        {"a dart", {{{0, 0, 0}, {2, 0, 0}, {0.5, 0.5, 0}, {0, 2, 0}}}, true, true, std::atan2(0.5, 1.5) * deg},
        {"a bow tie", {{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}}, true, true, 45.0},
        {"a square bent along its diagonal", {{{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0}, {0, 1, 0.3}}}, false, true, -1.0},
        // Its corners are right angles; its halves are needles the summary must name.
        {"a strip twenty times as long as wide", {{{0, 0, 0}, {20, 0, 0}, {20, 1, 0}, {0, 1, 0}}}, false, true, std::atan2(1.0, 20.0) * deg},
    };
    for (const Case& c : cases) {
        const double* p[4] = {c.corners[0].data(), c.corners[1].data(), c.corners[2].data(), c.corners[3].data()};
        EXPECT_EQ(QuadFolded(p), c.folded) << c.what;
        EXPECT_EQ(SplitAlong02(p), c.along02) << c.what;
        if (c.halfAngle >= 0.0) {
            EXPECT_NEAR(SplitSmallestAngle(p), c.halfAngle, 1e-9) << c.what;
        }
    }
}

}  // namespace CAE_TEST_FILE

namespace CAE_TEST_FILE {

// A quad of face 1 over the corner a b c of face 2, whose triangle a b c is there: the quad's
// half along its shorter diagonal b-c is that triangle, a pocket of no volume between the faces
// (the side b-c shared by four triangles). With the quad's fourth corner d off the triangle's
// plane the other diagonal closes it; in the plane its halves would lie over the triangle, so the
// split stays and the face whose own triangle it is must be meshed another way. A quad away from
// any other face keeps its shorter diagonal.
TEST(PmjQuadFace, AQuadsHalfOnAnotherFacesTriangleTakesTheOtherDiagonal) {
    struct Case {
        const char* what;
        float dz;             // the height of d over the plane of a b c
        bool shared;          // face 2 has the triangle a b c
        bool along02;         // the split chosen: a-d (else b-c)
        std::set<int> faces;  // the faces of pocket triangles left
    };
    const Case cases[] = {
        {"d off the plane", 0.3f, true, true, {}},
        {"d in the plane", 0.0f, true, false, {2}},
        {"no triangle of face 2 there", 0.3f, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a b c d, then e, a corner of face 2 beyond a: the quad a b d c has diagonals a-d (1.72)
        // and b-c (1.41).
        const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1.2f, 1.2f, c.dz, -1, -1, 0};
        // Face 2: a b c (turned against the quad), and a triangle beyond it on a and b.
        std::vector<int> triangles = {0, 4, 1};
        std::vector<int> faceOfTriangle = {2};
        if (c.shared) triangles.insert(triangles.end(), {0, 2, 1}), faceOfTriangle.push_back(2);
        else triangles.insert(triangles.end(), {0, 2, 4}), faceOfTriangle.push_back(2);
        const std::vector<int> quads = {0, 1, 3, 2};
        const std::vector<int> faceOfQuad = {1};
        const std::vector<char> along02 = QuadSplits(xyz, triangles, faceOfTriangle, quads, faceOfQuad);
        ASSERT_EQ(along02.size(), 1u);
        EXPECT_EQ(along02[0] != 0, c.along02);
        EXPECT_EQ(FacesOfPocketTriangles(xyz, triangles, faceOfTriangle, quads, faceOfQuad), c.faces);
    }
}

}  // namespace CAE_TEST_FILE
