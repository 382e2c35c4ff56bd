// The display facets of a face joined into the surface as they are, but for pairs of triangles
// on the same nodes turned against each other (a face narrower than the faceter's tolerance
// folds so), which enclose nothing and go.
#include "pmj/impl/pmj_DisplayFacets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"

namespace CAE_TEST_FILE {

namespace {

// A mesh of the unit square's corners (0, 1, 2, 3 round it, z = 0) and the triangles given.
cax_DisplayMesh* Square(const std::vector<std::array<int, 3>>& triangles) {
    auto* mesh = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    cax_DisplayMesh_Init(mesh, 4, static_cast<int>(triangles.size()), 0);
    const double corner[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double up[3] = {0, 0, 1};
    for (int n = 0; n < 4; ++n) cax_DisplayMesh_SetNode(mesh, n, corner[n], up, nullptr);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        cax_DisplayMesh_SetElement(mesh, static_cast<int>(t), triangles[t][0], triangles[t][1], triangles[t][2]);
    return mesh;
}

// The triangles of the surface as the square's nodes, each rotated to start at its smallest
// (the joiner turns a triangle against the normal over: all come out counter-clockwise).
std::vector<std::array<int, 3>> Joined(const SurfaceMesh& s) {
    std::vector<std::array<int, 3>> out;
    auto corner = [&](int n) { return static_cast<int>(s.xyz[3 * n]) + 2 * static_cast<int>(s.xyz[3 * n + 1]); };
    const int of[4] = {0, 1, 3, 2};   // x + 2y -> the square's node
    for (std::size_t t = 0; 3 * t < s.triangles.size(); ++t) {
        std::array<int, 3> v;
        for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(k)] = of[corner(s.triangles[3 * t + k])];
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DisplayFacets, OppositePairsOnTheSameNodesGo) {
    using Tris = std::vector<std::array<int, 3>>;
    struct Case {
        const char* what;
        Tris in;
        int first, end;
        Tris kept;   // each rotated to its smallest corner, sorted
    };
    const Case cases[] = {
        {"a square as two triangles", {{0, 1, 2}, {0, 2, 3}}, 0, -1, {{0, 1, 2}, {0, 2, 3}}},
        {"a pair turned against each other", {{0, 1, 2}, {2, 1, 0}, {0, 2, 3}}, 0, -1, {{0, 2, 3}}},
        {"the same triangle twice, turned alike, stays", {{0, 1, 2}, {1, 2, 0}}, 0, -1, {{0, 1, 2}, {0, 1, 2}}},
        {"three on one set of nodes: one pair goes", {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}}, 0, -1, {{0, 1, 2}}},
        {"two pairs", {{0, 1, 2}, {0, 2, 1}, {2, 1, 0}, {1, 2, 0}}, 0, -1, {}},
        {"a range that holds one of the pair: it stays", {{0, 2, 3}, {0, 1, 2}, {2, 1, 0}}, 0, 2, {{0, 1, 2}, {0, 2, 3}}},
        {"a range holding the pair", {{0, 2, 3}, {0, 1, 2}, {2, 1, 0}}, 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cax_DisplayMesh* mesh = Square(c.in);
        SurfaceMesh s;
        SurfaceJoiner join(s);
        join.AddFacets(7, *mesh, c.first, c.end);
        cax_DisplayMesh_Delete(mesh);
        EXPECT_EQ(Joined(s), c.kept);
        EXPECT_EQ(s.faceOfTriangle, std::vector<int>(c.kept.size(), 7));
    }
}

// Two facet meshes are the same only when every record a road starts from is: the fit from the
// second attempt's facets is skipped as the first attempt's again on that word alone.
TEST(DisplayFacets, SameFacetsOnlyWhenEveryRecordIs) {
    struct Case {
        const char* what;
        void (*change)(cax_DisplayMesh&);
        bool same;
    };
    const Case cases[] = {
        {"a copy", [](cax_DisplayMesh&) {}, true},
        {"a node moved by a rounding", [](cax_DisplayMesh& m) { m.positions[4] += 1e-6f; }, false},
        {"a normal turned", [](cax_DisplayMesh& m) { m.normals[2] = -1.0f; }, false},
        {"a node's parameters", [](cax_DisplayMesh& m) { m.params[0] = 0.5f; }, false},
        {"a node flagged singular", [](cax_DisplayMesh& m) { m.nodeFlags[1] = 1; }, false},
        {"a triangle's corners turned round", [](cax_DisplayMesh& m) { std::rotate(m.elements, m.elements + 1, m.elements + 3); }, false},
        {"one triangle fewer", [](cax_DisplayMesh& m) { m.elementCount = 1; }, false},
        {"not every face faceted in common", [](cax_DisplayMesh& m) { m.common = 0; }, false},
        {"a native record where the first has none", [](cax_DisplayMesh& m) {
             m.nativeKinds = static_cast<int*>(mem_Malloc(4 * sizeof(int)));
             std::fill(m.nativeKinds, m.nativeKinds + 4, 3);
         }, false},
    };
    cax_DisplayMesh* first = Square({{0, 1, 2}, {0, 2, 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cax_DisplayMesh* second = Square({{0, 1, 2}, {0, 2, 3}});
        c.change(*second);
        EXPECT_EQ(SameFacets(*first, *second), c.same);
        EXPECT_EQ(SameFacets(*second, *first), c.same);
        second->elementCount = 2;
        cax_DisplayMesh_Delete(second);
    }
    cax_DisplayMesh_Delete(first);
}

}  // namespace

}  // namespace CAE_TEST_FILE
