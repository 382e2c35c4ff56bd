#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_CommandTable.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes_TestSupport.h"

namespace CAE_TEST_FILE {

namespace {

// An undo step of a given size that records nothing.
class tst_Undo : public gme_MeshUndoObject {
public:
    explicit tst_Undo(unsigned key) : gme_MeshUndoObject(atr_String("step"), key) {}
    double CacheSize() const override { return 1.0; }
};

class MesMeshAccess : public MesTest {
protected:
    void SetUp() override {
        MesTest::SetUp();
        gme_MeshUndoStack::Instance().EnableCache(true);
        gme_MeshUndoStack::Instance().SetMaxCacheSize(100.0f);
    }
    void Post(unsigned key, const gme_Mesh* mesh = nullptr) {
        ASSERT_TRUE(gme_MeshUndoStack::Instance().Post(new tst_Undo(key), &m_List, mesh));
    }
    int Entries(unsigned key) const {
        const gme_MeshUndoStack& s = gme_MeshUndoStack::Instance();
        int n = 0;
        for (int i = 0; i < s.NumEntries(); ++i) n += s.Entry(i)->Key() == key && s.EntryFeatureList(i) == &m_List;
        return n;
    }
    unsigned Generation(unsigned id) const { return ftr_CommandTable::Instance().MeshSetGeneration(&m_List, id); }

    ftr_FeatureList m_List;
};

TEST_F(MesMeshAccess, GetMeshHandsOutOnlyAnOwnedMesh) {
    mes_EvaluatedMesh* owner = AddEvaluatedMesh(m_List, 7);
    auto* mesh = new tst_PartMesh(bme_MESH_ORPHAN);
    owner->SetNativeMesh(mesh, &m_List);
    m_List.EvaluatedRep().SetData(8, owner->Copy(m_List, true, 8));

    EXPECT_EQ(mes_GetMesh(m_List, 7), mesh);
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 1.0);
    EXPECT_EQ(mes_GetMesh(m_List, 8), nullptr);  // shared: not for change
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 2.0);
    EXPECT_EQ(mes_ConstGetMesh(m_List, 8), mesh);
    EXPECT_TRUE(mes_MeshExists(m_List, 8));
    EXPECT_EQ(mes_GetMesh(m_List, 9), nullptr);  // no evaluated mesh
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 3.0);
    EXPECT_EQ(mes_ConstGetEvaluatedMesh(m_List, 7), owner);
    EXPECT_EQ(mes_ConstGetEvaluatedMesh(m_List, 9), nullptr);
    // The feature list's own mesh access goes through the evaluated mesh.
    EXPECT_EQ(m_List.GetMesh(8), nullptr);
    EXPECT_EQ(m_List.ConstGetMesh(8), mesh);
}

TEST_F(MesMeshAccess, SetMeshKeepsUndoSetsAndStampsInStep) {
    AddEvaluatedMesh(m_List, 7);
    AddEvaluatedMesh(m_List, 8);
    Post(7);
    Post(8);
    auto* first = new tst_PartMesh(bme_MESH_ORPHAN);
    mes_SetMesh(m_List, 7, first);
    EXPECT_EQ(mes_ConstGetMesh(m_List, 7), first);
    EXPECT_EQ(Entries(7), 0);  // replaced without undo: the part's steps go
    EXPECT_EQ(Entries(8), 1);
    EXPECT_EQ(Generation(7), 0u);  // a mesh was given: the sets stay
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 1.0);
    EXPECT_EQ(m_List.InstanceTimeStamp(7, mes_MeshTimeStampKind), 1.0);

    // A null mesh on an instance with a mesh invalidates its sets and leaves it without one.
    mes_SetMesh(m_List, 7, nullptr);
    EXPECT_FALSE(mes_MeshExists(m_List, 7));
    EXPECT_EQ(mes_ConstGetMesh(m_List, 7), nullptr);
    EXPECT_EQ(Generation(7), 1u);
    EXPECT_EQ(m_List.InstanceTimeStamp(7, mes_MeshTimeStampKind), 2.0);
    // ... and on one without a mesh only the time stamps change.
    mes_SetMesh(m_List, 7, nullptr);
    EXPECT_EQ(Generation(7), 1u);
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 3.0);
    EXPECT_EQ(m_List.InstanceTimeStamp(7, mes_MeshTimeStampKind), 3.0);

    // Without an evaluated mesh nothing is stored; the undo steps still go and the mesh is
    // not lost.
    Post(9);
    const int meshes = gme_Mesh::GetTotalNumberOfMeshesInSession();
    mes_SetMesh(m_List, 9, new tst_PartMesh(bme_MESH_ORPHAN));
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), meshes);
    EXPECT_EQ(Entries(9), 0);
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 3.0);
    EXPECT_EQ(mes_ConstGetMesh(m_List, 9), nullptr);
}

