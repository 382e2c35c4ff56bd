// Degenerate quadrilaterals at a node and degenerate hexahedra along a line of element edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/bme/bme_FEMList.h"
#include "gme/impl/gme_DegenerateElemBuilder.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme_EditToolMeshes.h"

namespace CAE_TEST_FILE {

using edt::Row;
using edt::SamePlace;
using edt::Type;

namespace {

// Everything a refused build must leave as it was.
struct Snapshot {
    // Copies the node count, the class count and the connectivity of each element, so the snapshot
    // stays valid while the mesh is edited. Take it before the build and compare it with a fresh
    // one afterwards.
    explicit Snapshot(const bme_Mesh& m) : nodes(m.GetNumNodes()), classes(m.GetElementData().GetNumClasses()) {
        for (unsigned e = 0; e < m.GetNumElems(); ++e) rows.push_back(Row(m, e));
    }
    // Comparing the rows also compares the number of elements, since vectors of different length
    // are unequal. Coordinates and labels are not part of the comparison.
    bool operator==(const Snapshot& o) const { return nodes == o.nodes && classes == o.classes && rows == o.rows; }
    unsigned nodes, classes;
    std::vector<std::vector<int>> rows;
};

// A fan of six-node triangles around node 0: rim node k + 1, spoke mid-sides 7 + k, rim
// mid-sides 13 + k.
std::unique_ptr<gme_Mesh> QuadraticFan(int n) {
    // Nodes go in as the tip, n rim corners, n spoke mid-sides and n rim mid-sides, 3n + 1 in all,
    // so a fan of 6 has 19. The ids computed in the connectivity below depend on this order.
    std::vector<float> xyz = {0, 0, 0};
    auto rim = [n](int k, double r) {
        const double a = 2.0 * M_PI * k / n;
        return std::vector<float>{float(r * std::cos(a)), float(r * std::sin(a)), 0.f};
    };
    for (int k = 0; k < n; ++k) for (float v : rim(k, 1)) xyz.push_back(v);
    for (int k = 0; k < n; ++k) for (float v : rim(k, 0.5)) xyz.push_back(v);
    for (int k = 0; k < n; ++k) {
        // The rim mid-side is the middle of the straight chord between two rim corners, not a
        // point on the circle. The modulo joins the last rim corner to the first.
        const std::vector<float> a = rim(k, 1), b = rim((k + 1) % n, 1);
        xyz.insert(xyz.end(), {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0.f});
    }
    std::vector<int> conn;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        // Three corners come first, then the mid-sides of edges 0-1, 1-2 and 2-0. With n = 6,
        // triangle 0 is {0, 1, 2, 7, 13, 8} and triangle 5 closes the ring as {0, 6, 1, 12, 18,
        // 7}.
        conn.insert(conn.end(), {0, k + 1, k1 + 1, 1 + n + k, 1 + 2 * n + k, 1 + n + k1});
    }
    return tst_GmeMesh(xyz, {{"STRI65", conn}});
}

}  // namespace

// With only quadrilaterals at the node there is nothing to convert, so both modes must return
// false, count no removed element and leave the mesh alone.
TEST(DegenerateElemBuilder, NodeWithoutTrianglesIsRefused) {
    auto mesh = edt::QuadGrid(2, 2);
    const Snapshot before(*mesh);
    for (auto mode : {DEGENERATE_SHARED_NODE, DEGENERATE_COPIED_NODES}) {
        gme_DegenerateElemBuilder b(mesh.get(), mode);
        EXPECT_FALSE(b.BuildDegenerateElements(4u));
        EXPECT_EQ(b.NumRemovedElems(), 0u);
        EXPECT_TRUE(Snapshot(*mesh) == before);
    }
}

