// The self-intersection check of a surface before the bridges, on the real kits' check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_CrossingCheck.h"

namespace CAE_TEST_FILE {

using namespace tet_fixtures;

namespace {

// The triangles of `s` whose three corners satisfy `on`.
template <class F>
std::vector<int> TrianglesWhere(const Surface& s, F&& on) {
    std::vector<int> out;
    for (int t = 0; t < s.triangles(); ++t) {
        bool all = true;
        for (int k = 0; k < 3; ++k) all = all && on(&s.xyz[3 * static_cast<std::size_t>(s.tris[3 * t + k])]);
        if (all) out.push_back(t);
    }
    return out;
}

bool Contains(const std::vector<int>& list, int v) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

}  // namespace

TEST(CrossingCheck, CleanSurfacesPassAndCrossingOnesNameTheirTriangles) {
    // Two cubes overlapping in [0.5, 1]^3: only triangles reaching into the other cube cross.
    const Surface a = Cube(2), b = Cube(2, 1.0, 0.5);
    const Surface overlap = Join(a, b);
    struct Case {
        const char* name;
        Surface surface;
        tet_CrossingCheck::Outcome outcome;
    } cases[] = {
        {"cube", Cube(3), tet_CrossingCheck::kClean},
        {"cube with a cavity", CubeWithCavity(2, 1), tet_CrossingCheck::kClean},
        {"two cubes apart", Join(Cube(1), Cube(1, 1.0, 3.0)), tet_CrossingCheck::kClean},
        {"two cubes touching at a corner", CubesAtCorner(2), tet_CrossingCheck::kClean},
        {"corner pushed through the far side", PushedCube(), tet_CrossingCheck::kCrossing},
        {"two cubes overlapping", overlap, tet_CrossingCheck::kCrossing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tet_CrossingCheck r = tet_CheckCrossings(c.surface.xyz, c.surface.tris);
        ASSERT_EQ(r.outcome, c.outcome) << r.why;
        EXPECT_EQ(r.triangles.empty(), c.outcome == tet_CrossingCheck::kClean);
        for (std::size_t i = 0; i < r.triangles.size(); ++i) {
            EXPECT_GE(r.triangles[i], 0);
            EXPECT_LT(r.triangles[i], c.surface.triangles());
            if (i > 0) {
                EXPECT_LT(r.triangles[i - 1], r.triangles[i]);
            }
        }
    }
    // On the overlapping cubes, the sides of each cube far from the other are not named, and
    // both cubes have triangles named.
    const tet_CrossingCheck r = tet_CheckCrossings(overlap.xyz, overlap.tris);
    const std::vector<int> farSides = TrianglesWhere(overlap, [](const double* p) {
        return p[0] == 0.0 || p[1] == 0.0 || p[2] == 0.0 || p[0] == 1.5 || p[1] == 1.5 || p[2] == 1.5;
    });
    ASSERT_FALSE(farSides.empty());
    bool fromA = false, fromB = false;
    for (int t : r.triangles) {
        EXPECT_FALSE(Contains(farSides, t)) << "triangle " << t;
        (t < a.triangles() ? fromA : fromB) = true;
    }
    EXPECT_TRUE(fromA && fromB);
    EXPECT_TRUE(NoChildren());
}

TEST(CrossingCheck, SurfacesTheCheckCannotTakeAreNotCalledClean) {
    Surface badIndex = Cube(1);
    badIndex.tris[4] = 999;
    struct Case {
        const char* name;
        std::vector<double> xyz;
        std::vector<int> tris;
        const char* why;
    } cases[] = {
        {"open cube", OpenCube().xyz, OpenCube().tris, "side"},
        {"corner out of range", badIndex.xyz, badIndex.tris, "out of range"},
        {"corners not in threes", Cube(1).xyz, std::vector<int>{0, 1}, "threes"},
        {"nothing", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tet_CrossingCheck r = tet_CheckCrossings(c.xyz, c.tris);
        EXPECT_EQ(r.outcome, tet_CrossingCheck::kNotChecked);
        EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
        EXPECT_FALSE(r.why.empty());
    }
    // A fault of the surface comes with its place: the open cube's hole, at the nodes of the
    // triangle taken out and the triangles on its sides.
    const Surface full = Cube(1), open = OpenCube();
    const tet_CrossingCheck r = tet_CheckCrossings(open.xyz, open.tris);
    ASSERT_EQ(r.outcome, tet_CrossingCheck::kNotChecked);
    ASSERT_FALSE(r.faultNodes.empty());
    for (int n : r.faultNodes) {
        const int* hole = &full.tris[full.tris.size() - 3];
        EXPECT_TRUE(n == hole[0] || n == hole[1] || n == hole[2]) << n;
    }
    ASSERT_FALSE(r.faultTriangles.empty());
    for (int t : r.faultTriangles) EXPECT_LT(t, open.triangles());
    EXPECT_TRUE(NoChildren());
}

}  // namespace CAE_TEST_FILE
