// Flat interface of the repairs: the body holder's validity in and out, lists overwritten or left
// alone as each repair promises, the invalid-coedge counts around the parameter-curve reset, and
// the rollback protocol over several modifying flat-interface calls.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_caxModelingCleanup.h"
#include "aci/impl/aci_caxModelingOps.h"
#include "aci/impl/aci_caxRepair.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "modelling_flat_fixture.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

bool g_interrupt = false;
bool Interrupted() { return g_interrupt; }

class RepairFlat : public ModellingFlatTest {
protected:
    void SetUp() override {
        ModellingFlatTest::SetUp();
        g_interrupt = false;
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, Interrupted, nullptr);
    }
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        aci_SetInterruptedState(0);
        ModellingFlatTest::TearDown();
    }
};

int Faces(BODY* b) { return attrib_test::Faces(b).iteration_count(); }
int Edges(BODY* b) { return attrib_test::Edges(b).iteration_count(); }

// A 10 x 10 x 10 cuboid whose top face was taken out: four free edges around the hole.
BODY* OpenBox(ENTITY_LIST& freeEdges) {
    BODY* box = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    if (!top || !api_remove_face(top).ok()) return nullptr;
    ENTITY_LIST coedges;
    api_get_coedges(box, coedges);
    for (ENTITY* c : coedges)
        if (!static_cast<COEDGE*>(c)->partner()) freeEdges.add(static_cast<COEDGE*>(c)->edge());
    return box;
}

// ---------------------------------------------------------------------------------------------

TEST_F(RepairFlat, HealingTakesAndGivesTheHoldersValidity) {
    BODY* box = Keep(kernel_fixtures::make_cuboid(10, 10, 10));
    cax_BODY h = Cax(box);
    // Healing without the re-check: the validity passed in comes back.
    int valid = 0;
    EXPECT_EQ(cax_Repair_Fix3DBody(&h, &valid, 0x10, 1, 0, 0.0), 0) << cax_GetErrorString();
    EXPECT_EQ(h.body, box);
    EXPECT_EQ(valid, 0);
    EXPECT_GT(kernel_fixtures::cells3d_of(box).size(), 0u) << "cell mode 1 attaches cells";
    // With the re-check the holder's new validity is written back.
    EXPECT_EQ(cax_Repair_Fix3DBody(&h, &valid, 0x10000, 1, 0, 0.0), 0);
    EXPECT_EQ(valid, 1);

    // The two-dimensional healing answers with the holder's validity and never writes *valid.
    BODY* block = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* f = static_cast<FACE*>(attrib_test::Faces(block)[0]);
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_unhook_face(f, sheet).ok());
    api_del_entity(block);
    Keep(sheet);
    cax_BODY hs = Cax(sheet);
    struct Case {
        int valid;
        int status;
    };
    for (const Case& c : {Case{1, 0}, Case{0, 1}, Case{5, 1}}) {
        int v = c.valid;
        EXPECT_EQ(cax_Repair_Fix2DBody(&hs, &v, 0, 0, 0.0), c.status) << c.valid;
        EXPECT_EQ(v, c.valid);
        EXPECT_EQ(hs.body, sheet);
    }

    EXPECT_EQ(cax_Repair_RemoveInvalidGeometry(&h), 0);
    EXPECT_EQ(h.body, box);
    EXPECT_EQ(Faces(box), 6);
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Repair_RemoveInvalidGeometry(&none), 1);
    EXPECT_EQ(cax_Repair_Fix3DBody(&none, &valid, 0, 0, 0, 0.0), 1);
}