TEST(DegenerateElemBuilder, ConeTipWithTheNodeRepeated) {
    auto mesh = edt::TriangleFan(6, 0.5f);
    // Made before the build so that it shares data with the mesh. The checks at the end show that
    // the builder separates the data before changing it.
    gme_Mesh copy(*mesh, 0u);
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(b.BuildDegenerateElements(0u));
    EXPECT_EQ(b.NumRemovedElems(), 6u);
    EXPECT_EQ(mesh->GetNumNodes(), 7u);
    // A fatal check, because the loop below reads six rows and must not run past a shorter mesh.
    ASSERT_EQ(mesh->GetNumElems(), 6u);
    EXPECT_EQ(Type(*mesh, mesh->GetElementData().GetNumClasses() - 1), "S4R");
    // Each triangle keeps its corners and gains a second mention of the tip in front: triangle (0,
    // 1, 2) becomes {0, 0, 1, 2}, and the last one becomes {0, 0, 6, 1}.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Row(*mesh, k), (std::vector<int>{0, 0, k + 1, (k + 1) % 6 + 1}));
    EXPECT_EQ(b.ElemIndexMap(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(b.DegenPositions(), (std::vector<unsigned>(6, 0u)));
    // Fresh labels after the largest one in use.
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(0), 7);
    // The copy that shared the data still has its triangles.
    EXPECT_EQ(Type(copy, 0), "S3");
    EXPECT_EQ(copy.GetNumElems(), 6u);
}

// Six spokes meet at the tip. One keeps node 0 and the other five each get a copy at the same
// place, numbered 7 to 11 after the seven existing nodes. Two neighbours must use the same copy on
// their common spoke, otherwise the mesh would come apart there.
TEST(DegenerateElemBuilder, ConeTipWithCoincidentCopies) {
    auto mesh = edt::TriangleFan(6, 0.5f);
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(b.BuildDegenerateElements(0u));
    EXPECT_EQ(mesh->GetNumNodes(), 7u + 5u);
    ASSERT_EQ(mesh->GetNumElems(), 6u);
    std::set<int> collapsed;
    std::map<int, int> atRim;  // rim node -> the copy used on the edge to it
    for (int k = 0; k < 6; ++k) {
        const std::vector<int> r = Row(*mesh, k);
        EXPECT_EQ(r[2], k + 1);
        EXPECT_EQ(r[3], (k + 1) % 6 + 1);
        EXPECT_NE(r[0], r[1]);
        for (int c : {r[0], r[1]}) {
            collapsed.insert(c);
            EXPECT_TRUE(SamePlace(*mesh, static_cast<unsigned>(c), 0));
        }
        // Corner 0 stands for the edge to r[3], corner 1 for the edge to r[2].
        for (auto [copy, rim] : {std::pair{r[0], r[3]}, std::pair{r[1], r[2]}}) {
            // Each rim node comes up twice, once from the quadrilateral on either side of its
            // spoke. emplace leaves an existing entry alone, so the second visit is compared with
            // the copy that the first one recorded.
            auto [it, fresh] = atRim.emplace(rim, copy);
            EXPECT_EQ(it->second, copy) << "rim " << rim;
        }
    }
    EXPECT_EQ(collapsed, (std::set<int>{0, 7, 8, 9, 10, 11}));
    // Six pairs for five added nodes: the list is one longer than the number of copies.
    EXPECT_EQ(b.NodePairs().size(), 6u);
}

// The count is 19 original nodes, 5 corner copies for six spokes, and 6 mid-sides for the
// collapsed edges, 30 in all. Unlike the corner copies, a collapsed edge belongs to one
// quadrilateral, so its mid-side is not shared.
TEST(DegenerateElemBuilder, QuadraticFanGetsAMidSideCopyPerQuadrilateral) {
    auto mesh = QuadraticFan(6);
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(b.BuildDegenerateElements(0u));
    EXPECT_EQ(mesh->GetNumNodes(), 19u + 5u + 6u);
    EXPECT_EQ(Type(*mesh, mesh->GetElementData().GetNumClasses() - 1), "S8R");
    std::set<int> mids;
    for (int k = 0; k < 6; ++k) {
        const std::vector<int> r = Row(*mesh, k);
        ASSERT_EQ(r.size(), 8u);
        // Position 4 is the mid-side between corners 0 and 1, the collapsed edge. An id of 19 or
        // more shows that it is a new node.
        mids.insert(r[4]);
        EXPECT_GE(r[4], 19);
        // The three mid-sides of the triangle move on by one position and keep their order: 7, 13,
        // 8 in the first element, and 12, 18, 7 in the last.
        EXPECT_EQ((std::vector<int>{r[5], r[6], r[7]}), (std::vector<int>{7 + k, 13 + k, 7 + (k + 1) % 6}));
    }
    EXPECT_EQ(mids.size(), 6u);
    // Shared mode: the collapsed edge's mid-side is the node itself.
    auto shared = QuadraticFan(6);
    gme_DegenerateElemBuilder s(shared.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(s.BuildDegenerateElements(0u));
    EXPECT_EQ(Row(*shared, 0), (std::vector<int>{0, 0, 1, 2, 0, 7, 13, 8}));
    EXPECT_EQ(shared->GetNumNodes(), 19u);
}

TEST(DegenerateElemBuilder, QuadrilateralsAtTheNodeKeepOneNode) {
    // Centre 0 of the square [-1, 1]^2; rim 1 (1, 0), 2 (1, 1), 3 (0, 1) ... 8 (1, -1). Two
    // quadrilaterals (quadrants 1 and 3) and four triangles close the ring.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0, -1, 0, 0, -1, -1, 0, 0, -1, 0, 1, -1, 0},
                            {{"S4R", {0, 1, 2, 3, 0, 5, 6, 7}}, {"S3", {0, 3, 4, 0, 4, 5, 0, 7, 8, 0, 8, 1}}});
    // Six edges run from the centre, to rim nodes 1, 3, 4, 5, 7 and 8. A quadrilateral has only
    // one corner there, so both of its edges must use the same node. That leaves four distinct
    // ones: 0 for rims 1 and 3, 9 for rim 4, 10 for rims 5 and 7, and 11 for rim 8. Three are new,
    // which makes 12 nodes.
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(b.BuildDegenerateElements(0u));
    EXPECT_EQ(mesh->GetNumNodes(), 12u);
    ASSERT_EQ(mesh->GetNumElems(), 6u);
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{10, 5, 6, 7}));
    // In a converted triangle corner 0 belongs to the edge towards the last rim node and corner 1
    // to the edge towards the first. So {9, 0, 3, 4} uses node 9 towards rim 4 and node 0 towards
    // rim 3, where it meets the first quadrilateral.
    EXPECT_EQ(Row(*mesh, 2), (std::vector<int>{9, 0, 3, 4}));
    EXPECT_EQ(Row(*mesh, 3), (std::vector<int>{10, 9, 4, 5}));
    EXPECT_EQ(Row(*mesh, 4), (std::vector<int>{11, 10, 7, 8}));
    EXPECT_EQ(Row(*mesh, 5), (std::vector<int>{0, 11, 8, 1}));
    EXPECT_EQ(b.ElemIndexMap(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(b.Converted(), (std::vector<unsigned char>{0, 0, 1, 1, 1, 1}));
}

TEST(DegenerateElemBuilder, TriangleBuildsThatCannotCompleteChangeNothing) {
    // The node is a mid-side node of the triangles at it.
    auto fan = QuadraticFan(6);
    const Snapshot fanBefore(*fan);
    for (auto mode : {DEGENERATE_SHARED_NODE, DEGENERATE_COPIED_NODES}) {
        gme_DegenerateElemBuilder b(fan.get(), mode);
        // Node 7 is the middle of the spoke from 0 to 1. It belongs to two triangles but is a
        // corner of neither, so there is no corner to split.
        EXPECT_FALSE(b.BuildDegenerateElements(7u));
        EXPECT_TRUE(Snapshot(*fan) == fanBefore);
    }
    // Two triangles touching only at the node: the walk cannot go round it.
    auto bowtie = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, -1, 0, 0, -1, -1, 0}, {{"S3", {0, 1, 2, 0, 3, 4}}});
    const Snapshot bowBefore(*bowtie);
    gme_DegenerateElemBuilder copied(bowtie.get(), DEGENERATE_COPIED_NODES);
    // The copied form has to pass from one triangle to the next over a common edge to assign its
    // copies. These two triangles have no edge in common, so the build must fail before it writes
    // anything.
    EXPECT_FALSE(copied.BuildDegenerateElements(0u));
    EXPECT_TRUE(Snapshot(*bowtie) == bowBefore);
    // The shared form needs no walk.
    gme_DegenerateElemBuilder shared(bowtie.get(), DEGENERATE_SHARED_NODE);
    EXPECT_TRUE(shared.BuildDegenerateElements(0u));
    EXPECT_EQ(Row(*bowtie, 1), (std::vector<int>{0, 0, 3, 4}));
}

