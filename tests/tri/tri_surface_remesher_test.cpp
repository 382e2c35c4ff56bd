// The surface remesher on a plane: which nodes are on the boundary (an outer ring and the ring
// of a hole), smoothing that brings a jittered grid back to shape while the boundary stays,
// and remeshing to a size that splits and collapses sides into a manifold of the size asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "fixtures/tri_remesh_plane.h"
#include "tri/impl/tri_SurfaceRemesher.h"
#include "fixtures/stop_after_polls.h"

namespace CAE_TEST_FILE {

namespace {

using Plane = tri_fixtures::RemeshPlane;

// An n x n grid of unit cells, each cut along one diagonal (alternating), its inside nodes moved
// off their places by up to `jitter` of a cell; with `hole`, the triangles of the middle 2 x 2
// cells left out.
struct Grid {
    int n = 0;
    std::vector<tri_Vec3> nodes;
    std::vector<std::array<int, 3>> triangles;
    std::set<int> boundary;  // the nodes on the outer ring and on the hole's ring (the node
                             // inside the hole has no triangles)

    int At(int i, int j) const { return j * (n + 1) + i; }
};

Grid MakeGrid(int n, double jitter, bool hole) {
    Grid g;
    g.n = n;
    const int lo = n / 2 - 1, hi = n / 2 + 1;  // the hole's cells: [lo, hi)^2
    auto inHole = [&](int i, int j) { return hole && i >= lo && i < hi && j >= lo && j < hi; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool outer = i == 0 || j == 0 || i == n || j == n;
            const bool ring = hole && i >= lo && i <= hi && j >= lo && j <= hi && (i == lo || i == hi || j == lo || j == hi);
            const double dx = outer || ring ? 0.0 : jitter * std::sin(7.1 * i + 3.3 * j);
            const double dy = outer || ring ? 0.0 : jitter * std::cos(5.7 * i - 2.9 * j);
            g.nodes.push_back({i + dx, j + dy, 0.0});
            if (outer || ring) g.boundary.insert(g.At(i, j));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (inHole(i, j)) continue;
            const int a = g.At(i, j), b = g.At(i + 1, j), c = g.At(i + 1, j + 1), d = g.At(i, j + 1);
            if ((i + j) % 2 == 0) {
                g.triangles.push_back({a, b, c});
                g.triangles.push_back({a, c, d});
            } else {
                g.triangles.push_back({a, b, d});
                g.triangles.push_back({b, c, d});
            }
        }
    return g;
}

double SmallestAngleOf(const std::vector<tri_Vec3>& x, const std::vector<std::array<int, 3>>& triangles) {
    double smallest = 180.0;
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const tri_Vec3 &a = x[t[k]], &b = x[t[(k + 1) % 3]], &c = x[t[(k + 2) % 3]];
            const double ux = b[0] - a[0], uy = b[1] - a[1], wx = c[0] - a[0], wy = c[1] - a[1];
            smallest = std::min(smallest, std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy) * 180.0 / M_PI);
        }
    return smallest;
}

struct Case {
    const char* name;
    bool hole;
};
const Case kCases[] = {{"grid", false}, {"grid with a hole", true}};

TEST(TriSurfaceRemesher, NamesTheNodesOfTheOuterRingAndOfTheHolesRing) {
    const Plane plane;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Grid g = MakeGrid(8, 0.2, c.hole);
        const tri_SurfaceRemesher r(plane, g.nodes, g.triangles);
        std::set<int> ends;
        for (const auto& [a, b] : r.BoundarySides()) ends.insert(a), ends.insert(b);
        EXPECT_EQ(ends, g.boundary);
        for (int v = 0; v < r.NodeCount(); ++v) {
            const bool expected = g.boundary.count(v) > 0;
            EXPECT_EQ(r.OnBoundary(v), expected) << "node " << v;
            EXPECT_EQ(!r.BoundaryNeighbours(v).empty(), expected) << "node " << v;
        }
    }
}

