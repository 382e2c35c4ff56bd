// The flat interface of sets, sided sets and properties: membership queries, carriers and their
// order, removal from a body, uncommon denominators, properties of a kind.

#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_SidedSet.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxSet.h"
#include "aci/impl/aci_caxSidedSet.h"
#include "fixtures/kernel_fixtures.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_ValidMesh.h"
#include "attrib_flat_test_util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_flat_test;

namespace {

struct IntArray {
    explicit IntArray(std::vector<int> v) : items(std::move(v)) { a = {static_cast<int>(items.size()), items.data()}; }
    std::vector<int> items;
    cax_IntArray a;
};

class SetFlat : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may use body_ unchecked.
    // f0_ and f1_ are two faces that AdjacentFaces fills in for the same cuboid.
    void SetUp() override {
        Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
        attrib_test::AdjacentFaces(body_, f0_, f1_);
        bodyHandle_ = CaxBody(body_);
    }
    // The answer comes back through the last argument, while the return value is a status expected
    // to be 0. result starts at -1, so a call that writes nothing can't pass for a 0 or 1.
    int IsFrom(ENTITY* e, std::vector<int> ids, int originalOnly = 0) {
        IntArray a(std::move(ids));
        cax_ENTITY h = CaxEntity(e);
        int result = -1;
        EXPECT_EQ(cax_Set_IsFrom(&h, &a.a, originalOnly, &result), 0);
        return result;
    }
    BODY* body_ = nullptr;
    FACE* f0_ = nullptr;
    FACE* f1_ = nullptr;
    cax_BODY bodyHandle_{};
};

// The constructor takes a single id, so the second is appended afterwards and the list reads
// [first, second] in that order. The set hangs on e as an attribute, which is why callers may drop
// the returned pointer.
aci_Set* TwoIdSet(ENTITY* e, int first, int second, int split = SPLIT_COPY) {
    aci_Set* s = new aci_Set(e, first, split, MERGE_EXPAND);
    s->AddFeatureId(second);
    return s;
}

TEST_F(SetFlat, IsFromComparesTheWholeIdListInOrder) {
    TwoIdSet(f0_, 3, 8);
    EXPECT_EQ(IsFrom(f0_, {3, 8}), 1);
    EXPECT_EQ(IsFrom(f0_, {3}), 0);
    // The same two ids in the other order are a different list, just as the shorter {3} above is:
    // nothing is sorted and no partial match counts.
    EXPECT_EQ(IsFrom(f0_, {8, 3}), 0);
    EXPECT_EQ(IsFrom(f1_, {3, 8}), 0);
    EXPECT_EQ(IsFrom(nullptr, {3, 8}), 0);
    EXPECT_EQ(IsFrom(f0_, {3, 8}, 1), 1);
    split_attrib(f0_, f1_);   // SPLIT_COPY: both pieces' sets are no longer original
    // The ids on f0_ haven't changed, yet the query limited to originals now fails, while without
    // that limit the piece on f1_ matches on the next line.
    EXPECT_EQ(IsFrom(f0_, {3, 8}, 1), 0);
    EXPECT_EQ(IsFrom(f1_, {3, 8}, 0), 1);

    IntArray ids({3, 8});
    int result = -1;
    EXPECT_EQ(cax_Set_IsFromBody(&bodyHandle_, &ids.a, 0, &result), 0);
    EXPECT_EQ(result, 1);
    // Both faces still carry [3, 8], so the unrestricted query above answers 1, but after the
    // split neither set is original and the restricted one finds nothing in the whole body.
    EXPECT_EQ(cax_Set_IsFromBody(&bodyHandle_, &ids.a, 1, &result), 0);
    EXPECT_EQ(result, 0);
}

