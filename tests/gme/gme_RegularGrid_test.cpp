/*
 * Checks how gme_RegularGrid orders chains of element edges or plain nodes into layers, and how
 * gme_RegularSweptGrid cuts blocks of hexahedra into fronts. A test builds a mesh, marks edges,
 * nodes or elements in a list tied to it, and passes the list to a SetFrom method. On success
 * there is one tip node and one front per layer, in path order. TipNodes and FrontNodes return the
 * same data in a map under the grid's key, and therefore need a key and a mesh first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/nex/nex_Exception.h"
#include "gme/impl/gme_RegularGrid.h"
#include "gme/impl/gme_RegularSweptGrid.h"
#include "gme_StackMeshes.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// The two overloads cover node indices (unsigned) and the results of the keyed queries (int).
std::vector<unsigned> V(const cow_List<unsigned>& l) { return std::vector<unsigned>(l.begin(), l.end()); }
std::vector<int> V(const cow_List<int>& l) { return std::vector<int>(l.begin(), l.end()); }

bme_FEMEdgeList AllEdges(const bme_Mesh& mesh) {
    bme_FEMEdgeList l(&mesh);
    l.SetAll();
    return l;
}

// Lifts the points into the plane z = 0. Nodes are numbered in the order of the points, three
// floats each.
std::vector<float> Points(const std::vector<std::array<float, 2>>& xy) {
    std::vector<float> out;
    for (const auto& p : xy) out.insert(out.end(), {p[0], p[1], 0.f});
    return out;
}

// One row of the chain table. When ok is false the test stops after the validity check, so tips
// and closed are not read for that row.
struct ChainCase {
    const char* name;
    std::vector<std::array<float, 2>> points;
    std::string type;
    // Flat connectivity, cut up by the element type: two nodes per B31, three per B32.
    std::vector<int> conn;
    bool ok;
    // Expected tips in path order. A closed chain lists its first node again at the end.
    std::vector<unsigned> tips;
    bool closed;
};

TEST(GmeRegularGrid, ChainsOfElementEdges) {
    // In the first case the elements are 2-3, 0-1 and 1-2, and the tips run from 3 down to 0:
    // connectivity decides the order, not the element sequence. The branch fails because three
    // edges meet at node 0. At the seam, edges 0-1 and 2-3 share no node number but meet at the
    // point (1, 0), and node 1 alone stands for the pair among the tips.
    const std::vector<ChainCase> cases = {
        {"three collinear edges in any order", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "B31", {2, 3, 0, 1, 1, 2}, true,
         {3, 2, 1, 0}, false},
        {"closed square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "B31", {0, 1, 1, 2, 2, 3, 3, 0}, true, {0, 1, 2, 3, 0},
         true},
        {"branch", {{0, 0}, {1, 0}, {0, 1}, {-1, 0}}, "B31", {0, 1, 0, 2, 0, 3}, false, {}, false},
        // Node 2 duplicates node 1 (an unmerged seam).
        {"unmerged seam", {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, "B31", {0, 1, 2, 3}, true, {0, 1, 3}, false},
        // Three-node lines: end, mid-side node, end.
        {"quadratic edges", {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}}, "B32", {0, 1, 2, 2, 3, 4}, true,
         {0, 1, 2, 3, 4}, false},
    };
    for (const ChainCase& c : cases) {
        // Adds the case name to a failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        auto mesh = tst_GmeMesh(Points(c.points), {{c.type, c.conn}});
        gme_RegularGrid grid;
        EXPECT_EQ(grid.SetFromElemEdges(AllEdges(*mesh)), c.ok);
        EXPECT_EQ(grid.IsValid(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(V(grid.GetTipNodes()), c.tips);
        // The repeated node of a closed chain counts as a layer too: the square has four edges and
        // five layers.
        EXPECT_EQ(grid.GetNumLayers(), c.tips.size());
        EXPECT_EQ(grid.IsClosed(), c.closed);
    }
}

// A chain with a seam of duplicated nodes 1 and 2, tied by a zero-length connector element (the
// coincident-node search follows elements around a node).
std::unique_ptr<gme_Mesh> SeamChain() {
    return tst_GmeMesh(Points({{0, 0}, {1, 0}, {1, 0}, {2, 0}}), {{"B31", {0, 1, 2, 3}}, {"B31", {1, 2}}});
}

bme_FEMEdgeList ChainEdges(const bme_Mesh& mesh) {
    // Only elements 0 and 1 go into the path. The zero-length element 2 stays in the mesh as the
    // link between the seam nodes, but is not an edge of the chain.
    bme_FEMEdgeList l(&mesh);
    l.Set(ElementFaceEdge(0, 0, 0).EdgeCode());
    l.Set(ElementFaceEdge(1, 0, 0).EdgeCode());
    return l;
}

// Tips and fronts treat the seam differently: the tip of layer 1 is node 1 alone, while its front
// holds nodes 1 and 2.
TEST(GmeRegularGrid, SeamFrontsHoldBothCoincidentNodes) {
    auto mesh = SeamChain();
    gme_RegularGrid grid;
    ASSERT_TRUE(grid.SetFromElemEdges(ChainEdges(*mesh)));
    EXPECT_EQ(V(grid.GetTipNodes()), (std::vector<unsigned>{0, 1, 3}));
    EXPECT_EQ(V(grid.GetFront(0)), (std::vector<unsigned>{0}));
    EXPECT_EQ(V(grid.GetFront(1)), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(V(grid.GetFront(2)), (std::vector<unsigned>{3}));
}

// Just nodes 0 and 1 are given, yet the front also holds node 2, which lies on node 1. Asking for
// three layers from the same two nodes is refused and leaves the grid invalid.
TEST(GmeRegularGrid, OneLayerFromNodes) {
    auto mesh = SeamChain();
    bme_FEMNodeList nodes(mesh.get());
    nodes.Set(0);
    nodes.Set(1);
    gme_RegularGrid grid;
    EXPECT_TRUE(grid.SetFromNodes(nodes, 1));
    EXPECT_EQ(V(grid.GetFront(0)), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(V(grid.GetTipNodes()), (std::vector<unsigned>{1}));
    gme_RegularGrid other;
    EXPECT_FALSE(other.SetFromNodes(nodes, 3));
    EXPECT_FALSE(other.IsValid());
}

// A missing key or mesh gives an empty map, whereas a layer outside 0 to 2 on this three-node
// chain raises an exception.
TEST(GmeRegularGrid, QueriesNeedAKeyAndAMeshAndRaiseOutsideTheGrid) {
    auto mesh = tst_GmeMesh(Points({{0, 0}, {1, 0}, {2, 0}}), {{"B31", {0, 1, 1, 2}}});
    gme_RegularGrid grid;
    ASSERT_TRUE(grid.SetFromElemEdges(AllEdges(*mesh)));
    EXPECT_EQ(grid.TipNodes(0, false).Size(), 0);  // key still -1
    EXPECT_EQ(grid.FrontNodes(0, false).Size(), 0);
    grid.SetKey(4);
    const auto tips = grid.TipNodes(2, true);  // no user labels: indices
    // Must stop the test on failure, because the next line dereferences the entry stored under key
    // 4.
    ASSERT_EQ(tips.Size(), 1);
    EXPECT_EQ(V(*tips.ConstGet(4)), (std::vector<int>{2}));
    EXPECT_THROW(grid.TipNodes(3, false), nex_Exception);
    EXPECT_THROW(grid.FrontNodes(3, false), nex_Exception);
    EXPECT_THROW(grid.FrontNodes(-1, false), nex_Exception);
    // Labels are set after the grid was built, and the next query already returns 12 for node 1,
    // so they are looked up at query time. With false the index is returned even when labels
    // exist.
    mesh->GetNodeDataToModify().SetUserNodeLabels(cow_List<int>{11, 12, 13});
    EXPECT_EQ(V(*grid.FrontNodes(1, true).ConstGet(4)), (std::vector<int>{12}));
    EXPECT_EQ(V(*grid.FrontNodes(1, false).ConstGet(4)), (std::vector<int>{1}));
    grid.SetMesh(nullptr);
    EXPECT_EQ(grid.TipNodes(0, false).Size(), 0);
}

// The vertical edge 0-4 (face 2, edge 3) of the corner elements of a column.
bme_FEMEdgeList ColumnPath(const bme_Mesh& mesh, unsigned perLayer, unsigned layers) {
    // Relies on elements being numbered layer by layer. With 4 elements per layer and 3 layers the
    // path uses elements 0, 4 and 8.
    bme_FEMEdgeList path(&mesh);
    for (unsigned k = 0; k < layers; ++k) path.Set(ElementFaceEdge(k * perLayer, 2, 3).EdgeCode());
    return path;
}

TEST(GmeRegularSweptGrid, BlockOfHexahedraGivesOneFrontPerPathNode) {
    auto mesh = tst_stack::HexBlock(2, 2, 3, [](unsigned) { return 1u; });
    bme_FEMElemList elems(mesh.get());
    elems.SetAll();
    gme_RegularSweptGrid grid;
    ASSERT_TRUE(grid.SetFrom3DElements(elems, ColumnPath(*mesh, 4, 3)));
    EXPECT_TRUE(grid.IsLinear());
    ASSERT_EQ(grid.GetNumLayers(), 4u);
    // Collects the nodes of the four fronts. Four fronts of 9 nodes can give 36 different nodes
    // only if no node lies in two fronts.
    std::set<unsigned> all;
    for (unsigned f = 0; f < 4; ++f) {
        const cow_List<unsigned>& front = grid.GetFront(f);
        EXPECT_EQ(front.Size(), 9);
        for (unsigned n : front) {
            float xyz[3];
            mesh->GetNodeData().GetNodalCoord(n, xyz);
            EXPECT_EQ(xyz[2], static_cast<float>(f));
            all.insert(n);
        }
        EXPECT_TRUE(std::find(front.begin(), front.end(), grid.GetTipNodes()[static_cast<int>(f)]) != front.end());
    }
    EXPECT_EQ(all.size(), 36u);
    std::unique_ptr<gme_RegularGrid> copy(grid.Clone());
    ASSERT_EQ(copy->GetNumFronts(), 4u);
    for (unsigned f = 0; f < 4; ++f) EXPECT_EQ(V(copy->GetFront(f)), V(grid.GetFront(f)));
    EXPECT_EQ(V(copy->GetTipNodes()), V(grid.GetTipNodes()));
    // Clone is called on the derived grid and returns a base pointer; the copy must still be a
    // swept grid.
    EXPECT_TRUE(dynamic_cast<gme_RegularSweptGrid*>(copy.get()));

    // A path element outside the block fails.
    bme_FEMElemList part(mesh.get());
    // The region is element 0 alone, while the path still names elements 4 and 8.
    part.Set(0);
    gme_RegularSweptGrid bad;
    EXPECT_FALSE(bad.SetFrom3DElements(part, ColumnPath(*mesh, 4, 3)));
    EXPECT_FALSE(bad.IsValid());
}

// Corner levels hold 8 nodes (4 corners and 4 mid-side nodes) and the levels between them 4. Three
// times 8 plus two times 4 is 32, which equals two 20-node elements sharing a face of 8.
TEST(GmeRegularSweptGrid, SecondOrderBlockHasMidFronts) {
    auto mesh = tst_stack::Hex20Column(2);
    bme_FEMElemList elems(mesh.get());
    elems.SetAll();
    gme_RegularSweptGrid grid;
    ASSERT_TRUE(grid.SetFrom3DElements(elems, ColumnPath(*mesh, 1, 2)));
    EXPECT_FALSE(grid.IsLinear());
    ASSERT_EQ(grid.GetNumLayers(), 5u);
    for (unsigned f = 0; f < 5; ++f) {
        const cow_List<unsigned>& front = grid.GetFront(f);
        EXPECT_EQ(front.Size(), f % 2 == 0 ? 8 : 4) << f;
        for (unsigned n : front) {
            float xyz[3];
            mesh->GetNodeData().GetNodalCoord(n, xyz);
            EXPECT_EQ(xyz[2], 0.5f * static_cast<float>(f)) << f;
        }
    }
    EXPECT_EQ(grid.GetTipNodes().Size(), 5);
}

}  // namespace

}  // namespace CAE_TEST_FILE
