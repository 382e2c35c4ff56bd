/*
 * Builds small shell meshes on a unit lattice, lets gme_RegularGrid2D recognise rows of nodes in
 * them, and checks those rows against the node coordinates. MakePatch supplies the mesh; AllFaces
 * and LeftSide, or a hand-set edge list, supply the region and the starting path. After
 * SetFromElemFaces or SetFromStartElemEdges returns true, GetFront(r) gives one row and
 * GetTipNodes()[r] the path node it starts from. The lattice has unit spacing, so a node's x or y
 * says which column or row it belongs to. The last tests cover meshes that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "gme/impl/gme_RegularGrid2D.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Copies into a std::vector so that two rows can be compared by value with EXPECT_EQ.
std::vector<unsigned> V(const cow_List<unsigned>& l) { return std::vector<unsigned>(l.begin(), l.end()); }

// nx x ny quadrilaterals ("S4R", or "S8R" with mid-side nodes) on the unit lattice; node (i, j)
// of the corner lattice is j * (nx + 1) + i. `skip` leaves one element out.
struct Patch {
    // The patch owns the mesh, while the face and edge lists built from it receive a plain
    // pointer, so the patch has to outlive them.
    std::unique_ptr<gme_Mesh> mesh;
    unsigned nx, ny;
    std::vector<int> xEdgeMid, yEdgeMid;  // second order: mid-side node of each lattice edge
};

// Nodes are numbered in three runs: corners, then x-edge mid nodes, then y-edge mid nodes. A
// quadratic 3 x 2 patch has 12 corners (0 to 11), 9 x-edge nodes (12 to 20) and 8 y-edge nodes (21
// to 28), 29 in total.
Patch MakePatch(unsigned nx, unsigned ny, bool quadratic, int skip = -1) {
    Patch p{nullptr, nx, ny, {}, {}};
    std::vector<float> xyz;
    for (unsigned j = 0; j <= ny; ++j)
        for (unsigned i = 0; i <= nx; ++i) xyz.insert(xyz.end(), {float(i), float(j), 0.f});
    auto corner = [&](unsigned i, unsigned j) { return static_cast<int>(j * (nx + 1) + i); };
    std::vector<int> xm, ym;  // x-edge (i, j)-(i+1, j) and y-edge (i, j)-(i, j+1) mid nodes
    if (quadratic) {
        for (unsigned j = 0; j <= ny; ++j)
            for (unsigned i = 0; i < nx; ++i) {
                // The index must be taken before the coordinates are appended: three floats per
                // node make size / 3 the number the next node will get, here 36 / 3 = 12 for the
                // first one in a 3 x 2 patch.
                xm.push_back(static_cast<int>(xyz.size() / 3));
                xyz.insert(xyz.end(), {i + 0.5f, float(j), 0.f});
            }
        for (unsigned j = 0; j < ny; ++j)
            for (unsigned i = 0; i <= nx; ++i) {
                ym.push_back(static_cast<int>(xyz.size() / 3));
                xyz.insert(xyz.end(), {float(i), j + 0.5f, 0.f});
            }
    }
    std::vector<int> conn;
    for (unsigned j = 0; j < ny; ++j)
        for (unsigned i = 0; i < nx; ++i) {
            // The default skip of -1 matches no element, since j * nx + i is never negative.
            if (static_cast<int>(j * nx + i) == skip) continue;
            // Corners run counterclockwise seen from +z, starting at the lower left. This fixes
            // the edge numbers used by the tests: edge 0 is the bottom and edge 3 the left side.
            // Element 0 of a 3 x 2 patch is 0, 1, 5, 4.
            conn.insert(conn.end(), {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)});
            // Mid-side nodes follow in edge order: bottom, right, top, left. For element 0 of a 3
            // x 2 patch they are 12, 22, 15, 21.
            if (quadratic)
                conn.insert(conn.end(), {xm[j * nx + i], ym[j * (nx + 1) + i + 1], xm[(j + 1) * nx + i],
                                         ym[j * (nx + 1) + i]});
        }
    p.mesh = tst_GmeMesh(xyz, {{quadratic ? "S8R" : "S4R", conn}});
    p.xEdgeMid = xm;
    p.yEdgeMid = ym;
    return p;
}

float Coord(const bme_Mesh& mesh, unsigned node, int k) {
    float xyz[3];
    mesh.GetNodeData().GetNodalCoord(node, xyz);
    return xyz[k];
}

bme_FEMFaceList AllFaces(const bme_Mesh& mesh) {
    bme_FEMFaceList f(&mesh);
    f.SetAll();
    return f;
}

// Edge 3 (node 3 to node 0, the side x = i) of the elements in column 0.
bme_FEMEdgeList LeftSide(const bme_Mesh& mesh, unsigned nx, unsigned ny) {
    bme_FEMEdgeList l(&mesh);
    for (unsigned j = 0; j < ny; ++j) l.Set(ElementFaceEdge(j * nx, 0, 3).EdgeCode());
    return l;
}

// The left side of a 3 x 2 patch has three path nodes, which gives three rows of four nodes at y =
// 0, 1 and 2. Coordinates are compared exactly because small whole numbers and halves have exact
// float values.
TEST(GmeRegularGrid2D, RowsFromAFirstOrderPatch) {
    Patch p = MakePatch(3, 2, false);
    gme_RegularGrid2D grid;
    ASSERT_TRUE(grid.SetFromElemFaces(AllFaces(*p.mesh), LeftSide(*p.mesh, 3, 2)));
    ASSERT_EQ(grid.GetNumLayers(), 3u);
    for (unsigned r = 0; r < 3; ++r) {
        const cow_List<unsigned>& row = grid.GetFront(r);
        ASSERT_EQ(row.Size(), 4) << r;
        for (unsigned n : row) EXPECT_EQ(Coord(*p.mesh, n, 1), float(r)) << r;
        const unsigned tip = grid.GetTipNodes()[static_cast<int>(r)];
        EXPECT_EQ(Coord(*p.mesh, tip, 0), 0.f);
        EXPECT_EQ(Coord(*p.mesh, tip, 1), float(r));
    }
    // Clone hands back a plain pointer that the caller must delete. The copy is read through the
    // base class, so its rows have to be reachable from there.
    std::unique_ptr<gme_RegularGrid> copy(grid.Clone());
    EXPECT_EQ(V(copy->GetFront(2)), V(grid.GetFront(2)));
}

// Path mid-side nodes start rows of their own. Three corner rows of 7 nodes (4 corners and 3
// mid-side nodes) and two mid rows of 4 nodes make 29, the whole patch.
TEST(GmeRegularGrid2D, SecondOrderPatchHasMidRows) {
    Patch p = MakePatch(3, 2, true);
    gme_RegularGrid2D grid;
    ASSERT_TRUE(grid.SetFromElemFaces(AllFaces(*p.mesh), LeftSide(*p.mesh, 3, 2)));
    ASSERT_EQ(grid.GetNumLayers(), 5u);
    for (unsigned r = 0; r < 5; ++r) {
        const cow_List<unsigned>& row = grid.GetFront(r);
        EXPECT_EQ(row.Size(), r % 2 == 0 ? 7 : 4) << r;
        for (unsigned n : row) EXPECT_EQ(Coord(*p.mesh, n, 1), 0.5f * float(r)) << r;
        EXPECT_EQ(Coord(*p.mesh, grid.GetTipNodes()[static_cast<int>(r)], 0), 0.f) << r;
    }
    // A corner row reads corner, next corner, the mid-side node between them, ...
    const cow_List<unsigned>& row0 = grid.GetFront(0);
    EXPECT_EQ(Coord(*p.mesh, row0[0], 0), 0.f);
    EXPECT_EQ(Coord(*p.mesh, row0[1], 0), 1.f);
    EXPECT_EQ(Coord(*p.mesh, row0[2], 0), 0.5f);
}

TEST(GmeRegularGrid2D, PatchWithAHoleFailsTheRowCheck) {
    // Element 4 is the centre of the 3 x 3 lattice. Eight quadrilaterals stay around the hole, and
    // its four corner nodes are still used by them.
    Patch p = MakePatch(3, 3, false, 4);
    gme_RegularGrid2D grid;
    EXPECT_FALSE(grid.SetFromElemFaces(AllFaces(*p.mesh), LeftSide(*p.mesh, 3, 3)));
    // A failed call can leave the grid valid, so callers must look at the return value and not at
    // IsValid alone.
    EXPECT_TRUE(grid.IsValid());  // corner and edges were found: the rows did not cover the patch evenly
    // The same patch without the hole passes.
    Patch full = MakePatch(3, 3, false);
    gme_RegularGrid2D ok;
    EXPECT_TRUE(ok.SetFromElemFaces(AllFaces(*full.mesh), LeftSide(*full.mesh, 3, 3)));
}

// Here the path is the bottom side, so the rows run upwards: four path nodes give four rows of
// three nodes, 12 in all.
TEST(GmeRegularGrid2D, RowsThroughEveryPathNode) {
    Patch p = MakePatch(3, 2, false);
    bme_FEMEdgeList bottom(p.mesh.get());
    for (unsigned i = 0; i < 3; ++i) bottom.Set(ElementFaceEdge(i, 0, 0).EdgeCode());
    gme_RegularGrid2D grid;
    // The edge list knows its mesh, but the grid does not take it from there. The same grid is
    // used again below, so this refusal must leave it usable.
    EXPECT_FALSE(grid.SetFromStartElemEdges(bottom));  // no mesh set yet
    grid.SetMesh(p.mesh.get());
    ASSERT_TRUE(grid.SetFromStartElemEdges(bottom));
    ASSERT_EQ(grid.GetNumLayers(), 4u);
    std::vector<float> xs;
    for (unsigned r = 0; r < 4; ++r) {
        const cow_List<unsigned>& row = grid.GetFront(r);
        ASSERT_EQ(row.Size(), 3) << r;
        const unsigned tip = grid.GetTipNodes()[static_cast<int>(r)];
        EXPECT_EQ(row[0], tip);
        EXPECT_EQ(Coord(*p.mesh, tip, 1), 0.f);
        EXPECT_EQ(Coord(*p.mesh, row[row.Size() - 1], 1), 2.f);  // reaches the far side
        for (unsigned n : row) EXPECT_EQ(Coord(*p.mesh, n, 0), Coord(*p.mesh, tip, 0));
        xs.push_back(Coord(*p.mesh, tip, 0));
    }
    // The path may be walked from either end. Sorting the tip positions checks that each column
    // got one row without fixing the direction.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3}));
}

TEST(GmeRegularGrid2D, RingsAndSolidsFail) {
    // A ring of four quadrilaterals around the z axis.
    std::vector<float> xyz;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            xyz.insert(xyz.end(), {float(std::cos(i * M_PI / 2)), float(std::sin(i * M_PI / 2)), float(j)});
    std::vector<int> conn;
    // The modulo closes the ring: the last quadrilateral is 3, 0, 4, 7 and shares its side 0-4
    // with the first.
    for (int i = 0; i < 4; ++i) conn.insert(conn.end(), {i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i});
    auto ring = tst_GmeMesh(xyz, {{"S4R", conn}});
    bme_FEMEdgeList path(ring.get());
    // Edge 3 of element 0 joins nodes 4 and 0, parallel to the axis, so a row that crosses the
    // elements from there leads around the ring.
    path.Set(ElementFaceEdge(0, 0, 3).EdgeCode());
    gme_RegularGrid2D grid;
    grid.SetMesh(ring.get());
    EXPECT_FALSE(grid.SetFromStartElemEdges(path));
    EXPECT_FALSE(grid.IsValid());

    auto solid = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    bme_FEMEdgeList edges(solid.get());
    edges.Set(ElementFaceEdge(0, 0, 0).EdgeCode());
    gme_RegularGrid2D onSolid;
    onSolid.SetMesh(solid.get());
    EXPECT_FALSE(onSolid.SetFromStartElemEdges(edges));
    EXPECT_TRUE(onSolid.IsValid());  // refused at once, before any recognition
}

}  // namespace

}  // namespace CAE_TEST_FILE