TEST_F(SetFlat, CarriersComeFacesFirstThenCoedgesVerticesCells) {
    // The cell is reached through an attribute on the lump, so cellular topology has to be
    // attached before the lookup below.
    ASSERT_TRUE(api_ct_attach(body_).ok());
    CELL3D* cell = nullptr;
    if (const ATTRIB* a = find_attrib(body_->lump(), ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE))
        cell = static_cast<CELL3D*>(static_cast<const ATTRIB_CELL*>(a)->cell());
    ASSERT_NE(cell, nullptr);
    COEDGE* c = f1_->loop()->start();
    VERTEX* v = c->start();
    // Created in the reverse of the expected order.
    cax_ENTITY hc = CaxEntity(cell), hv = CaxEntity(v), hco = CaxEntity(c), hf = CaxEntity(f0_);
    cax_SidedSet_Create(&hc, 5, SPLIT_COPY, MERGE_EXPAND, 2);
    cax_Set_Create(&hv, 5, SPLIT_COPY, MERGE_EXPAND);
    cax_SidedSet_Create(&hco, 5, SPLIT_COPY, MERGE_EXPAND, -1);
    new aci_Property(f1_, 5, SPLIT_COPY, MERGE_EXPAND, PROPERTY_LOAD, 0);   // same ids: a carrier too
    cax_Set_Create(&hf, 5, SPLIT_COPY, MERGE_EXPAND);
    new aci_Set(c->edge(), 5, SPLIT_COPY, MERGE_EXPAND);   // edges are never carriers
    // f0_ now has a set of 5 and a set of 6. The query for 5 must list it once and take no notice
    // of the 6.
    new aci_Set(f0_, 6, SPLIT_COPY, MERGE_EXPAND);

    IntArray ids({5});
    cax_ENTITY_LIST carriers{};
    cax_IntArray sides{};
    EXPECT_EQ(cax_SidedSet_RetrieveCarriers(&bodyHandle_, &ids.a, &carriers, &sides, 0), 0);
    ASSERT_EQ(carriers.count, 5);
    ASSERT_EQ(sides.count, 5);
    // Faces in the body's order, then the coedge, the vertex and the cell.
    ENTITY_LIST faces = attrib_test::Faces(body_);
    // Which of the two adjacent faces comes first in the body isn't fixed by the fixture, so the
    // expected order is worked out from the face list.
    const bool f0First = faces.lookup(f0_) < faces.lookup(f1_);
    EXPECT_EQ(carriers.items[0], f0First ? static_cast<ENTITY*>(f0_) : f1_);
    EXPECT_EQ(carriers.items[1], f0First ? static_cast<ENTITY*>(f1_) : f0_);
    EXPECT_EQ(carriers.items[2], c);
    EXPECT_EQ(carriers.items[3], v);
    EXPECT_EQ(carriers.items[4], cell);
    // By position: the two faces have a plain set and a property (0, 0), the coedge was created
    // with side -1, the vertex has a plain set (0) and the cell was created with side 2.
    const int expectedSides[] = {0, 0, -1, 0, 2};   // a plain set or property answers side 0
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sides.items[i], expectedSides[i]) << i;
    cax_ClearEntityList(&carriers);
    cax_ClearIntArray(&sides);

    // The query without sides finds the same five carriers, so sided sets on the coedge and the
    // cell count here as well.
    EXPECT_EQ(cax_Set_RetrieveCarriers(&bodyHandle_, &ids.a, &carriers, 0), 0);
    EXPECT_EQ(carriers.count, 5);
    cax_ClearEntityList(&carriers);
}

TEST_F(SetFlat, DeleteLeavesEdgesAndRemovesFacesCoedgesOwnersVerticesCells) {
    ASSERT_TRUE(api_ct_attach(body_).ok());
    const ATTRIB* ca = find_attrib(body_->lump(), ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE);
    ASSERT_NE(ca, nullptr);
    CELL* cell = static_cast<const ATTRIB_CELL*>(ca)->cell();
    COEDGE* c = f0_->loop()->start();
    // One entity of each kind that deletion reaches: face, coedge, the loop owning that coedge,
    // vertex and cell. The edge is tested apart, since its set must survive.
    std::vector<ENTITY*> removed = {f0_, c, c->loop(), c->start(), cell};
    for (ENTITY* e : removed) TwoIdSet(e, 4, 9);
    TwoIdSet(c->edge(), 4, 9);
    TwoIdSet(f1_, 4, 10);   // other ids stay
    IntArray ids({4, 9});
    // arg begins as a copy of the view and so points at the vector's own buffer. The call swaps in
    // an array of its own, which is what cax_ClearIntArray may release at the end; the vector
    // keeps its ids.
    cax_IntArray arg = ids.a;
    EXPECT_EQ(cax_Set_Delete(&bodyHandle_, &arg), 0);
    for (ENTITY* e : removed) EXPECT_EQ(Count<aci_Set>(e), 0) << e->type_name();
    EXPECT_EQ(Count<aci_Set>(c->edge()), 1);
    EXPECT_EQ(Count<aci_Set>(f1_), 1);
    // The array is replaced by a new copy of the same ids.
    ASSERT_EQ(arg.count, 2);
    EXPECT_NE(arg.items, ids.items.data());
    EXPECT_EQ(arg.items[0], 4);
    EXPECT_EQ(arg.items[1], 9);
    cax_ClearIntArray(&arg);
}

