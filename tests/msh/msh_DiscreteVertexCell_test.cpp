/*
 * Tests discrete vertices, cells and faces, singly and in arrays, against geometry from a block
 * model: renumbering through node and element maps, lookup by component index, back pointers,
 * consistency with node coordinates, copying, debug listing and re-association through a feature
 * list. Entities hold plain pointers to geometry, so the model has to stay alive while they are
 * used. Heap objects go into the arrays through Append and the tests do not delete them
 * afterwards. The re-association tests build on the same fixture but hand its model to a feature
 * list and then reach it through a raw pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "app/uti/uti_CoordCont3D.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "fixtures/cell_grid_fixtures.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh_test_support.h"
#include "vtp/impl/vtp_Cell.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Map;
using msh_test::Nodes;
using U = std::vector<unsigned>;

namespace {

class MshVertexCell : public ::testing::Test {
protected:
    // Start() comes before the model is built; tests that do not use this fixture have to call it
    // themselves.
    void SetUp() override {
        vtp_fixtures::Start();
        m_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies use
        // m_Block without checking it.
        ASSERT_TRUE(m_Block);
    }
    const gml_VertexGI* Vertex(int i) const { return m_Block->GetVertex(i); }
    std::unique_ptr<gml_GeometricModel> m_Block;
};

// Returns a heap cell with no geometry cell set; callers that need one use SetGCell. The caller
// owns the result and either wraps it in a unique_ptr or passes it to Append.
msh_DiscreteCell* Cell(U nodes, U elements) {
    auto* c = new msh_DiscreteCell();
    // The vectors are parameters and die on return, so the cell is given copies of their contents.
    c->SetDataMembers(nullptr, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                      msh_CopyIndices(nodes.data(), static_cast<unsigned>(nodes.size())),
                      msh_CopyIndices(elements.data(), static_cast<unsigned>(elements.size())));
    return c;
}

TEST_F(MshVertexCell, RenumberingAsATableOfCases) {
    // A vertex follows the map; SetNodeIndex then moves the index only.
    msh_DiscreteVertex v(7, Vertex(1));
    EXPECT_EQ(Nodes(v), U({7}));
    EXPECT_EQ(v.GCId(), 1);
    // The first argument of Map is one more than the highest index used, 8 for node 7, and each
    // pair reads old index, new index.
    v.RemoveAndRewireNodeIds(Map(8, {{7, 3}}));
    EXPECT_EQ(v.NodeIndex(), 3u);
    EXPECT_EQ(Nodes(v), U({3}));
    v.SetNodeIndex(9);
    EXPECT_EQ(Nodes(v), U({3}));
    EXPECT_EQ(v.NodeIndex(), 9u);

    // The vertex array drops a vertex whose node went and keeps one only renumbered.
    msh_DiscreteVertexArray vertices;
    vertices.Append(new msh_DiscreteVertex(0, Vertex(1)));
    vertices.Append(new msh_DiscreteVertex(1, Vertex(2)));
    // A target of -1 means the node is removed. Node 0 goes and node 1 becomes 0, so the vertex on
    // Vertex(2) moves to array position 0 and its node index drops from 1 to 0 as well.
    vertices.RemoveAndRewireIds(Map(2, {{0, -1}, {1, 0}}), Map(0));
    ASSERT_EQ(vertices.NumDEntities(), 1u);
    EXPECT_EQ(vertices.GetDiscreteVertex(0u)->GVertex(), Vertex(2));
    EXPECT_EQ(vertices.GetDiscreteVertex(0u)->NodeIndex(), 0u);

    // A cell keeps a merged node once.
    std::unique_ptr<msh_DiscreteCell> cell(Cell({4, 5, 6}, {0}));
    // Nodes 4 and 5 both become 2 and node 6 becomes 3, so the list shrinks to {2, 3} instead of
    // reading {2, 2, 3}.
    cell->RemoveAndRewireNodeIds(Map(7, {{4, 2}, {5, 2}, {6, 3}}));
    EXPECT_EQ(Nodes(*cell), U({2, 3}));

    // The cell array drops a cell without elements even when it keeps nodes.
    msh_DiscreteCellArray cells;
    cells.Append(Cell({0, 1}, {0}));
    cells.Append(Cell({0, 1}, {1}));
    // Element 0 is removed and element 1 becomes 0. The first cell loses its one element and goes;
    // the second stays and now lists element 0.
    cells.RemoveAndRewireIds(Map(2), Map(2, {{0, -1}, {1, 0}}));
    ASSERT_EQ(cells.NumDEntities(), 1u);
    EXPECT_EQ(Elements(*cells.GetDiscreteCell(0u)), U({0}));
}

TEST_F(MshVertexCell, LookupTablesByComponentIndex) {
    msh_DiscreteVertexArray vertices;
    omu_VaryMatrixUint table;
    // The row added up front shows that an empty array clears the table as well as returning
    // false.
    table.AddRow();
    EXPECT_FALSE(vertices.BuildLookupTable(table));
    EXPECT_EQ(table.NumRows(), 0);
    // Component 3 is held at positions 0 and 2 and component 1 at position 1; the duplicate is
    // what separates the three kinds of lookup below.
    vertices.Append(new msh_DiscreteVertex(0, Vertex(3)));
    vertices.Append(new msh_DiscreteVertex(1, Vertex(1)));
    vertices.Append(new msh_DiscreteVertex(2, Vertex(3)));
    ASSERT_TRUE(vertices.BuildLookupTable(table));
    // Component indices start at 1, so the table has one row more than there are vertices and row
    // 0 stays empty.
    ASSERT_EQ(table.NumRows(), m_Block->GetComps(VERTEX_TYPE).length() + 1);
    ASSERT_EQ(table.RowLength(3), 2);
    EXPECT_EQ(table.Entry(3, 0), 0u);
    EXPECT_EQ(table.Entry(3, 1), 2u);
    EXPECT_EQ(table.RowLength(0), 0);
    int* map = vertices.GetMapGCIndexToDE();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0], -1);
    EXPECT_EQ(map[1], 1);
    // The map has room for one position per component, and the later one, 2, wins. The table row
    // keeps both 0 and 2, while the search by pointer further down returns the first.
    EXPECT_EQ(map[3], 2);
    // The caller owns the map and releases it with mem_Free.
    mem_Free(map);
    EXPECT_EQ(vertices.GetDiscreteVertex(Vertex(3)), vertices.GetDiscreteVertex(0u));
    EXPECT_FALSE(vertices.IsVertexInArray(Vertex(5)));
    EXPECT_EQ(vertices.NumDomainDEntities(), 0u);
    // An empty array gives a null map, not one filled with -1, so a caller must check before
    // indexing.
    EXPECT_EQ(msh_DiscreteVertexArray().GetMapGCIndexToDE(), nullptr);
}

TEST(MshCellLookup, TwoCellsOnOneCellMapToTheLater) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_cell_grid(2)));
    ASSERT_TRUE(model);
    ASSERT_GE(model->GetComps(CELL_TYPE).length(), 2);
    msh_DiscreteCellArray cells;
    // The order 2, 1, 2 puts cell 2 at positions 0 and 2 and cell 1 at position 1. The node and
    // element lists are identical, so the geometry cell alone tells the entries apart.
    for (int i : {2, 1, 2}) {
        msh_DiscreteCell* c = Cell({0}, {0});
        c->SetGCell(model->GetCell(i));
        cells.Append(c);
    }
    int* map = cells.GetMapGCIndexToDE();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[2], 2);
    EXPECT_EQ(map[1], 1);
    mem_Free(map);
    omu_VaryMatrixUint table;
    ASSERT_TRUE(cells.BuildLookupTable(table));
    ASSERT_EQ(table.RowLength(2), 2);
    EXPECT_EQ(table.Entry(2, 1), 2u);
    EXPECT_EQ(cells.FindDCell(model->GetCell(1)), cells.GetDiscreteCell(1u));
    EXPECT_TRUE(cells.IsCellInArray(model->GetCell(2)));
}

// Both vertices get a virtual topology property on their entity before UpdateBackPointers runs.
// The call drops both and still returns true, so an emptied array does not count as a failure.
TEST_F(MshVertexCell, VerticesOnSoftVirtualVerticesAreDropped) {
    msh_DiscreteVertexArray vertices;
    for (int i : {1, 2}) {
        int ids[1] = {7};
        cax_IntArray list{1, ids};
        cax_ENTITY e = Vertex(i)->CaxRepresentation();
        ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, 1), 0);
        vertices.Append(new msh_DiscreteVertex(static_cast<unsigned>(i), Vertex(i)));
    }
    EXPECT_TRUE(vertices.UpdateBackPointers());
    EXPECT_EQ(vertices.NumDEntities(), 0u);

    // An unchanged vertex keeps its component; a vertex without one has no back pointer.
    msh_DiscreteVertexArray plain;
    plain.Append(new msh_DiscreteVertex(0, Vertex(3)));
    EXPECT_TRUE(plain.UpdateBackPointers());
    EXPECT_EQ(plain.GetDiscreteVertex(0u)->GVertex(), Vertex(3));
    // Without a geometry vertex the single update returns false, and GCId gives 0, an index that
    // no component has.
    msh_DiscreteVertex lost(0, nullptr);
    EXPECT_FALSE(lost.UpdateBackPointer());
    EXPECT_EQ(lost.GCId(), 0);
}

TEST_F(MshVertexCell, ConsistencyWithinAHundredth) {
    gsl_Point corner;
    Vertex(1)->GetCoords(corner);
    // The two offsets lie a thousandth to either side of the limit of 0.01, so rounding the
    // coordinates to float cannot decide the outcome. Since x alone is moved, the distance equals
    // the offset.
    for (const auto& [offset, consistent] : {std::pair{0.009, true}, std::pair{0.011, false}}) {
        SCOPED_TRACE(offset);
        const float xyz[3] = {static_cast<float>(corner.X() + offset), static_cast<float>(corner.Y()),
                              static_cast<float>(corner.Z())};
        bme_NodeData nodes(1, uti_CoordCont3D(xyz, 3, 3));
        msh_DiscreteVertex v(0, Vertex(1));
        EXPECT_EQ(v.IsConsistent(nodes), consistent);
        msh_DiscreteVertexArray array;
        // The array gets a heap copy because v itself lives on the stack.
        array.Append(new msh_DiscreteVertex(v));
        // The capture must exist before Verify runs, since the warning is written during that
        // call.
        msh_test::DebugCapture capture(2);
        EXPECT_EQ(array.Verify(nodes), consistent);
        EXPECT_EQ(capture.Text().find("*** Warning *** Inconsistent msh_DiscreteVertex found") != std::string::npos,
                  !consistent);
    }
}

TEST_F(MshVertexCell, CopiesAndComparison) {
    msh_DiscreteVertex v(4, Vertex(2));
    msh_DiscreteVertex copy(v);
    EXPECT_TRUE(copy == v);
    EXPECT_EQ(copy.GCId(), 2);
    // A copied vertex gets a record id of its own and still compares equal, so the comparison does
    // not look at that id.
    EXPECT_NE(copy.RecordUid(), v.RecordUid());
    msh_DiscreteVertexArray a, b;
    a.Append(new msh_DiscreteVertex(v));
    // Same geometry vertex but node 5 instead of 4: the node index is enough to make the arrays
    // differ.
    b.Append(new msh_DiscreteVertex(5, Vertex(2)));
    EXPECT_TRUE(a != b);
    msh_DiscreteVertexArray c(a);
    EXPECT_TRUE(c == a);
    // Copying an array copies its vertices too; the two arrays share no vertex object.
    EXPECT_NE(c.GetDiscreteVertex(0u), a.GetDiscreteVertex(0u));

    std::unique_ptr<msh_DiscreteCell> cell(Cell({1, 2}, {3}));
    cell->SetGCell(m_Block->GetCell(1));
    msh_DiscreteCell cellCopy(*cell);
    EXPECT_EQ(cellCopy.Uid(), cell->Uid());
    // Unlike a vertex, a copied cell keeps the record id, so neither id can tell a cell from its
    // copy.
    EXPECT_EQ(cellCopy.RecordUid(), cell->RecordUid());
    EXPECT_TRUE(cellCopy == *cell);
    EXPECT_EQ(cellCopy.GCId(), 1);
}

TEST_F(MshVertexCell, CellFromAMeshAndItsElementNodes) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 2);
    msh_DiscreteCell* cell = g.cells->GetDiscreteCell(0u);
    ASSERT_NE(cell, nullptr);
    // Two divisions per direction give 3 x 3 x 3 = 27 nodes and 2 x 2 x 2 = 8 elements.
    EXPECT_EQ(cell->NumNodes(), 27u);
    EXPECT_EQ(cell->NumElements(), 8u);
    EXPECT_EQ(cell->GCell(), m_Block->GetCell(1));
    EXPECT_EQ(g.vertices->NumDEntities(), 8u);
    EXPECT_TRUE(g.vertices->Verify(g.mesh->GetNodeData()));
    const unsigned first[1] = {0};
    // Setting the elements is one step and deriving the node list from them another; the recompute
    // brings the list from 27 nodes down to those of element 0.
    cell->SetElementsIndices(1, msh_CopyIndices(first, 1));
    cell->RecomputeNodesFromElements(g.mesh.get());
    // With nodes numbered i + 3j + 9k, the corners of element 0 have i, j and k in {0, 1}; for
    // example i = 1, j = 1, k = 1 gives 13.
    EXPECT_EQ(Nodes(*cell), U({0, 1, 3, 4, 9, 10, 12, 13}));
}

TEST_F(MshVertexCell, VirtualCellsGiveWayToTheCellTheyStandOver) {
    gml_CellGI* real = m_Block->GetCell(1);
    // Declared before the array and the face that point to it, so it is destroyed after them.
    auto virtualCell = std::make_unique<vtp_Cell>(real);
    msh_DiscreteCellArray cells;
    cells.Append(Cell({0}, {0}));
    cells.GetDiscreteCell(0u)->SetGCell(virtualCell.get());
    // Read before the swap, so the test need not assume which index the virtual cell reports.
    const int storedId = cells.GetDiscreteCell(0u)->GCId();
    cells.SetGCellToVTChild();
    EXPECT_EQ(cells.GetDiscreteCell(0u)->GCell(), real);
    EXPECT_EQ(cells.GetDiscreteCell(0u)->GCId(), storedId);  // the index is not changed
    msh_DiscreteFace face;
    face.SetGCell(virtualCell.get());
    face.SetGCellToVTChild();
    EXPECT_EQ(face.GCell(), real);
    face.SetGCellToVTChild();  // a real cell stays
    EXPECT_EQ(face.GCell(), real);
}

TEST_F(MshVertexCell, DebugListingOfTheVertices) {
    msh_DiscreteVertexArray vertices;
    gsl_Point p;
    Vertex(2)->GetCoords(p);
    vertices.Append(new msh_DiscreteVertex(6, Vertex(2)));
    {
        // The inner scope ends this capture before the one at level 2 begins. At level 1 the
        // listing prints nothing.
        msh_test::DebugCapture quiet(1);
        vertices.DebugPrint();
        EXPECT_EQ(quiet.Text(), "");
    }
    msh_test::DebugCapture capture(2);
    vertices.DebugPrint();
    const std::string text = capture.Text();
    EXPECT_NE(text.find("        Discrete vertices\n---------------------------------------\n\n0\t:  "), std::string::npos)
        << text;
    std::ostringstream position;
    // The expected coordinates go through a stream with default formatting, which the listing has
    // to match; the final 6 is the node index given above.
    position << "Vertex position: (" << p.X() << ", " << p.Y() << ", " << p.Z() << ")  Node Index: \t6";
    EXPECT_NE(text.find(position.str()), std::string::npos) << text;
}

// --- re-association through a feature list

class MshRewire : public MshVertexCell {
protected:
    void SetUp() override {
        MshVertexCell::SetUp();
        // One division per direction gives a mesh of 8 nodes and 1 element, the limits that the
        // index checks below rely on. The grid is built while m_Block still holds the model.
        m_Grid = msh_fixtures::HexGrid(*m_Block, 1);
        // Taken before release() empties m_Block. From then on the tests must use m_Model, because
        // Vertex() would go through a null pointer.
        m_Model = m_Block.get();
        m_Features.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, m_Block.release()));
        // The feature list gets a copy, so m_Grid.mesh stays available to the tests.
        m_Features.SetMesh(1, new msh_Mesh(*m_Grid.mesh));
    }
    msh_fixtures::GridMesh m_Grid;
    gml_GeometricModel* m_Model = nullptr;
    ftr_FeatureList m_Features;
};

TEST_F(MshRewire, ByIndexWhileTheVersionIsCurrentByPointOtherwise) {
    const gml_VertexGI* target = m_Model->GetVertex(2);
    gsl_Point p;
    target->GetCoords(p);

    msh_DiscreteVertex current(0, target);
    EXPECT_TRUE(current.Rewire(&m_Features, 1));
    EXPECT_EQ(current.GVertex(), target);
    EXPECT_FALSE(current.Rewire(&m_Features, 2));  // no such state

    // Outdated without a point: fails.
    msh_DiscreteVertex noPoint(0, m_Model->GetVertex(5));
    // SetAcisVersion(true) marks the entity as outdated, and its index is then no longer used:
    // component 5 exists in the model, yet Rewire fails for want of a point.
    noPoint.SetAcisVersion(true);
    EXPECT_FALSE(noPoint.IsPointSet());
    EXPECT_FALSE(noPoint.Rewire(&m_Features, 1));

    // Outdated with a point at vertex 2 but a stale index: found by point, index taken over.
    msh_DiscreteVertex byPoint(0, m_Model->GetVertex(5), p);
    byPoint.SetAcisVersion(true);
    EXPECT_TRUE(byPoint.Rewire(&m_Features, 1));
    EXPECT_EQ(byPoint.GVertex(), target);
    EXPECT_EQ(byPoint.GCId(), 2);
    EXPECT_FALSE(byPoint.IsAcisVersionOutdated());

    // After a match by point the node must lie inside the mesh (8 nodes).
    msh_DiscreteVertex outside(8, m_Model->GetVertex(5), p);
    outside.SetAcisVersion(true);
    EXPECT_FALSE(outside.Rewire(&m_Features, 1));

    // A cell: by point, then every index inside the mesh.
    gsl_Point inside(5, 5, 5);
    msh_DiscreteCell good, bad;
    good.SetDataMembers(nullptr, inside, 0, 0, nullptr, nullptr);
    // The temporary vectors live until the end of the full expression, long enough for
    // msh_CopyIndices to read them. Node 7 and element 0 are the last valid indices of the mesh.
    good.SetIndices(1, 1, msh_CopyIndices(U{7}.data(), 1), msh_CopyIndices(U{0}.data(), 1));
    bad.SetDataMembers(nullptr, inside, 0, 0, nullptr, nullptr);
    // Differs from the good cell in the element alone: index 1 equals the element count and is
    // therefore out of range.
    bad.SetIndices(1, 1, msh_CopyIndices(U{7}.data(), 1), msh_CopyIndices(U{1}.data(), 1));
    for (msh_DiscreteCell* c : {&good, &bad}) c->SetAcisVersion(true);
    EXPECT_TRUE(good.Rewire(&m_Features, 1));
    EXPECT_EQ(good.GCell(), m_Model->GetCell(1));
    EXPECT_FALSE(bad.Rewire(&m_Features, 1));
}

TEST_F(MshRewire, AMeshWithoutEntitiesFailsTheIndexCheck) {
    m_Features.SetMesh(1, new gme_Mesh(*m_Grid.mesh, 0u));
    gsl_Point inside(5, 5, 5);
    msh_DiscreteCell c;
    c.SetDataMembers(nullptr, inside, 0, 0, nullptr, nullptr);
    // The cell lists no nodes or elements, so no index can be out of range; the failure comes from
    // the mesh.
    EXPECT_FALSE(c.AreIndicesInMesh(&m_Features, 1));
    c.SetAcisVersion(true);
    EXPECT_FALSE(c.Rewire(&m_Features, 1));
    msh_DiscreteCell current;
    current.SetGCell(m_Model->GetCell(1));
    EXPECT_TRUE(current.Rewire(&m_Features, 1));  // by index: the mesh is not asked
}

TEST_F(MshRewire, TheArrayStopsAtTheFirstFailure) {
    msh_DiscreteVertexArray vertices;
    vertices.Append(new msh_DiscreteVertex(0, m_Model->GetVertex(1)));
    auto* lost = new msh_DiscreteVertex(0, m_Model->GetVertex(2));
    // Outdated and without a point, this vertex cannot be matched, and one such entry makes the
    // whole array report failure.
    lost->SetAcisVersion(true);
    vertices.Append(lost);
    EXPECT_FALSE(vertices.Rewire(&m_Features, 1));
    // The grid's own vertices pass against the same state, which ties the failure above to the
    // lost entry.
    EXPECT_TRUE(m_Grid.vertices->Rewire(&m_Features, 1));
}

}  // namespace

}  // namespace CAE_TEST_FILE
