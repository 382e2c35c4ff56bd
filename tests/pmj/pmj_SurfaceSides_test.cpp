// Whether a surface is closed, and where it is pinched (the part touching itself along a line) rather
// than open: a pinched surface is closed, an open one names its faces.
#include "pmj/impl/pmj_SurfaceSides.h"

#include <gtest/gtest.h>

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

}  // namespace CAE_TEST_FILE
