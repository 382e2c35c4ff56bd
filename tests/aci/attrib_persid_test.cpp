// Persistent identifiers and modification marks: encoding, split and merge rules, the flat
// interface and the process-wide modification state.

#include <gtest/gtest.h>

#include <cstdlib>

#include "aci/impl/aci_BodyDimension.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_test;

namespace {

// Keeps the process-wide context as it was.
class ContextGuard {
public:
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    // Another case expects the context to be -1, so a value left behind would break it if it ran
    // later.
    ContextGuard() { cax_PersAttrib_GetCurrentContext(&saved_); }
    ~ContextGuard() { cax_PersAttrib_SetContext(saved_); }

private:
    int saved_ = 0;
};

class PersIds : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
        AdjacentFaces(body_, a_, b_);
    }
    BODY* body_ = nullptr;
    FACE* a_ = nullptr;
    FACE* b_ = nullptr;
};

// The second number packs feature and flag as 2 * feature + flag: 5 and true give 11. Decoding
// must round down for negative codes: -3 is 2 * -2 + 1, so feature -2 and flag 1, where plain
// integer division would give -1. The last case is the largest int.
TEST(PersIdCoding, EncodeAndDecode) {
    const cax_PersId id = aci_PersAttrib::EncodePersId(5, true, 12);
    EXPECT_EQ(id.first, 12);
    EXPECT_EQ(id.second, 11);
    struct Case {
        int code, feature, flag;
    } cases[] = {{11, 5, 1}, {10, 5, 0}, {-3, -2, 1}, {-4, -2, 0}, {0, 0, 0}, {2147483647, 1073741823, 1}};
    for (const Case& c : cases) {
        // Preset to 99, a value no case expects, so an output that was not written shows up.
        int feature = 99, flag = 99;
        EXPECT_EQ(cax_PersAttrib_DecodeFeatureId(c.code, &feature, &flag), 0);
        EXPECT_EQ(feature, c.feature) << c.code;
        EXPECT_EQ(flag, c.flag) << c.code;
    }
}

TEST(PersIdCoding, ContextStartsAtMinusOne) {
    int context = 0;
    EXPECT_EQ(cax_PersAttrib_GetCurrentContext(&context), 0);
    EXPECT_EQ(context, -1);
}

