/*
 * Tests the start and end of the mesh module, and the adapter that turns mesh picks into feature
 * selections and highlights features. The first test starts the module, looks up its type table
 * rows, atoms, class metadata and older schemas, and ends it again. The adapter tests queue hits
 * on an editor whose page pick notes its calls and can throw; SelectFeatures runs the picks, and
 * the selections are read back from the adapter. The tests of highlighting and of the pick filter
 * call the adapter and look at the state it leaves in the editor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/bme/bme_MeshAdo.h"
#include "app/bmg/bmg_MeshDO.h"
#include "app/bmg/bmg_MeshEditor.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/omu/omu_Atom.h"
#include "mes/impl/mes_FeatureAdapter.h"
#include "mes/impl/mes_MeshRef.h"
#include "mes_TestSupport.h"

namespace CAE_TEST_FILE {

namespace {

// --- module start

TEST(MesModule, StartsOnceAndRegistersItsClasses) {
    // The counter shows only whether the module is running: it stays 1 through a second start, yet
    // each start needs its own mes_finalize before it goes back to 0.
    int counter = 0;
    mes_initialize(counter);
    EXPECT_EQ(counter, 1);
    mes_initialize(counter);  // a second start changes nothing
    EXPECT_EQ(counter, 1);

    // A type id is a module number times 65536 plus a row number, so 783 * 65536 + 2 is row 2 of
    // module 783. The position in this array is the row; entry 0 only fills the place before row
    // 1.
    const std::pair<const char*, std::uint32_t> rows[6] = {
        {nullptr, 0u},
        {"mes_EvaluatedMesh", 783u * 65536u + 2u},
        {"mes_EvaluatedData", 769u * 65536u + 8u},
        {"mes_Dot", 778u * 65536u + 5u},
        {"mes_StLine", 778u * 65536u + 6u},
        {"mes_Plane", 778u * 65536u + 4u},
    };
    for (std::uint32_t k = 1; k < 6; ++k) {
        SCOPED_TRACE(k);
        const typ_Entry* row = typ_ArchCompTable::FindEntry(783u * 65536u + k);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, 7);
        EXPECT_STREQ(row->className, rows[k].first);
        EXPECT_EQ(row->baseTypeId, rows[k].second);
    }
    // The table must end after row 5, so adding a class to it fails here until the class is listed
    // above.
    EXPECT_EQ(typ_ArchCompTable::FindEntry(783u * 65536u + 6u), nullptr);
    EXPECT_FALSE(omu_Atom::Find("mes_EvaluatedData").IsNull());
    EXPECT_FALSE(omu_Atom::Find("mes_FeatureAdapter").IsNull());

    cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    const cls_ClassMetadata* data = registrar.Find(mes_EvaluatedData::TypeId());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Name(), "mes_EvaluatedData");
    EXPECT_EQ(data->Version(), 800u);
    EXPECT_EQ(data->BaseTypeId(), ftr_EvaluatedData::TypeId());
    EXPECT_EQ(dynamic_cast<const cls_TypeAdapter<mes_EvaluatedData>*>(data), nullptr);  // abstract
    EXPECT_TRUE(data->Attributes().empty());
    const cls_ClassMetadata* mesh = registrar.Find(mes_EvaluatedMesh::TypeId());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), "mes_EvaluatedMesh");
    EXPECT_EQ(mesh->Version(), 1006u);
    EXPECT_EQ(mesh->BaseTypeId(), mes_EvaluatedData::TypeId());
    // The cast tells the two classes apart: this one can be created and has a type adapter, its
    // abstract base above has none.
    EXPECT_NE(dynamic_cast<const cls_TypeAdapter<mes_EvaluatedMesh>*>(mesh), nullptr);
    const cls_AttributeInfo* holder = mesh->FindAttribute("_meshAdoHld");
    ASSERT_NE(holder, nullptr);
    // The position is checked as well as the name, so swapping the two attributes fails even
    // though both are still found.
    EXPECT_EQ(holder->handle.Index(), 0);
    EXPECT_EQ(holder->type, 15);
    EXPECT_EQ(holder->typeArgument, mes_EvaluatedMesh::MeshPtr::TypeId());
    const cls_AttributeInfo* owner = mesh->FindAttribute("_meshOwner");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->handle.Index(), 1);
    EXPECT_EQ(owner->type, 13);
    // The reference classes: name, version and base.
    struct Ref {
        std::uint32_t typeId;
        const char* name;
        std::uint32_t version, base;
    } refs[] = {
        {mes_Dot::TypeId(), "mes_Dot", 885u, 778u * 65536u + 5u},
        {mes_Plane::TypeId(), "mes_Plane", 1121u, 778u * 65536u + 4u},
        {mes_StLine::TypeId(), "mes_StLine", 1121u, 778u * 65536u + 6u},
    };
    for (const Ref& r : refs) {
        const cls_ClassMetadata* md = registrar.Find(r.typeId);
        ASSERT_NE(md, nullptr) << r.name;
        EXPECT_EQ(md->Name(), r.name);
        EXPECT_EQ(md->Version(), r.version) << r.name;
        EXPECT_EQ(md->BaseTypeId(), r.base) << r.name;
    }
    // The stored schemas of both older versions are known.
    const cls_ClassRegistrar& old = omi_Singleton<dbc_OldClassRegistrar>::Instance().OldSchemas();
    // Older schemas are kept apart from the current ones and looked up by type id and version
    // together.
    ASSERT_NE(old.Find(mes_Dot::TypeId(), 800), nullptr);
    const cls_ClassMetadata* v800 = old.Find(mes_EvaluatedMesh::TypeId(), 800);
    ASSERT_NE(v800, nullptr);
    // The size is asserted first because the next lines index the list.
    ASSERT_EQ(v800->Attributes().size(), 3u);
    EXPECT_EQ(v800->Attributes()[0].handle.Name(), "_meshExists");
    EXPECT_EQ(v800->Attributes()[1].handle.Name(), "_meshAdo");
    EXPECT_EQ(v800->Attributes()[2].handle.Name(), "_meshOwner");

    mes_finalize(counter);  // not the last: the counter stays
    EXPECT_EQ(counter, 1);
    mes_finalize(counter);
    EXPECT_EQ(counter, 0);
}

// --- feature adapter

// A mesh editor whose page pick can be made to fail.
class tst_Editor : public bmg_MeshEditor {
public:
    // Notes the page and argument before it may throw, so a failed pick is still on record, while
    // the base class has done none of its work.
    void PickPage(int page, int argument) override {
        pickedPages.push_back(page);
        lastArgument = argument;
        if (fail) throw std::runtime_error("pick failed");
        bmg_MeshEditor::PickPage(page, argument);
    }
    std::vector<int> pickedPages;
    int lastArgument = 0;
    bool fail = false;
};

// Builds a hit on elements of one instance. An empty list gives a hit that names an instance but
// no element. The callers pass the raw pointer straight on to QueuePick.
gdy_CompositeHit* Hit(unsigned instance, std::vector<int> ids, double depth = 0.0) {
    auto* hit = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, instance);
    for (int i : ids) hit->AddHit(i);
    hit->SetDepth(depth);
    return hit;
}

class MesFeatureAdapter : public MesTest {
protected:
    void SetUp() override {
        MesTest::SetUp();
        // The invisible page 0 stands between the other two, so a pick that stopped there instead
        // of skipping it would miss page 2.
        m_Editor.GetPageEditor().SetPages({1, 0, 2});
        m_Adapter = std::make_unique<mes_FeatureAdapter>(&m_Editor);
        m_Adapter->SetFeatureList(&m_List);
        m_Adapter->SetDisplayRep(&m_Rep);
        // While this is the only display data, a pick on instance 1000 counts as feature 1. Tests
        // add a second one under 2000 to break that link.
        m_Rep.AddDisplayData(1000, new gdy_DisplayData());
    }
    // Queues the standard pick: the part (instance 1000) on page 1, instance 7 twice and an empty
    // hit on page 2, and a hit on the invisible page 0.
    void QueuePicks() {
        // The depths differ so that a selection shows which hit it came from: 2.5 for the part,
        // then 1.0 and 0.5 for instance 7.
        m_Editor.QueuePick(1, Hit(1000, {4}, 2.5));
        m_Editor.QueuePick(2, Hit(7, {3}, 1.0));
        m_Editor.QueuePick(2, Hit(7, {5}, 0.5));
        m_Editor.QueuePick(2, Hit(9, {}));
        m_Editor.QueuePick(0, Hit(11, {1}));
    }
    std::vector<unsigned> Selected() const {
        std::vector<unsigned> out;
        for (int i = 0; i < m_Adapter->NumSelections(); ++i) out.push_back(m_Adapter->GetNthFeatureSelection(i)->FeatureId());
        return out;
    }

    ftr_FeatureList m_List;
    gdy_DisplayRep m_Rep;
    tst_Editor m_Editor;
    // Declared last and so destroyed first, before the editor, list and display rep it was given.
    std::unique_ptr<mes_FeatureAdapter> m_Adapter;
};

TEST_F(MesFeatureAdapter, PicksBecomeFeatureSelections) {
    EXPECT_STREQ(m_Adapter->GetAdapterAtom().Name(), "mes_FeatureAdapter");
    // ownFeature matters only while 1000 is taken for feature 1: the third case has it off, yet
    // 1000 is selected under its own id.
    struct Case {
        bool ownFeature;
        bool oneDisplay;
        bool suppress7;
        std::vector<unsigned> expected;
    } cases[] = {
        {false, true, false, {7}},        // the part's own feature may not be selected
        {true, true, false, {1, 7}},      // instance 1000 is feature 1
        {false, false, false, {1000, 7}}, // two display data: the instance id stays
        {true, true, true, {1}},          // a suppressed feature is not picked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.size());
        m_Adapter->SetOwnFeatureAllowed(c.ownFeature);
        // Null display data leaves 1000 as the only display, so each case sets the state it needs
        // whatever the case before it left.
        m_Rep.AddDisplayData(2000, c.oneDisplay ? nullptr : new gdy_DisplayData());
        m_List.AddFeature(7)->SetSuppressed(c.suppress7);
        QueuePicks();
        m_Editor.pickedPages.clear();
        m_Adapter->SelectFeatures(6);
        EXPECT_EQ(Selected(), c.expected);  // feature 7, hit twice, is selected once
        // The pages are picked in their listed order without page 0. Instance 9 was hit on page 2
        // but with no element, so it gives no feature.
        EXPECT_EQ(m_Editor.pickedPages, (std::vector<int>{1, 2}));
        EXPECT_EQ(m_Editor.lastArgument, 6);
        EXPECT_EQ(m_Editor.GetCurrentHitSet(), nullptr);  // the call's set is gone
        m_Editor.PickPage(0, 0);                            // drop the invisible page's pick
    }
    // The selection records the pick's instance and depth.
    m_Adapter->SetOwnFeatureAllowed(true);
    m_List.Get(7)->SetSuppressed(false);
    QueuePicks();
    m_Adapter->SelectFeatures(0);
    ASSERT_EQ(m_Adapter->NumSelections(), 2);
    // The feature id was translated to 1, but the selection still keeps the instance that was
    // picked.
    EXPECT_EQ(m_Adapter->GetNthFeatureSelection(0)->InstanceId(), 1000u);
    EXPECT_EQ(m_Adapter->GetNthFeatureSelection(0)->Depth(), 2.5);
    // A repeated feature is dropped in order of arrival, not by depth: the later hit at 0.5 does
    // not replace the first.
    EXPECT_EQ(m_Adapter->GetNthFeatureSelection(1)->Depth(), 1.0);  // the first hit of feature 7
}

TEST_F(MesFeatureAdapter, AFailedPickLeavesNoDanglingHitSet) {
    QueuePicks();
    m_Editor.fail = true;
    EXPECT_THROW(m_Adapter->SelectFeatures(0), std::runtime_error);
    // SelectFeatures lends the editor a hit set for the length of the call. It must be taken back
    // when a pick throws too, or the editor would keep a pointer to a set that is gone.
    EXPECT_EQ(m_Editor.GetCurrentHitSet(), nullptr);
    // A set the editor held before the call is given back.
    gdy_CompositeHitSet own;
    m_Editor.SetCurrentHitSet(&own);
    m_Editor.fail = false;
    m_Adapter->SelectFeatures(0);
    EXPECT_EQ(m_Editor.GetCurrentHitSet(), &own);
    // The picks went to the call's own set, so the caller's set is put back without any hits
    // added.
    EXPECT_EQ(own.NumCompositeHits(), 0);
}

TEST_F(MesFeatureAdapter, HighlightingAFeature) {
    // The two meshes differ only in kind: the orphan mesh can be highlighted, the part mesh is
    // left alone. They are declared before the displays built on them and so outlive them.
    auto orphan = std::make_unique<tst_PartMesh>(bme_MESH_ORPHAN);
    auto part = std::make_unique<tst_PartMesh>(bme_MESH_PART);
    bmg_MeshDO orphanDisplay(orphan.get(), gsl_Matrix()), partDisplay(part.get(), gsl_Matrix());
    ftr_Feature* feature = m_List.AddFeature(1000);
    // Records by their record kind: mesh records of every entity kind (a node reference's record
    // among them), one standing for a hit set (a default context), one of a geometry pick.
    gdy_CompositeHitCTX hitSet;
    hitSet.instanceId = 1000;
    gdy_CompositeHitCTX geometry;
    // Only this context changes the record kind; hitSet keeps the default one, which must still be
    // accepted.
    geometry.hitRecKind = gdy_HITREC_GEOMETRY;
    geometry.compHitCode = gdy_COMPHIT_FACES;
    geometry.instanceId = 1000;
    const bmg_HitRecord face(1002, 1000, 17), pick(hitSet, 3, 0.0, g3d_Point()), element(1003, 1000, 4),
        node(1000, 1000, 2), geometryFace(geometry, 5, 0.0, g3d_Point()), second(1002, 1000, 18);
    for (const bmg_HitRecord* r : {&face, &pick, &element, &node, &geometryFace}) feature->AddFeatureEntity(0, *r);
    // The first argument is a group of entities. A record is highlighted with its group number
    // plus one, so those of group 0 show 1 and this one shows 2.
    feature->AddFeatureEntity(1, second);

    // No display object: nothing.
    m_Adapter->HighlightFeature(1, true, 5);
    EXPECT_EQ(m_Editor.MeshHighlight(1000), 0u);
    // A geometry-associated part mesh: nothing.
    m_Editor.SetPDO(1000, &partDisplay);
    m_Adapter->HighlightFeature(1, true, 5);
    EXPECT_EQ(m_Editor.MeshHighlight(1000), 0u);
    EXPECT_EQ(m_Editor.NumHighlightedRecords(), 0);

    m_Editor.SetPDO(1000, &orphanDisplay);
    m_Adapter->HighlightFeature(1, true, 5);  // feature 1 is display 1000
    EXPECT_EQ(m_Editor.MeshHighlight(1000), 5u);
    EXPECT_EQ(m_Editor.RecordHighlight(face), 1u);
    EXPECT_EQ(m_Editor.RecordHighlight(pick), 1u);
    EXPECT_EQ(m_Editor.RecordHighlight(element), 1u);
    EXPECT_EQ(m_Editor.RecordHighlight(node), 1u);
    EXPECT_EQ(m_Editor.RecordHighlight(geometryFace), 0u);  // neither a mesh nor a hit-set record
    EXPECT_EQ(m_Editor.RecordHighlight(second), 2u);
    // The feature can be named by its display id as well. Switching off clears the mesh and the
    // records of both groups.
    m_Adapter->HighlightFeature(1000, false, 5);
    EXPECT_EQ(m_Editor.MeshHighlight(1000), 0u);
    EXPECT_EQ(m_Editor.NumHighlightedRecords(), 0);

    // With two display data feature 1 is not the part's display.
    m_Rep.AddDisplayData(2000, new gdy_DisplayData());
    // Feature 1 is no longer translated to 1000, and no display object was set for 1 itself, so
    // nothing is highlighted.
    m_Adapter->HighlightFeature(1, true, 5);
    EXPECT_EQ(m_Editor.MeshHighlight(1000), 0u);
}

TEST_F(MesFeatureAdapter, MeshPickingSwitchesOnlyTheMeshFlag) {
    sesC_PickGC context;
    // Settings other than the mesh flag are given values of their own, so that comparing whole
    // contexts shows whether the switch disturbed one.
    context.SetPickFaces(true);
    context.SetPickGeometry(false);
    context.SetTolerance(9);
    m_Editor.SetPickGC(context);
    m_Adapter->EnableMeshPicking(false);
    sesC_PickGC expected = context;
    expected.SetPickMesh(false);
    EXPECT_TRUE(m_Editor.GetPickGC() == expected);
    m_Adapter->EnableMeshPicking(true);
    // This also relies on a new context having mesh picking switched on.
    EXPECT_TRUE(m_Editor.GetPickGC() == context);
}

}  // namespace

}  // namespace CAE_TEST_FILE
