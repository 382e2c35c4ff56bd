// Node-element rows, edge neighbours, packed element faces and the node-face matrix.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/msh_grid_meshes.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::BlockTest;

struct ClassSpec {
    const char* type;
    // Must divide the length of rows evenly, because MeshOf derives the element count from it:
    // eight entries at four per element give two elements.
    unsigned perElement;
    std::vector<int> rows;  // flat connectivity
};

// A mesh of `nodes` nodes on a line and the given classes in order.
std::unique_ptr<msh_Mesh> MeshOf(unsigned nodes, std::initializer_list<ClassSpec> specs) {
    // Node i lies at (i, 0, 0). The elements have no real extent in space, which is enough here
    // because the connectivity tests look at node numbers only.
    std::vector<float> xyz;
    for (unsigned i = 0; i < nodes; ++i) {
        xyz.push_back(static_cast<float>(i));
        xyz.push_back(0.0f);
        xyz.push_back(0.0f);
    }
    // The second argument counts floats, not nodes: a mesh of 7 nodes passes 21.
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    std::vector<bme_ElementClass*> classes;
    for (const ClassSpec& s : specs)
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(s.rows.size() / s.perElement), s.type,
                                                            s.rows.data(), static_cast<int>(s.perElement)));
    return std::make_unique<msh_Mesh>(0u, nodes, coords, static_cast<unsigned>(classes.size()), classes.data(),
                                      nullptr);
}

// The count decides where a row ends, since rows are allocated at full width whatever their fill.
// Call it only after BuildNodeElements.
std::vector<int> Row(const msh_NodeConnectivity& t, unsigned n) {
    return std::vector<int>(t.NodeElements()[n], t.NodeElements()[n] + t.NodeElemCounts()[n]);
}

// All neighbours share one flat array; a node's part starts at its offset and only the first count
// slots are filled. Sorting makes comparisons independent of the order in which the edges were
// found.
std::vector<int> NeighboursOf(const msh_NodeConnectivity& t, unsigned n) {
    const int* from = t.Neighbours() + t.NeighbourOffsets()[n];
    std::vector<int> out(from, from + t.NeighbourCounts()[n]);
    std::sort(out.begin(), out.end());
    return out;
}

// Releases on scope exit, as every owner must.
struct Table {
    msh_NodeConnectivity t;
    // Also runs when a fatal assertion returns from the test early.
    ~Table() { t.Release(); }
};

using MshNodeConnectivity = BlockTest;

