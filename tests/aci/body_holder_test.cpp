// The body holder: it never owns its body; its flags are plain values.
#include <gtest/gtest.h>

#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Fixture for tests that hand kernel bodies to holders and then destroy the holders. Destroying a
// holder leaves its body alive, so a test that creates a body ends by passing it to api_del_entity
// itself, taking the pointer out of the holder first where needed.
class BodyHolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // Both nesting depths must be back at zero after each test, so a bracket left open fails the
    // test that opened it and not a later one.
    void TearDown() override {
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

TEST_F(BodyHolder, DestroyingAHolderLeavesItsBody) {
    BODY* body = kernel_fixtures::make_cuboid();
    {
        // The inner scope ends the holder's life before the body is checked for its six faces.
        aci_BodyWrapper holder(body);
        EXPECT_EQ(holder.body, body);
        EXPECT_TRUE(holder.valid);
        EXPECT_TRUE(holder.flag);
        EXPECT_EQ(holder.state, 1);
    }
    EXPECT_FALSE(body->is_deleted());
    EXPECT_EQ(attrib_test::Faces(body).iteration_count(), 6);
    { aci_BodyWrapper empty(nullptr); }   // nothing to forget
    auto* heap = new aci_BodyWrapper(body);
    delete heap;
    EXPECT_FALSE(body->is_deleted());
    api_del_entity(body);
}

TEST_F(BodyHolder, SetValidAnswersTrueWhateverItStores) {
    aci_BodyWrapper holder;
    // The return value does not tell which flag was stored; that has to be read from valid.
    EXPECT_TRUE(holder.SetValid(false));
    EXPECT_FALSE(holder.valid);
    EXPECT_TRUE(holder.SetValid(true));
    EXPECT_TRUE(holder.valid);
}

TEST_F(BodyHolder, MakeEmptyHoldsANewEmptyBody) {
    aci_BodyWrapper* holder = aci_BodyWrapper::MakeEmpty();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->body, nullptr);
    EXPECT_EQ(holder->body->lump(), nullptr);
    EXPECT_TRUE(holder->valid && holder->flag);
    EXPECT_EQ(holder->state, 1);
    // Once the holder is deleted, this pointer is the only way left to reach the body.
    BODY* body = holder->body;
    delete holder;
    EXPECT_FALSE(body->is_deleted());
    api_del_entity(body);
}

TEST_F(BodyHolder, CopyKeepsTheFlagsAndMakesANewBody) {
    BODY* body = kernel_fixtures::make_cuboid();
    aci_BodyWrapper source(body);
    // These values differ from what the body constructor sets (true, true, 1), so a copy that
    // merely built a fresh holder would fail the checks below.
    source.valid = false;
    source.flag = false;
    source.state = 2;
    aci_BodyWrapper* copy = aci_BodyWrapper::Copy(&source, true, true, true);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->body, nullptr);
    EXPECT_NE(copy->body, body);
    EXPECT_FALSE(copy->valid);
    EXPECT_FALSE(copy->flag);
    EXPECT_EQ(copy->state, 2);
    EXPECT_EQ(attrib_test::Faces(copy->body).iteration_count(), 6);
    BODY* copied = copy->body;
    delete copy;
    EXPECT_FALSE(copied->is_deleted());
    // A null source gives a null result, not an empty holder.
    EXPECT_EQ(aci_BodyWrapper::Copy(nullptr, false, false, false), nullptr);

    aci_BodyWrapper plain(source);   // the copy constructor copies too
    EXPECT_NE(plain.body, body);
    EXPECT_EQ(plain.state, 2);
    EXPECT_FALSE(plain.valid || plain.flag);

    cax_BODY in = CaxBody(body), out = CaxBody(nullptr);
    EXPECT_EQ(cax_Body_Copy(&in, 1, 1, 1, &out), 0);
    ASSERT_NE(Acis(&out), nullptr);
    EXPECT_NE(Acis(&out), body);
    EXPECT_FALSE(body->is_deleted());
    // The source and its three copies are four separate bodies, so each needs its own deletion.
    for (BODY* b : {copied, plain.body, static_cast<BODY*>(Acis(&out)), body}) api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