TEST(TriSurfaceRemesher, SmoothingBringsAJitteredGridBackToShapeAndKeepsTheBoundary) {
    const Plane plane;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Grid g = MakeGrid(10, 0.3, c.hole);
        tri_SurfaceRemesher r(plane, g.nodes, g.triangles);
        const double before = r.SmallestAngle();
        r.Improve(6);
        std::vector<tri_Vec3> nodes;
        std::vector<std::array<int, 3>> triangles;
        std::vector<int> renumber;
        r.Pack(nodes, triangles, renumber);
        for (int v : g.boundary) {
            ASSERT_GE(renumber[static_cast<std::size_t>(v)], 0);
            EXPECT_EQ(nodes[static_cast<std::size_t>(renumber[static_cast<std::size_t>(v)])], g.nodes[static_cast<std::size_t>(v)]);
        }
        // Jittered by 0.3 of a cell the grid has angles under 25 degrees; smoothed (no move
        // that makes the worst angle round its node worse), none is under 33.
        EXPECT_LT(before, 25.0);
        EXPECT_GT(SmallestAngleOf(nodes, triangles), 33.0);
    }
}

TEST(TriSurfaceRemesher, RemeshesToTheSizeAskedAsAManifold) {
    const Plane plane;
    for (const Case& c : kCases) {
        for (const double size : {0.45, 2.2}) {
            SCOPED_TRACE(std::string(c.name) + " at size " + std::to_string(size));
            const Grid g = MakeGrid(8, 0.1, c.hole);
            tri_SurfaceRemesher r(plane, g.nodes, g.triangles);
            for (int v : g.boundary) r.Fix(v);
            r.Remesh([&](const tri_Vec3&) { return size; }, 10);
            std::vector<tri_Vec3> nodes;
            std::vector<std::array<int, 3>> triangles;
            std::vector<int> renumber;
            r.Pack(nodes, triangles, renumber);
            std::map<std::pair<int, int>, int> uses;
            for (const auto& t : triangles)
                for (int k = 0; k < 3; ++k) ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
            double shortest = 1e300, longest = 0.0;
            for (const auto& [side, count] : uses) {
                ASSERT_LE(count, 2);
                if (count != 2) continue;  // the boundary's sides stay as the grid had them
                const double l = std::hypot(nodes[side.first][0] - nodes[side.second][0],
                                            nodes[side.first][1] - nodes[side.second][1]);
                shortest = std::min(shortest, l), longest = std::max(longest, l);
            }
            // Inside sides within the split and collapse bounds (4/3 and 4/5 of the size), the
            // boundary's unit sides bounding how far a coarse size can go.
            EXPECT_LE(longest, std::max(4.0 / 3.0 * size, 2.0) + 1e-9);
            if (size < 1.0) {
                EXPECT_GE(shortest, 0.3 * size);
            }
            EXPECT_GT(SmallestAngleOf(nodes, triangles), 15.0);
        }
    }
}

// The plane as a surface whose search over the whole of it is dear: it counts the feet and
// normals asked without a point nearby, and how far each point asked with one lies from it.
class CountingPlane : public Plane {
public:
    mutable int searches = 0;
    mutable double farthest = 0.0;
    bool Project(const tri_Vec3& p, tri_Vec3& foot) const override {
        ++searches;
        return Plane::Project(p, foot);
    }
    bool Normal(const tri_Vec3& p, tri_Vec3& normal) const override {
        ++searches;
        return Plane::Normal(p, normal);
    }
    bool ProjectNear(const tri_Vec3& p, const tri_Vec3& near, tri_Vec3& foot) const override {
        Note(p, near);
        return Plane::Project(p, foot);
    }
    bool NormalNear(const tri_Vec3& p, const tri_Vec3& near, tri_Vec3& normal) const override {
        Note(p, near);
        return Plane::Normal(p, normal);
    }

private:
    void Note(const tri_Vec3& p, const tri_Vec3& near) const {
        farthest = std::max(farthest, std::hypot(p[0] - near[0], p[1] - near[1], p[2] - near[2]));
    }
};