// One builder is used for two builds. The index map must describe the latest build alone, taking
// element numbers as they stood just before it.
TEST(DegenerateElemBuilder, PerElementResultsFollowTheMeshOfEachBuild) {
    // A quadrilateral, then two triangle fans (tips 0 and 5) in two classes.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 9, 9, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0, 4, 0, 0},
                            {{"S4R", {1, 4, 4, 2}}, {"S3", {0, 1, 2, 0, 2, 3, 0, 3, 1}}, {"S3", {5, 6, 7, 5, 7, 8, 5, 8, 6}}});
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(b.BuildDegenerateElements(5u));
    // Kept elements close up in order, the replacing ones follow.
    EXPECT_EQ(b.ElemIndexMap(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(b.BuildDegenerateElements(0u));
    ASSERT_EQ(b.ElemIndexMap().size(), 7u);
    // Elements 1 to 3 are the fan at node 0 and are replaced, so they move to the end as 4 to 6.
    // Elements 4 to 6, converted by the first build, close up to 1 to 3. The quadrilateral touches
    // neither tip and keeps index 0.
    EXPECT_EQ(b.ElemIndexMap(), (std::vector<int>{0, 4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{5, 5, 6, 7}));
    EXPECT_EQ(Row(*mesh, 4), (std::vector<int>{0, 0, 1, 2}));
}

namespace {

// n wedges around the z axis: axis nodes 0 (z = 0) and 1 (z = 1), rim k at 2 + k (bottom) and
// 2 + n + k (top). Wedge k: (0, r_k, r_k+1, 1, r'_k, r'_k+1). With quadratic, fifteen-node wedges
// whose mid-side nodes neighbours share.
std::unique_ptr<gme_Mesh> WedgeRing(int n, bool quadratic = false) {
    // Corner nodes are placed level by level. For n = 4 the axis is 0 and 1, the bottom rim 2 to 5
    // and the top rim 6 to 9.
    std::vector<float> xyz = {0, 0, 0, 0, 0, 1};
    // Maps the two corner ids of an edge, smaller first, to its mid-side node, so two wedges that
    // run along the edge in opposite directions still find the same one.
    std::map<std::pair<int, int>, int> midOf;
    for (int z = 0; z < 2; ++z)
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * M_PI * k / n;
            xyz.insert(xyz.end(), {float(std::cos(a)), float(std::sin(a)), float(z)});
        }
    std::vector<int> conn;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        const int w[6] = {0, 2 + k, 2 + k1, 1, 2 + n + k, 2 + n + k1};
        conn.insert(conn.end(), w, w + 6);
        if (!quadratic) continue;
        // The order fixes the connectivity after the six corners: the bottom triangle's edges, the
        // top triangle's, then the three vertical ones. A quadratic ring of three wedges has 8
        // corners and 16 mid-sides, 24 nodes in all.
        const int pairs[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
        for (const auto& p : pairs) {
            const std::pair<int, int> key = std::minmax(w[p[0]], w[p[1]]);
            // The id offered is the index the next node will get. It is taken up only when the
            // edge is new, and the coordinates must then be appended at once so that id and
            // position stay in step.
            auto [it, fresh] = midOf.emplace(key, static_cast<int>(xyz.size() / 3));
            if (fresh)
                for (int d = 0; d < 3; ++d) xyz.push_back((xyz[3 * w[p[0]] + d] + xyz[3 * w[p[1]] + d]) / 2);
            conn.push_back(it->second);
        }
    }
    return tst_GmeMesh(xyz, {{quadratic ? "C3D15" : "C3D6", conn}});
}

// The axis edge (nodes 0 and 1) as an element edge of the given wedge.
bme_FEMEdgeList AxisEdge(const gme_Mesh* mesh, unsigned element = 0) {
    bme_FEMEdgeList edges(mesh);
    unsigned c = 0, row = 0;
    // The element number counts through the whole mesh, while connectivity is read by class and
    // row within the class.
    mesh->GetElementData().GetClassAndElemIndex(element, c, row);
    const bme_ElementClass* cls = mesh->GetElementData().GetClass(c);
    for (unsigned f = 0; f < 5; ++f)
        for (unsigned e = 0; e < 4; ++e) {
            // Each face takes four bits of the mask. The two triangular faces of a wedge have only
            // three edges, so their unused position has to be skipped before end nodes are asked
            // for.
            if (!(cls->GetShape()->ValidFaceEdgeMask() & (1u << (4 * f + e)))) continue;
            unsigned a = 0, b = 0;
            gme_GetElemEdgeEndNodes(cls, row, ElementFaceEdge(element, f, e), a, b);
            // The direction in which a face runs along the edge is not known here, so both orders
            // of the end nodes are accepted.
            if ((a == 0 && b == 1) || (a == 1 && b == 0)) {
                edges.Set(ElementFaceEdge(element, f, e).EdgeCode());
                return edges;
            }
        }
    return edges;
}

}  // namespace

// Each of the two triangles of a wedge becomes a quadrilateral with its axis node repeated. Wedge
// 1 is (0, 3, 4, 1, 7, 8) and turns into {0, 0, 3, 4, 1, 1, 7, 8}. The copied form has four radial
// planes around the axis. One keeps the original nodes, so three copies are added on each of the
// two levels.
TEST(DegenerateElemBuilder, WedgesAlongAnAxisBecomeHexahedra) {
    auto mesh = WedgeRing(4);
    gme_Mesh copy(*mesh, 0u);
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(b.BuildDegenerateElements(AxisEdge(mesh.get())));
    EXPECT_EQ(b.NumRemovedElems(), 4u);
    ASSERT_EQ(mesh->GetNumElems(), 4u);
    EXPECT_EQ(Type(*mesh, 1), "C3D8R");
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{0, 0, 3, 4, 1, 1, 7, 8}));
    EXPECT_EQ(mesh->GetNumNodes(), 10u);
    EXPECT_EQ(Type(copy, 0), "C3D6");

    auto split = WedgeRing(4);
    gme_DegenerateElemBuilder c(split.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(c.BuildDegenerateElements(AxisEdge(split.get())));
    EXPECT_EQ(split->GetNumNodes(), 10u + 3u + 3u);
    std::map<int, int> atRim;
    for (unsigned e = 0; e < 4; ++e) {
        const std::vector<int> r = Row(*split, e);
        const int k = static_cast<int>(e), k1 = (k + 1) % 4;
        EXPECT_EQ((std::vector<int>{r[2], r[3], r[6], r[7]}), (std::vector<int>{2 + k, 2 + k1, 6 + k, 6 + k1}));
        EXPECT_TRUE(SamePlace(*split, static_cast<unsigned>(r[0]), 0) && SamePlace(*split, static_cast<unsigned>(r[1]), 0));
        EXPECT_TRUE(SamePlace(*split, static_cast<unsigned>(r[4]), 1) && SamePlace(*split, static_cast<unsigned>(r[5]), 1));
        EXPECT_NE(r[0], r[1]);
        // Neighbours share the copy on their common radial edge.
        for (auto [copyNode, rim] : {std::pair{r[0], r[3]}, std::pair{r[1], r[2]}}) {
            auto [it, fresh] = atRim.emplace(rim, copyNode);
            EXPECT_EQ(it->second, copyNode);
        }
    }
    // The selected edge is reported as one pair, naming both axis nodes. At its first end the new
    // node is node 0 itself, not a copy.
    ASSERT_EQ(c.EdgePairs().size(), 1u);
    EXPECT_EQ(c.EdgePairs()[0].nodes[0], 0u);
    EXPECT_EQ(c.EdgePairs()[0].nodes[1], 1u);
    EXPECT_EQ(c.EdgePairs()[0].newNodes[0], 0u);
}

