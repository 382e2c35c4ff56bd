/*
 * Exercises how an evaluated mesh holds, shares, copies, displays and stores a native mesh. An
 * owner and its sharers look at one mesh through a common holder, whose use count the tests
 * follow, while other copies get a holder or a mesh of their own. Stored meshes are read on first
 * access, and a part mesh is then re-associated with its feature, which can fail and leave the
 * holder empty. Static counters on the test mesh class record the re-association calls, so tests
 * that check them depend on starting from zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_MeshAdo.h"
#include "app/bmg/bmg_MeshDO.h"
#include "app/cls/cls_Record.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "mes_TestSupport.h"

namespace CAE_TEST_FILE {

namespace {

// The feature list is a fixture member, and gtest builds a new fixture for each test, so features,
// suppression and time stamps set in one test don't reach the next.
class MesEvaluatedMesh : public MesTest {
protected:
    ftr_FeatureList m_List;
};

TEST_F(MesEvaluatedMesh, NewEvaluatedMeshHoldsNothing) {
    mes_EvaluatedMesh e(7);
    EXPECT_EQ(e.InstanceId(), 7u);
    EXPECT_TRUE(e.IsOwner());
    EXPECT_EQ(e.ConstGetNativeMesh(&m_List), nullptr);
    // Access without a feature list has to work too; with no mesh held it gives null just as it
    // does with a list.
    EXPECT_EQ(e.ConstGetNativeMesh(nullptr), nullptr);
    EXPECT_EQ(e.GetOwnedNativeMesh(&m_List), nullptr);
    EXPECT_FALSE(e.HasNativeMesh(0));
    // Having no mesh to update counts as success; false is kept for a re-association that fails,
    // as the stored mesh test shows.
    EXPECT_TRUE(e.UpdateNativeMesh(&m_List));
    EXPECT_TRUE(e.GetMeshBBox(0, 0).IsEmpty());
    gdy_DisplayRep rep;
    gsl_BBox box;
    e.AppendDisplayData(rep, m_List, 7, box, gsl_Matrix());
    e.UpdateDisplayData(rep, m_List, 7);
    EXPECT_EQ(rep.NumDisplayData(), 0);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_STREQ(e.GetTypeAtom().Name(), "mes_EvaluatedData");
    EXPECT_STREQ(e.GetDisplayAtom().Name(), "bmg_DisplayMesh");
    EXPECT_EQ(mes_EvaluatedMesh::Cast(static_cast<ftr_EvaluatedData*>(&e)), &e);
}

TEST_F(MesEvaluatedMesh, SettingClearingAndSharing) {
    // The session count is taken before the first mesh is made, so the comparison at the end shows
    // that both the original and the clone were released, whatever other meshes exist.
    const int before = gme_Mesh::GetTotalNumberOfMeshesInSession();
    auto owner = std::make_unique<mes_EvaluatedMesh>(7);
    auto* mesh = new tst_PartMesh(bme_MESH_ORPHAN);
    // The evaluated mesh takes over the raw pointer, so the test never deletes it. Setting the
    // same pointer again must leave the reference count at 1.
    owner->SetNativeMesh(mesh, &m_List);
    ASSERT_EQ(owner->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(owner->GetOwnedNativeMesh(&m_List), mesh);
    EXPECT_TRUE(owner->HasNativeMesh(0));
    // The mesh it already holds changes nothing (it is neither released nor re-wrapped).
    owner->SetNativeMesh(mesh, &m_List);
    EXPECT_EQ(owner->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(mesh->RefCount(), 1);

    // With the share flag set, the copy joins the owner's holder under its own instance id 8. It
    // can read the mesh, but asking it for an owned mesh gives null.
    std::unique_ptr<mes_EvaluatedMesh> sharer(owner->Copy(m_List, true, 8));
    EXPECT_FALSE(sharer->IsOwner());
    EXPECT_EQ(sharer->InstanceId(), 8u);
    EXPECT_EQ(sharer->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(sharer->GetOwnedNativeMesh(&m_List), nullptr);
    EXPECT_EQ(owner->HolderUseCount(), 2);
    sharer->Rewire(&m_List);  // not an owner: nothing
    EXPECT_EQ(owner->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(tst_PartMesh::s_Rewires, 0);

    // Without the share flag the copy is an owner of a separate mesh with the same content: a
    // different address but the same 8 nodes.
    std::unique_ptr<mes_EvaluatedMesh> clone(owner->Copy(m_List, false, 9));
    EXPECT_TRUE(clone->IsOwner());
    ASSERT_NE(clone->ConstGetNativeMesh(&m_List), nullptr);
    EXPECT_NE(clone->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(clone->ConstGetNativeMesh(&m_List)->GetNumNodes(), 8u);

    // Clearing the sharer leaves the owner's mesh in place.
    sharer->ClearNativeMesh();
    EXPECT_EQ(sharer->ConstGetNativeMesh(&m_List), nullptr);
    EXPECT_FALSE(sharer->HasNativeMesh(0));
    EXPECT_EQ(owner->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(owner->HolderUseCount(), 1);

    // A null mesh drops it; the mesh is released.
    owner->SetNativeMesh(nullptr, &m_List);
    EXPECT_FALSE(owner->HasNativeMesh(0));
    // The clone's mesh is its own and counts in the session total, so it has to go before the
    // total can return to its starting value.
    clone.reset();
    EXPECT_EQ(gme_Mesh::GetTotalNumberOfMeshesInSession(), before);
    // A copy with share of an evaluated mesh without a mesh is empty.
    std::unique_ptr<mes_EvaluatedMesh> empty(owner->Copy(m_List, true, 3));
    EXPECT_FALSE(empty->HasNativeMesh(0));
    EXPECT_TRUE(empty->IsOwner());
}

TEST_F(MesEvaluatedMesh, FeatureKernelCopiesAndDestruction) {
    auto owner = std::make_unique<mes_EvaluatedMesh>(7);
    auto* mesh = new tst_PartMesh(bme_MESH_ORPHAN);
    owner->SetNativeMesh(mesh, &m_List);
    owner->SetTimeStamp(41.5);
    // An owner's copy holds its own pointer to the same mesh object.
    std::unique_ptr<mes_EvaluatedMesh> copy(static_cast<mes_EvaluatedMesh*>(owner->Copy(m_List)));
    EXPECT_TRUE(copy->IsOwner());
    EXPECT_EQ(copy->ConstGetNativeMesh(&m_List), mesh);
    EXPECT_EQ(copy->HolderUseCount(), 1);
    EXPECT_EQ(copy->TimeStamp(), 41.5);
    // A sharer's copy shares the holder.
    std::unique_ptr<mes_EvaluatedMesh> sharer(owner->Copy(m_List, true, 8));
    std::unique_ptr<mes_EvaluatedMesh> second(static_cast<mes_EvaluatedMesh*>(sharer->Copy(m_List)));
    EXPECT_FALSE(second->IsOwner());
    // The three are the owner, the sharer and the sharer's copy; the owner's own copy isn't among
    // them. Destroying the owner brings the count to 2.
    EXPECT_EQ(owner->HolderUseCount(), 3);
    // The owner going away takes the shared pointer's mesh with it; the sharers hold an empty
    // pointer and the copy keeps the mesh.
    owner.reset();
    EXPECT_EQ(sharer->ConstGetNativeMesh(&m_List), nullptr);
    EXPECT_EQ(second->HolderUseCount(), 2);
    EXPECT_EQ(copy->ConstGetNativeMesh(&m_List), mesh);
}

TEST_F(MesEvaluatedMesh, RewireGivesAnOwnerAReassociatedClone) {
    mes_EvaluatedMesh e(12);
    auto* mesh = new tst_PartMesh(bme_MESH_PART);
    e.SetNativeMesh(mesh, &m_List);
    // The counter is read before the rewire because the evaluated mesh then holds a clone in place
    // of this mesh. Afterwards the old pointer is used only for its address.
    const unsigned counter = mesh->GetChangeCounter();
    e.Rewire(&m_List);
    const bme_Mesh* now = e.ConstGetNativeMesh(&m_List);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, static_cast<const bme_Mesh*>(mesh));
    EXPECT_EQ(tst_PartMesh::s_Rewires, 1);
    EXPECT_EQ(tst_PartMesh::s_LastId, 12u);
    EXPECT_EQ(tst_PartMesh::s_Orients, 1);
    EXPECT_EQ(now->GetChangeCounter(), counter + 1);
}

// Each case gives a mesh type, a modelling space and a starting element type, with the type
// expected once the theory is set. For example, S4 on an orphan mesh becomes CPS4R in planar space
// but CAX4R in axisymmetric space.
TEST_F(MesEvaluatedMesh, TheoryGivesOrphanClassesTheirDefaultTypes) {
    struct Case {
        bme_MeshType type;
        bdo_Space space;
        const char* elem;
        const char* expected;
    } cases[] = {
        {bme_MESH_ORPHAN, bdo_SPACE_THREE_D, "C3D8I", "C3D8R"},
        {bme_MESH_ORPHAN, bdo_SPACE_TWO_D_PLANAR, "S4", "CPS4R"},
        {bme_MESH_ORPHAN, bdo_SPACE_AXISYMMETRIC, "S4", "CAX4R"},
        {bme_MESH_PART, bdo_SPACE_THREE_D, "C3D8I", "C3D8I"},  // a part mesh is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elem);
        mes_EvaluatedMesh e(1);
        // The S4 cases need a four-node element, built from the first four cube points. The
        // conditional needs one common pointer type, hence the cast to the base class.
        auto* mesh = c.elem[0] == 'S'
                         ? static_cast<gme_Mesh*>(tst_GmeMesh(tst_UnitCube(), {{c.elem, {0, 1, 2, 3}}}).release())
                         : new tst_PartMesh(c.type, c.elem);
        mesh->SetMeshType(c.type);
        bme_ElemCtrlParams params;
        // A control parameter that differs from the default makes a reset visible: orphan classes
        // must end up with default parameters, and the part mesh must keep the 2.5.
        params.SetReal(1, 2.5);
        mesh->GetElementDataToModify().GetClassToModify(0)->SetElemControlParams(params);
        e.SetNativeMesh(mesh, &m_List);
        e.SetTheoryOnGMs(bdo_Theory(c.space, bdo_ANALYSIS_DEFORMABLE));
        const bme_ElementClass* cls = e.ConstGetNativeMesh(nullptr)->GetElementData().GetClass(0);
        EXPECT_EQ(cls->GetElemType().AsStdString(), c.expected);
        EXPECT_EQ(cls->GetElemControlParams() == bme_ElemCtrlParams(), c.type == bme_MESH_ORPHAN);
    }
}

TEST_F(MesEvaluatedMesh, DisplayDataFollowsSuppressionAndPlacement) {
    mes_EvaluatedMesh e(7);
    e.SetNativeMesh(new tst_PartMesh(bme_MESH_ORPHAN), &m_List);
    const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(10, 0, 0));
    gdy_DisplayRep rep;
    gsl_BBox box;
    // The box starts with one point at -1, so a suppressed feature must leave its maximum at -1.
    // Once shown, the cube spans 10 to 11 in x, which moves the maximum to 11 and leaves the
    // minimum at -1.
    box.Add(gsl_Point(-1, -1, -1));
    m_List.AddFeature(7)->SetSuppressed(true);
    e.AppendDisplayData(rep, m_List, 7, box, shift);
    EXPECT_EQ(rep.NumDisplayData(), 0);
    EXPECT_DOUBLE_EQ(box.Max().X(), -1.0);

    m_List.Get(7)->SetSuppressed(false);
    m_List.UpdateTimeStamp(4);
    m_List.UpdateTimeStamp(4);
    e.AppendDisplayData(rep, m_List, 7, box, shift);
    auto* shown = dynamic_cast<bmg_DisplayMesh*>(rep.GetDisplayData(7));
    ASSERT_NE(shown, nullptr);
    // The display mesh takes its time from the feature list, which was updated twice above, so 2
    // is expected.
    EXPECT_EQ(shown->Time(), 2u);
    ASSERT_NE(shown->GetMeshDO(), nullptr);
    EXPECT_EQ(shown->GetMeshDO()->GetMesh(), e.ConstGetNativeMesh(&m_List));
    EXPECT_DOUBLE_EQ(box.Min().X(), -1.0);
    EXPECT_DOUBLE_EQ(box.Max().X(), 11.0);  // the unit cube moved by 10
    EXPECT_DOUBLE_EQ(e.GetMeshBBox(0, 0).Max().X(), 1.0);  // its own box is untransformed

    const gsl_Matrix placed = gsl_Matrix::Translation(gsl_Vector(0, 3, 0));
    m_List.EvaluatedRep().SetTransform(7, placed);
    e.UpdateDisplayData(rep, m_List, 7);
    // The pointer obtained before the update is read again here, so the update has to change the
    // existing display object in place and not replace it.
    EXPECT_TRUE(shown->GetMeshDO()->GetTransform() == placed);
}

// --- stored evaluated meshes

TEST_F(MesEvaluatedMesh, StoredMeshIsReadOnFirstAccessAndReassociated) {
    const std::string path = TempPath("lazy");
    {
        mes_EvaluatedMesh owner(7);
        owner.SetNativeMesh(new tst_PartMesh(bme_MESH_PART), &m_List);
        // The sharer has the same instance id as the owner, 7, and both are saved in one call so
        // that their common holder is stored as a shared object.
        std::unique_ptr<mes_EvaluatedMesh> sharer(owner.Copy(m_List, true, 7));
        mes_EvaluatedMesh orphan(9);
        orphan.SetNativeMesh(new tst_PartMesh(bme_MESH_ORPHAN), &m_List);
        bas_Mdb::Create(path)->Save({{"owner", [&](const cls_WriteVisitor& v) { owner.DBWrite(v); }},
                                     {"sharer", [&](const cls_WriteVisitor& v) { sharer->DBWrite(v); }},
                                     {"orphan", [&](const cls_WriteVisitor& v) { orphan.DBWrite(v); }}});
    }
    for (bool reassociates : {true, false}) {
        SCOPED_TRACE(reassociates);
        // The counters must start from zero on each pass, since the expected counts below are per
        // pass. The outcome of the re-association is chosen after the reset and before the first
        // mesh access.
        tst_PartMesh::Reset();
        tst_PartMesh::s_RewireOk = reassociates;
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<mes_EvaluatedMesh> owner(mdb->LoadRoot<mes_EvaluatedMesh>("owner"));
        std::unique_ptr<mes_EvaluatedMesh> sharer(mdb->LoadRoot<mes_EvaluatedMesh>("sharer"));
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(sharer, nullptr);
        EXPECT_TRUE(owner->IsOwner());
        EXPECT_FALSE(sharer->IsOwner());
        // One stored pointer object, read back shared (the open database holds it too).
        EXPECT_GE(owner->HolderUseCount(), 2);
        EXPECT_EQ(owner->HolderUseCount(), sharer->HolderUseCount());
        // The stored evaluated mesh reports a mesh before it has been read. If re-association then
        // fails, the same question is answered with false, so the answer can change on first
        // access.
        EXPECT_TRUE(owner->HasNativeMesh(0));
        EXPECT_FALSE(owner->IsMeshLoaded());
        EXPECT_TRUE(owner->GetMeshBBox(0, 0).IsEmpty());
        EXPECT_FALSE(owner->IsMeshLoaded());  // the box does not read the mesh

        // This first access reads the mesh and re-associates it with instance id 7. Both passes
        // therefore count one attempt, whether it succeeds or not.
        const bme_Mesh* mesh = owner->ConstGetNativeMesh(&m_List);
        EXPECT_EQ(tst_PartMesh::s_Rewires, 1);
        EXPECT_EQ(tst_PartMesh::s_LastId, 7u);
        if (reassociates) {
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(tst_PartMesh::s_Orients, 1);
            EXPECT_EQ(mesh->GetChangeCounter(), 1u);
            EXPECT_EQ(mesh->GetNumElems(), 1u);
            EXPECT_EQ(sharer->ConstGetNativeMesh(&m_List), mesh);
            EXPECT_EQ(tst_PartMesh::s_Rewires, 1);  // read once, re-associated once
            EXPECT_FALSE(owner->GetMeshBBox(0, 0).IsEmpty());
        } else {
            EXPECT_EQ(mesh, nullptr);
            EXPECT_FALSE(owner->HasNativeMesh(0));
            EXPECT_EQ(owner->GetOwnedNativeMesh(&m_List), nullptr);
            EXPECT_EQ(tst_PartMesh::s_Orients, 0);
            EXPECT_EQ(sharer->ConstGetNativeMesh(nullptr), nullptr);  // the shared pointer was emptied
        }
        // An orphan mesh is never re-associated.
        std::unique_ptr<mes_EvaluatedMesh> orphan(mdb->LoadRoot<mes_EvaluatedMesh>("orphan"));
        ASSERT_NE(orphan->ConstGetNativeMesh(&m_List), nullptr);
        // The count is still the 1 from the owner's part mesh, so loading the orphan added no
        // attempt.
        EXPECT_EQ(tst_PartMesh::s_Rewires, 1);
    }
    // A failed re-association through UpdateNativeMesh reports false and drops the mesh.
    tst_PartMesh::s_RewireOk = false;
    // Opening the database again gives an owner whose mesh hasn't been read yet, so here the
    // update call is what triggers the reading and the failed re-association.
    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<mes_EvaluatedMesh> owner(mdb->LoadRoot<mes_EvaluatedMesh>("owner"));
    EXPECT_FALSE(owner->UpdateNativeMesh(&m_List));
    EXPECT_EQ(owner->ConstGetNativeMesh(&m_List), nullptr);
    EXPECT_EQ(owner->ConstGetNativeMesh(nullptr), nullptr);
}

// The current record is rewritten into the version 800 layout, where the pointer is stored as
// _meshAdo beside a separate _meshExists flag, and is then read back.
TEST_F(MesEvaluatedMesh, Version800RecordsReadThroughTheirConversion) {
    mes_EvaluatedMesh written(5);
    written.SetNativeMesh(new tst_PartMesh(bme_MESH_ORPHAN), &m_List);
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        tst_Saved saved = tst_Saved::Of({&written});
        cls_Record* record = saved.OfType(mes_EvaluatedMesh::TypeId());
        ASSERT_NE(record, nullptr);
        record->version = 800;
        // The value is copied out before the erase, because Find returns a pointer to the field
        // that is about to be removed.
        const cls_Value pointer = *record->Find("_meshAdoHld");
        record->Erase("_meshAdoHld");
        record->Set("_meshAdo", pointer);
        record->Set("_meshExists", cls_Value::MakeBool(exists));
        auto back = saved.Read();
        ASSERT_NE(back[0], nullptr);
        EXPECT_EQ(back[0]->InstanceId(), 5u);
        EXPECT_TRUE(back[0]->IsOwner());
        // The pointer is present in both passes, so the flag alone decides: when it is false, the
        // reader must report no mesh in spite of the stored pointer.
        EXPECT_EQ(back[0]->HasNativeMesh(0), exists);
        if (exists) {
            ASSERT_NE(back[0]->ConstGetNativeMesh(&m_List), nullptr);
            EXPECT_EQ(back[0]->ConstGetNativeMesh(&m_List)->GetNumNodes(), 8u);
        }
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
