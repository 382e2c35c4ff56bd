// Deletions of the mesh modifier and the questions asked before them.
#include <gtest/gtest.h>

#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Checks gme_MeshModifier on small hand-built meshes: which nodes or elements a deletion would
// drag along, which elements are duplicates, and what the deletions leave behind. Picks are built
// by Hit and answers come back in a cow_List, compared through Vec. RecordingMesh notes the time
// stamps at each store of regeneration data, so a test can tell that a deletion stored once,
// before it moved a stamp, and that a refused one stored nothing. Reinforcements set by
// AddReinforcement hold element indices, which have to follow the renumbering and are read back by
// RnfElements.
std::vector<int> Vec(const cow_List<int>& l) { return std::vector<int>(l.begin(), l.end()); }

cow_List<int> List(std::initializer_list<int> v) { return cow_List<int>(v); }

gdy_BitVecCompHit Hit(gdy_CompHitType kind, std::initializer_list<int> indices) {
    gdy_BitVecCompHit h(gdy_HITREC_MESH, kind, gdy_SURF_NONE, 7u);
    for (int i : indices) h.AddHit(i, 0, 0, 0, 0);
    return h;
}

// A mesh that records, at each regeneration-data store, the two deletion stamps.
class RecordingMesh : public gme_Mesh {
public:
    using gme_Mesh::gme_Mesh;
    void StoreRegenerationData() override {
        // The stamps are read at the moment of the store, so comparing them with values taken
        // before the deletion proves the order. The base class version is not called.
        stores.push_back({GetMeshTimeStamp(2), GetMeshTimeStamp(4)});
    }
    // One pair per store: first is stamp 2, which moves when nodes are deleted, second is stamp 4,
    // which moves when elements are.
    std::vector<std::pair<double, double>> stores;
};

std::unique_ptr<RecordingMesh> Recording(const std::vector<float>& xyz, const std::vector<tst_ClassSpec>& specs) {
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    auto classes = tst_MakeClasses(specs);
    return std::make_unique<RecordingMesh>(0u, static_cast<unsigned>(xyz.size() / 3), coords,
                                           static_cast<unsigned>(classes.size()), classes.data(), bme_MESH_ORPHAN, 3u,
                                           nullptr);
}

// Five triangles over a strip of seven nodes: element k uses nodes k, k+1, k+2.
std::vector<float> Strip(int nodes) {
    std::vector<float> p;
    // Integer division puts the nodes in a zigzag between two rows: node 4 at (2, 0, 0), node 5 at
    // (2, 1, 0). Three nodes in a row therefore form a proper triangle.
    for (int i = 0; i < nodes; ++i) p.insert(p.end(), {static_cast<float>(i / 2), static_cast<float>(i % 2), 0});
    return p;
}

void AddReinforcement(gme_Mesh& m, unsigned id, std::vector<unsigned> elements) {
    // Nothing here deletes the two objects made with new; they are passed on by raw pointer, the
    // reinforcement to data and data to the mesh.
    auto* data = new gme_ReinforcementData();
    data->AppendReinforcement(new gme_Reinforcement(id, static_cast<unsigned>(elements.size()), elements.data()));
    m.SetReinforcements(data);
}

// Looks the reinforcement up anew and copies its indices, so call it again after each deletion.
// Reinforcement r must exist.
std::vector<unsigned> RnfElements(const gme_Mesh& m, unsigned r = 0) {
    const gme_Reinforcement* rf = m.Reinforcements()->GetReinforcement(r);
    return std::vector<unsigned>(rf->GetElementIndices(), rf->GetElementIndices() + rf->GetNumElements());
}

