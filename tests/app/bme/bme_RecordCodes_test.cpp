// The packed words and bit numbers of the mesh record that the mesh data model relies on, over a
// hand-built grid of two hexahedra sharing the face x = 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "fixtures/mesh_grids.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<int> Bits(const bme_FEMList& list) {
    std::vector<int> out;
    for (int i = list.First(); i >= 0; i = list.Next(i)) out.push_back(i);
    return out;
}

TEST(BmeRecordCodes, NodeElementEntriesHoldElementAndLocalNode) {
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    const bme_FEMConnect* connect = grid.Mesh().CreateInverseConnectivity();
    unsigned count = 0;
    std::uint32_t entries[8] = {};
    connect->GetNodeElems(grid.Node(1, 1, 0), count, entries);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0], 0u | (2u << 25));  // element 0, its local node 2
    EXPECT_EQ(entries[1], 1u | (3u << 25));  // element 1, its local node 3
    connect->GetNodeElems(grid.Node(2, 1, 1), count, entries);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0], 1u | (6u << 25));
}

TEST(BmeRecordCodes, FaceAndEdgeBitsAndTheirCoincidentCopies) {
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    const bme_Mesh* mesh = &grid.Mesh();
    // Face 3 of element 0 (x = 1) is face 5 of element 1.
    bme_FEMFaceList faces(mesh);
    faces.Set(ElementFaceEdge(0u, 3u).FaceCode());
    EXPECT_EQ(Bits(faces), (std::vector<int>{3}));
    faces.SetNonUnique();
    EXPECT_EQ(Bits(faces), (std::vector<int>{3, 1 * 8 + 5}));

    // Edge 1 of face 3 of element 0 runs 2-6 (x = 1, y = 1); element 1 holds it twice (faces 4
    // and 5), element 0 once more (face 4).
    bme_FEMEdgeList edges(mesh);
    edges.Set(ElementFaceEdge(0u, 3u, 1u).EdgeCode());
    EXPECT_EQ(Bits(edges), (std::vector<int>{3 * 4 + 1}));
    edges.SetNonUnique();
    const std::vector<int> copies = Bits(edges);
    EXPECT_EQ(copies.size(), 4u);
    for (int code : copies) {
        const ElementFaceEdge e = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(code));
        int nodes[shp_Topology::kMaxNodes];
        const int* row = mesh->GetElementData().GetElemConnectivity(e.Element());
        ASSERT_EQ(mesh->GetElementData().GetElemClass(e.Element())->GetShape()->EdgeConnectivity(
                      row, static_cast<int>(e.Face()), static_cast<int>(e.Edge()), nodes),
                  2);
        const std::vector<int> ends{std::min(nodes[0], nodes[1]), std::max(nodes[0], nodes[1])};
        EXPECT_EQ(ends, (std::vector<int>{static_cast<int>(grid.Node(1, 1, 0)), static_cast<int>(grid.Node(1, 1, 1))}))
            << "edge code " << code;
    }
    // Derived lists: the nodes of the faces, the elements of the edges.
    bme_FEMNodeList nodes(mesh);
    nodes.SetFromFaceList(faces);
    EXPECT_EQ(nodes.Count(), 4u);
    bme_FEMElemList elements(mesh);
    elements.SetFromEdgeList(edges);
    EXPECT_EQ(Bits(elements), (std::vector<int>{0, 1}));
}

TEST(BmeRecordCodes, FaceEdgeWordKeepsItsTopBit) {
    ElementFaceEdge word(0x80000000u);
    word.Set(0x03FFFFFFu, 7u, 3u);
    EXPECT_EQ(word.Packed(), 0xFFFFFFFFu);
    word.Set(5u, 1u, 2u);
    EXPECT_EQ(word.Packed(), 0x80000000u | 5u | (1u << 26) | (2u << 29));
    ElementFaceEdge clear;
    clear.Set(5u, 1u, 2u);
    EXPECT_EQ(clear.Packed(), 5u | (1u << 26) | (2u << 29));
    EXPECT_EQ(clear.FaceCode(), 5u * 8 + 1);
    EXPECT_EQ(clear.EdgeCode(), 5u * 32 + 1 * 4 + 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