TEST_F(RepairFlat, ResetPcurvesCountsAndRebuildsOnSuccessOnly) {
    BODY* box = Keep(kernel_fixtures::make_cuboid(10, 20, 30));
    ENTITY_LIST coedges;
    api_get_coedges(box, coedges);
    cax_ENTITY_LIST list = Flat(coedges);
    int before = -1, after = -1;
    EXPECT_EQ(cax_Repair_ResetPcurves(&list, &before, &after), 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(list.count, 24);
    EXPECT_EQ(Edges(box), 12);

    // An interrupt fails the reset: *invalidAfter 0 and the list untouched.
    ENTITY** items = list.items;
    g_interrupt = true;
    after = -1;
    EXPECT_EQ(cax_Repair_ResetPcurves(&list, &before, &after), 1);
    g_interrupt = false;
    EXPECT_EQ(after, 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(list.items, items);
    EXPECT_EQ(list.count, 24);
    cax_ClearEntityList(&list);
}

TEST_F(RepairFlat, AddFacesOverwritesBothListsWhateverTheOutcome) {
    ENTITY_LIST free;
    BODY* box = Keep(OpenBox(free));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(free.iteration_count(), 4);

    // Three of the four edges close no loop: failure, the box as it was, both lists overwritten.
    ENTITY_LIST three;
    for (int i = 0; i < 3; ++i) three.add(free[i]);
    cax_ENTITY_LIST edges = Flat(three);
    ENTITY_LIST stale;
    stale.add(box);
    cax_ENTITY_LIST made = Flat(stale);
    ENTITY** oldEdges = edges.items;
    ENTITY** oldMade = made.items;
    int approximate = -1;
    EXPECT_EQ(cax_Repair_AddFaces(&edges, &made, 0, 0, &approximate, 0), 1);
    EXPECT_EQ(approximate, 0);
    EXPECT_NE(edges.items, oldEdges);
    EXPECT_EQ(edges.count, 3);
    EXPECT_EQ(made.count, 0);
    EXPECT_EQ(Faces(box), 5);
    cax_ClearEntityList(&edges);
    cax_ClearEntityList(&made);
    mem_Free(oldEdges);   // the caller's earlier arrays stay the caller's
    mem_Free(oldMade);

    // The whole loop: one new face closes the box.
    edges = Flat(free);
    oldEdges = edges.items;
    made = cax_ENTITY_LIST{nullptr, 0};
    EXPECT_EQ(cax_Repair_AddFaces(&edges, &made, 0, 0, &approximate, 0), 0) << cax_GetErrorString();
    EXPECT_NE(edges.items, oldEdges);
    if (edges.items != oldEdges) mem_Free(oldEdges);
    EXPECT_EQ(approximate, 0);
    ASSERT_EQ(made.count, 1);
    EXPECT_TRUE(is_FACE(made.items[0]));
    EXPECT_EQ(Faces(box), 6);
    cax_ClearEntityList(&edges);
    cax_ClearEntityList(&made);
}

TEST_F(RepairFlat, FaceRemovalAndReplacementLists) {
    // The blend face of a blended block goes: the flag comes back as 1 or 0, the list is new.
    BODY* block = Keep(kernel_fixtures::make_cuboid(10, 10, 10));
    ENTITY_LIST one;
    one.add(attrib_test::Edges(block)[0]);
    ASSERT_TRUE(api_blend_edges(one, 1.0).ok());
    ENTITY_LIST blend;
    for (ENTITY* f : attrib_test::Faces(block))
        if (!is_PLANE(static_cast<FACE*>(f)->geometry())) blend.add(f);
    ASSERT_EQ(blend.iteration_count(), 1);
    cax_ENTITY_LIST list = Flat(blend);
    ENTITY** old = list.items;
    int flag = 7;
    EXPECT_EQ(cax_Repair_RemoveAndStitchFacesFromBody(&list, &flag, 0), 0) << cax_GetErrorString();
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Faces(block), 6);
    EXPECT_NE(list.items, old);
    cax_ClearEntityList(&list);
    mem_Free(old);

    // Every face of a block cannot go: failure, the list overwritten all the same.
    BODY* whole = Keep(kernel_fixtures::make_cuboid(10, 10, 10));
    list = Flat(attrib_test::Faces(whole));
    old = list.items;
    flag = 1;
    EXPECT_EQ(cax_Repair_RemoveAndStitchFacesFromBody(&list, &flag, 1), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_NE(list.items, old);
    EXPECT_EQ(list.count, 6);
    EXPECT_EQ(Faces(whole), 6);
    cax_ClearEntityList(&list);
    mem_Free(old);

    // The top face replaced over its own edges: both lists unchanged.
    BODY* box = Keep(kernel_fixtures::make_cuboid(10, 20, 30));
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    ENTITY_LIST faces, edges;
    faces.add(top);
    api_get_edges(top, edges);
    cax_ENTITY_LIST faceList = Flat(faces), edgeList = Flat(edges);
    ENTITY** faceItems = faceList.items;
    ENTITY** edgeItems = edgeList.items;
    EXPECT_EQ(cax_Repair_ReplaceFaces(&faceList, &edgeList, 0), 0) << cax_GetErrorString();
    EXPECT_FALSE(attrib_test::InBody(box, top));
    EXPECT_EQ(Faces(box), 6);
    EXPECT_EQ(faceList.items, faceItems);
    EXPECT_EQ(faceList.items[0], top);
    EXPECT_EQ(edgeList.items, edgeItems);
    EXPECT_EQ(edgeList.count, 4);
    cax_ClearEntityList(&faceList);
    cax_ClearEntityList(&edgeList);

    // The interior-point form changes nothing.
    BODY* other = Keep(kernel_fixtures::make_cuboid());
    list = Flat(attrib_test::Faces(other));
    old = list.items;
    EXPECT_EQ(cax_Repair_AddFaceWithInteriorPoints(&list), 0);
    EXPECT_EQ(list.items, old);
    EXPECT_EQ(Faces(other), 6);
    cax_ClearEntityList(&list);
}

TEST_F(RepairFlat, RollbackToTheMarkUndoesSeveralFlatCalls) {
    BODY* block = Keep(kernel_fixtures::make_cuboid(10, 10, 10));
    cax_BODY h = Cax(block);
    const double volume = kernel_fixtures::volume_of(block);
    // Committed before the mark: stays whatever comes after.
    ASSERT_EQ(cax_Modeling_Scale(&h, 2.0), 0);
    EXPECT_EQ(cax_Rollback_CleanDeltaState(), 0);
    ASSERT_EQ(cax_Rollback_MarkStart(), 0);
    // Several modifying calls after the mark.
    EXPECT_EQ(cax_Modeling_Scale(&h, 0.5), 0);
    EDGE* edge = static_cast<EDGE*>(attrib_test::Edges(block)[0]);
    ENTITY_LIST coedges;
    coedges.add(edge->coedge());
    cax_ENTITY_LIST list = Flat(coedges);
    int fallback = 0;
    ASSERT_EQ(cax_Modeling_BlendEdges(&list, 1.0, 0, &fallback), 0);
    ASSERT_EQ(Faces(block), 7);
    EXPECT_EQ(cax_Rollback_RollbackToMarkStart(), 0);
    EXPECT_EQ(Faces(block), 6);
    EXPECT_FALSE(edge->is_deleted());
    EXPECT_NEAR(kernel_fixtures::volume_of(block), 8 * volume, 1e-6) << "the scaling before the mark stays";
    cax_ClearEntityList(&list);
    // Nothing changed since: a second roll-back does nothing.
    EXPECT_EQ(cax_Rollback_RollbackToMarkStart(), 0);
    EXPECT_EQ(Faces(block), 6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