// Here the mid-side nodes have to find their places too. The eight corners come first, then four
// mid-sides for each level and four vertical ones. In the shared form the collapsed edge of each
// level takes the axis node as its mid-side, w[0] below and w[3] above, and the vertical axis
// mid-side w[12] is used twice.
TEST(DegenerateElemBuilder, QuadraticWedgesBecomeTwentyNodeHexahedra) {
    auto mesh = WedgeRing(3, true);
    const std::vector<int> w = Row(*mesh, 0);
    gme_DegenerateElemBuilder b(mesh.get(), DEGENERATE_SHARED_NODE);
    ASSERT_TRUE(b.BuildDegenerateElements(AxisEdge(mesh.get())));
    EXPECT_EQ(Type(*mesh, 1), "C3D20");
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{w[0], w[0], w[1], w[2], w[3], w[3], w[4], w[5], w[0], w[6], w[7], w[8],
                                               w[3], w[9], w[10], w[11], w[12], w[12], w[13], w[14]}));
    auto split = WedgeRing(3, true);
    const unsigned before = split->GetNumNodes();
    gme_DegenerateElemBuilder c(split.get(), DEGENERATE_COPIED_NODES);
    ASSERT_TRUE(c.BuildDegenerateElements(AxisEdge(split.get())));
    // Per level two corner copies, three mid-sides of collapsed edges; the vertical mid-side
    // kept once and copied twice.
    EXPECT_EQ(split->GetNumNodes(), before + 2 * 2 + 2 * 3 + 2);
    for (const auto& p : c.NodePairs()) EXPECT_TRUE(SamePlace(*split, p.newNode, p.sourceNode));
    std::set<int> used;
    for (unsigned e = 0; e < 3; ++e)
        for (int v : Row(*split, e)) used.insert(v);
    // A node that was added but appears in no element would be left loose in the mesh, so each new
    // id has to turn up in at least one row.
    for (unsigned n = before; n < split->GetNumNodes(); ++n) EXPECT_TRUE(used.count(static_cast<int>(n))) << n;
}

