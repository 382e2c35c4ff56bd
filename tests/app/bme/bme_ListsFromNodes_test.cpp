// The inverse connectivity's interior marks, lists derived from nodes and the edge list made
// from faces.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/uti/uti_CoordCont3D.h"

namespace CAE_TEST_FILE {

namespace {

// An n x n x n block of unit hexahedra; node (i, j, k) = i + (n+1) (j + (n+1) k).
std::unique_ptr<bme_Mesh> Block(int n) {
    const int m = n + 1;
    std::vector<float> xyz;
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) xyz.insert(xyz.end(), {float(i), float(j), float(k)});
    auto id = [m](int i, int j, int k) { return i + m * (j + m * k); };
    std::vector<int> conn;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                conn.insert(conn.end(), {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                         id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)});
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(n * n * n, "C3D8", conn.data(), 8u);
    return std::make_unique<bme_Mesh>(0u, static_cast<unsigned>(m * m * m), coords, 1u, &cls, bme_MESH_ORPHAN, 3u, nullptr);
}

TEST(BmeListsFromNodes, InteriorNodesCarryTheHeaderMark) {
    auto mesh = Block(3);
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    std::vector<unsigned> marked;
    for (unsigned n = 0; n < mesh->GetNumNodes(); ++n)
        if (c.NodeIsMarked(n)) marked.push_back(n);
    // The inner 2 x 2 x 2 nodes, (1..2, 1..2, 1..2).
    EXPECT_EQ(marked, (std::vector<unsigned>{21, 22, 25, 26, 37, 38, 41, 42}));
    // The mark leaves the element count of the header alone.
    unsigned count = 0;
    c.NodeElems(21, count);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(c.GetNodeHeader(21), 0x80000000u | 8u);
    EXPECT_EQ(c.GetNodeHeader(0), 1u);
    EXPECT_EQ(c.GetCapacity(), 8u);

    // Shells mark nothing.
    const float xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    uti_CoordCont3D coords(xyz, 12, 3);
    bme_ElementClass* quad = bme_ElementClass::ConstructObject(1, "S4R", std::vector<int>{0, 1, 2, 3}.data(), 4u);
    bme_Mesh shell(0u, 4u, coords, 1u, &quad, bme_MESH_ORPHAN, 3u, nullptr);
    for (unsigned n = 0; n < 4; ++n) EXPECT_FALSE(shell.GetInverseConnectivity()->NodeIsMarked(n));
}

TEST(BmeListsFromNodes, FacesAndEdgesTouchingNodes) {
    auto mesh = Block(1);
    bme_FEMNodeList one(mesh.get());
    one.Set(0);
    bme_FEMFaceList faces(mesh.get());
    faces.SetFromNodeList(one);
    std::vector<int> codes;
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) codes.push_back(f);
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 5}));  // the three faces at corner 0
    bme_FEMEdgeList edges(mesh.get());
    edges.SetFromNodeList(one);
    EXPECT_EQ(edges.Count(), 6u);  // three edges, each on two faces
    edges.SetUnique();
    EXPECT_EQ(edges.Count(), 3u);

    bme_FEMFaceList all(mesh.get());
    all.SetAll();
    bool mustDelete = false;
    std::unique_ptr<bme_FEMEdgeList> made(all.MakeEdgeList(mustDelete));
    EXPECT_TRUE(mustDelete);
    bme_FEMEdgeList expected(mesh.get());
    all.MakeEdgeList(expected);
    EXPECT_TRUE(*made == expected);
    EXPECT_EQ(made->Count(), 24u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