TEST_F(SetFlat, DeleteRollsBackNothingWhenItSucceedsAndKeepsOtherBodies) {
    BODY* other = kernel_fixtures::make_cuboid();
    ENTITY_LIST faces = attrib_test::Faces(other);
    // The matching set sits on a second body, while the delete is asked of the fixture's body, so
    // the set must still be there afterwards.
    TwoIdSet(faces[0], 1, 2);
    IntArray ids({1, 2});
    cax_IntArray arg = ids.a;
    cax_Set_Delete(&bodyHandle_, &arg);
    EXPECT_EQ(Count<aci_Set>(faces[0]), 1);
    cax_ClearIntArray(&arg);
}

TEST_F(SetFlat, UncommonDenominators) {
    // One entity: nothing changes.
    new aci_Set(f0_, 5, SPLIT_COPY, MERGE_EXPAND);
    cax_ENTITY_LIST one = cax_CreateEntityList(1);
    one.items[0] = f0_;
    cax_Set_RemoveUncommonDenominators(&one);
    EXPECT_EQ(Count<aci_Set>(f0_), 1);
    cax_ClearEntityList(&one);

    // Shared sets stay; sets only on some entities go from all of them.
    TwoIdSet(f0_, 7, 8);
    TwoIdSet(f1_, 7, 8);
    // The two sided sets share id 9 but lie on opposite sides, 1 and -1. Both survive below, so
    // the side plays no part in deciding what is shared.
    new aci_SidedSet(f0_, 9, SPLIT_COPY, MERGE_EXPAND, 1);
    new aci_SidedSet(f1_, 9, SPLIT_COPY, MERGE_EXPAND, -1);
    new aci_SidedSet(f1_, 11, SPLIT_COPY, MERGE_EXPAND, 1);   // only on f1
    aci_Set* three = TwoIdSet(f0_, 12, 13);
    three->AddFeatureId(14);   // more than two ids: never found, never removed
    cax_ENTITY_LIST two = cax_CreateEntityList(2);
    two.items[0] = f0_;
    two.items[1] = f1_;
    cax_Set_RemoveUncommonDenominators(&two);
    cax_ClearEntityList(&two);
    // f0_ started with three plain sets, [5], [7, 8] and [12, 13, 14]. Only [5] is both short
    // enough to be found and missing from f1_, which leaves two. Sided sets aren't part of this
    // count.
    EXPECT_EQ(Count<aci_Set>(f0_), 2) << "the feature-5 set went; [7, 8] and the three-id set stay";
    EXPECT_EQ(Count<aci_Set>(f1_), 1);
    EXPECT_EQ(Count<aci_SidedSet>(f0_), 1);
    EXPECT_EQ(Count<aci_SidedSet>(f1_), 1);
    // f1_ had sided sets of 9 and 11; the count of one doesn't tell which went, so the id is
    // checked too.
    EXPECT_EQ(Leaf<aci_SidedSet>(f1_)->GetFeatureId(0), 9);
}

TEST_F(SetFlat, PropertyAppendListsOneKindAndCellFacesForACell) {
    new aci_Property(f0_, 1, SPLIT_COPY, MERGE_EXPAND, PROPERTY_LOAD, 0);
    new aci_Property(f0_, 2, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 0);
    aci_Property* load2 = new aci_Property(f0_, 3, SPLIT_COPY, MERGE_EXPAND, PROPERTY_LOAD, 0);
    cax_ENTITY h = CaxEntity(f0_);
    cax_VoidArray out{};
    cax_Property_Append(&h, PROPERTY_LOAD, 0, &out);
    ASSERT_EQ(out.count, 2);
    // The mesh property created between the two loads is left out, and the loads keep the order in
    // which they were attached.
    EXPECT_EQ(out.items[1], load2);
    cax_ClearVoidArray(&out);

    ASSERT_TRUE(api_ct_attach(body_).ok());
    const ATTRIB* ca = find_attrib(body_->lump(), ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE);
    ASSERT_NE(ca, nullptr);
    CELL3D* cell = static_cast<CELL3D*>(static_cast<const ATTRIB_CELL*>(ca)->cell());
    new aci_Property(cell, 4, SPLIT_COPY, MERGE_EXPAND, PROPERTY_LOAD, 0);   // on the cell itself: not listed
    // For a cell the call looks at the faces of its shell, so the property to be found goes on the
    // first of them.
    CFACE* cf = cell->cshell()->cface();
    aci_Property* onFace = new aci_Property(cf, 5, SPLIT_COPY, MERGE_EXPAND, PROPERTY_LOAD, 0);
    cax_ENTITY hc = CaxEntity(cell);
    cax_Property_Append(&hc, PROPERTY_LOAD, 0, &out);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.items[0], onFace);
    cax_ClearVoidArray(&out);
}