// Splits, smoothing and the normals of the start come from a node nearby: one search over the
// surface for each piece of the mesh (the grid is one), and none while it is remeshed.
TEST(TriSurfaceRemesher, FindsItsFeetFromTheNodesNearby) {
    const CountingPlane plane;
    const Grid g = MakeGrid(8, 0.2, false);
    tri_SurfaceRemesher r(plane, g.nodes, g.triangles);
    EXPECT_EQ(plane.searches, 1);
    for (int v : g.boundary) r.Fix(v);
    plane.searches = 0;
    const double size = 0.45;
    r.Remesh([&](const tri_Vec3&) { return size; }, 10);
    EXPECT_EQ(plane.searches, 0);
    EXPECT_GT(plane.farthest, 0.0);
    EXPECT_LE(plane.farthest, 2.0);  // a grid side's length and a half, at most
}

// The plane z = 0 with no normal anywhere, as a virtual face's round far tighter than the size.
class NoNormalPlane : public tri_RemeshSurface {
public:
    bool Project(const tri_Vec3& p, tri_Vec3& foot) const override {
        foot = {p[0], p[1], 0.0};
        return true;
    }
    bool Normal(const tri_Vec3&, tri_Vec3&) const override { return false; }
};

// A triangle folded back over its neighbours (an inside node dragged past the ring round it) is
// counted stray whether the surface gives normals there or not: without them it turns against
// the triangles across its sides.
TEST(TriSurfaceRemesher, CountsFoldedTrianglesWithAndWithoutTheSurfacesNormals) {
    const Plane plane;
    const NoNormalPlane bare;
    for (const tri_RemeshSurface* surface : {static_cast<const tri_RemeshSurface*>(&plane),
                                             static_cast<const tri_RemeshSurface*>(&bare)}) {
        for (const bool folded : {false, true}) {
            SCOPED_TRACE(std::string(surface == &plane ? "with normals" : "without normals") +
                         (folded ? ", folded" : ", flat"));
            Grid g = MakeGrid(4, 0.0, false);
            // The node (2, 2) past its ring's right side, to x = 3.6: the triangles on its left
            // turn over, those on its right keep their turn.
            if (folded) g.nodes[static_cast<std::size_t>(g.At(2, 2))] = {3.6, 2.0, 0.0};
            const tri_SurfaceRemesher r(*surface, g.nodes, g.triangles);
            if (folded) {
                EXPECT_GT(r.StrayTriangles(), 0);
            } else {
                EXPECT_EQ(r.StrayTriangles(), 0);
            }
        }
    }
}

// An inside node a hair off a boundary side (a split's middle put on a round beside it) makes a
// triangle of no height on that side, which no flip mends: it goes onto a corner of its triangle,
// the boundary as it was and every triangle left with a height; a sound grid loses nothing.
TEST(TriSurfaceRemesher, TakesAwayTheFlatCornerOfATriangleOnTheBoundary) {
    const Plane plane;
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "node beside the boundary" : "sound grid");
        Grid g = MakeGrid(4, 0.0, false);
        if (flat) g.nodes[static_cast<std::size_t>(g.At(1, 1))] = {1.5, 1e-5, 0.0};
        tri_SurfaceRemesher r(plane, g.nodes, g.triangles);
        for (int v : g.boundary) r.Fix(v);
        const std::size_t sides = r.BoundarySides().size();
        EXPECT_EQ(r.CollapseFlat(0.02), flat ? 1 : 0);
        EXPECT_EQ(r.BoundarySides().size(), sides);
        EXPECT_EQ(r.Alive(g.At(1, 1)), !flat);
        std::vector<tri_Vec3> nodes;
        std::vector<std::array<int, 3>> triangles;
        std::vector<int> renumber;
        r.Pack(nodes, triangles, renumber);
        EXPECT_EQ(triangles.size(), g.triangles.size() - (flat ? 2 : 0));
        EXPECT_GT(SmallestAngleOf(nodes, triangles), 10.0);
        EXPECT_EQ(r.StrayTriangles(), 0);
    }
}

