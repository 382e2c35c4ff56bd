// Area-coordinate smoothing of the free nodes of a surface mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "app/bme/bme_NodeData.h"
#include "gme/impl/gme_AreaCoordsMeshSmoother.h"
#include "gme_EditToolMeshes.h"

namespace CAE_TEST_FILE {

using edt::At;

namespace {

unsigned Id(int i, int j, int n) { return static_cast<unsigned>(j * (n + 1) + i); }

// The ring of a node in order, read back from its fan (apex first).
std::vector<int> RingOf(const gme_AreaCoordsMeshSmoother::AreaCoordsNode& rec) {
    std::vector<int> ring = {rec.triangles[0].nodes[0]};
    for (unsigned t = 0; t < rec.numTriangles; ++t) ring.push_back(rec.triangles[t].nodes[1]);
    ring.push_back(rec.triangles[rec.numTriangles - 1].nodes[2]);
    return ring;
}

// Moves every boundary node of an n x n grid by f.
template <class F>
void MoveBoundary(bme_NodeData& nodes, int n, unsigned offset, F f) {
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            if (i != 0 && j != 0 && i != n && j != n) continue;
            double x = i, y = j, z = 0;
            f(x, y, z);
            nodes.SetNodalCoord(offset + Id(i, j, n), float(x), float(y), float(z));
        }
}

}  // namespace

TEST(AreaCoordsMeshSmoother, BoundaryAndTwoNeighbourNodesBecomeFixed) {
    auto mesh = edt::QuadGrid(4, 4);
    gme_AreaCoordsMeshSmoother s(mesh.get());
    s.SetNodeData();
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) {
            const bool boundary = i == 0 || j == 0 || i == 4 || j == 4;
            EXPECT_EQ(s.IsFixed(Id(i, j, 4)), boundary) << i << "," << j;
            if (!boundary) {
                EXPECT_EQ(s.Node(Id(i, j, 4)).numTriangles, 2u);  // four edge neighbours
            }
        }
    // Two triangles over the same three nodes: node 0 has a closed ring of two nodes.
    auto pillow = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"S3", {0, 1, 2, 0, 2, 1}}});
    gme_AreaCoordsMeshSmoother p(pillow.get());
    p.SetNodeData();
    EXPECT_TRUE(p.IsFixed(0));
    // An open fan of triangles: its centre lies on the boundary.
    auto fan = edt::TriangleFan(6, 0.f, true);
    gme_AreaCoordsMeshSmoother f(fan.get());
    f.SetNodeData();
    EXPECT_TRUE(f.IsFixed(0));
    auto closed = edt::TriangleFan(6);
    gme_AreaCoordsMeshSmoother c(closed.get());
    c.SetNodeData();
    EXPECT_FALSE(c.IsFixed(0));
}

TEST(AreaCoordsMeshSmoother, FanApexIsTheFirstFixedRingNode) {
    const unsigned centre = Id(2, 2, 5);
    auto mesh = edt::QuadGrid(5, 5);
    gme_AreaCoordsMeshSmoother free(mesh.get());
    free.SetNodeData();
    const std::vector<int> ring = RingOf(free.Node(centre));
    ASSERT_EQ(ring.size(), 4u);
    // Ring node 0: the far end of the first edge at the node in its first element, (2, 1).
    EXPECT_EQ(ring[0], static_cast<int>(Id(2, 1, 5)));
    for (const auto& t : free.Node(centre).triangles) EXPECT_EQ(t.nodes[0], ring[0]);
    gme_AreaCoordsMeshSmoother fixed(mesh.get());
    fixed.SetFixed(static_cast<unsigned>(ring[3]), true);
    fixed.SetFixed(static_cast<unsigned>(ring[2]), true);
    fixed.SetNodeData();
    ASSERT_EQ(fixed.Node(centre).numTriangles, 2u);
    for (const auto& t : fixed.Node(centre).triangles) EXPECT_EQ(t.nodes[0], ring[2]);
    // The triangles run round the ring from the apex: (r2, r3, r0), (r2, r0, r1).
    EXPECT_EQ(fixed.Node(centre).triangles[0].nodes[1], ring[3]);
    EXPECT_EQ(fixed.Node(centre).triangles[0].nodes[2], ring[0]);
    EXPECT_EQ(fixed.Node(centre).triangles[1].nodes[2], ring[1]);
}

TEST(AreaCoordsMeshSmoother, FreeNodesFollowAnAffineChangeOfTheBoundary) {
    auto mesh = edt::QuadGrid(4, 4);
    gme_AreaCoordsMeshSmoother s(mesh.get());
    s.SetNodeData();
    auto affine = [](double& x, double& y, double& z) {
        const double u = x, v = y;
        x = 2 * u + 0.5 * v + 1;
        y = v - 0.25 * u;
        z = 0;
    };
    bme_NodeData& nodes = mesh->GetNodeDataToModify();
    MoveBoundary(nodes, 4, 0, affine);
    // Each call runs at most ten passes; a few calls settle the nodes.
    for (int k = 0; k < 6; ++k) s.SmoothNodes(nodes, 0, 1e-7);
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) {
            double x = i, y = j, z = 0;
            affine(x, y, z);
            const std::vector<float> p = At(*mesh, Id(i, j, 4));
            EXPECT_NEAR(p[0], x, 1e-4) << i << "," << j;
            EXPECT_NEAR(p[1], y, 1e-4);
            EXPECT_NEAR(p[2], z, 1e-4);
        }
}