TEST_F(MesMeshAccess, SetMeshWithUndoPostsTheWrappersStep) {
    AddEvaluatedMesh(m_List, 7);
    Post(7);
    auto* mesh = new tst_PartMesh(bme_MESH_ORPHAN);
    auto* step = new tst_Undo(7);
    gme_MeshUndoWrapper wrapper(step);
    mes_SetMesh(m_List, 7, mesh, wrapper);
    EXPECT_TRUE(wrapper.IsEmpty());
    EXPECT_EQ(Entries(7), 2);  // nothing cleared: the edit can be undone
    EXPECT_EQ(gme_MeshUndoStack::Instance().Entry(0), step);
    EXPECT_EQ(gme_MeshUndoStack::Instance().EntryMesh(0), mesh);
    EXPECT_EQ(mes_ConstGetMesh(m_List, 7), mesh);
    EXPECT_EQ(m_List.InstanceTimeStamp(7, mes_MeshTimeStampKind), 1.0);
    // An empty wrapper posts nothing and still stores the mesh.
    gme_MeshUndoWrapper empty;
    auto* next = new tst_PartMesh(bme_MESH_ORPHAN);
    mes_SetMesh(m_List, 7, next, empty);
    EXPECT_EQ(mes_ConstGetMesh(m_List, 7), next);
    // The replaced mesh went, and with it the steps that recorded it.
    EXPECT_EQ(Entries(7), 0);
}

TEST_F(MesMeshAccess, DeleteMesh) {
    AddEvaluatedMesh(m_List, 7);
    Post(7);
    // Without a mesh nothing changes, not even the undo stack.
    mes_DeleteMesh(m_List, 7);
    EXPECT_EQ(Entries(7), 1);
    EXPECT_EQ(Generation(7), 0u);
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 0.0);

    gme_MeshUndoWrapper wrapper(new tst_Undo(7));
    mes_SetMesh(m_List, 7, new tst_PartMesh(bme_MESH_ORPHAN), wrapper);
    ASSERT_EQ(Entries(7), 2);
    mes_DeleteMesh(m_List, 7);
    EXPECT_FALSE(mes_MeshExists(m_List, 7));
    EXPECT_EQ(Entries(7), 0);
    EXPECT_EQ(Generation(7), 1u);
    EXPECT_EQ(m_List.TimeStamp(mes_MeshTimeStampKind), 2.0);
    EXPECT_EQ(m_List.InstanceTimeStamp(7, mes_MeshTimeStampKind), 2.0);
}

// --- spaces and dimensions

// Classes: 0 planar quadrilateral, 1 solid hexahedron, 2 axisymmetric quadrilateral, 3 beam.
std::unique_ptr<gme_Mesh> MixedMesh() {
    std::vector<float> xyz = tst_UnitCube();
    return tst_GmeMesh(xyz, {{"CPS4R", {0, 1, 2, 3}},
                             {"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}},
                             {"CAX4R", {4, 5, 6, 7}},
                             {"B31", {0, 6}}});
}

TEST_F(MesMeshAccess, SpaceAndDimensionOfOneEntity) {
    const auto mesh = MixedMesh();
    struct Case {
        int kind;
        unsigned index;
        int space, dim;
    } cases[] = {
        {bme_NODE, 5, 2, 8},                  // model dimension of class 0 (planar)
        {bme_ELEMENT, 1, 1, 1},               // solid: three-dimensional, solid
        {bme_ELEMENT, 0, 2, 2},               // planar shell
        {bme_ELEMENT, 2, 4, 2},               // axisymmetric
        {bme_ELEMENT, 3, 1, 4},               // a beam in space
        {bme_ELEMENT_FACE, 8 * 1 + 3, 1, 2},  // face 3 of element 1
        {bme_ELEMENT_FACE, 8 * 2 + 0, 4, 2},  // face 0 of element 2
        {bme_ELEMENT_EDGE, 32 * 2 + 1, 4, 4},
        {999, 3, 2, 0},                       // another kind: element 0, no dimension bit
        {bme_ELEMENT, 40, 0, 0},              // no such element
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.index);
        int space = 0, dim = 0;
        mes_UpdateSpaceAndDim(mesh.get(), static_cast<bme_CType>(c.kind), c.index, space, dim);
        EXPECT_EQ(space, c.space);
        EXPECT_EQ(dim, c.dim);
        // Bits are only added.
        space = 64, dim = 64;
        mes_UpdateSpaceAndDim(mesh.get(), static_cast<bme_CType>(c.kind), c.index, space, dim);
        EXPECT_EQ(space, 64 | c.space);
        EXPECT_EQ(dim, 64 | c.dim);
    }
    // A mesh without elements overwrites the bits.
    gme_Mesh empty;
    int space = 6, dim = 7;
    mes_UpdateSpaceAndDim(&empty, bme_ELEMENT, 0, space, dim);
    EXPECT_EQ(space, 1);
    EXPECT_EQ(dim, 8);

    // Through a hit record on the list's mesh of its instance.
    AddEvaluatedMesh(m_List, 7);
    mes_SetMesh(m_List, 7, MixedMesh().release());
    space = dim = 0;
    const bmg_HitRecord onSolid(bme_ELEMENT, 7, 1), elsewhere(bme_ELEMENT, 8, 1);
    mes_UpdateSpaceAndDim(&m_List, &elsewhere, space, dim);
    EXPECT_EQ(space | dim, 0);
    mes_UpdateSpaceAndDim(&m_List, &onSolid, space, dim);
    EXPECT_EQ(space, 1);
    EXPECT_EQ(dim, 1);
}