// After a split neither piece may keep the old identifier, because it would no longer be unique.
// Identifier (4, 10) becomes the parent of both. If the identifier is already null, as after an
// earlier split, the existing parent (3, 6) is passed on, so the ancestry is not overwritten with
// zeros.
TEST_F(PersIds, SplitLeavesNullIdsWithTheOldOneAsParent) {
    struct Case {
        cax_PersId id, parent, expectedParent;
    } cases[] = {
        {{4, 10}, {0, 0}, {4, 10}},
        {{0, 0}, {3, 6}, {3, 6}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh body, since the split leaves an identifier attribute on both
        // faces.
        BODY* body = kernel_fixtures::make_cuboid();
        FACE *x, *y;
        AdjacentFaces(body, x, y);
        aci_PersAttrib* a = aci_PersAttrib::Create(x, c.id.first, c.id.second, c.parent.first, c.parent.second);
        split_attrib(x, y);
        aci_PersAttrib* b = aci_PersAttrib::Find(y);
        ASSERT_NE(b, nullptr);
        for (const aci_PersAttrib* p : {a, b}) {
            EXPECT_EQ(p->GetPersId().first, 0);
            EXPECT_EQ(p->GetPersId().second, 0);
            EXPECT_EQ(p->GetParentPersId().first, c.expectedParent.first);
            EXPECT_EQ(p->GetParentPersId().second, c.expectedParent.second);
        }
        // State 2 stands for changed and 1 for new: the face that was there before is changed, its
        // piece is new.
        EXPECT_EQ(a->GetNewOrChanged(), 2);
        EXPECT_EQ(b->GetNewOrChanged(), 1);
    }
}

TEST_F(PersIds, MergeMarksTheSurvivorChangedOrMovesTheIdentifier) {
    aci_PersAttrib* pa = aci_PersAttrib::Create(a_, 1, 2, 0, 0);
    aci_PersAttrib* pb = aci_PersAttrib::Create(b_, 3, 4, 0, 0);
    // Create leaves both attributes in the new state. Clearing that first means the 2 seen on pa
    // can only come from the merge.
    aci_PersAttrib::ResetBody(body_);
    merge_attrib(a_, b_, TRUE);
    EXPECT_EQ(aci_PersAttrib::Find(a_), pa);
    EXPECT_EQ(pa->GetPersId().first, 1);
    EXPECT_EQ(pa->GetNewOrChanged(), 2);
    EXPECT_EQ(pb->entity(), b_);
    pa->lose();
    // With no identifier left on a_, the survivor takes over the attribute of b_ itself, not a
    // copy.
    merge_attrib(a_, b_, TRUE);
    EXPECT_EQ(aci_PersAttrib::Find(a_), pb);
}

// The two families of getters differ for an entity without an identifier: PersId and ParentId
// answer 1 and leave the output alone, so 77 stays, while GetPersId answers 0 and writes the null
// identifier (0, 0).
TEST_F(PersIds, FlatInterface) {
    cax_ENTITY h = CaxEntity(a_);
    cax_PersId id{77, 78};
    EXPECT_EQ(cax_PersAttrib_PersId(&h, &id), 1);
    EXPECT_EQ(id.first, 77);
    EXPECT_EQ(cax_PersAttrib_ParentId(&h, &id), 1);
    EXPECT_EQ(cax_PersAttrib_GetPersId(&h, &id), 0);
    EXPECT_EQ(id.first, 0);
    EXPECT_EQ(id.second, 0);
    bool answer = false;
    // An entity that has no identifier yet counts as new.
    EXPECT_EQ(cax_PersAttrib_NewOrChanged(&h, &answer), 0);
    EXPECT_TRUE(answer);

    // The first call creates the attribute, giving state 1. The second finds it and overwrites
    // both pairs, giving state 2.
    EXPECT_EQ(cax_PersAttrib_CreateOrSetPersIds(&h, 4, 10, 1, 2), 0);
    EXPECT_EQ(aci_PersAttrib::Find(a_)->GetNewOrChanged(), 1);
    EXPECT_EQ(cax_PersAttrib_CreateOrSetPersIds(&h, 5, 12, 4, 10), 0);
    EXPECT_EQ(aci_PersAttrib::Find(a_)->GetNewOrChanged(), 2);
    EXPECT_EQ(cax_PersAttrib_PersId(&h, &id), 0);
    EXPECT_EQ(id.first, 5);
    EXPECT_EQ(id.second, 12);
    EXPECT_EQ(cax_PersAttrib_GetParentPersId(&h, &id), 0);
    EXPECT_EQ(id.first, 4);
    EXPECT_EQ(id.second, 10);

    // Every face, coedge and vertex of the body is reset; entities without one are passed over.
    ENTITY_LIST coedges, vertices;
    api_get_coedges(body_, coedges);
    api_get_vertices(body_, vertices);
    aci_PersAttrib::Create(coedges[5], 1, 1, 0, 0);
    aci_PersAttrib::Create(vertices[7], 2, 2, 0, 0);
    cax_BODY bh = CaxBody(body_);
    EXPECT_EQ(cax_PersAttrib_ResetBody(&bh), 0);
    for (ENTITY* e : {static_cast<ENTITY*>(a_), coedges[5], vertices[7]}) EXPECT_FALSE(aci_PersAttrib::IsNewOrChanged(e));
    // The reset creates nothing, so b_, which has no identifier, still reads as new.
    EXPECT_TRUE(aci_PersAttrib::IsNewOrChanged(b_));

    // Found by identifier in list order.
    aci_PersAttrib::Create(b_, 5, 12, 0, 0);
    ENTITY* items[3] = {vertices[0], b_, a_};
    cax_ENTITY_LIST list{items, 3};
    cax_ENTITY found = CaxEntity(vertices[0]);
    cax_PersId wanted{5, 12};
    EXPECT_EQ(cax_PersAttrib_FindComponent(&list, &wanted, &found), 0);
    EXPECT_EQ(Acis(&found), b_);
    // The second number still matches and only the first differs, which is not enough for a hit. A
    // failed search also clears the output, which held b_ until now.
    wanted = {6, 12};
    EXPECT_EQ(cax_PersAttrib_FindComponent(&list, &wanted, &found), 1);
    EXPECT_EQ(Acis(&found), nullptr);
}

TEST_F(PersIds, CopiesCarryTheSameIdentifier) {
    aci_PersAttrib::Create(a_, 4, 10, 1, 2);
    new aci_BodyDimension(body_, 3);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(body_, copy).ok());
    const cax_PersId id = aci_PersAttrib::GetEntityPersId(Faces(copy)[0], false);
    EXPECT_EQ(id.first, 4);
    EXPECT_EQ(id.second, 10);
    EXPECT_EQ(aci_PersAttrib::GetEntityPersId(Faces(copy)[0], true).second, 2);
    auto* dim = static_cast<aci_BodyDimension*>(find_leaf_attrib(copy, aci_BodyDimension::TypeNumber()));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->Dimension(), 3);
}