TEST(GmeMeshModifier, UnreferencedNodesAndAssociatedElements) {
    // One quadrilateral over nodes 0..3 and a free node 4.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 0}, {{"S4R", {0, 1, 2, 3}}});
    gme_MeshModifier mod(mesh.get());
    cow_List<int> out;
    gdy_BitVecCompHit corner = Hit(gdy_COMPHIT_NODES, {2});
    // Deleting node 2 takes the quadrilateral with it, which leaves its other corners 0, 1 and 3
    // without an element. The return value is the length of the list.
    EXPECT_EQ(mod.GetUnreferencedNodesAfterNodeDeletion(corner, out), 3);
    EXPECT_EQ(Vec(out), (std::vector<int>{0, 1, 3}));
    gdy_BitVecCompHit free = Hit(gdy_COMPHIT_NODES, {4});
    // Node 4 has no element, so nothing is freed, and the 0, 1, 3 of the call before must be gone
    // from the list.
    EXPECT_EQ(mod.GetUnreferencedNodesAfterNodeDeletion(free, out), 0);
    EXPECT_TRUE(out.IsEmpty());

    cow_List<int> kept = List({42});
    gdy_BitVecCompHit none = Hit(gdy_COMPHIT_ELEMENTS, {});
    // An empty element pick leaves the caller's list alone: 42 survives and the count returned is
    // that of the list as it stands.
    EXPECT_EQ(mod.GetUnreferencedNodesAfterElementDeletion(none, kept), 1);
    EXPECT_EQ(Vec(kept), (std::vector<int>{42}));

    // Strip of triangles: deleting element 2 frees nothing; deleting 0 frees node 0.
    auto strip = tst_GmeMesh(Strip(7), {{"S3", {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6}}});
    gme_MeshModifier smod(strip.get());
    // Given out of order on purpose; the answer is ascending. Node 1 is not freed, because element
    // 1 still uses it.
    gdy_BitVecCompHit e = Hit(gdy_COMPHIT_ELEMENTS, {4, 0});
    EXPECT_EQ(smod.GetUnreferencedNodesAfterElementDeletion(e, out), 2);
    EXPECT_EQ(Vec(out), (std::vector<int>{0, 6}));
    gdy_BitVecCompHit n = Hit(gdy_COMPHIT_NODES, {5, 2});
    EXPECT_EQ(smod.GetAssociatedElements(n, out), 5);
    EXPECT_EQ(Vec(out), (std::vector<int>{0, 1, 2, 3, 4}));
    // Element 4 is reached through both nodes but is listed once.
    gdy_BitVecCompHit n6 = Hit(gdy_COMPHIT_NODES, {6, 5});
    EXPECT_EQ(smod.GetAssociatedElements(n6, out), 2);
    EXPECT_EQ(Vec(out), (std::vector<int>{3, 4}));
}