TEST(AreaCoordsMeshSmoother, PassesStopWhenNothingMovesAndAtTen) {
    // Already in place: the first pass rewrites the positions and nothing moves.
    auto still = edt::QuadGrid(4, 4);
    gme_AreaCoordsMeshSmoother a(still.get());
    a.SetNodeData();
    a.SmoothNodes(still->GetNodeDataToModify(), 0, 1e-5);
    EXPECT_EQ(a.LastPassCount(), 1u);
    EXPECT_EQ(At(*still, Id(2, 2, 4)), (std::vector<float>{2, 2, 0}));
    // A bulge of a large grid's boundary needs many passes: ten at most.
    auto big = edt::QuadGrid(30, 30);
    gme_AreaCoordsMeshSmoother b(big.get());
    b.SetNodeData();
    bme_NodeData& nodes = big->GetNodeDataToModify();
    MoveBoundary(nodes, 30, 0, [](double& x, double& y, double&) { x += 2 * std::sin(y / 5); });
    b.SmoothNodes(nodes, 0, 0.0);
    EXPECT_EQ(b.LastPassCount(), 10u);
}

TEST(AreaCoordsMeshSmoother, NodeWithOnlyFixedRingNodesStays) {
    auto mesh = edt::QuadGrid(4, 4);
    gme_AreaCoordsMeshSmoother s(mesh.get());
    for (unsigned n = 0; n < mesh->GetNumNodes(); ++n) s.SetFixed(n, n != Id(2, 2, 4));
    s.SetNodeData();
    EXPECT_FALSE(s.IsFixed(Id(2, 2, 4)));
    bme_NodeData& nodes = mesh->GetNodeDataToModify();
    nodes.SetNodalCoord(Id(2, 2, 4), 2.5f, 1.5f, 0.f);
    s.SmoothNodes(nodes, 0, 1e-6);
    EXPECT_EQ(At(*mesh, Id(2, 2, 4)), (std::vector<float>{2.5f, 1.5f, 0}));
}

TEST(AreaCoordsMeshSmoother, NodeOffsetIntoALargerNodeData) {
    const unsigned k = 5;
    auto mesh = edt::QuadGrid(4, 4);
    gme_AreaCoordsMeshSmoother s(mesh.get());
    s.SetNodeData();
    bme_NodeData big;
    for (unsigned i = 0; i < k; ++i) big.AppendNode(-9.f, -9.f, -9.f);
    big.AppendNodes(mesh->GetNodeData());
    auto shift = [](double& x, double& y, double& z) { x += 3; y *= 2; };
    MoveBoundary(big, 4, k, shift);
    for (int pass = 0; pass < 6; ++pass) s.SmoothNodes(big, k, 1e-7);
    for (unsigned i = 0; i < k; ++i) EXPECT_EQ(big.Coord(i)[0], -9.f);
    const float* c = big.Coord(k + Id(1, 3, 4));
    EXPECT_NEAR(c[0], 4.0, 1e-5);
    EXPECT_NEAR(c[1], 6.0, 1e-5);
    // The mesh's own nodes were not touched.
    EXPECT_EQ(At(*mesh, Id(1, 3, 4)), (std::vector<float>{1, 3, 0}));
}

TEST(AreaCoordsMeshSmoother, NodeKeepsItsHeightAboveTheRing) {
    auto mesh = edt::QuadGrid(4, 4);
    mesh->GetNodeDataToModify().SetNodalCoord(Id(2, 2, 4), 2.f, 2.f, 0.05f);
    gme_AreaCoordsMeshSmoother s(mesh.get());
    s.SetNodeData();
    bme_NodeData& nodes = mesh->GetNodeDataToModify();
    // The boundary slides along x: the free nodes follow in the plane, and node (2, 2) keeps its
    // distance from the planes of its ring.
    MoveBoundary(nodes, 4, 0, [](double& x, double&, double&) { x += 0.3; });
    for (int k = 0; k < 6; ++k) s.SmoothNodes(nodes, 0, 1e-8);
    // (The raised node tilts its neighbours' ring planes a little, so the fit is not exact.)
    EXPECT_NEAR(At(*mesh, Id(2, 2, 4))[0], 2.3, 3e-3);
    EXPECT_NEAR(At(*mesh, Id(2, 2, 4))[2], 0.05, 3e-3);
    EXPECT_NEAR(At(*mesh, Id(1, 2, 4))[0], 1.3, 3e-3);
}

}  // namespace CAE_TEST_FILE