TEST_F(MesMeshAccess, SpaceAndDimensionOfAPick) {
    AddEvaluatedMesh(m_List, 7);
    m_List.AddInstance(7, bdo_Theory(bdo_SPACE_TWO_D_PLANAR, bdo_ANALYSIS_DEFORMABLE));
    mes_SetMesh(m_List, 7, MixedMesh().release());
    struct Case {
        std::vector<std::pair<gdy_CompHitType, std::vector<int>>> hits;
        unsigned instance;
        int dim;
    } cases[] = {
        {{{gdy_COMPHIT_ELEMENTS, {1, 3}}}, 7, 1 | 4},
        {{{gdy_COMPHIT_NODES, {2}}, {gdy_COMPHIT_ELEMENT_EDGES, {33}}}, 7, 8 | 4},
        {{{gdy_COMPHIT_ELEMENT_FACES, {9}}}, 7, 2},
        {{{gdy_COMPHIT_ELEMENTS, {1}}}, 8, 0},  // no mesh on the instance: skipped
    };
    for (const Case& c : cases) {
        gdy_CompositeHitSet set;
        for (const auto& [type, ids] : c.hits) {
            auto* hit = new gdy_BitVecCompHit(gdy_HITREC_MESH, type, gdy_SURF_NONE, c.instance);
            for (int i : ids) hit->AddHit(i);
            set.AddHit(hit);
        }
        int space = 0, dim = 0;
        mes_UpdateSpaceAndDim(set, m_List, space, dim);
        EXPECT_EQ(dim, c.dim);
        EXPECT_EQ(space, c.instance == 7 ? 2 : 0);  // the instance's theory
    }
}

TEST_F(MesMeshAccess, CornerAndPorePressureNodes) {
    // A 20-node hexahedron (nodes 0..19) and a 10-node tetrahedron (nodes 20..29), a 6-node
    // triangle (30..35) and a 3-node beam (36..38, its middle node second).
    std::vector<float> xyz(39 * 3, 0.0f);
    for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = static_cast<float>(i);
    std::vector<int> hex(20), tet(10), tri(6), beam(3);
    for (int i = 0; i < 20; ++i) hex[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < 10; ++i) tet[static_cast<std::size_t>(i)] = 20 + i;
    for (int i = 0; i < 6; ++i) tri[static_cast<std::size_t>(i)] = 30 + i;
    for (int i = 0; i < 3; ++i) beam[static_cast<std::size_t>(i)] = 36 + i;
    const auto mesh = tst_GmeMesh(xyz, {{"C3D20R", hex}, {"C3D10", tet}, {"CPE6", tri}, {"B32", beam}});
    auto listed = [](const bme_FEMNodeList& l) {
        std::vector<int> out;
        for (std::uint32_t i = 0; i < l.Capacity(); ++i)
            if (l.Test(i)) out.push_back(static_cast<int>(i));
        return out;
    };
    bme_FEMNodeList nodes(mesh.get());
    nodes.Set(12);  // cleared first
    mes_GetCornerNodeIds(nodes);
    EXPECT_EQ(listed(nodes), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 20, 21, 22, 23, 30, 31, 32, 36, 38}));
    mes_GetPorePressureNodeIds(nodes);
    EXPECT_EQ(listed(nodes), (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  20, 21, 22, 23, 24, 25, 26,
                                               27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38}));
}

}  // namespace

}  // namespace CAE_TEST_FILE
