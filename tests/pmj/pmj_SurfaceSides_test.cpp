// Whether a surface is closed, and where it is pinched (the part touching itself along a line) rather
// than open: a pinched surface is closed, an open one names its faces.
#include "pmj/impl/pmj_SurfaceSides.h"
#include "pmj/impl/pmj_FacesOnEachOther.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// A tetrahedron's four triangles turned outward on nodes a b c d, each its own face from `face`.
void Tetrahedron(std::vector<int>& tris, std::vector<int>& faceOf, int a, int b, int c, int d, int face) {
    tris.insert(tris.end(), {a, c, b, a, b, d, b, c, d, c, a, d});
    faceOf.insert(faceOf.end(), {face, face + 1, face + 2, face + 3});
}

}  // namespace

TEST(PmjSurfaceSides, TellsClosedOpenAndPinchedSurfacesApart) {
    struct Case {
        const char* what;
        std::vector<int> triangles, faceOf;
        std::set<int> open, pinched;
    };
    std::vector<Case> cases;
    {
        Case c{"a tetrahedron is closed", {}, {}, {}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        cases.push_back(c);
    }
    {
        // Nodes 0 and 1 are the line both touch along; each has its own other nodes.
        Case c{"two tetrahedra sharing only an edge: pinched", {}, {}, {}, {1, 2, 5, 6}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        cases.push_back(c);
    }
    {
        Case c{"a triangle missing: open", {}, {}, {1, 2, 3}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        c.triangles.resize(9);
        c.faceOf.resize(3);
        cases.push_back(c);
    }
    {
        // The same pinch, but two of the four triangles on the line of one face, both running it
        // the same way: a face's mesh folded onto itself, not two corners of the solid.
        Case c{"the pinch's triangles of too few faces: open", {}, {}, {1, 5, 6}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        c.faceOf[1] = 5;  // the triangle 0 1 3 joins face 5
        cases.push_back(c);
    }
    {
        // Two of the four of one face, one running the line each way: the line runs through the
        // face (two curved faces touching along a line of each).
        Case c{"the line through a face: pinched", {}, {}, {}, {2, 5, 6}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        c.faceOf[0] = 5;  // the triangle 0 2 1 joins face 5
        cases.push_back(c);
    }
    {
        // Two tetrahedra glued on a whole triangle, each keeping it: on each of its sides two of
        // the four triangles stand on the same three nodes, a pocket of no volume, not a pinch.
        Case c{"two triangles on the same nodes: open", {}, {}, {1, 2, 3, 4, 5, 6, 7, 8}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 2, 5, 5);
        cases.push_back(c);
    }
    {
        // One triangle on the line turned over: three of the four run it one way.
        Case c{"four triangles on a side not paired by their turns: open", {}, {}, {1, 2, 5, 6}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        std::swap(c.triangles[13], c.triangles[14]);  // 1 4 0 becomes 1 0 4
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfaceSides s = CheckSurfaceSides(c.triangles, c.faceOf);
        EXPECT_EQ(s.openFaces, c.open);
        EXPECT_EQ(s.pinchedFaces, c.pinched);
        EXPECT_EQ(s.Closed(), c.open.empty());
    }
}

// One cell's faces turned so that its triangles face out of it: a face turned over on its own is
// turned back; where the cell touches itself along a line (two tetrahedra sharing only an edge)
// each corner is turned to enclose a positive volume, however the faces came (the faces of a
// cell whose normals point into it, as on a face it shares with another cell); an open surface
// turns nothing.
TEST(PmjSurfaceSides, TurnsEachFaceOfACellOutward) {
    // Nodes 0 and 1 are the line the two tetrahedra touch along: the first lies where y, z >= 0,
    // the second where y, z <= 0.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, -1, 1, -1, 0};
    struct Case {
        const char* what;
        std::vector<int> triangles, faceOf;
        std::vector<std::size_t> flipped;   // triangles turned over before turning
        std::map<int, int> turn;
        std::set<int> open, bad;
    };
    std::vector<Case> cases;
    {
        Case c{"a tetrahedron turned outward", {}, {}, {}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        cases.push_back(c);
    }
    {
        Case c{"one face turned over", {}, {}, {2}, {{1, 1}, {2, 1}, {3, -1}, {4, 1}}, {}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        cases.push_back(c);
    }
    {
        Case c{"two tetrahedra sharing only an edge", {}, {}, {},
               {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}, {}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        cases.push_back(c);
    }
    {
        Case c{"the second of them inside out", {}, {}, {4, 5, 6, 7},
               {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, -1}, {6, -1}, {7, -1}, {8, -1}}, {}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        cases.push_back(c);
    }
    {
        Case c{"the first inside out and a face of the second turned over", {}, {}, {0, 1, 2, 3, 6},
               {{1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, 1}, {6, 1}, {7, -1}, {8, 1}}, {}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        cases.push_back(c);
    }
    {
        // Two triangles of one face on a side, running it the same way: the one turned over
        // disagrees with the other and with the faces across its other sides.
        Case c{"a face whose own triangles disagree", {}, {}, {}, {}, {}, {1, 3, 4}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        c.faceOf[1] = 1;
        std::swap(c.triangles[4], c.triangles[5]);
        cases.push_back(c);
    }
    {
        Case c{"a triangle missing", {}, {}, {}, {}, {1, 2, 3}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        c.triangles.resize(9);
        c.faceOf.resize(3);
        cases.push_back(c);
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t t : c.flipped) std::swap(c.triangles[3 * t + 1], c.triangles[3 * t + 2]);
        const FaceTurns got = TurnFacesOutward(c.triangles, c.faceOf, xyz);
        EXPECT_EQ(got.open, c.open);
        EXPECT_EQ(got.bad, c.bad);
        if (c.bad.empty()) {
            EXPECT_EQ(got.turn, c.turn);
        }
        if (!c.open.empty() || !c.bad.empty()) continue;
        // Turned, the surface encloses the volume of its tetrahedra (a sixth each).
        double volume = 0.0;
        for (std::size_t t = 0; t < c.faceOf.size(); ++t) {
            const int* v = &c.triangles[3 * t];
            const int s = got.turn.at(c.faceOf[t]);
            volume += s * TetrahedronVolume(&xyz[3 * v[0]], &xyz[3 * v[1]], &xyz[3 * v[2]]);
        }
        EXPECT_NEAR(volume, static_cast<double>(c.faceOf.size() / 4) / 6.0, 1e-9);
    }
}

// Two square pyramids on one square (nodes 0 to 3), apexes 4 above and 5 below, each with its
// own base: the two bases lie on each other, turned against each other, and only without them
// is the surface closed. How each base is meshed, and which bodies the faces are of, varies.
TEST(PmjSurfaceSides, DropsOnlyTwoFacesOfOneBodyLyingOnEachOther) {
    enum Base { kDiagonal02, kDiagonal13, kQuad, kQuadSameTurn, kNone };
    struct Case {
        const char* what;
        Base upper, lower;   // the upper pyramid's base (face 5), the lower's (face 10)
        bool oneBody;
        bool lowerSides;     // the lower pyramid's sides are there (else only the upper pyramid)
        std::set<int> dropped;
    };
    const Case cases[] = {
        {"bases on other diagonals", kDiagonal02, kDiagonal13, true, true, {5, 10}},
        {"bases alike", kDiagonal02, kDiagonal02, true, true, {5, 10}},
        {"a quad on two triangles", kQuad, kDiagonal13, true, true, {5, 10}},
        {"two quads", kQuad, kQuad, true, true, {5, 10}},
        {"bases turned the same way", kQuad, kQuadSameTurn, true, true, {}},
        {"the bases of two bodies", kDiagonal02, kDiagonal13, false, true, {}},
        // The upper sides and its base share their boundary, not their nodes.
        {"a pyramid alone", kDiagonal02, kNone, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> tris = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}, triFace = {1, 2, 3, 4}, quads, quadFace;
        if (c.lowerSides) {
            tris.insert(tris.end(), {1, 0, 5, 2, 1, 5, 3, 2, 5, 0, 3, 5});
            triFace.insert(triFace.end(), {6, 7, 8, 9});
        }
        // Turned down for the upper pyramid, up for the lower.
        auto base = [&](Base b, bool down, int face) {
            std::vector<int> t;
            if (b == kDiagonal02) t = {0, 2, 1, 0, 3, 2};
            if (b == kDiagonal13) t = {0, 3, 1, 1, 3, 2};
            if (b == kQuad || b == kQuadSameTurn) {
                std::vector<int> q = {0, 3, 2, 1};
                if (down == (b == kQuadSameTurn)) q = {0, 1, 2, 3};
                quads.insert(quads.end(), q.begin(), q.end());
                quadFace.push_back(face);
                return;
            }
            if (!down)
                for (std::size_t k = 0; k < t.size(); k += 3) std::swap(t[k + 1], t[k + 2]);
            tris.insert(tris.end(), t.begin(), t.end());
            triFace.insert(triFace.end(), t.size() / 3, face);
        };
        base(c.upper, true, 5);
        if (c.lower != kNone) base(c.lower, false, 10);
        const std::size_t before = triFace.size() + quadFace.size();
        const std::set<int> dropped = DropTwinFaces(tris, triFace, quads, quadFace, [&](int a, int b) {
            return c.oneBody || (a <= 5) == (b <= 5);
        });
        EXPECT_EQ(dropped, c.dropped);
        std::size_t left = 0;
        for (int f : triFace) left += dropped.count(f) ? 0 : 1;
        for (int f : quadFace) left += dropped.count(f) ? 0 : 1;
        EXPECT_EQ(left, triFace.size() + quadFace.size());
        if (dropped.empty()) {
            EXPECT_EQ(triFace.size() + quadFace.size(), before);
        } else {
            EXPECT_TRUE(quads.empty());
            EXPECT_TRUE(CheckSurfaceSides(tris, triFace).Closed());
        }
    }
}

// Faces whose meshes stand the wrong side out among neighbours that agree: a tetrahedron (and a
// cavity's tetrahedron inside a larger one, turned in as a cavity's wall is) with some of its
// faces turned over.
TEST(PmjSurfaceSides, FindsTheFacesTurnedAgainstTheirNeighbours) {
    const std::vector<float> xyz = {0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 3,
                                    0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* what;
        bool cavity;            // the small tetrahedron (faces 5 to 8) inside, turned in
        std::set<int> turned;   // the faces turned over before the check
        bool open;              // a triangle of face 3 taken out
        std::set<int> against;
    };
    const Case cases[] = {
        {"as made", false, {}, false, {}},
        {"one face turned", false, {2}, false, {2}},
        {"all turned in", false, {1, 2, 3, 4}, false, {1, 2, 3, 4}},
        {"three of four turned", false, {1, 2, 3}, false, {1, 2, 3}},
        {"a cavity turned in", true, {}, false, {}},
        {"a face of the outside turned, a cavity in", true, {1}, false, {1}},
        {"a face of the cavity turned", true, {6}, false, {6}},
        {"open", false, {2}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> tris, faceOf;
        Tetrahedron(tris, faceOf, 0, 1, 2, 3, 1);
        if (c.cavity) Tetrahedron(tris, faceOf, 4, 6, 5, 7, 5);
        for (std::size_t t = 0; t < faceOf.size(); ++t)
            if (c.turned.count(faceOf[t])) std::swap(tris[3 * t + 1], tris[3 * t + 2]);
        if (c.open) {
            tris.erase(tris.begin() + 6, tris.begin() + 9);
            faceOf.erase(faceOf.begin() + 2);
        }
        EXPECT_EQ(FacesTurnedAgainstTheirNeighbours(tris, faceOf, xyz), c.against);
    }
}

}  // namespace CAE_TEST_FILE

// The sides inside two faces at once: each face running the side both ways (the faces' meshes
// lie on each other there), and no other kind of side of four triangles.
TEST(PmjSurfaceSides, FindsOnlyTheSidesInsideTwoFacesAtOnce) {
    struct Case {
        const char* what;
        std::vector<int> triangles, faceOf;
        std::vector<std::pair<int, int>> found;  // the sides, low node first
    };
    const std::vector<Case> cases = {
        // A square 0 1 2 3 split along 0-2 in both faces, face 2 turned the other way.
        {"two faces on the same triangles", {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}, {1, 1, 2, 2}, {{0, 2}}},
        // Face 2 split along the other diagonal: no side inside both.
        {"two faces on the same square, split apart", {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}, {1, 1, 2, 2}, {}},
        // Side 0-1 of four faces, each using it once (the part touching itself along a line).
        {"a side of four faces", {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5}, {1, 2, 3, 4}, {}},
        // Side 0-1 of two faces, each using it twice the same way (a fold, not a face inside).
        {"two faces each running the side one way twice", {0, 1, 2, 0, 1, 3, 1, 0, 4, 1, 0, 5}, {1, 1, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> found;
        for (const SideInsideTwoFaces& s : SidesInsideTwoFaces(c.triangles, c.faceOf)) {
            found.push_back({s.a, s.b});
            EXPECT_EQ(std::make_pair(s.faceA, s.faceB), std::make_pair(1, 2)) << c.what;
        }
        EXPECT_EQ(found, c.found) << c.what;
    }
}
