// Flat interface of the modelling housekeeping the geometric model calls: cell attachment,
// traversal lists, deletion, a coedge between two vertices, persistent and feature ids.
#include <gtest/gtest.h>

#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxModeling.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class ModelingFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // Starts each test without an error left by the one before.
    void SetUp() override { cax_ClearError(); }
};

TEST_F(ModelingFlat, TraversalListsAreStableAndCellsAttach) {
    BODY* block = kernel_fixtures::make_block(0, 10);
    cax_BODY h = Cax(block);
    cax_ENTITY_LIST cells{nullptr, 0}, faces{nullptr, 0}, coedges{nullptr, 0}, vertices{nullptr, 0};
    ASSERT_EQ(cax_Modeling_FillAcisPointers(&h, &cells, &faces, &coedges, &vertices), 0);
    EXPECT_EQ(cells.count, 0);   // no cells before they are attached
    EXPECT_EQ(faces.count, 6);
    // Each of the 12 edges is used by two faces, so there are 24 coedges: 6 faces with 4 each.
    EXPECT_EQ(coedges.count, 24);
    EXPECT_EQ(vertices.count, 8);
    // Only this list is cleared here. The other three are kept to be compared with those taken
    // after the cells are attached.
    cax_ClearEntityList(&cells);

    ASSERT_EQ(cax_Modeling_AttachCells(&h), 0);
    EXPECT_EQ(h.body, block);
    cax_ENTITY_LIST cells2{nullptr, 0}, faces2{nullptr, 0}, coedges2{nullptr, 0}, vertices2{nullptr, 0};
    cax_Modeling_FillAcisPointers(&h, &cells2, &faces2, &coedges2, &vertices2);
    ASSERT_EQ(cells2.count, 1);
    EXPECT_TRUE(is_CELL3D(cells2.items[0]));
    ASSERT_EQ(faces2.count, faces.count);
    // Compared pointer by pointer, not just by count: an index into a face or coedge list taken
    // before the attachment must still name the same entity after it.
    for (int i = 0; i < faces.count; ++i) EXPECT_EQ(faces.items[i], faces2.items[i]);
    for (int i = 0; i < coedges.count; ++i) EXPECT_EQ(coedges.items[i], coedges2.items[i]);
    for (cax_ENTITY_LIST* l : {&faces, &coedges, &vertices, &cells2, &faces2, &coedges2, &vertices2})
        cax_ClearEntityList(l);

    cax_BODY none{nullptr};
    // A handle without a body is an error for the attachment, but for the list filling it is an
    // empty model: it returns 0 and the counts are 0. The lists can be reused here because they
    // were cleared above.
    EXPECT_EQ(cax_Modeling_AttachCells(&none), 1);
    EXPECT_EQ(cax_Modeling_FillAcisPointers(&none, &cells, &faces, &coedges, &vertices), 0);
    EXPECT_EQ(faces.count, 0);
    // Deleting through the handle also sets it to null, so it does not go on pointing at the
    // deleted body.
    EXPECT_EQ(cax_Modeling_Delete(&h), 0);
    EXPECT_EQ(h.body, nullptr);
}

TEST_F(ModelingFlat, DeletingNothingSucceedsAndLeavesTheHandleNull) {
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Modeling_Delete(&none), 0);
    EXPECT_EQ(none.body, nullptr);
    EXPECT_EQ(cax_Modeling_Delete(nullptr), 0);
    EXPECT_EQ(cax_Modeling_CompressFreeLists(), 0);
}

TEST_F(ModelingFlat, CommonCoedgeJoinsTwoVerticesOfOneEdge) {
    BODY* block = kernel_fixtures::make_block(0, 10);
    EDGE* edge = block->lump()->shell()->first_face()->loop()->start()->edge();
    cax_VERTEX a = Cax(edge->start()), b = Cax(edge->end());
    cax_COEDGE out{nullptr};
    ASSERT_EQ(cax_Modeling_CommonCoedge(&a, &b, &out), 0);
    ASSERT_NE(out.coedge, nullptr);
    EXPECT_EQ(out.coedge->edge(), edge);
    // The edge has a coedge in each of its two faces, running opposite ways. Asked for a to b, the
    // call must give the one that starts at a, so the order of the arguments matters.
    EXPECT_EQ(out.coedge->start(), edge->start());
    // Opposite corners of a face share no edge: nothing written.
    COEDGE* first = block->lump()->shell()->first_face()->loop()->start();
    // Two steps along a four-sided loop: first ends at the second corner and its successor at the
    // third, diagonally across from the start.
    cax_VERTEX far = Cax(first->next()->end());
    cax_VERTEX start = Cax(first->start());
    // Filled with a known coedge beforehand, so that a write by the failing call would show.
    cax_COEDGE untouched{first};
    EXPECT_EQ(cax_Modeling_CommonCoedge(&start, &far, &untouched), 1);
    EXPECT_EQ(untouched.coedge, first);
    EXPECT_EQ(cax_Modeling_CommonCoedge(nullptr, &b, &out), 1);
    api_del_entity(block);
}

TEST_F(ModelingFlat, PersistentIdsAreGivenOnceAndFeatureIdsAppended) {
    BODY* block = kernel_fixtures::make_block(0, 10);
    cax_BODY h = Cax(block);
    FACE* face = block->lump()->shell()->first_face();
    // A first part of 0 means that the face has no id yet.
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(face, false).first, 0);
    cax_ModOp_Set(3);   // a modelling step: the id counters restart at 1
    ASSERT_EQ(cax_Modeling_AddPersIds(&h, 0, 0), 0);
    const cax_PersId id = aci_PersAttrib::GetEntityPersId(face, false);
    EXPECT_NE(id.first, 0);
    cax_Modeling_AddPersIds(&h, 0, 0);   // kept
    // Both parts of the id must survive the second call, so entities that are already numbered can
    // safely be passed again.
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(face, false).first, id.first);
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(face, false).second, id.second);

    // The feature is made on a face while the push names the whole body. The new id must reach the
    // feature there and go after the existing one, giving 5, 9.
    auto* feature = new aci_Feature(face, 5);
    ASSERT_EQ(cax_Modeling_PushFeatureIds(&h, 9), 0);
    ASSERT_EQ(feature->GetFeatureIdCount(), 2);
    EXPECT_EQ(feature->GetFeatureId(0), 5);
    EXPECT_EQ(feature->GetFeatureId(1), 9);
    // A null handle counts as success here, unlike in the common coedge call, which returns 1 for
    // a null vertex.
    EXPECT_EQ(cax_Modeling_AddPersIds(nullptr, 0, 0), 0);
    api_del_entity(block);
}

}  // namespace

}  // namespace CAE_TEST_FILE
