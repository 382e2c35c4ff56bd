/*
 * Checks the edge-set helpers on small quadrilateral and hexahedron grids whose edge counts and
 * lengths can be worked out by hand. An edge is listed by element, face and edge number, so one
 * geometric edge has an entry for each face that holds it, and the expected counts follow from
 * that. Each test builds its own grid and fresh lists, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "fixtures/mesh_grids.h"
#include "gme/impl/gme_ElemEdgeSets.h"

namespace CAE_TEST_FILE {

namespace {

TEST(GmeElemEdgeSets, EdgesAroundANodeAreTheFaceEdgesEndingThere) {
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, 2, 2, 0);
    const bme_Mesh& mesh = grid.Mesh();
    bme_FEMEdgeList centre(&mesh);
    gme_SetElemEdgesAroundNode(&mesh, grid.Node(1, 1), centre);
    EXPECT_EQ(centre.Count(), 8u);  // two edges in each of the four quadrilaterals
    bme_FEMEdgeList corner(&mesh);
    gme_SetElemEdgesAroundNode(&mesh, grid.Node(0, 0), corner);
    EXPECT_EQ(corner.Count(), 2u);
    // Edges 0 and 3 are the two sides of the quadrilateral that meet at its first corner.
    EXPECT_TRUE(corner.Test(bme_EncodedEdge(grid.CellElement(0, 0), 0, 0).Code()));
    EXPECT_TRUE(corner.Test(bme_EncodedEdge(grid.CellElement(0, 0), 0, 3).Code()));
    bme_FEMEdgeList none(&mesh);
    // The node count is one past the last valid index; this call and the null mesh must both leave
    // the list empty.
    gme_SetElemEdgesAroundNode(&mesh, mesh.GetNumNodes(), none);
    gme_SetElemEdgesAroundNode(nullptr, 0, none);
    EXPECT_EQ(none.Count(), 0u);
    // Solids: the three edges at a corner of a hexahedron appear in two faces each.
    mesh_grids::Grid hex(mesh_grids::Cell::kHex, 1, 1, 1);
    bme_FEMEdgeList solid(&hex.Mesh());
    gme_SetElemEdgesAroundNode(&hex.Mesh(), hex.Node(0, 0, 0), solid);
    EXPECT_EQ(solid.Count(), 6u);
}

TEST(GmeElemEdgeSets, ShortestEdgeMeasuresEndToEnd) {
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, 2, 2, 0);
    bme_Mesh& mesh = grid.Mesh();
    // Shortens the bottom edge of cell (0, 0) to 0.25 and stretches that of cell (1, 0) to 1.75;
    // the edge up to (1, 1) becomes 1.25.
    mesh.GetNodeDataToModify().SetNodalCoord(grid.Node(1, 0), 0.25f, 0.0f, 0.0f);
    bme_FEMEdgeList all(&mesh);
    all.SetAll();
    EXPECT_NEAR(gme_GetShortestElemEdge(&mesh, all), 0.25, 1e-6);
    EXPECT_NEAR(gme_GetShortestElemEdgeAroundNode(&mesh, grid.Node(0, 0)), 0.25, 1e-6);
    EXPECT_NEAR(gme_GetShortestElemEdgeAroundNode(&mesh, grid.Node(2, 2)), 1.0, 1e-6);
    bme_FEMFaceList upper(&mesh);
    // Cell (0, 1) doesn't use the moved node, so its sides keep length 1.
    upper.Set(grid.CellElement(0, 1) * 8u);
    EXPECT_NEAR(gme_GetShortestElemEdge(&mesh, upper), 1.0, 1e-6);
    bme_FEMEdgeList empty(&mesh);
    // With nothing to measure the result is exactly zero, hence the exact comparison.
    EXPECT_EQ(gme_GetShortestElemEdge(&mesh, empty), 0.0);
    EXPECT_EQ(gme_GetShortestElemEdge(nullptr, empty), 0.0);
}

TEST(GmeElemEdgeSets, FreeEdgesOfAPatchAreItsBoundary) {
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, 2, 2, 0);
    const bme_Mesh& mesh = grid.Mesh();
    bme_FEMFaceList all(&mesh);
    for (unsigned e = 0; e < 4; ++e) all.Set(e * 8u);
    bme_FEMEdgeList boundary(&mesh);
    gme_BuildFreeEdgeListWrtDomain(&mesh, all, boundary);
    EXPECT_EQ(boundary.Count(), 8u);
    // Two cells side by side: the shared edge is inside, six edges remain.
    bme_FEMFaceList row(&mesh);
    // Free is judged against the listed faces, not the whole mesh: the row's two top edges count
    // although unlisted cells lie above them. Of 2 x 4 = 8 entries, the shared edge removes two.
    row.Set(grid.CellElement(0, 0) * 8u);
    row.Set(grid.CellElement(1, 0) * 8u);
    bme_FEMEdgeList rowBoundary(&mesh);
    gme_BuildFreeEdgeListWrtDomain(&mesh, row, rowBoundary);
    EXPECT_EQ(rowBoundary.Count(), 6u);
    EXPECT_FALSE(rowBoundary.Test(bme_EncodedEdge(grid.CellElement(0, 0), 0, 1).Code()));
    EXPECT_TRUE(rowBoundary.Test(bme_EncodedEdge(grid.CellElement(0, 0), 0, 0).Code()));
    // The faces of a solid patch: every edge of a hexahedron's six faces is shared by two of them.
    mesh_grids::Grid hex(mesh_grids::Cell::kHex, 1, 1, 1);
    bme_FEMFaceList faces(&hex.Mesh());
    faces.SetAll();
    bme_FEMEdgeList closed(&hex.Mesh());
    gme_BuildFreeEdgeListWrtDomain(&hex.Mesh(), faces, closed);
    EXPECT_EQ(closed.Count(), 0u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