TEST_F(MshNodeConnectivity, TwoQuadrilateralsAndAnUnusedNodeGiveRowsCountsAndSymmetricNeighbours) {
    // Quads 0-1-4-3 and 1-2-5-4 share the edge 1-4; node 6 is used by no element.
    auto mesh = MeshOf(7, {{"S4R", 4, {0, 1, 4, 3, 1, 2, 5, 4}}});
    Table table;
    table.t.BuildNodeElements(mesh.get());
    // Nodes 1 and 4 belong to both quads, so the fullest row holds two elements.
    EXPECT_EQ(table.t.MaxElementsPerNode(), 2u);
    EXPECT_EQ(Row(table.t, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(Row(table.t, 0), (std::vector<int>{0}));
    EXPECT_EQ(table.t.NodeElemCounts()[6], 0u);
    EXPECT_NE(table.t.NodeElements()[6], nullptr);  // a row of full width even when empty

    table.t.BuildNeighbours(mesh.get());
    // Only sides link nodes. Quad 0-1-4-3 gives node 1 the neighbours 0 and 4 but not 3, which
    // lies across the diagonal; quad 1-2-5-4 adds 2 and meets 4 again.
    EXPECT_EQ(NeighboursOf(table.t, 1), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(NeighboursOf(table.t, 4), (std::vector<int>{1, 3, 5}));  // 1-4 recorded once
    EXPECT_EQ(table.t.NeighbourCounts()[6], 0u);
    // Offsets are the prefix sums of three times the element counts: node 6 has no slots.
    int running = 0;
    // The element counts 1, 2, 1, 1, 2, 1, 0 give the offsets 0, 3, 9, 12, 15, 21, 24.
    for (unsigned n = 0; n < 7; ++n) {
        EXPECT_EQ(table.t.NeighbourOffsets()[n], running) << n;
        running += 3 * static_cast<int>(table.t.NodeElemCounts()[n]);
    }
    // Node 6 added nothing to the sum, so the final total of 24 is still its own offset.
    EXPECT_EQ(table.t.NeighbourOffsets()[6], running);
    for (unsigned a = 0; a < 7; ++a)
        for (int b : NeighboursOf(table.t, a)) {
            const std::vector<int> back = NeighboursOf(table.t, static_cast<unsigned>(b));
            // Asking for exactly one entry checks the way back and rules out a duplicate in the
            // same step.
            EXPECT_TRUE(std::count(back.begin(), back.end(), static_cast<int>(a)) == 1) << a << "-" << b;
        }
}

TEST_F(MshNodeConnectivity, RowsFollowClassOrderAndACollapsedElementIsListedTwice) {
    // Class 0: a triangle 0-1-2; class 1: a quadrilateral collapsed on node 2 (2-3-2-4).
    auto mesh = MeshOf(5, {{"S3", 3, {0, 1, 2}}, {"S4R", 4, {2, 3, 2, 4}}});
    Table table;
    table.t.BuildNodeElements(mesh.get());
    // Elements are numbered on from class to class, so the quadrilateral is element 1. It names
    // node 2 at two corners and is entered once for each.
    EXPECT_EQ(Row(table.t, 2), (std::vector<int>{0, 1, 1}));
    // The count is of corner entries, not of distinct elements, and the maximum below follows the
    // same rule.
    EXPECT_EQ(table.t.NodeElemCounts()[2], 3u);
    EXPECT_EQ(table.t.MaxElementsPerNode(), 3u);
    table.t.BuildNeighbours(mesh.get());
    // The collapsed quadrilateral reaches 3 and 4 twice each, through sides 2-3, 3-2, 2-4 and 4-2,
    // yet each is stored once.
    EXPECT_EQ(NeighboursOf(table.t, 2), (std::vector<int>{0, 1, 3, 4}));
}

TEST_F(MshNodeConnectivity, LineElementsGiveRowsButNoNeighbours) {
    auto mesh = MeshOf(3, {{"B31", 2, {0, 1, 1, 2}}});
    Table table;
    // The neighbours are built first on purpose: neither build relies on the other having run.
    table.t.BuildNeighbours(mesh.get());
    table.t.BuildNodeElements(mesh.get());
    EXPECT_EQ(Row(table.t, 1), (std::vector<int>{0, 1}));
    for (unsigned n = 0; n < 3; ++n) EXPECT_EQ(table.t.NeighbourCounts()[n], 0u) << n;
}

TEST_F(MshNodeConnectivity, SecondOrderQuadrilateralLinksOnlyItsCorners) {
    // Corners 0..3, mid-side nodes 4..7.
    auto mesh = MeshOf(8, {{"S8R", 8, {0, 1, 2, 3, 4, 5, 6, 7}}});
    Table table;
    table.t.BuildNeighbours(mesh.get());
    // Sides run from corner to corner, here 0-1 and 3-0, although nodes 4 and 7 lie between them.
    EXPECT_EQ(NeighboursOf(table.t, 0), (std::vector<int>{1, 3}));
    EXPECT_EQ(NeighboursOf(table.t, 2), (std::vector<int>{1, 3}));
    for (unsigned n = 4; n < 8; ++n) {
        EXPECT_EQ(table.t.NeighbourCounts()[n], 0u) << n;
        EXPECT_EQ(table.t.NodeElemCounts()[n], 1u) << n;  // slots exist
        // With one element at each node every node reserves three slots, so node 5 starts at 15.
        // The mid-side nodes keep theirs empty.
        EXPECT_EQ(table.t.NeighbourOffsets()[n], 3 * static_cast<int>(n)) << n;
    }
}

TEST_F(MshNodeConnectivity, SolidPatternsLinkTheirEdges) {
    // The expected lists are the edges at node 0: two in the base and one upwards for the brick
    // and the wedge, and all other nodes for the tetrahedron.
    const std::pair<ClassSpec, std::vector<int>> cases[] = {
        {{"C3D8", 8, {0, 1, 2, 3, 4, 5, 6, 7}}, {1, 3, 4}},
        {{"C3D6", 6, {0, 1, 2, 3, 4, 5}}, {1, 2, 3}},
        {{"C3D4", 4, {0, 1, 2, 3}}, {1, 2, 3}},
    };
    for (const auto& [spec, expected] : cases) {
        // Each case is a single element on nodes 0 to n-1, so the nodes per element also serve as
        // the node count of the mesh.
        auto mesh = MeshOf(spec.perElement, {spec});
        Table table;
        table.t.BuildNeighbours(mesh.get());
        EXPECT_EQ(NeighboursOf(table.t, 0), expected) << spec.type;
    }
}

TEST_F(MshNodeConnectivity, ShellFaceCodeZeroPacksItsCornersAndHexCodeOneTheFirstFace) {
    // The shell becomes element 0 and the brick element 1. Their node numbers do not overlap, so a
    // record packed from the wrong element cannot match.
    auto mesh = MeshOf(12, {{"S4R", 4, {8, 9, 10, 11}}, {"C3D8", 8, {0, 1, 2, 3, 4, 5, 6, 7}}});
    // A record is five integers: the number of corners, then up to four node numbers.
    int record[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(msh_NodeConnectivity::PackElementFace(mesh.get(), 0, 0, record), 4);
    EXPECT_EQ(std::vector<int>(record + 1, record + 5), (std::vector<int>{8, 9, 10, 11}));
    const bme_ElementClass* hex = mesh->GetElementData().GetClass(1);
    const shp_Topology* shape = hex->GetShape();
    ASSERT_NE(shape, nullptr);
    // For the solid, the code is one above the face number of the shape, so code 1 is compared
    // with face 0.
    EXPECT_EQ(msh_NodeConnectivity::PackElementFace(mesh.get(), 1, 1, record), shape->NumFaceCorners(0));
    // The brick lists nodes 0 to 7 in order, so a local corner number equals its mesh node number
    // and the two compare directly.
    for (int i = 0; i < record[0]; ++i) EXPECT_EQ(record[i + 1], shape->FaceCorner(0, i)) << i;
}

class MshFaceTables : public BlockTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the grid is built from m_Block.
        BlockTest::SetUp();
        m_Grid = msh_fixtures::HexGrid(*m_Block, 2);
        m_Face = m_Grid.faces->GetDiscreteFace(0u);
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_Face
        // without checking it.
        ASSERT_NE(m_Face, nullptr);
    }
    msh_fixtures::GridMesh m_Grid;
    const msh_DiscreteFace* m_Face = nullptr;
};

TEST_F(MshFaceTables, NonCompactPackingWritesEachRecordAtItsElementSlot) {
    EXPECT_EQ(msh_NodeConnectivity::PackFaces(nullptr, m_Face, false), nullptr);
    EXPECT_EQ(msh_NodeConnectivity::PackFaces(m_Grid.mesh.get(), nullptr, false), nullptr);
    // Compact records follow the order of the face's element list; the other form is indexed by
    // element number. If the first listed element is 3, its record is at 0 to 4 in one array and
    // at 15 to 19 in the other.
    int* compact = msh_NodeConnectivity::PackFaces(m_Grid.mesh.get(), m_Face, true);
    int* sparse = msh_NodeConnectivity::PackFaces(m_Grid.mesh.get(), m_Face, false);
    ASSERT_NE(compact, nullptr);
    ASSERT_NE(sparse, nullptr);
    for (unsigned k = 0; k < m_Face->NumElements(); ++k) {
        const unsigned e = m_Face->ElementsIndices()[k];
        EXPECT_EQ(std::vector<int>(sparse + 5 * e, sparse + 5 * e + 5), std::vector<int>(compact + 5 * k, compact + 5 * k + 5))
            << e;
        EXPECT_EQ(compact[5 * k], 4);
    }
    msh_NodeConnectivity::FreeRecords(compact);
    msh_NodeConnectivity::FreeRecords(sparse);
}

TEST_F(MshFaceTables, FaceNeighboursLinkOnlyTheCornersOfTheFaceElementFaces) {
    Table table;
    table.t.BuildFaceNeighbours(m_Grid.mesh.get(), m_Face);
    // One flag per mesh node, since the neighbour counts cover the whole mesh and must be zero
    // away from the face.
    std::vector<char> onFace(m_Grid.mesh->GetNumNodes(), 0);
    for (unsigned k = 0; k < m_Face->NumNodes(); ++k) onFace[m_Face->NodesIndices()[k]] = 1;
    unsigned linked = 0;
    for (unsigned n = 0; n < m_Grid.mesh->GetNumNodes(); ++n) {
        if (!onFace[n]) {
            EXPECT_EQ(table.t.NeighbourCounts()[n], 0u) << n;
            continue;
        }
        ++linked;
        for (int b : NeighboursOf(table.t, n)) EXPECT_TRUE(onFace[b]) << n << "-" << b;
    }
    // Two by two element faces have three by three nodes.
    EXPECT_EQ(linked, 9u);
    // A 2 x 2 face grid: the centre node has four neighbours, a corner two.
    unsigned four = 0, two = 0;
    // The other four nodes, in the middle of the outer sides, have three neighbours and fall in
    // neither sum.
    for (unsigned k = 0; k < m_Face->NumNodes(); ++k) {
        const unsigned c = table.t.NeighbourCounts()[m_Face->NodesIndices()[k]];
        four += c == 4;
        two += c == 2;
    }
    EXPECT_EQ(four, 1u);
    EXPECT_EQ(two, 4u);
}

TEST_F(MshFaceTables, NodeFaceMatrixRowsListRecordsAscendingAtWidthMaxPlusOne) {
    int* records = msh_NodeConnectivity::PackFaces(m_Grid.mesh.get(), m_Face);
    const unsigned count = m_Face->NumElements();
    const unsigned nodes = m_Grid.mesh->GetNumNodes();
    Table table;
    // The result is read back through MaxElementsPerNode. The centre node touches all four element
    // faces, so the maximum is 4 and a matrix row is 5 wide.
    table.t.MaxFacesPerNode(records, count, nodes);
    EXPECT_EQ(table.t.MaxElementsPerNode(), 4u);
    int* matrix = table.t.BuildNodeFaceMatrix(records, count, nodes);
    const unsigned width = table.t.MaxElementsPerNode() + 1;
    for (unsigned n = 0; n < nodes; ++n) {
        // A row starts with its number of entries, followed by the record numbers; slots after
        // those are not compared.
        const int* row = matrix + n * width;
        // The expected row comes from a direct scan of the packed records, independent of the
        // matrix. Going through r upwards makes it ascending.
        std::vector<int> expected;
        for (unsigned r = 0; r < count; ++r)
            for (int c = 1; c <= records[5 * r]; ++c)
                if (records[5 * r + c] == static_cast<int>(n)) expected.push_back(static_cast<int>(r));
        EXPECT_EQ(std::vector<int>(row + 1, row + 1 + row[0]), expected) << n;
    }
    // The matrix goes back through FreeRecords like the packed records; the table's own release is
    // not relied on for it.
    msh_NodeConnectivity::FreeRecords(matrix);
    msh_NodeConnectivity::FreeRecords(records);
}

TEST_F(MshNodeConnectivity, ReleaseFreesWhatABuildLeftWhenAnExceptionPasses) {
    // The owner's pattern: build inside a scope that releases on every exit, an exception included.
    auto mesh = MeshOf(4, {{"S4R", 4, {0, 1, 2, 3}}});
    // Declared outside the try block so that it outlives the guard and its state can be inspected
    // afterwards.
    msh_NodeConnectivity t;
    try {
        struct Guard {
            // A reference, so that the guard releases the outer table. Unwinding destroys the
            // guard before the handler is entered.
            msh_NodeConnectivity& t;
            ~Guard() { t.Release(); }
        } guard{t};
        t.BuildNodeElements(mesh.get());
        t.BuildNeighbours(mesh.get());
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(t.NodeElements(), nullptr);
    EXPECT_EQ(t.NodeElemCounts(), nullptr);
    EXPECT_EQ(t.Neighbours(), nullptr);
    EXPECT_EQ(t.NeighbourOffsets(), nullptr);
    EXPECT_EQ(t.NeighbourCounts(), nullptr);
    // A released table can be built again.
    t.BuildNodeElements(mesh.get());
    EXPECT_EQ(Row(t, 3), (std::vector<int>{0}));
    // No guard covers this second build, so it is released by hand.
    t.Release();
}

}  // namespace

}  // namespace CAE_TEST_FILE