// The bracket covers both kinds of change: new values in an existing attribute and a newly created
// one. After the failure a_ has its old numbers and state 1 rather than 2, and b_ has no attribute
// at all, hence the answer 1.
TEST_F(PersIds, SettingIdentifiersIsRolledBackByAFailedBracket) {
    cax_ENTITY h = CaxEntity(a_);
    cax_PersAttrib_CreateOrSetPersIds(&h, 4, 10, 0, 0);
    cax_ENTITY hb = CaxEntity(b_);
    InFailingBracket([&] {
        cax_PersAttrib_CreateOrSetPersIds(&h, 9, 9, 8, 8);
        cax_PersAttrib_CreateOrSetPersIds(&hb, 1, 1, 0, 0);
    });
    cax_PersId id{0, 0};
    EXPECT_EQ(cax_PersAttrib_PersId(&h, &id), 0);
    EXPECT_EQ(id.first, 4);
    EXPECT_EQ(id.second, 10);
    EXPECT_EQ(aci_PersAttrib::Find(a_)->GetNewOrChanged(), 1);
    EXPECT_EQ(cax_PersAttrib_PersId(&hb, &id), 1);
}

// A mark stores 2 * operation + context: operation 7 gives 15 in context 1 and 14 in context 0.
// Both settings are process-wide and are read when the mark is created or updated.
TEST_F(PersIds, ModificationMarks) {
    ContextGuard guard;
    EXPECT_EQ(cax_ModOp_Set(7), 0);
    cax_PersAttrib_SetContext(1);
    aci_ModOp* m1 = aci_ModOp::Create(a_);
    EXPECT_EQ(m1->Value(), 15);
    cax_PersAttrib_SetContext(0);
    aci_ModOp* m2 = aci_ModOp::Create(b_);
    EXPECT_EQ(m2->Value(), 14);

    int f = 0, c = 0, v = 0, k = 0;
    EXPECT_EQ(cax_ModOp_GetGlobalCounts(&f, &c, &v, &k), 0);
    // Each of the four counters starts at 1, hence the sum of 4. This holds only while nothing in
    // this process has assigned a serial before.
    EXPECT_EQ(f + c + v + k, 4);
    // This call answers 1 although the values are stored, as the next read shows; do not read it
    // as the failure that 1 means for the getters.
    EXPECT_EQ(cax_ModOp_SetGlobalCounts(5, 6, 7, 8), 1);
    EXPECT_EQ(cax_ModOp_GetGlobalCounts(&f, &c, &v, &k), 0);
    EXPECT_EQ(f, 5);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(k, 8);

    cax_ENTITY h = CaxEntity(a_);
    int value = 0;
    EXPECT_EQ(cax_ModOp_Get(&h, &value), 0);
    EXPECT_EQ(value, 15);
    cax_ENTITY none = CaxEntity(Faces(body_)[3]);
    value = 42;
    // An entity without a mark answers 1 and leaves the output as it was.
    EXPECT_EQ(cax_ModOp_Get(&none, &value), 1);
    EXPECT_EQ(value, 42);

    // An update is rolled back with its bracket.
    cax_ModOp_Set(20);
    InFailingBracket([&] { aci_ModOp::Update(m1); });
    EXPECT_EQ(m1->Value(), 15);
    // The update reads the current settings afresh. The context has been 0 since the second mark
    // was made, so m1 goes from 15 to 2 * 20 + 0 = 40.
    aci_ModOp::Update(m1);
    EXPECT_EQ(m1->Value(), 40);
}

