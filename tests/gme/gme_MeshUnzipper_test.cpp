// Cutting meshes open along chains of element edges, at nodes and along element faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>

#include "app/bme/bme_FEMList.h"
#include "gme/impl/gme_MeshUnzipper.h"
#include "gme_EditToolMeshes.h"

namespace CAE_TEST_FILE {

using edt::Row;
using edt::SamePlace;

namespace {

// Opens the protected operation; refuses to copy one chosen node (as if its coordinates could
// not be read).
struct Probe : gme_MeshUnzipper {
    explicit Probe(gme_Mesh* mesh, int unreadable = -1) : gme_MeshUnzipper(mesh), m_unreadable(unreadable) {}
    using gme_MeshUnzipper::UnzipAtDuplicateNodes;
    bool DuplicateNode(unsigned node, unsigned& newNode) const override {
        if (static_cast<int>(node) == m_unreadable) return false;
        return gme_MeshUnzipper::DuplicateNode(node, newNode);
    }
    int m_unreadable;
};

// Work arrays of a cut: visited flags per element, the node map as the identity.
struct Work {
    explicit Work(const bme_Mesh& m, unsigned spare = 64) : visited(m.GetNumElems() + 1), map(m.GetNumNodes() + spare) {
        std::iota(map.begin(), map.end(), 0u);
    }
    bool* Visited() { return reinterpret_cast<bool*>(visited.data()); }
    std::vector<char> visited;
    std::vector<unsigned> map;
};

bool Uses(const bme_Mesh& m, unsigned element, unsigned node) {
    const std::vector<int> r = Row(m, element);
    return std::find(r.begin(), r.end(), static_cast<int>(node)) != r.end();
}

unsigned G(int i, int j) { return static_cast<unsigned>(j * 5 + i); }  // node of a 4 x 2 grid

// The top edges (face 0, edge 2: corner 2 to corner 3) of the lower row of a 4 x 2 grid.
std::vector<ElementFaceEdge> LowerTopEdges(int from, int to) {
    std::vector<ElementFaceEdge> chain;
    for (int i = from; i < to; ++i) chain.emplace_back(static_cast<std::uint32_t>(i), 0u, 2u);
    return chain;
}

}  // namespace

TEST(MeshUnzipper, ChainAcrossAShellSplitsTheInnerNodesForOneSide) {
    auto mesh = edt::QuadGrid(4, 2);
    gme_Mesh copy(*mesh, 0u);
    Work w(*mesh);
    const auto chain = LowerTopEdges(0, 4);
    unsigned first = 99;
    gme_MeshUnzipper unzip(mesh.get());
    ASSERT_TRUE(unzip.UnzipAtElemEdges(chain.data(), 4, w.Visited(), w.map.data(), first));
    EXPECT_EQ(first, G(0, 1));
    EXPECT_EQ(mesh->GetNumNodes(), 15u + 3u);
    for (int i = 1; i <= 3; ++i) {
        const unsigned old = G(i, 1), now = w.map[old];
        ASSERT_NE(now, old) << i;
        EXPECT_TRUE(SamePlace(*mesh, old, now));
        // The lower elements at the node take the copy, the upper ones keep the node.
        for (unsigned e : {unsigned(i - 1), unsigned(i)}) EXPECT_TRUE(Uses(*mesh, e, now) && !Uses(*mesh, e, old));
        for (unsigned e : {unsigned(i + 3), unsigned(i + 4)}) EXPECT_TRUE(Uses(*mesh, e, old) && !Uses(*mesh, e, now));
    }
    // The chain's end nodes stay shared.
    for (unsigned n : {G(0, 1), G(4, 1)}) EXPECT_EQ(w.map[n], n);
    EXPECT_TRUE(Uses(*mesh, 0, G(0, 1)) && Uses(*mesh, 4, G(0, 1)));
    for (unsigned e = 0; e < 8; ++e) EXPECT_EQ(w.visited[e] != 0, e < 4) << e;
    // The copy that shared the data is as it was.
    EXPECT_EQ(copy.GetNumNodes(), 15u);
    EXPECT_EQ(Row(copy, 1), (std::vector<int>{1, 2, 7, 6}));
}

TEST(MeshUnzipper, ShortChains) {
    auto mesh = edt::QuadGrid(4, 2);
    Work w(*mesh);
    gme_MeshUnzipper unzip(mesh.get());
    unsigned first = 99;
    EXPECT_FALSE(unzip.UnzipAtElemEdges(nullptr, 0, w.Visited(), w.map.data(), first));
    // One linear edge: nothing split; the first node is the edge's first end (its corner 2).
    const auto one = LowerTopEdges(0, 1);
    EXPECT_TRUE(unzip.UnzipAtElemEdges(one.data(), 1, w.Visited(), w.map.data(), first));
    EXPECT_EQ(first, G(1, 1));
    EXPECT_EQ(mesh->GetNumNodes(), 15u);
    // Two edges of the same element (its right, then its top edge): the shared corner is split
    // for that element only, and no element is flagged.
    const ElementFaceEdge corner[2] = {ElementFaceEdge(0u, 0u, 1u), ElementFaceEdge(0u, 0u, 2u)};
    ASSERT_TRUE(unzip.UnzipAtElemEdges(corner, 2, w.Visited(), w.map.data(), first));
    EXPECT_EQ(first, G(1, 0));
    const unsigned now = w.map[G(1, 1)];
    ASSERT_EQ(now, 15u);
    EXPECT_TRUE(Uses(*mesh, 0, now));
    for (unsigned e : {1u, 4u, 5u}) EXPECT_TRUE(Uses(*mesh, e, G(1, 1)));
    EXPECT_EQ(std::count(w.visited.begin(), w.visited.end(), 1), 0);
}

TEST(MeshUnzipper, QuadraticChainSplitsMidSideNodes) {
    // Two eight-node quadrilaterals side by side; node 4 is the mid-side of element 0's top edge.
    auto mesh = tst_GmeMesh({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 2, 0, 1, 0, 0, 2, 1, 0, 0, 1, 0,
                             0, 4, 0, 2, 4, 0, 1, 4, 0, 2, 3, 0, 1, 3, 0},
                            {{"S8R", {0, 1, 2, 3, 5, 6, 4, 7, 3, 2, 9, 8, 4, 11, 10, 12}}});
    Work w(*mesh);
    unsigned first = 99;
    const ElementFaceEdge top(0u, 0u, 2u);
    gme_MeshUnzipper unzip(mesh.get());
    ASSERT_TRUE(unzip.UnzipAtElemEdges(&top, 1, w.Visited(), w.map.data(), first));
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(mesh->GetNumNodes(), 14u);
    EXPECT_EQ(w.map[4], 13u);
    EXPECT_TRUE(Uses(*mesh, 0, 13) && Uses(*mesh, 1, 4) && !Uses(*mesh, 0, 4));
    EXPECT_TRUE(SamePlace(*mesh, 4, 13));
}

TEST(MeshUnzipper, UnreadableNodeIsNotSplit) {
    auto mesh = edt::QuadGrid(4, 2);
    Work w(*mesh);
    const auto chain = LowerTopEdges(0, 4);
    unsigned first = 0;
    Probe unzip(mesh.get(), static_cast<int>(G(2, 1)));
    ASSERT_TRUE(unzip.UnzipAtElemEdges(chain.data(), 4, w.Visited(), w.map.data(), first));
    EXPECT_EQ(mesh->GetNumNodes(), 17u);
    EXPECT_EQ(w.map[G(2, 1)], G(2, 1));
    for (unsigned e : {1u, 2u, 5u, 6u}) EXPECT_TRUE(Uses(*mesh, e, G(2, 1)));
    EXPECT_NE(w.map[G(1, 1)], G(1, 1));
    unsigned copy = 0;
    EXPECT_FALSE(unzip.UnzipAtNode(G(2, 1), 1u, copy));
    EXPECT_TRUE(Uses(*mesh, 1, G(2, 1)));
    EXPECT_EQ(mesh->GetNumNodes(), 17u);
}

TEST(MeshUnzipper, FanAroundANode) {
    // Open fan: from triangle 2's edge 0-3 the walk reaches triangles 3 and 4, not 0 and 1.
    auto open = edt::TriangleFan(6, 0.f, true);
    Work w(*open);
    unsigned copy = 0;
    gme_MeshUnzipper unzip(open.get());
    ASSERT_TRUE(unzip.UnzipAtNode(0u, ElementFaceEdge(2u, 0u, 0u), w.Visited(), copy));
    EXPECT_EQ(copy, 7u);
    EXPECT_TRUE(SamePlace(*open, 0, copy));
    for (unsigned e = 0; e < 5; ++e) {
        EXPECT_EQ(w.visited[e] != 0, e >= 2) << e;
        EXPECT_EQ(Uses(*open, e, copy), e >= 2) << e;
    }
    // Closed ring: the walk stops when it comes round to the start again.
    auto closed = edt::TriangleFan(6);
    Work c(*closed);
    gme_MeshUnzipper ring(closed.get());
    ASSERT_TRUE(ring.UnzipAtNode(0u, ElementFaceEdge(3u, 0u, 0u), c.Visited(), copy));
    EXPECT_EQ(closed->GetNumNodes(), 8u);
    for (unsigned e = 0; e < 6; ++e) EXPECT_TRUE(c.visited[e] && Uses(*closed, e, copy) && !Uses(*closed, e, 0));
}

TEST(MeshUnzipper, DuplicateNodesOnlyWhereACoincidentNodeExists) {
    // A quadrilateral collapsed at the origin (nodes 0 and 1 coincide) and a triangle at node 0.
    auto mesh = tst_GmeMesh({0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0, 0, -1, -1, 0},
                            {{"S4R", {0, 1, 2, 3}}, {"S3", {0, 4, 5}}});
    Work w(*mesh);
    Probe probe(mesh.get());
    EXPECT_FALSE(probe.UnzipAtDuplicateNodes(4u, 1u, w.map.data()));
    EXPECT_EQ(mesh->GetNumNodes(), 6u);
    EXPECT_EQ(w.map[4], 4u);
    EXPECT_TRUE(probe.UnzipAtDuplicateNodes(0u, 1u, w.map.data()));
    EXPECT_EQ(w.map[0], 6u);
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{6, 4, 5}));
    EXPECT_EQ(Row(*mesh, 0), (std::vector<int>{0, 1, 2, 3}));
}