// A boundary node whose fan holds a triangle turned over already (a fold of the start's facets
// across a round far narrower than they are long) goes along the boundary across folds, where the
// collapse turns that triangle back and no other over; held to every triangle's own turn it
// stays. A sound fan keeps its turns either way: the collapse that would turn one of its
// triangles over is refused. Judged the same with and without the surface's normals.
TEST(TriSurfaceRemesher, ABoundaryNodeGoesAcrossAFoldWhereItsCollapseTurnsTheFoldBack) {
    const Plane plane;
    const NoNormalPlane bare;
    struct Case {
        const char* name;
        tri_Vec3 inside;  // the fan's inside corner p
        bool folded;
    };
    // The node b = (2, 0) between the boundary nodes (1, 0) and (3, 0), its fan (1, 0)-b-(1, 1),
    // b-p-(1, 1), b-(3, 0)-(3, 1) and b-(3, 1)-p. At p = (0.7, 1.2) the triangle b-p-(1, 1) is
    // turned over and (3, 0)-p-(1, 1) is not; at p = (1.5, 0.6) the first is sound and the
    // second would turn over.
    const Case cases[] = {{"folded", {0.7, 1.2, 0.0}, true}, {"sound", {1.5, 0.6, 0.0}, false}};
    for (const tri_RemeshSurface* surface : {static_cast<const tri_RemeshSurface*>(&plane),
                                             static_cast<const tri_RemeshSurface*>(&bare)})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (surface == &plane ? ", with normals" : ", without normals"));
            const std::vector<tri_Vec3> nodes = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}, {3, 1, 0}, k.inside};
            const std::vector<std::array<int, 3>> triangles = {{0, 1, 3}, {1, 5, 3}, {1, 2, 4}, {1, 4, 5}};
            tri_SurfaceRemesher r(*surface, nodes, triangles);
            for (int n : {0, 2, 3, 4, 5}) r.Fix(n);
            EXPECT_EQ(r.StrayTriangles() > 0, k.folded);
            EXPECT_FALSE(r.CollapseOnto(1, 2, true));
            EXPECT_EQ(r.CollapseOnto(1, 2, true, true), k.folded);
            EXPECT_EQ(r.Alive(1), !k.folded);
            std::vector<tri_Vec3> left;
            std::vector<std::array<int, 3>> kept;
            std::vector<int> renumber;
            r.Pack(left, kept, renumber);
            ASSERT_EQ(kept.size(), k.folded ? 3u : 4u);
            // Every triangle left turns up, as the plane's normal.
            if (k.folded) {
                EXPECT_EQ(r.StrayTriangles(), 0);
                for (const auto& t : kept) {
                    const tri_Vec3 &a = left[t[0]], &b = left[t[1]], &c = left[t[2]];
                    EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0.0);
                }
            }
            // Onto its other neighbour every triangle keeps its turn (the folded one stays
            // folded), which is taken either way.
            tri_SurfaceRemesher again(*surface, nodes, triangles);
            EXPECT_TRUE(again.CollapseOnto(1, 0, true));
        }
}