// Unlike identifiers, a mark need not be unique: after a split both pieces carry the same value.
// Merging follows the identifiers' rule, so the survivor's own mark wins and the other is moved
// only if there is none.
TEST_F(PersIds, ModificationMarksFollowSplitsAndMerges) {
    ENTITY_LIST edges = Edges(body_);
    new aci_ModOp(edges[0], 9);
    split_attrib(edges[0], edges[1]);
    ASSERT_NE(aci_ModOp::Find(edges[1]), nullptr);
    EXPECT_EQ(aci_ModOp::Find(edges[1])->Value(), 9);
    EXPECT_EQ(aci_ModOp::Find(edges[0])->Value(), 9);

    aci_ModOp* gone = new aci_ModOp(edges[2], 3);
    merge_attrib(edges[3], edges[2], TRUE);   // no mark on the survivor: moved
    EXPECT_EQ(aci_ModOp::Find(edges[3]), gone);
    aci_ModOp* other = new aci_ModOp(edges[4], 4);
    merge_attrib(edges[3], edges[4], TRUE);   // the survivor keeps its own
    EXPECT_EQ(aci_ModOp::Find(edges[3]), gone);
    EXPECT_EQ(other->entity(), edges[4]);
}

// Numbers the first face, coedge, vertex and cell of a fresh process; 0 when every counter
// starts above 0 and each entity keeps its serial through a second assignment.
int FirstSerialsOfAFreshProcess() {
    Start();
    int f = 0, c = 0, v = 0, k = 0;
    cax_ModOp_GetGlobalCounts(&f, &c, &v, &k);
    // The counters are read before any entity is numbered. The result is a set of bits: 1 for a
    // counter below 1, 2 for a serial of 0, 4 for a changed serial, so the exit code tells which
    // rules failed together.
    int code = (f >= 1 && c >= 1 && v >= 1 && k >= 1) ? 0 : 1;
    BODY* block = kernel_fixtures::make_partitioned_block();
    ENTITY_LIST coedges;
    api_get_coedges(block, coedges);
    // One entity for each of the four counters. A plain cuboid would not do, as the cell has to
    // come from a block with cell data.
    ENTITY* first[] = {Faces(block)[0], coedges[0], Vertices(block)[0], kernel_fixtures::cells3d_of(block).at(0)};
    for (ENTITY* e : first) {
        aci_AssignPersId(e, false);
        const int serial = aci_PersAttrib::Find(e)->GetPersId().first;
        if (serial == 0) code |= 2;   // reads as "no id"
        aci_AssignPersId(e, false);
        if (aci_PersAttrib::Find(e)->GetPersId().first != serial) code |= 4;   // renumbered
    }
    return code;
}

// The serial counters of a fresh process: 0 reads as "no id", so no entity may get it. Run in a
// process of its own (the death-test runner starts the binary again for this case alone): any
// other case may already have moved the counters.
TEST(PersIdCounters, FirstEntitiesOfAFreshProcessGetNonZeroSerials) {
    // The default style forks the running process, and the child would inherit counters that
    // earlier cases have moved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(FirstSerialsOfAFreshProcess()), ::testing::ExitedWithCode(0), "");
}

TEST_F(PersIds, ResetBodyClearsTheStateOfThreeDimensionalCells) {
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    const std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(block);
    // Must stop here if the count is wrong: with no cells the loops below would check nothing and
    // pass.
    ASSERT_EQ(cells.size(), 2u);
    for (CELL3D* cell : cells) aci_PersAttrib::Create(cell, 3, 4, 0, 0);
    aci_PersAttrib::Create(Faces(block)[0], 5, 4, 0, 0);
    // Confirms that the cells start out as new, so the false answers afterwards are the work of
    // the reset.
    for (CELL3D* cell : cells) ASSERT_TRUE(aci_PersAttrib::IsNewOrChanged(cell));
    // Called on the body alone, the reset has to find the cells as well as the faces by itself.
    aci_PersAttrib::ResetBody(block);
    for (CELL3D* cell : cells) EXPECT_FALSE(aci_PersAttrib::IsNewOrChanged(cell));
    EXPECT_FALSE(aci_PersAttrib::IsNewOrChanged(Faces(block)[0]));
    api_del_entity(block);
}

}  // namespace

}  // namespace CAE_TEST_FILE
