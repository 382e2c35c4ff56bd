// The frame every body operation runs in: a failed step leaves the body as it was and reports its
// message, read-only work keeps nothing, units of change keep or undo their work as a whole, and
// an interrupt polled between steps ends the bracket as failed with the interrupt error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

int g_pre = 0, g_post = 0, g_done = 0;
bool g_interrupt = false;
std::vector<int> g_stages;
void Pre() { ++g_pre; }
void Post() { ++g_post; }
void Done() { ++g_done; }
bool Query() { return g_interrupt; }
void Milestone(int code, int*) { g_stages.push_back(code); }
void Display(int code, int*) { g_stages.push_back(-code); }

int MarkCount(ENTITY* body) {
    int n = 0;
    ENTITY_LIST faces = attrib_test::Faces(body);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        for (aci_BoolMark* m = aci_BoolMark::First(f); m; m = aci_BoolMark::Next(m)) ++n;
    return n;
}

// A two-step body operation in the shape the body operations use: marks every face, then fails
// with a message when asked; false on failure.
bool MarkFacesThenMaybeFail(BODY* body, bool fail, bool poll = false) {
    aci_CallFrame frame;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        ENTITY_LIST faces = attrib_test::Faces(body);
        for (ENTITY* f = faces.first(); f; f = faces.next()) new aci_BoolMark(f, 0, 0, 1001);
        if (poll) aci_PollInterrupt();
        api_del_entity(faces.first());   // a change of the links too
        if (fail) aci_FailStep("second step failed");
    });
    return !bracket.Failed();
}

class BodyOpFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        g_pre = g_post = g_done = 0;
        g_interrupt = false;
        g_stages.clear();
        cax_ClearError();
        cax_ZelInfo_SetFPEFunctions(Post, Pre);
        cax_ZelInfo_SetWipFunctions(Milestone, Display, Query, Done);
    }
    void TearDown() override {
        cax_DisableInterrupt();
        cax_SetInterrupted(0);
        cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(aci_GetModifyBracketDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

TEST_F(BodyOpFrame, FailedStepLeavesTheBodyAsItWasAndReportsItsMessage) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_NE(body, nullptr);
    const int faces = attrib_test::Faces(body).count();
    aci_StoreErrorMessage("earlier message");
    g_pre = g_post = 0;

    EXPECT_FALSE(MarkFacesThenMaybeFail(body, true));
    EXPECT_EQ(g_pre, 1);
    EXPECT_EQ(g_post, 1);
    EXPECT_EQ(attrib_test::Faces(body).count(), faces);
    EXPECT_EQ(MarkCount(body), 0);
    EXPECT_STREQ(cax_GetErrorString(), "second step failed");

    // The same operation without the failure keeps both steps.
    g_pre = g_post = 0;
    EXPECT_TRUE(MarkFacesThenMaybeFail(body, false));
    EXPECT_EQ(attrib_test::Faces(body).count(), faces - 1);
    EXPECT_EQ(MarkCount(body), faces - 1);
    EXPECT_EQ(g_pre, 1);
    EXPECT_EQ(g_post, 1);
    api_del_entity(body);
}

TEST_F(BodyOpFrame, ReadOnlyBracketKeepsNothingItMade) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_NE(body, nullptr);
    const std::size_t live = kernel_live_entity_count();
    outcome r = aci_InQueryBracket([&](outcome&) {
        BODY* scratch = kernel_fixtures::make_block(20, 30);
        EXPECT_NE(scratch, nullptr);
        ENTITY_LIST faces = attrib_test::Faces(body);
        new aci_BoolMark(faces.first(), 0, 0, 7);
    });
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(MarkCount(body), 0);
    EXPECT_EQ(kernel_live_entity_count(), live);
    api_del_entity(body);
}