// A boundary node b = (1, -0.4) between the fixed nodes (0, 0) and (2, 0), the boundary bowed out
// there; the inside node p = (1, -0.2) stands between b and the chord (0, 0)-(2, 0), so that
// either collapse of b turns a triangle of p over. With p brought onto b first, b goes onto a
// neighbour and every triangle left keeps the plane's turn.
TEST(TriSurfaceRemesher, ABoundaryNodeGoesOnceAnInsideNeighbourPastItsChordComesOntoIt) {
    const Plane plane;
    const std::vector<tri_Vec3> nodes = {{0, 0, 0}, {1, -0.4, 0}, {2, 0, 0}, {1, -0.2, 0}, {0, 1, 0}, {2, 1, 0}};
    const std::vector<std::array<int, 3>> triangles = {{0, 1, 3}, {1, 2, 3}, {0, 3, 4}, {3, 5, 4}, {3, 2, 5}};
    tri_SurfaceRemesher r(plane, nodes, triangles);
    for (int n : {0, 2, 4, 5}) r.Fix(n);
    ASSERT_TRUE(r.OnBoundary(1));
    EXPECT_FALSE(r.CollapseOnto(1, 0, true, true));
    EXPECT_FALSE(r.CollapseOnto(1, 2, true, true));
    EXPECT_TRUE(r.CollapseWithInsideNeighbour(1, r.BoundaryNeighbours(1), true));
    EXPECT_FALSE(r.Alive(1));
    EXPECT_FALSE(r.Alive(3));
    std::vector<tri_Vec3> left;
    std::vector<std::array<int, 3>> kept;
    std::vector<int> renumber;
    r.Pack(left, kept, renumber);
    ASSERT_EQ(kept.size(), 2u);
    for (const auto& t : kept) {
        const tri_Vec3 &a = left[t[0]], &b = left[t[1]], &c = left[t[2]];
        EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0.0);
    }
    // With its one inside neighbour fixed, the node stays and nothing changes.
    tri_SurfaceRemesher fixedAround(plane, nodes, triangles);
    for (int n : {0, 2, 3, 4, 5}) fixedAround.Fix(n);
    EXPECT_FALSE(fixedAround.CollapseWithInsideNeighbour(1, fixedAround.BoundaryNeighbours(1), true));
    EXPECT_TRUE(fixedAround.Alive(1));
}

// The plane whose normal at the origin points along it (x), as a spline's does where its
// parameterisation collapses at a corner.
class PlaneWithCornerNormalAcross : public Plane {
public:
    bool Normal(const tri_Vec3& p, tri_Vec3& normal) const override {
        normal = std::hypot(p[0], p[1]) < 1e-9 ? tri_Vec3{1.0, 0.0, 0.0} : tri_Vec3{0.0, 0.0, 1.0};
        return true;
    }
};

// The triangles at such a corner stray by its normal alone; with the corner's normal forgotten
// they are judged by their other corners' (along the plane), and a smoothing of the inside node
// beside it, refused before, goes.
TEST(TriSurfaceRemesher, ACornerWhoseNormalIsForgottenGoesByItsTrianglesOtherCorners) {
    const PlaneWithCornerNormalAcross surface;
    const std::vector<tri_Vec3> nodes = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0.6, 0.7, 0}};
    const std::vector<std::array<int, 3>> triangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    tri_SurfaceRemesher r(surface, nodes, triangles);
    for (int n : {0, 1, 2, 3}) r.Fix(n);
    EXPECT_GT(r.StrayTriangles(), 0);
    r.Improve(1);
    EXPECT_NEAR(r.Position(4)[0], 0.6, 1e-12);
    r.ForgetNormal(0);
    EXPECT_EQ(r.StrayTriangles(), 0);
    r.Improve(3);
    EXPECT_NEAR(r.Position(4)[0], 1.0, 0.05);
    EXPECT_NEAR(r.Position(4)[1], 1.0, 0.05);
    EXPECT_EQ(r.StrayTriangles(), 0);
}

