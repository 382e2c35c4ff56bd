// Merging and subtracting lists of placed bodies on copies, and the persistent and
// modification-operation ids of a body's topology.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyMerge.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_PersAttrib.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Checks that uniting and subtracting placed bodies works on copies, and that ids put on topology
// stay stable until they are overwritten. The merge tests build blocks and a wire, pass bodies and
// transforms as parallel lists, then compare volumes and cell counts of the result with those of
// the inputs. The wire serves as the body on which a boolean step fails. The id test takes
// snapshots of one body's attributes between calls, so its steps depend on their order and on the
// current modification value, which is set through a static call.
class BodyMerge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

cax_Transform Identity() {
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    return t;
}

cax_Transform Shift(double dx) {
    cax_Transform t = Identity();
    cax_Transform_SetTranslation(&t, cax_Vector{dx, 0, 0});
    return t;
}

// The kernel call is checked with EXPECT because the ASSERT macros work only in functions that
// return void. A failed call is therefore reported, and a number still comes back.
double Volume(BODY* body) {
    mass_props props;
    EXPECT_TRUE(api_body_mass_props(body, props).ok());
    return props.get_volume();
}

// Two distinct points give a wire with free ends and no volume. The result is null if the kernel
// refuses, so callers assert on it or pass it straight on as the failing body. They also delete
// it.
BODY* OpenWire() {
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0)};
    BODY* wire = nullptr;
    return api_build_wire(nullptr, FALSE, 2, pts, nullptr, wire).ok() ? wire : nullptr;
}

TEST_F(BodyMerge, FailedUnionIsListedAndSkipped) {
    BODY* a = kernel_fixtures::make_block(0, 10);
    BODY* wire = OpenWire();
    BODY* c = kernel_fixtures::make_block(5, 15);
    ASSERT_NE(wire, nullptr);
    ASSERT_TRUE(api_ct_attach(a).ok());
    BODY* result = nullptr;
    aci_DynArray<int> failed;
    // Transform i places body i. The block c spans [5, 15] and Shift(2) moves it to [7, 17], which
    // overlaps [0, 10] by 3, so the union has 1000 + 1000 - 300 = 1700.
    EXPECT_TRUE(aci_MergeBodies(&result, {a, wire, c}, {Identity(), Identity(), Shift(2)}, true, failed));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(failed.Count(), 1);
    // The list holds positions in the input list, so 1 means the wire. The block after it was
    // still united, as the volume shows.
    EXPECT_EQ(failed[0], 1);
    // [0, 10] united with [7, 17]: 17 long.
    EXPECT_NEAR(Volume(result), 1700.0, 1e-3);
    EXPECT_EQ(aci_GetNumberOfCells(result), 0);
    EXPECT_EQ(aci_GetNumberOfCells(a), 1) << "the given bodies are not changed";
    EXPECT_NEAR(Volume(c), 1000.0, 1e-3);
    api_del_entity(result);

    // Fewer than two bodies: true; none gives a null result.
    BODY* none = a;
    aci_DynArray<int> noFailures;
    EXPECT_TRUE(aci_MergeBodies(&none, {}, {}, true, noFailures));
    // The pointer held a body before the call, so null here proves that the output was written and
    // not just left alone.
    EXPECT_EQ(none, nullptr);
    BODY* single = nullptr;
    EXPECT_TRUE(aci_MergeBodies(&single, {a}, {Shift(1)}, true, noFailures));
    ASSERT_NE(single, nullptr);
    // Even a single input comes back as a different body. That matters here because the result is
    // deleted next, while the input is used again.
    EXPECT_NE(single, a);
    api_del_entity(single);
    // Two bodies of which one fails: only one took part.
    BODY* lone = nullptr;
    EXPECT_FALSE(aci_MergeBodies(&lone, {a, wire}, {Identity(), Identity()}, true, noFailures));
    api_del_entity(lone);
    for (BODY* b : {a, wire, c}) api_del_entity(b);
}

