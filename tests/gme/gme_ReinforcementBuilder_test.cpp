/*
 * Checks the builder that adds skin and stringer elements to a mesh along picked faces, edges or
 * whole elements, and the removal that takes them out again. BuildReinforcements decodes pick ids,
 * appends elements after the existing ones and stores their indices in a gme_ReinforcementData
 * record under the given id. Build2DReinforcement and Build1DReinforcement are also called
 * directly, with arrays of elements and faces or edges, or with a chain of nodes.
 * RemoveReinforcements works from the records held by the mesh, so these must be attached to it
 * beforehand. Expected rows are written in terms of the host element's nodes, read before
 * building.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementBuilder.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gme_StackMeshes.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

using B = gme_ReinforcementBuilder;

// Returns a copy of the connectivity, so a host row kept by a test stays usable after elements
// have been added to the mesh.
std::vector<int> Row(const bme_Mesh& mesh, unsigned e) {
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(e);
    const int* row = mesh.GetElementData().GetElemConnectivity(e);
    return std::vector<int>(row, row + cls->NumNodesPerElem());
}

std::string TypeOf(const bme_Mesh& mesh, unsigned e) { return mesh.GetElementData().GetElemClass(e)->GetElemType().c_str(); }

std::vector<unsigned> Indices(const gme_Reinforcement* r) {
    return std::vector<unsigned>(r->GetElementIndices(), r->GetElementIndices() + r->GetNumElements());
}

cow_List<unsigned> Ids(std::initializer_list<unsigned> l) {
    cow_List<unsigned> out;
    for (unsigned v : l) out.Append(v);
    return out;
}

TEST(GmeReinforcementBuilder, PickedFacesOfOneClassMakeOneSkinClassAndOneRecord) {
    auto mesh = tst_stack::HexBlock(2, 1, 1, [](unsigned) { return 1u; });
    gme_ReinforcementData data(16);
    // Has to be read before building, because the new elements use up labels starting from this
    // one.
    const int nextLabel = mesh->GetElementData().GetNextAvailableLabel();
    // Top faces (face 1) of both elements.
    EXPECT_TRUE(B().BuildReinforcements(mesh.get(), Ids({0 * 8 + 1, 1 * 8 + 1}), gdy_COMPHIT_ELEMENT_FACES, 7, &data));
    // Two hexahedra plus two skins. Both skins have the same type and therefore share one new
    // class, which brings the class count to 2.
    ASSERT_EQ(mesh->GetNumElems(), 4u);
    ASSERT_EQ(mesh->GetElementData().GetNumClasses(), 2u);
    EXPECT_EQ(TypeOf(*mesh, 2), "S4R");
    const std::vector<int> host = Row(*mesh, 0);
    EXPECT_EQ(Row(*mesh, 2), (std::vector<int>{host[4], host[5], host[6], host[7]}));
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(2), nextLabel);
    EXPECT_EQ(mesh->GetElementData().GetElemLabel(3), nextLabel + 1);
    ASSERT_EQ(data.GetNumReinforcements(), 1u);
    EXPECT_EQ(data.GetReinforcement(0)->GetRnfId(), 7u);
    EXPECT_EQ(Indices(data.GetReinforcement(0)), (std::vector<unsigned>{2, 3}));

    // A face picked twice makes two skins; a face of a reinforcement element none.
    EXPECT_TRUE(B().BuildReinforcements(mesh.get(), Ids({0, 0, 2 * 8}), gdy_COMPHIT_ELEMENT_FACES, 8, &data));
    // Ids are element * 8 + zero-based face. 0 twice means the bottom of element 0 two times, and
    // 16 is face 0 of element 2, a skin made above, which is passed over. That makes 4 + 2 = 6
    // elements.
    EXPECT_EQ(mesh->GetNumElems(), 6u);
    ASSERT_EQ(data.GetNumReinforcements(), 2u);
    EXPECT_EQ(Indices(data.GetReinforcement(1)), (std::vector<unsigned>{4, 5}));
    EXPECT_EQ(Row(*mesh, 4), (std::vector<int>{host[3], host[2], host[1], host[0]}));
    // With nothing but a reinforcement face in the pick, no element is made and the result is
    // false.
    EXPECT_FALSE(B().BuildReinforcements(mesh.get(), Ids({2 * 8}), gdy_COMPHIT_ELEMENT_FACES, 9, &data));
    // Whole solids, other pick kinds, no ids or no data make nothing.
    EXPECT_FALSE(B().BuildReinforcements(mesh.get(), Ids({0, 1}), gdy_COMPHIT_ELEMENTS, 9, &data));
    EXPECT_FALSE(B().BuildReinforcements(mesh.get(), Ids({0}), gdy_COMPHIT_NODES, 9, &data));
    EXPECT_FALSE(B().BuildReinforcements(mesh.get(), cow_List<unsigned>(), gdy_COMPHIT_ELEMENT_FACES, 9, &data));
    EXPECT_FALSE(B().BuildReinforcements(mesh.get(), Ids({1}), gdy_COMPHIT_ELEMENT_FACES, 9, nullptr));
    // None of the five refused calls may leave an element or a record behind.
    EXPECT_EQ(mesh->GetNumElems(), 6u);
    EXPECT_EQ(data.GetNumReinforcements(), 2u);
}

// The nodes of a three-node line element: ends and mid-side node, by the element's own shape.
std::vector<int> EndsThenMid(const bme_Mesh& mesh, unsigned e) {
    // Asks the shape where the mid-side node sits in the row, so the expectations below do not
    // depend on whether the type lists it second or last.
    const shp_Topology* s = mesh.GetElementData().GetElemClass(e)->GetShape();
    const std::vector<int> r = Row(mesh, e);
    const int mid = s->MidSideNode(0, 1);
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
        if (i != mid) out.push_back(r[static_cast<std::size_t>(i)]);
    out.push_back(r[static_cast<std::size_t>(mid)]);
    return out;
}

// The last argument of the direct calls chooses the order: true gives first-order elements on a
// second-order host (S4R, B31), false gives elements of the host's own order (S8R, B32).
TEST(GmeReinforcementBuilder, SecondOrderHostsGiveSkinsAndStringersOfTheirOrder) {
    auto mesh = tst_stack::Hex20Column(1);
    const std::vector<int> h = Row(*mesh, 0);
    // Neither 99 is a possible result here, so the checks show that the call has written both
    // outputs.
    unsigned first = 99, made = 99;
    // Faces are counted from 1 in these arrays but from 0 in pick ids. Face 3 here is face 2 of a
    // pick, and face 1 is the bottom that pick id 0 means.
    const unsigned elems[] = {0, 0}, faces[] = {3, 1};
    B().Build2DReinforcement(mesh.get(), elems, faces, 2, first, made, true);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(made, 2u);
    EXPECT_EQ(TypeOf(*mesh, 1), "S4R");
    EXPECT_EQ(Row(*mesh, 1), (std::vector<int>{h[0], h[1], h[5], h[4]}));
    EXPECT_EQ(Row(*mesh, 2), (std::vector<int>{h[3], h[2], h[1], h[0]}));
    B().Build2DReinforcement(mesh.get(), elems, faces, 1, first, made, false);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(TypeOf(*mesh, 3), "S8R");
    EXPECT_EQ(Row(*mesh, 3), (std::vector<int>{h[0], h[1], h[5], h[4], h[8], h[17], h[12], h[16]}));
    // A count of zero is allowed. The first index is then the current number of elements, 1 + 2 +
    // 1 = 4, and the number made is 0.
    B().Build2DReinforcement(mesh.get(), elems, faces, 0, first, made, false);
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(made, 0u);

    // A picked edge: face 2 (0-based) edge 1 runs from node 1 to node 5 with mid-side node 17.
    gme_ReinforcementData data(16);
    // Edge ids are element * 32 + face * 4 + edge, with face and edge counted from 0, so this one
    // is 9.
    EXPECT_TRUE(B().BuildReinforcements(mesh.get(), Ids({0 * 32 + 2 * 4 + 1}), gdy_COMPHIT_ELEMENT_EDGES, 3, &data));
    EXPECT_EQ(TypeOf(*mesh, 4), "B32");
    EXPECT_EQ(EndsThenMid(*mesh, 4), (std::vector<int>{h[1], h[5], h[17]}));
    EXPECT_EQ(Indices(data.GetReinforcement(0)), (std::vector<unsigned>{4}));

    // Edge tables: hexahedron edge 10, and stringers along it.
    EXPECT_EQ(B::GetElemEdgeNodes(mesh->GetElementData(), 0, 10, 2), (std::vector<int>{h[1], h[5], h[17]}));
    // The last argument is the order: 1 leaves out the mid-side node that order 2 puts after the
    // two ends.
    EXPECT_EQ(B::GetElemEdgeNodes(mesh->GetElementData(), 0, 10, 1), (std::vector<int>{h[1], h[5]}));
    const unsigned edge10[] = {10};
    B().Build1DReinforcement(mesh.get(), elems, edge10, 1, first, false);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(EndsThenMid(*mesh, 5), (std::vector<int>{h[1], h[5], h[17]}));
    B().Build1DReinforcement(mesh.get(), elems, edge10, 1, first, true);
    EXPECT_EQ(TypeOf(*mesh, 6), "B31");

    // A chain through five nodes on a second-order host: corners, then mid-side nodes.
    auto u = [&](int i) { return static_cast<unsigned>(h[static_cast<std::size_t>(i)]); };
    // Two three-node elements need three corners and two mid-side nodes. The k-th mid-side node
    // belongs between corners k and k + 1, so 8 goes with 0-1 and 9 with 1-2.
    const unsigned chain[] = {u(0), u(1), u(2), u(8), u(9)};
    B().Build1DReinforcement(mesh.get(), chain, 5, 0, first, 2, false);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(EndsThenMid(*mesh, 7), (std::vector<int>{h[0], h[1], h[8]}));
    EXPECT_EQ(EndsThenMid(*mesh, 8), (std::vector<int>{h[1], h[2], h[9]}));
}

TEST(GmeReinforcementBuilder, WedgeEdgeTableAndGasketWedgeFaceOutsideTheTable) {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    auto wedge = tst_GmeMesh(xyz, {{"C3D6", {0, 1, 2, 3, 4, 5}}});
    EXPECT_EQ(B::GetElemEdgeNodes(wedge->GetElementData(), 0, 2, 1), (std::vector<int>{1, 2}));
    std::vector<float> xyz12;
    // Two levels of six points each, at z = 0 and z = 1.
    for (int i = 0; i < 12; ++i) xyz12.insert(xyz12.end(), {float(i % 3), float(i / 3 % 2), float(i / 6)});
    auto gk = tst_GmeMesh(xyz12, {{"GK3D12M", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
    gme_ReinforcementData data(16);
    try {
        // Id 6 stands for face 6 of element 0, and a wedge has just five faces.
        B().BuildReinforcements(gk.get(), Ids({0 * 8 + 6}), gdy_COMPHIT_ELEMENT_FACES, 1, &data);
        // Without this line the test would pass when nothing is thrown, since the message is
        // compared only in the handler.
        FAIL() << "no exception";
    } catch (const nex_TextException& e) {
        // The complete text is compared, so a change of wording in the builder has to be made here
        // as well.
        EXPECT_EQ(std::string(e.AsString().c_str()), "Error: skin mesh creation failed");
    }
    // Face 2 (top) of the gasket wedge: six nodes from the gasket table.
    EXPECT_EQ(B::GetFaceNodes(gk->GetElementData().GetClass(0), 0, 2), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    // The 18-node gasket hexahedron: its faces come from its own shape and stay inside its row.
    std::vector<float> xyz18;
    std::vector<int> row18;
    for (int i = 0; i < 18; ++i) xyz18.insert(xyz18.end(), {float(i % 3), float(i / 3 % 3), float(i / 9)}), row18.push_back(i);
    auto gk18 = tst_GmeMesh(xyz18, {{"GK3D18", row18}});
    const bme_ElementClass* c18 = gk18->GetElementData().GetClass(0);
    for (unsigned f = 1; f <= 6; ++f) {
        const std::vector<int> nodes = B::GetFaceNodes(c18, 0, f);
        int expect[shp_Topology::kMaxNodes];
        // The builder counts faces from 1 and the shape from 0, hence the minus one. The return
        // value is the number of entries filled in the buffer, and only that part is compared.
        const int n = c18->GetShape()->FaceConnectivity(c18->GetElemConnectivity(0), static_cast<int>(f) - 1, expect);
        EXPECT_EQ(nodes, std::vector<int>(expect, expect + n)) << f;
    }
}

TEST(GmeReinforcementBuilder, NoTypeNameMakesNoClassAndNoRecord) {
    // Second-order stringers have no axisymmetric type.
    std::vector<float> xyz;
    for (int i = 0; i < 8; ++i) xyz.insert(xyz.end(), {float(i % 3), float(i / 3), 0.f});
    auto mesh = tst_GmeMesh(xyz, {{"CAX8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    gme_ReinforcementData data(16);
    // Id 1 is edge 1 of the element's single face.
    EXPECT_FALSE(B().BuildReinforcements(mesh.get(), Ids({0 * 32 + 0 * 4 + 1}), gdy_COMPHIT_ELEMENT_EDGES, 1, &data));
    // Both counts must be unchanged: a class appended before the type name was known would stay in
    // the mesh with no record pointing to it.
    EXPECT_EQ(mesh->GetNumElems(), 1u);
    EXPECT_EQ(data.GetNumReinforcements(), 0u);
    // The whole element picked: an axisymmetric 8-node skin.
    EXPECT_TRUE(B().BuildReinforcements(mesh.get(), Ids({0}), gdy_COMPHIT_ELEMENTS, 1, &data));
    // For whole elements the id is the plain element index. A planar host yields a skin of its own
    // type here, in contrast to the whole solids refused in the first test.
    EXPECT_EQ(TypeOf(*mesh, 1), "CAX8R");
}

TEST(GmeReinforcementBuilder, RemovalDeletesReinforcementElementsAndTheirOwnNodes) {
    // Two hexahedra; a skin on their shared top and a stringer reaching a node of its own.
    auto mesh = tst_stack::HexBlock(2, 1, 1, [](unsigned) { return 1u; });
    auto* data = new gme_ReinforcementData(16);
    // Attaching the list matters because RemoveReinforcements receives only the mesh and finds the
    // records through it.
    mesh->SetReinforcements(data);
    // Ids 1 and 9 are face 1, the top, of elements 0 and 1. The skins become elements 2 and 3.
    ASSERT_TRUE(B().BuildReinforcements(mesh.get(), Ids({1, 9}), gdy_COMPHIT_ELEMENT_FACES, 4, data));
    const unsigned nodesBefore = mesh->GetNumNodes();
    omi_BlkBitVect elems, nodes;
    B().RemoveReinforcements(mesh.get(), elems, nodes);
    // The marks use the indices from before the removal: bits 2 and 3 are set although the mesh
    // now ends at element 1.
    EXPECT_EQ(elems.Count(), 2);
    EXPECT_TRUE(elems.Test(2) && elems.Test(3));
    EXPECT_EQ(nodes.Count(), 0);  // the skins share every node with the hexahedra
    EXPECT_EQ(mesh->GetNumElems(), 2u);
    EXPECT_EQ(mesh->GetNumNodes(), nodesBefore);
    EXPECT_EQ(mesh->Reinforcements()->GetNumReinforcements(), 0u);

    // A stringer on a node no other element uses.
    std::vector<float> xyz = tst_UnitCube();
    xyz.insert(xyz.end(), {3, 3, 3});
    // The line element joins node 6, a corner of the hexahedron, to the extra node 8. Removing it
    // must keep node 6 and drop node 8, which leaves 8 of the 9 nodes.
    auto m2 = tst_GmeMesh(xyz, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}, {"B31", {6, 8}}});
    auto* d2 = new gme_ReinforcementData(16);
    const unsigned idx[] = {1};
    // The record is made by hand here: id 2 with one element, index 1.
    d2->AppendReinforcement(new gme_Reinforcement(2, 1, idx));
    m2->SetReinforcements(d2);
    // The same bit vectors are passed again. The counts of 1 below hold only if the marks for
    // elements 2 and 3 from the first call have been cleared.
    B().RemoveReinforcements(m2.get(), elems, nodes);
    EXPECT_EQ(elems.Count(), 1);
    EXPECT_EQ(nodes.Count(), 1);
    EXPECT_TRUE(nodes.Test(8));
    EXPECT_EQ(m2->GetNumElems(), 1u);
    EXPECT_EQ(m2->GetNumNodes(), 8u);
    EXPECT_EQ(m2->Reinforcements()->GetNumReinforcements(), 0u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