TEST(GmeMeshModifier, DuplicateElements) {
    // Elements 0 and 1 have the same three nodes in rotated order, so the comparison cannot depend
    // on the starting node. Quadrilateral 3 has the same distinct nodes but is of another class.
    auto mesh = tst_GmeMesh(Strip(5), {{"S3", {1, 2, 3, 3, 1, 2, 2, 3, 4}}, {"S4R", {1, 2, 3, 3}}});
    gme_MeshModifier mod(mesh.get());
    // Preset to 99 so that an entry left unwritten would show.
    std::vector<unsigned> groups(4, 99);
    bme_FEMElemList dups(mesh.get());
    mod.IdentifyDuplicateElements(groups.data(), dups);
    EXPECT_EQ(dups.Count(), 1u);
    // Only the later copy is marked; element 0, the first of its group, stays.
    EXPECT_TRUE(dups.Test(1));
    EXPECT_EQ(groups, (std::vector<unsigned>{0, 0, 1, 2}));  // the quadrilateral is no duplicate

    AddReinforcement(*mesh, 5, {0, 2, 3});
    mod.RemoveDuplicateElements(groups.data());
    ASSERT_EQ(mesh->GetNumElems(), 3u);
    EXPECT_EQ(mesh->GetElementData().GetElemConnectivity(1)[0], 2);  // old element 2
    // With element 1 gone, 2 becomes 1 and 3 becomes 2, so {0, 2, 3} turns into {0, 1, 2}.
    EXPECT_EQ(RnfElements(*mesh), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(mesh->Reinforcements()->GetReinforcement(0)->GetRnfId(), 5u);
}

TEST(GmeMeshModifier, DeleteElementsRenumbersReinforcements) {
    auto mesh = Recording(Strip(7), {{"S3", {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6}}});
    AddReinforcement(*mesh, 9, {1, 2, 4});
    const double before4 = mesh->GetMeshTimeStamp(4);
    gme_MeshModifier mod(mesh.get());
    // Index 7 is outside the five elements and is ignored, while element 2 still goes.
    mod.DeleteElements(List({2, 7}));
    ASSERT_EQ(mesh->GetNumElems(), 4u);
    EXPECT_EQ(mesh->GetElementData().GetElemConnectivity(2)[0], 3);
    // Of {1, 2, 4}, element 2 is dropped, 1 keeps its number and 4 moves down to 3.
    EXPECT_EQ(RnfElements(*mesh), (std::vector<unsigned>{1, 3}));
    EXPECT_EQ(mesh->Reinforcements()->GetReinforcement(0)->GetRnfId(), 9u);
    ASSERT_EQ(mesh->stores.size(), 1u);
    EXPECT_EQ(mesh->stores[0].second, before4);  // stored before the stamp
    EXPECT_GT(mesh->GetMeshTimeStamp(4), before4);

    // Nothing for empty lists and indices outside the mesh.
    mod.DeleteElements(List({}));
    // Four elements are left, so 4 is the first index past the end.
    mod.DeleteElements(List({4, 100, -1}));
    EXPECT_EQ(mesh->GetNumElems(), 4u);
    EXPECT_EQ(mesh->stores.size(), 1u);

    mod.DeleteElements(List({0, 1, 2, 3}));
    EXPECT_EQ(mesh->GetNumElems(), 0u);
    // A reinforcement with no element left is removed itself, not kept empty.
    EXPECT_EQ(mesh->Reinforcements()->GetNumReinforcements(), 0u);
}

TEST(GmeMeshModifier, DeleteNodesKeepsTheMap) {
    // Five nodes; one triangle over nodes 0, 2, 4.
    auto mesh = Recording(Strip(5), {{"S3", {0, 2, 4}}});
    gme_MeshModifier mod(mesh.get());
    EXPECT_EQ(mod.GetNodeMap(), nullptr);
    const double before2 = mesh->GetMeshTimeStamp(2);
    mod.DeleteNodes(List({3, 1}), true);
    ASSERT_NE(mod.GetNodeMap(), nullptr);
    // Indexed by old node number: the entry is the new number, or -1 for a deleted node. Old node
    // 4 becomes 2, since 1 and 3 before it are gone.
    EXPECT_EQ(std::vector<int>(mod.GetNodeMap(), mod.GetNodeMap() + 5), (std::vector<int>{0, -1, 1, -1, 2}));
    EXPECT_EQ(mesh->GetNumNodes(), 3u);
    EXPECT_EQ(Vec(cow_List<int>().SetFromArray(mesh->GetElementData().GetElemConnectivity(0), 3)),
              (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(mesh->stores.size(), 1u);
    EXPECT_EQ(mesh->stores[0].first, before2);
    EXPECT_GT(mesh->GetMeshTimeStamp(2), before2);

    // Nodes that are not nodes of the mesh change nothing.
    mod.DeleteNodes(List({17}), true);
    mod.DeleteNodes(List({}), true);
    EXPECT_EQ(mesh->GetNumNodes(), 3u);
    EXPECT_EQ(mesh->stores.size(), 1u);
}

TEST(GmeMeshModifier, NodesInUseAreRefused) {
    auto mesh = Recording(Strip(5), {{"S3", {0, 1, 2, 2, 3, 4}}});
    gme_MeshModifier mod(mesh.get());
    // Both triangles use node 2. The refusal has to come before the store and before the first
    // change, which the checks below confirm.
    EXPECT_THROW(mod.DeleteNodes(List({2}), true), nex_TextException);
    EXPECT_EQ(mesh->GetNumNodes(), 5u);
    EXPECT_TRUE(mesh->stores.empty());
    // Element 1 uses node 2 as well, but only element 0 is listed.
    EXPECT_THROW(mod.DeleteNodesWithAssociatedElements(List({2}), List({0})), nex_TextException);
    EXPECT_EQ(mesh->GetNumNodes(), 5u);
    EXPECT_EQ(mesh->GetNumElems(), 2u);
    EXPECT_TRUE(mesh->stores.empty());

    // Without renumbering the caller takes care of the connectivity (the conversions' use).
    auto other = tst_GmeMesh(Strip(5), {{"S3", {0, 1, 2}}});
    gme_MeshModifier omod(other.get());
    // Node 4 is unused and the last one, so the triangle's entries stay valid without renumbering.
    omod.DeleteNodes(List({4}), false);
    EXPECT_EQ(other->GetNumNodes(), 4u);
}

TEST(GmeMeshModifier, DeleteNodesWithAssociatedElements) {
    auto mesh = Recording(Strip(7), {{"S3", {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6}}});
    AddReinforcement(*mesh, 3, {0, 4});
    gme_MeshModifier mod(mesh.get());
    gdy_BitVecCompHit picked = Hit(gdy_COMPHIT_NODES, {6});
    cow_List<int> elements;
    // The element list must cover each element that uses the nodes, or the deletion throws; this
    // query supplies it.
    mod.GetAssociatedElements(picked, elements);
    const double before2 = mesh->GetMeshTimeStamp(2), before4 = mesh->GetMeshTimeStamp(4);
    mod.DeleteNodesWithAssociatedElements(List({6}), elements);
    // Unlike DeleteNodes, the combined deletion leaves no map behind.
    EXPECT_EQ(mod.GetNodeMap(), nullptr);
    EXPECT_EQ(mesh->GetNumNodes(), 6u);
    EXPECT_EQ(mesh->GetNumElems(), 4u);
    EXPECT_EQ(RnfElements(*mesh), (std::vector<unsigned>{0}));
    ASSERT_EQ(mesh->stores.size(), 1u);
    // One store covers both deletions, taken while neither stamp had moved.
    EXPECT_EQ(mesh->stores[0], std::make_pair(before2, before4));
    EXPECT_GT(mesh->GetMeshTimeStamp(2), before2);
    EXPECT_GT(mesh->GetMeshTimeStamp(4), before4);
    for (unsigned e = 0; e < mesh->GetNumElems(); ++e)
        for (int k = 0; k < 3; ++k) EXPECT_LT(mesh->GetElementData().GetElemConnectivity(e)[k], 6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
