/*
 * Checks how a mesh is split into connected bodies, and how an ome_Mesh keeps its element size and
 * its regeneration snapshot through saving, copying, transfer and deletion. Small hand-written
 * meshes go in as coordinates and connectivity rows, so the expected node numbers, labels and
 * counts can be worked out by hand. The splitting tests collect their results in a holder that
 * frees the new meshes but spares the input, which may itself be the result. The storage test
 * writes a mesh to a scratch database, loads it again and compares the two. The fixture brings up
 * the gme and ome components before each test and deletes the scratch databases afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_List.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "gme/gme_TestMeshes.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_RegenerationData.h"
#include "ome/impl/ome_Mesh.h"
#include "ome/impl/ome_Utils.h"

namespace CAE_TEST_FILE {

namespace {

// One counter is handed to both components' initialize and finalize calls. Teardown runs in the
// reverse order of setup, so ome is finalized while gme is still up.
class OmeMesh : public ::testing::Test {
protected:
    void SetUp() override {
        gme_initialize(m_Counter);
        ome_initialize(m_Counter);
    }
    void TearDown() override {
        ome_finalize(m_Counter);
        gme_finalize(m_Counter);
        for (const std::string& p : m_Paths) std::filesystem::remove(p);
    }
    // The process id keeps test processes running at the same time apart, but two calls with the
    // same stem in one process give the same path. A file left from an earlier run is removed
    // first, and the path is remembered so that TearDown deletes it even when an assertion ends
    // the test early.
    std::string TempPath(const std::string& stem) {
        const std::string p = ::testing::TempDir() + "cae_ome_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
        std::filesystem::remove(p);
        m_Paths.push_back(p);
        return p;
    }
    int m_Counter = 0;
    std::vector<std::string> m_Paths;
};

// The node count is the number of coordinates divided by three, so xyz must hold whole x, y, z
// triples.
std::unique_ptr<ome_Mesh> MakeOme(const std::vector<float>& xyz, const std::vector<tst_ClassSpec>& specs) {
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    auto classes = tst_MakeClasses(specs);
    return std::make_unique<ome_Mesh>(7u, static_cast<unsigned>(xyz.size() / 3), coords,
                                      static_cast<unsigned>(classes.size()), classes.data(), 3u, nullptr);
}

// Owns the new meshes SplitBodies appended (not the input mesh).
struct Bodies {
    omu_Varray<void*> list;
    // Must be set before the destructor runs: left null, an input mesh found in the list would be
    // deleted here and again by its own unique_ptr.
    const bme_Mesh* input = nullptr;
    ~Bodies() {
        for (void* p : list)
            if (p != input) delete static_cast<bme_Mesh*>(p);
    }
    const bme_Mesh* At(int i) const { return static_cast<const bme_Mesh*>(list.at(i)); }
};

TEST_F(OmeMesh, OneConnectedBodyIsTheInputMeshItself) {
    // Two triangles sharing the edge 1-2 and using all four nodes, so nothing has to be left out
    // or renumbered.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{"S3", {0, 1, 2, 1, 3, 2}}});
    Bodies b;
    b.input = mesh.get();
    EXPECT_EQ(ome_Utils::SplitBodies(mesh.get(), b.list), 1);
    ASSERT_EQ(b.list.length(), 1);
    EXPECT_EQ(b.At(0), mesh.get());
}

TEST_F(OmeMesh, DisjointTetrahedraBecomeTwoOrphanMeshes) {
    // Tetrahedron A on nodes 0, 2, 4, 6 and B on 1, 3, 5, 7 (interleaved node numbers), an isolated
    // node 8 and a lone two-node line on 9-10.
    std::vector<float> xyz;
    // The x coordinate equals the node number, so comparing coordinates below tells which input
    // node each body node came from. Even nodes all have z = 0 and odd ones z = 1, so both
    // tetrahedra are flat: the split expected here follows from shared nodes, not from shape.
    for (int i = 0; i < 11; ++i) {
        xyz.push_back(static_cast<float>(i));
        xyz.push_back(static_cast<float>(i % 3));
        xyz.push_back(static_cast<float>(i % 2));
    }
    auto mesh = tst_GmeMesh(xyz, {{"C3D4", {0, 2, 4, 6, 7, 5, 3, 1}}, {"B31", {9, 10}}});
    Bodies b;
    b.input = mesh.get();
    EXPECT_EQ(ome_Utils::SplitBodies(mesh.get(), b.list), 2);
    ASSERT_EQ(b.list.length(), 2);
    const int expectNodes[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    for (int k = 0; k < 2; ++k) {
        const bme_Mesh* body = b.At(k);
        ASSERT_NE(body, mesh.get());
        EXPECT_EQ(body->DynTypeId(), ome_Mesh::TypeId());
        EXPECT_EQ(body->Tag(), 1000u);
        ASSERT_EQ(body->GetNumNodes(), 4u);
        for (unsigned i = 0; i < 4; ++i) {
            for (int d = 0; d < 3; ++d)
                EXPECT_EQ(body->GetNodeData().Coord(i)[d], mesh->GetNodeData().Coord(expectNodes[k][i])[d]);
            EXPECT_EQ(body->GetNodeData().GetUserNodeLabels()[i], static_cast<int>(i));  // body order
        }
        ASSERT_EQ(body->GetElementData().GetNumClasses(), 1u);
        EXPECT_EQ(std::string(body->GetElementData().GetClass(0)->GetElemType().c_str()), "C3D4");
        // Both tetrahedra sit in one input class, at indices 0 and 1, and each lands in its own
        // body, so the label expected equals k.
        EXPECT_EQ(body->GetElementData().GetElemLabel(0), k);  // index within the input class
    }
    // Second body's element (7, 5, 3, 1) in body numbering.
    const int* row = b.At(1)->GetElementData().GetElemConnectivity(0);
    // Body nodes follow ascending input numbers, so 1, 3, 5, 7 become 0, 1, 2, 3 and the row 7, 5,
    // 3, 1 turns into 3, 2, 1, 0 with its corner order kept.
    EXPECT_EQ((std::vector<int>(row, row + 4)), (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(OmeMesh, ExcludedElementForbidsTheShortcutAndLabelsAreKept) {
    // One body: a quadrilateral and a cohesive element (property bit 100) sharing an edge; a
    // caller's entry already in the list counts in the answer.
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0},
                            {{"S4R", {0, 1, 2, 3}, {41}}, {"COH2D4", {1, 4, 5, 2}, {42}}});
    mesh->GetNodeDataToModify().SetUserNodeLabels(cow_List<int>{10, 11, 12, 13, 14, 15});
    Bodies b;
    b.input = mesh.get();
    // The list takes ownership of this placeholder: it is not the input, so the destructor of
    // Bodies deletes it. The returned 2 is thus the length of the list, and the one new body is at
    // index 1.
    b.list.append(new ome_Mesh());
    EXPECT_EQ(ome_Utils::SplitBodies(mesh.get(), b.list), 2);
    ASSERT_EQ(b.list.length(), 2);
    const bme_Mesh* body = b.At(1);
    ASSERT_NE(body, mesh.get());
    EXPECT_EQ(body->GetNumNodes(), 6u);
    EXPECT_EQ(body->GetNodeData().GetUserNodeLabels()[5], 15);
    EXPECT_EQ(body->GetElementData().GetNumClasses(), 2u);
    // Element index 1 runs on across classes: the quadrilateral is 0 and the element of the second
    // class is 1.
    EXPECT_EQ(body->GetElementData().GetElemLabel(1), 42);

    // Alone (empty list) the same mesh is still rebuilt: the excluded element keeps the body's
    // element count above the counted ones.
    Bodies alone;
    alone.input = mesh.get();
    EXPECT_EQ(ome_Utils::SplitBodies(mesh.get(), alone.list), 1);
    // A count of one does not mean the input was handed back; callers have to compare pointers
    // before deciding who frees the result.
    EXPECT_NE(alone.At(0), mesh.get());
}

TEST_F(OmeMesh, NewReadAndCopiedElementSize) {
    ome_Mesh fresh;
    EXPECT_EQ(fresh.PartElemSize(), -1.0);
    EXPECT_EQ(fresh.DynTypeId(), 0x033D0003u);
    auto mesh = MakeOme({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"S3", {0, 1, 2}, {5}}});
    mesh->SetPartElemSize(2.5);
    // Taken before saving, so that the null snapshot after loading shows it was dropped and not
    // merely absent from the start.
    mesh->StoreRegenerationData();
    const std::string path = TempPath("roundtrip");
    bas_Mdb::Create(path)->Save("mesh", *mesh);
    std::unique_ptr<ome_Mesh> back(bas_Mdb::Open(path)->LoadRoot<ome_Mesh>("mesh"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PartElemSize(), 2.5);
    EXPECT_EQ(back->OrphanUid(), mesh->OrphanUid());
    EXPECT_EQ(back->MeshUid(), mesh->MeshUid());
    EXPECT_NE(back->OrphanUid(), back->MeshUid());
    EXPECT_EQ(back->GetNumNodes(), 3u);
    EXPECT_EQ(back->GetElementData().GetElemLabel(0), 5);
    EXPECT_EQ(back->RegenerationData(), nullptr);  // the snapshot is not stored

    // A stored orphan mesh without the element size reads 0.0.
    const std::string bare = TempPath("bare");
    const gme_Mesh& level = *mesh;
    const cls_Uid uid;
    // Writes a record that carries the ome_Mesh type id but holds just the base level. The
    // qualified call to gme_Mesh::DBWrite bypasses virtual dispatch; a plain call would run the
    // override of the derived class, if it has one, and could store the element size too.
    bas_Mdb::Create(bare)->Save({bas_Mdb::RootWrite{"mesh", [&](const cls_WriteVisitor& v) {
                                                       if (!v.StartWrite(ome_Mesh::TypeId(), uid)) return;
                                                       cls_WriteVisitor base(v, gme_Mesh::TypeId());
                                                       level.gme_Mesh::DBWrite(base);
                                                   }}});
    std::unique_ptr<ome_Mesh> zero(bas_Mdb::Open(bare)->LoadRoot<ome_Mesh>("mesh"));
    ASSERT_NE(zero, nullptr);
    // Differs from the -1.0 of a newly constructed mesh, so the two cases can be told apart.
    EXPECT_EQ(zero->PartElemSize(), 0.0);

    // Metadata and type table of component 829.
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(ome_Mesh::TypeId());
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->Version(), 800u);
    EXPECT_EQ(md->BaseTypeId(), gme_Mesh::TypeId());
    ASSERT_EQ(md->Attributes().size(), 1u);
    EXPECT_EQ(md->Attributes()[0].type, 10);
    EXPECT_EQ(std::string(typ_ArchCompTable::ClassName(ome_Mesh::TypeId())), "ome_Mesh");
}

TEST_F(OmeMesh, RegenerationSnapshotLife) {
    ome_Mesh empty;
    // With no nodes or elements there is nothing to record, and the call leaves the pointer null.
    empty.StoreRegenerationData();
    EXPECT_EQ(empty.RegenerationData(), nullptr);

    auto mesh = MakeOme({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{"S3", {0, 1, 2, 1, 3, 2}, {7, 8}}});
    mesh->StoreRegenerationData();
    const gme_RegenerationData* first = mesh->RegenerationData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NodeCount(), 4u);
    // Labels 7 and 8 belong to elements 0 and 1, so looking up label 8 gives index 1.
    EXPECT_EQ(first->ElemIndexFromLabel(8), 1);
    // The mesh now has five nodes. A second store that replaced the snapshot would report 5, while
    // the kept one still reports 4.
    mesh->GetNodeDataToModify().AppendNode(5, 5, 5);
    mesh->StoreRegenerationData();
    EXPECT_EQ(mesh->RegenerationData(), first);  // the first snapshot stays
    EXPECT_EQ(mesh->RegenerationData()->NodeCount(), 4u);

    std::unique_ptr<ome_Mesh> copy(static_cast<ome_Mesh*>(mesh->Clone()));
    ASSERT_NE(copy->RegenerationData(), nullptr);
    EXPECT_NE(copy->RegenerationData(), first);  // deep copy
    EXPECT_EQ(copy->RegenerationData()->ElemIndexFromLabel(7), 0);
    EXPECT_EQ(copy->OrphanUid(), mesh->OrphanUid());

    ome_Mesh after;
    // A null source is accepted and leaves the target without a snapshot.
    after.TransferRegenerationData(nullptr);
    EXPECT_EQ(after.RegenerationData(), nullptr);
    after.TransferRegenerationData(mesh.get());
    // The transfer moves the very same object, so the pointer is unchanged and the source ends up
    // with none; were both to keep it, two meshes would claim one snapshot.
    EXPECT_EQ(after.RegenerationData(), first);
    EXPECT_EQ(mesh->RegenerationData(), nullptr);
    // Clearing a mesh whose snapshot has already been moved away has to be harmless.
    mesh->ClearRegenerationData();
}

TEST_F(OmeMesh, ModifierDeletionStoresTheSnapshotFirst) {
    auto mesh = MakeOme({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{"S3", {0, 1, 2, 1, 3, 2}}});
    // Shows that no snapshot exists yet, so the one found after the deletion must come from the
    // modifier.
    ASSERT_EQ(mesh->RegenerationData(), nullptr);
    gme_MeshModifier(mesh.get()).DeleteElements(cow_List<int>{1});
    ASSERT_NE(mesh->RegenerationData(), nullptr);
    EXPECT_EQ(mesh->RegenerationData()->ElementCount(), 2u);  // taken before the deletion
    EXPECT_EQ(mesh->GetNumElems(), 1u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