TEST(DegenerateElemBuilder, WedgesThatDoNotCollapseAndOtherSolids) {
    // Wedge 0 touches the axis with one corner only; wedge 1 with two corners of one triangle.
    std::vector<float> xyz;
    // Built only for its node positions and connectivity. Its ten nodes keep ids 0 to 9, and ten
    // further nodes, 10 to 19, give the extra elements corners away from the axis.
    auto ring = WedgeRing(4);
    for (unsigned n = 0; n < ring->GetNumNodes(); ++n) for (float v : edt::At(*ring, n)) xyz.push_back(v);
    for (int k = 0; k < 10; ++k) xyz.insert(xyz.end(), {5.f + k, 5, 5});
    std::vector<int> conn;
    for (unsigned e = 0; e < 4; ++e) for (int v : Row(*ring, e)) conn.push_back(v);
    auto full = tst_GmeMesh(xyz, {{"C3D6", {0, 10, 11, 12, 13, 14, 0, 1, 15, 16, 17, 18}}, {"C3D6", conn}});
    gme_DegenerateElemBuilder b(full.get(), DEGENERATE_SHARED_NODE);
    // Elements 0 and 1 are the wedges that stay, so the ring starts at element 2 and the edge is
    // looked up there. In element 1 the axis edge is a side of the bottom triangle, not one of the
    // three edges joining bottom and top, so it has no pair of triangles to widen.
    ASSERT_TRUE(b.BuildDegenerateElements(AxisEdge(full.get(), 2)));
    ASSERT_EQ(full->GetNumElems(), 6u);
    EXPECT_EQ(Row(*full, 0), (std::vector<int>{0, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Row(*full, 1), (std::vector<int>{0, 1, 15, 16, 17, 18}));
    EXPECT_EQ(b.Converted(), (std::vector<unsigned char>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(Type(*full, 2), "C3D8R");  // after the emptied wedge class
    EXPECT_EQ(b.NumRemovedElems(), 4u);

    // Only non-collapsing wedges at the edge: true, nothing replaced.
    auto lone = tst_GmeMesh(xyz, {{"C3D6", {0, 10, 11, 12, 13, 14, 0, 1, 15, 16, 17, 18}}});
    // Element 1 holds both axis nodes, so the edge is found. The check for an empty list keeps the
    // test from passing without an edge to work on.
    const bme_FEMEdgeList axis = AxisEdge(lone.get(), 1);
    ASSERT_FALSE(axis.IsEmpty());
    const Snapshot loneBefore(*lone);
    gme_DegenerateElemBuilder none(lone.get(), DEGENERATE_COPIED_NODES);
    // Success with nothing to replace differs from the build at a node, which returns false when
    // it finds no triangle there.
    EXPECT_TRUE(none.BuildDegenerateElements(axis));
    EXPECT_EQ(none.NumRemovedElems(), 0u);
    EXPECT_TRUE(Snapshot(*lone) == loneBefore);

    // A hexahedron or a tetrahedron at the edge nodes: refused, nothing changed.
    for (tst_ClassSpec other : {tst_ClassSpec{"C3D8R", {0, 10, 11, 12, 13, 14, 15, 16}},
                                tst_ClassSpec{"C3D4", {1, 10, 11, 12}}}) {
        // The foreign element is added to a complete ring that could be converted on its own. The
        // hexahedron touches only node 0 and the tetrahedron only node 1, so a single corner at
        // either end of the edge is enough for a refusal.
        auto mixed = WedgeRing(4, false);
        std::vector<float> pts;
        for (unsigned n = 0; n < mixed->GetNumNodes(); ++n) for (float v : edt::At(*mixed, n)) pts.push_back(v);
        for (int k = 0; k < 10; ++k) pts.insert(pts.end(), {5.f + k, 5, 5 + float(k % 3)});
        std::vector<int> wedges;
        for (unsigned e = 0; e < 4; ++e) for (int v : Row(*mixed, e)) wedges.push_back(v);
        auto m = tst_GmeMesh(pts, {{"C3D6", wedges}, other});
        const Snapshot before(*m);
        gme_DegenerateElemBuilder r(m.get(), DEGENERATE_SHARED_NODE);
        EXPECT_FALSE(r.BuildDegenerateElements(AxisEdge(m.get()))) << other.type;
        EXPECT_TRUE(Snapshot(*m) == before);
    }
}

}  // namespace CAE_TEST_FILE