TEST_F(BodyOpFrame, UnitsOfChangeKeepOrUndoTheirWorkAsAWhole) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_NE(body, nullptr);
    ENTITY_LIST faces = attrib_test::Faces(body);
    ENTITY* first = faces.first();
    ENTITY* second = faces.next();
    {
        aci_UnitOfChange unit;
        EXPECT_TRUE(unit.Marked());
        aci_InModifyBracket([&](outcome&) { new aci_BoolMark(first, 0, 0, 1); });
        unit.Keep();
    }
    {
        aci_UnitOfChange unit;
        // Two brackets in the unit: both are undone when its acceptance test fails.
        aci_InModifyBracket([&](outcome&) { new aci_BoolMark(second, 0, 0, 2); });
        aci_InModifyBracket([&](outcome&) { aci_BoolMark::First(first)->SetValue(99, 0); });
        const bool accepted = false;
        if (!accepted) unit.Undo();
    }
    ASSERT_NE(aci_BoolMark::First(first), nullptr);
    EXPECT_EQ(aci_BoolMark::First(first)->GetValue(0), 0);
    EXPECT_EQ(aci_BoolMark::First(second), nullptr);

    // A unit opened inside another operation's bracket sets no mark and undoes nothing.
    aci_InModifyBracket([&](outcome&) {
        aci_UnitOfChange inner;
        EXPECT_FALSE(inner.Marked());
        new aci_BoolMark(second, 0, 0, 3);
        inner.Undo();
    });
    EXPECT_NE(aci_BoolMark::First(second), nullptr);
    api_del_entity(body);
}

TEST_F(BodyOpFrame, InterruptBetweenStepsFailsTheBracketWithTheInterruptError) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_NE(body, nullptr);
    const int faces = attrib_test::Faces(body).count();
    g_interrupt = true;
    outcome result;
    {
        aci_CallFrame frame;
        aci_EnableInterruptState();
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        result = bracket.Run([&](outcome&) {
            ENTITY_LIST list = attrib_test::Faces(body);
            api_del_entity(list.first());
            aci_PollInterrupt();
            ADD_FAILURE() << "the poll returned";
        });
        aci_DisableInterruptState();   // already closed: the command is not done twice
    }
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error_number(), spabase_errorbase_errmod.message_code(12));
    EXPECT_EQ(result.error_number(), kernel_err::INTERRUPT);
    EXPECT_EQ(g_done, 1);
    EXPECT_NE(aci_GetInterruptedState(), 0);
    EXPECT_EQ(aci_OperationErrorNumber(outcome(0)), kernel_err::INTERRUPT);
    EXPECT_EQ(attrib_test::Faces(body).count(), faces);

    // Without an interrupt the poll returns and the operation's result stays good.
    cax_SetInterrupted(0);
    g_interrupt = false;
    EXPECT_TRUE(MarkFacesThenMaybeFail(body, false, true));
    EXPECT_EQ(aci_OperationErrorNumber(outcome(0)), 0);
    api_del_entity(body);
}

TEST_F(BodyOpFrame, StagesGoToTheMilestoneAndCodeTenToTheDisplay) {
    aci_PostStage(15);
    aci_PostStage(10);
    aci_PostStage(0);
    EXPECT_EQ(g_stages, (std::vector<int>{15, -10, 0}));
    cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
    aci_PostStage(3);   // nothing registered: nothing happens
    EXPECT_EQ(g_stages.size(), 3u);
}

TEST_F(BodyOpFrame, PushedOptionIsRestoredOnEveryExit) {
    option_header* level = find_option("check_level");
    ASSERT_NE(level, nullptr);
    const int before = level->count();
    try {
        aci_PushedOption pushed("check_level", 10);
        EXPECT_TRUE(pushed.Pushed());
        EXPECT_EQ(level->count(), 10);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(level->count(), before);
    aci_PushedOption unknown("no_such_option", 1);
    EXPECT_FALSE(unknown.Pushed());
}

}  // namespace

}  // namespace CAE_TEST_FILE
