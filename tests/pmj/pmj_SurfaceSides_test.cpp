// Whether a surface is closed, and where it is pinched (the part touching itself along a line) rather
// than open: a pinched surface is closed, an open one names its faces.
#include "pmj/impl/pmj_SurfaceSides.h"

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
        // The same pinch, but two of the four triangles on the line of one face: a face's mesh
        // folded onto itself, not two corners of the solid.
        Case c{"the pinch's triangles of too few faces: open", {}, {}, {1, 5, 6}, {}};
        Tetrahedron(c.triangles, c.faceOf, 0, 1, 2, 3, 1);
        Tetrahedron(c.triangles, c.faceOf, 1, 0, 4, 5, 5);
        c.faceOf[1] = 5;  // the triangle 0 1 3 joins face 5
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

}  // namespace CAE_TEST_FILE