namespace {

// A block of 2 x 2 x 2 hexahedra: node (i, j, k) is i + 3 j + 9 k, hexahedron (i, j, k) is
// i + 2 j + 4 k.
std::unique_ptr<gme_Mesh> Block() {
    std::vector<float> xyz;
    for (int k = 0; k <= 2; ++k)
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 2; ++i) xyz.insert(xyz.end(), {float(i), float(j), float(k)});
    auto id = [](int i, int j, int k) { return i + 3 * j + 9 * k; };
    std::vector<int> conn;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                conn.insert(conn.end(), {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                         id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                         id(i, j + 1, k + 1)});
    return tst_GmeMesh(xyz, {{"C3D8R", conn}});
}

// The face of a hexahedron whose corners are its local nodes 4 to 7.
unsigned TopFace(const bme_Mesh& m) {
    const shp_Topology* s = m.GetElementData().GetClass(0)->GetShape();
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        std::set<int> c;
        for (int k = 0; k < 4; ++k) c.insert(s->FaceCorner(f, k));
        if (c == std::set<int>{4, 5, 6, 7}) return static_cast<unsigned>(f);
    }
    return 99;
}

}  // namespace

TEST(MeshUnzipper, SolidCutByElementFaces) {
    auto mesh = Block();
    gme_Mesh copy(*mesh, 0u);
    const ElementFaceEdge crack(0u, TopFace(*mesh));
    bme_FEMNodeList crackNodes(mesh.get()), stop(mesh.get());
    for (unsigned n : {9u, 10u, 12u, 13u}) crackNodes.Set(n);
    for (unsigned n : {11u, 14u, 15u, 16u, 17u}) stop.Set(n);
    Work w(*mesh);
    gme_MeshUnzipper unzip(mesh.get());
    ASSERT_TRUE(unzip.UnzipAtElemFaces(&crack, 1, crackNodes, stop, w.Visited(), w.map.data()));
    EXPECT_EQ(mesh->GetNumNodes(), 27u + 4u);
    for (unsigned n : {9u, 10u, 12u, 13u}) {
        ASSERT_NE(w.map[n], n);
        EXPECT_TRUE(SamePlace(*mesh, n, w.map[n]));
    }
    // Hexahedron 3 touches the crack only at node 13, on the cut side: it takes the copy.
    EXPECT_TRUE(Uses(*mesh, 3, w.map[13]) && !Uses(*mesh, 3, 13));
    EXPECT_TRUE(Uses(*mesh, 1, w.map[10]) && Uses(*mesh, 1, 11));
    for (unsigned e = 0; e < 8; ++e) EXPECT_EQ(w.visited[e] != 0, e < 4) << e;
    // The upper hexahedra keep the old nodes.
    for (unsigned e = 4; e < 8; ++e)
        for (unsigned n : {9u, 10u, 12u, 13u}) EXPECT_FALSE(Uses(*mesh, e, w.map[n]));
    EXPECT_TRUE(Uses(*mesh, 7, 13) && Uses(*mesh, 4, 9));
    EXPECT_EQ(copy.GetNumNodes(), 27u);
    EXPECT_EQ(Row(copy, 3), Row(*Block(), 3));
}

}  // namespace CAE_TEST_FILE