TEST_F(SetFlat, LoopCreatorsUseOneBracketAndNeverReadPastTheSides) {
    ENTITY_LIST faces = attrib_test::Faces(body_);
    cax_ENTITY_LIST list = cax_CreateEntityList(3);
    for (int i = 0; i < 3; ++i) list.items[i] = faces[i];
    cax_Set_Create_Loop(&list, 21, SPLIT_COPY, MERGE_EXPAND);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Count<aci_Set>(faces[i]), 1);
    // Two sides for three faces: the first two get sides 1 and -1, and the third must get no sided
    // set at all instead of one with a value read beyond the array.
    IntArray sides({1, -1});   // shorter than the list
    cax_SidedSet_Create_Loop(&list, 22, SPLIT_COPY, MERGE_EXPAND, &sides.a);
    EXPECT_EQ(Leaf<aci_SidedSet>(faces[0])->Side(), 1);
    EXPECT_EQ(Leaf<aci_SidedSet>(faces[1])->Side(), -1);
    EXPECT_EQ(Count<aci_SidedSet>(faces[2]), 0);
    cax_ClearEntityList(&list);
}

// The loop removal takes off each listed entity the sided sets of the id alone: a sided set of
// two ids, a plain set and a sided set of another id stay, and so do the marks of an entity not
// listed; a null entry is passed over.
TEST_F(SetFlat, LoopRemovalTakesOnlyTheSidedSetsOfTheIdAlone) {
    ENTITY_LIST faces = attrib_test::Faces(body_);
    new aci_SidedSet(faces[0], 30, SPLIT_COPY, MERGE_EXPAND, 1);
    new aci_SidedSet(faces[0], 30, SPLIT_COPY, MERGE_EXPAND, -1);   // a stacked duplicate
    aci_SidedSet* twoIds = new aci_SidedSet(faces[0], 30, SPLIT_COPY, MERGE_EXPAND, 1);
    twoIds->AddFeatureId(31);
    new aci_Set(faces[0], 30, SPLIT_COPY, MERGE_EXPAND);
    new aci_SidedSet(faces[0], 32, SPLIT_COPY, MERGE_EXPAND, 1);
    new aci_SidedSet(faces[1], 30, SPLIT_COPY, MERGE_EXPAND, 1);
    new aci_SidedSet(faces[2], 30, SPLIT_COPY, MERGE_EXPAND, 1);
    cax_ENTITY_LIST list = cax_CreateEntityList(3);
    list.items[0] = faces[0];
    // The null stands in the middle, so the emptied faces[1] behind it shows that the loop carries
    // on past it and doesn't stop there.
    list.items[1] = nullptr;
    list.items[2] = faces[1];
    cax_SidedSet_Delete_Loop(&list, 30);
    // Four sided sets were attached: 30 twice, [30, 31] and 32. Both stacked copies of 30 go in
    // the one call, leaving two.
    EXPECT_EQ(Count<aci_SidedSet>(faces[0]), 2);   // [30, 31] and 32
    EXPECT_EQ(Count<aci_Set>(faces[0]), 1);        // the plain set of 30
    EXPECT_EQ(IsFrom(faces[0], {30, 31}), 1);
    EXPECT_EQ(IsFrom(faces[0], {32}), 1);
    EXPECT_EQ(Count<aci_SidedSet>(faces[1]), 0);
    // faces[2] has a sided set of the same id 30 but isn't in the list, so it keeps it.
    EXPECT_EQ(Count<aci_SidedSet>(faces[2]), 1);
    cax_ClearEntityList(&list);
}

}  // namespace

// Stands outside the fixture, so it starts the modeller and deletes its body itself.
TEST(EntitySetIds, FirstIdOfEverySetInAttachmentOrder) {
    attrib_flat_test::Start();
    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    cax_ENTITY h = CaxEntity(faces[0]);
    // The count is preset to 7 with no items, to show that the call writes a count of 0 for a face
    // without sets and doesn't leave the old value.
    cax_IntArray ids{7, nullptr};
    EXPECT_EQ(cax_Entity_GetSetIds(&h, &ids), 0);
    EXPECT_EQ(ids.count, 0);
    new aci_Set(faces[0], 12, 1, 1);
    new aci_BoolMark(faces[0], 1, 1, 1);   // not a set
    // Attached after 12 with a smaller id: the answer {12, 5} shows attachment order, where a
    // sorted result would be {5, 12}.
    new aci_Set(faces[0], 5, 1, 1);
    EXPECT_EQ(cax_Entity_GetSetIds(&h, &ids), 0);
    ASSERT_EQ(ids.count, 2);
    EXPECT_EQ(ids.items[0], 12);
    EXPECT_EQ(ids.items[1], 5);
    cax_ClearIntArray(&ids);
    api_del_entity(body);
}

}  // namespace CAE_TEST_FILE