// A boundary node n = (2, -1) between the fixed corners A = (0, 0) and B = (4, 0), five inside
// nodes of its fan between it and the chord A-B (as a narrow round's fine facets stand between a
// point on its edge and two seeds far apart along it), one inside node q = (2, 0.7) past the
// chord, and the fixed top (4, 1.5), (0, 1.5). No collapse of n onto A or B keeps its fan's
// turns, nor does bringing its four nearest inside nodes onto it first. Its cavity emptied with
// the five and filled again, the chord is the boundary side and q stays; with one of the five
// fixed (a seed the chord cannot pass), nothing changes.
TEST(TriSurfaceRemesher, ABoundaryNodeWithItsFanPastTheChordGoesByARefilledCavity) {
    const Plane plane;
    const std::vector<tri_Vec3> nodes = {{0, 0, 0},      {2, -1, 0},      {4, 0, 0},   {4, 1.5, 0},    {0, 1.5, 0},
                                         {0.5, -0.15, 0}, {1.2, -0.4, 0}, {2, -0.7, 0}, {2.8, -0.4, 0}, {3.5, -0.15, 0},
                                         {2, 0.7, 0}};
    enum { A, N, B, D, C, P1, P2, P3, P4, P5, Q };
    const std::vector<std::array<int, 3>> triangles = {
        {N, B, P5}, {N, P5, P4}, {N, P4, P3}, {N, P3, P2}, {N, P2, P1}, {N, P1, A},  {A, P1, Q}, {P1, P2, Q},
        {P2, P3, Q}, {P3, P4, Q}, {P4, P5, Q}, {P5, B, Q},  {B, D, Q},   {D, C, Q},   {C, A, Q}};
    auto make = [&](bool fixInside) {
        tri_SurfaceRemesher r(plane, nodes, triangles);
        for (int n : {A, B, C, D}) r.Fix(n);
        if (fixInside) r.Fix(P3);
        return r;
    };
    tri_SurfaceRemesher collapses = make(false);
    EXPECT_FALSE(collapses.CollapseOnto(N, A, true, true));
    EXPECT_FALSE(collapses.CollapseOnto(N, B, true, true));
    EXPECT_FALSE(collapses.CollapseWithInsideNeighbour(N, collapses.BoundaryNeighbours(N), true));
    EXPECT_TRUE(collapses.Alive(N));

    tri_SurfaceRemesher r = make(false);
    ASSERT_TRUE(r.RefillWithout(N));
    for (int n : {N, P1, P2, P3, P4, P5}) EXPECT_FALSE(r.Alive(n)) << n;
    EXPECT_TRUE(r.Alive(Q));
    std::set<std::pair<int, int>> boundary;
    for (const auto& [a, b] : r.BoundarySides()) boundary.emplace(a, b);
    EXPECT_EQ(boundary, (std::set<std::pair<int, int>>{{A, B}, {B, D}, {D, C}, {C, A}}));
    std::vector<tri_Vec3> left;
    std::vector<std::array<int, 3>> kept;
    std::vector<int> renumber;
    r.Pack(left, kept, renumber);
    EXPECT_EQ(kept.size(), 4u);
    for (const auto& t : kept) {
        const tri_Vec3 &a = left[t[0]], &b = left[t[1]], &c = left[t[2]];
        EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0.0);
    }

    tri_SurfaceRemesher blocked = make(true);
    EXPECT_FALSE(blocked.RefillWithout(N));
    EXPECT_TRUE(blocked.Alive(N));
    std::vector<std::array<int, 3>> unchanged;
    blocked.Pack(left, unchanged, renumber);
    EXPECT_EQ(unchanged.size(), triangles.size());
    // A fixed node, or one off the boundary, is not taken off.
    EXPECT_FALSE(blocked.RefillWithout(A));
    EXPECT_FALSE(blocked.RefillWithout(Q));
}

}  // namespace

// Every node's foot is a search over the surface, a millisecond or more on a large spline face:
// an interrupt asked for is heeded between nodes, as the remesher is made and as it remeshes.
TEST(TriSurfaceRemesher, AnInterruptIsHeededBetweenTheNodesFeet) {
    using StopAfter = wip_fixtures::StopAfterPolls;
    const Plane plane;
    const Grid g = MakeGrid(8, 0.1, false);
    {
        StopAfter stop(10);
        cmdC_WIP::Get().SetSink(&stop);
        EXPECT_THROW(tri_SurfaceRemesher(plane, g.nodes, g.triangles), uti_InterruptedException);
        cmdC_WIP::Get().SetSink(nullptr);
    }
    {
        tri_SurfaceRemesher r(plane, g.nodes, g.triangles);
        for (int v : g.boundary) r.Fix(v);
        StopAfter stop(3);
        cmdC_WIP::Get().SetSink(&stop);
        EXPECT_THROW(r.Remesh([](const tri_Vec3&) { return 0.3; }, 10), uti_InterruptedException);
        cmdC_WIP::Get().SetSink(nullptr);
    }
}

}  // namespace CAE_TEST_FILE