TEST_F(BodyMerge, SubtractionWorksOnACopyOfTheBlank) {
    BODY* blank = kernel_fixtures::make_partitioned_block();
    BODY* tool = kernel_fixtures::make_block(8, 20);
    new aci_BackPointer(blank->lump()->shell()->face(), nullptr, false, nullptr);
    BODY* result = nullptr;
    aci_DynArray<int> failed;
    // The tool covers x from 8 to 20, so a block of length 10 keeps 8 and its volume falls from
    // 1000 to 800.
    EXPECT_TRUE(aci_SubtractBodies(&result, blank, Identity(), {tool}, {Identity()}, failed, false));
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, blank);
    EXPECT_NEAR(Volume(result), 800.0, 1e-3);
    EXPECT_GE(aci_GetNumberOfCells(result), 1) << "cells kept";
    EXPECT_NEAR(Volume(blank), 1000.0, 1e-3) << "the given blank is untouched";
    EXPECT_EQ(aci_GetNumberOfCells(blank), 2);
    api_del_entity(result);

    // A subtraction that fails (a wire tool) leaves nothing behind.
    BODY* wire = OpenWire();
    BODY* none = blank;
    // The whole failing call runs inside the lambda, failure list included, so that the count
    // covers only what this subtraction created and did not remove.
    const int left = kernel_fixtures::created_and_left([&] {
        aci_DynArray<int> f;
        EXPECT_FALSE(aci_SubtractBodies(&none, blank, Identity(), {wire}, {Identity()}, f, false));
    });
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(left, 0);
    for (BODY* b : {blank, tool, wire}) api_del_entity(b);
}

// Parallel lists with one slot per entity, in the order the entities were passed in. Two snapshots
// can be compared directly only if both were read with the same entity list.
struct Ids {
    std::vector<int> modOp, pers;
};

Ids Read(BODY* body, const std::vector<ENTITY*>& entities) {
    Ids ids;
    for (ENTITY* e : entities) {
        aci_ModOp* m = aci_ModOp::Find(e);
        aci_PersAttrib* p = aci_PersAttrib::Find(e);
        // An entity without the attribute gets -1, which keeps the slots aligned and cannot pass
        // the later test for ids above 0.
        ids.modOp.push_back(m ? m->Value() : -1);
        ids.pers.push_back(p ? p->GetPersId().first : -1);
    }
    (void)body;
    return ids;
}

TEST_F(BodyMerge, PersistentAndModificationIds) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ENTITY_LIST faces, coedges, vertices, cells;
    aci_TraverseBody(body, faces, coedges, vertices);
    aci_GetCellList(body, cells);
    std::vector<ENTITY*> all;
    for (const ENTITY_LIST* l : {&vertices, &coedges, &faces, &cells})
        for (ENTITY* e : *l) all.push_back(e);

    aci_ModOp::SetCurrent(3);
    aci_AddPersIds(body, 0, false);
    const Ids first = Read(body, all);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(first.modOp[i], aci_ModOp::CurrentValue());
        EXPECT_GT(first.pers[i], 0);
    }
    // Each kind numbers from its own counter, in traversal order.
    auto idsOf = [&](const ENTITY_LIST& l) {
        std::vector<int> v;
        for (ENTITY* e : l) v.push_back(aci_PersAttrib::Find(e)->GetPersId().first);
        return v;
    };
    for (const ENTITY_LIST* l : {&vertices, &coedges, &faces, &cells}) {
        std::vector<int> v = idsOf(*l);
        EXPECT_EQ(v.front(), 1);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        // Sorted and free of duplicates together mean strictly increasing. The ids 1, 2, 2 are
        // sorted but give a set of size 2 against 3, so they fail, while a gap as in 1, 2, 4 would
        // pass.
        EXPECT_EQ(std::set<int>(v.begin(), v.end()).size(), v.size());
    }

    aci_AddPersIds(body, 0, false);
    const Ids again = Read(body, all);
    EXPECT_EQ(again.modOp, first.modOp);
    EXPECT_EQ(again.pers, first.pers);

    aci_ModOp::SetCurrent(9);
    aci_OverwriteModOpIds(body, 0);
    const Ids renewed = Read(body, all);
    EXPECT_EQ(renewed.pers, first.pers);
    for (int v : renewed.modOp) EXPECT_EQ(v, aci_ModOp::CurrentValue());
    // Guards the loop above: if the value had not changed since the first numbering, the old ids
    // would match it without any overwriting.
    EXPECT_NE(aci_ModOp::CurrentValue(), first.modOp[0]);

    aci_OverwriteModOpIds(nullptr, 0);   // nothing happens
    api_del_entity(body);
}

}  // namespace

}  // namespace CAE_TEST_FILE
