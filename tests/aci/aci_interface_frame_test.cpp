// Call shapes of the flat interface over the real kernel layer: the call frame and its hooks,
// the modifying and read-only brackets, direct access and the split bracket.

#include <gtest/gtest.h>

#include <stdexcept>

#include "aci/impl/aci_ApiBeginEnd.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/omn/omn_FPE.h"
#include "kernel/bulletin.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "fixtures/kernel_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

// Counters bumped by the registered functions below. They are shared by the tests of this file, so
// SetUp zeroes them each time.
int g_pre = 0;
int g_post = 0;
int g_commandDone = 0;
void Pre() { ++g_pre; }
void Post() { ++g_post; }
bool AlwaysInterrupted() { return true; }
void CommandDone() { ++g_commandDone; }

// Gives each test a running modeller, counting hooks and a cleared error. On the way out it
// demands that the call, bracket, direct access and bulletin depths are back at 0, so a test that
// leaves a frame or bracket open fails itself instead of disturbing the next one.
class CallShapes : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        // The hook that runs after a call is passed first and the one that runs before it second.
        cax_ZelInfo_SetFPEFunctions(Post, Pre);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        set_acis_interrupt_checker(aci_InterruptChecker);
        cax_ClearError();
        // Zeroed last, because cax_ClearError above is an outermost call and has already run both
        // new hooks once.
        g_pre = g_post = g_commandDone = 0;
    }
    void TearDown() override {
        cax_DisableInterrupt();
        cax_SetInterrupted(0);
        // Unregistered so that later suites in the same process do not call into this file's
        // counters.
        cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        set_acis_interrupt_checker(nullptr);
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(aci_GetModifyBracketDepth(), 0);
        EXPECT_EQ(aci_GetQueryBracketDepth(), 0);
        EXPECT_EQ(aci_GetDirectAccessDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

// A body made outside any bracket of the test, kept in the model.
BODY* KeptCuboid() {
    // The body is made in a bracket of its own that succeeds, so a later bracket that rolls back
    // cannot take it away. That bracket is an outermost call and runs each hook once, which tests
    // that count hooks after calling this must allow for.
    BODY* body = nullptr;
    const outcome made = aci_InModifyBracket([&](outcome& result) { result = api_make_cuboid(1, 2, 3, body); });
    EXPECT_TRUE(made.ok());
    return body;
}

TEST_F(CallShapes, OnlyTheOutermostCallRunsTheHooks) {
    {
        aci_CallFrame outer;
        EXPECT_EQ(g_pre, 1);
        EXPECT_EQ(cax_GetApiDepth(), 1);
        int n = 0;
        cax_GetErrorNumber(&n);          // a nested flat-interface call
        cax_SetError("nested");
        {
            // A bracket also counts as a call, and on its own it would run the hooks. Under the
            // outer frame it is nested, so g_pre stays 1 and g_post stays 0 until the outer frame
            // closes.
            aci_KernelBracket inner(aci_KernelBracket::Modify);
            inner.Run([](outcome&) {});
        }
        EXPECT_EQ(g_pre, 1);
        EXPECT_EQ(g_post, 0);
    }
    EXPECT_EQ(g_post, 1);
    EXPECT_EQ(cax_GetApiDepth(), 0);

    cax_ClearError();   // a plain outermost call: once each
    EXPECT_EQ(g_pre, 2);
    EXPECT_EQ(g_post, 2);
}

TEST_F(CallShapes, FrameWithoutHooksCountsButRunsNoHook) {
    {
        aci_CallFrame frame(aci_CallFrame::WithoutHooks);
        EXPECT_EQ(cax_GetApiDepth(), 1);
    }
    EXPECT_EQ(cax_GetApiDepth(), 0);
    EXPECT_EQ(g_pre, 0);
    EXPECT_EQ(g_post, 0);
    // Both helpers return what their callable returns, and both read a depth of 1 inside. The
    // second one alone runs the hooks, hence the counts of 1 below.
    EXPECT_EQ(aci_InCallFrameNoHooks([] { return cax_GetApiDepth(); }), 1);
    EXPECT_EQ(aci_InCallFrame([] { return cax_GetApiDepth(); }), 1);
    EXPECT_EQ(g_pre, 1);
    EXPECT_EQ(g_post, 1);
}

TEST_F(CallShapes, NullHooksAreAllowed) {
    cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
    // The call is outermost and reaches both hook points, so it has to skip a null hook instead of
    // calling it.
    EXPECT_EQ(cax_ClearError(), 0);
    const outcome o = aci_InModifyBracket([](outcome&) {});
    EXPECT_TRUE(o.ok());
}

TEST_F(CallShapes, ModifyingBracketKeepsGoodWork) {
    const std::size_t before = kernel_live_entity_count();
    BODY* body = KeptCuboid();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(kernel_live_entity_count(), before);
    EXPECT_FALSE(body->is_deleted());
    EXPECT_EQ(g_pre, 1);
    EXPECT_EQ(g_post, 1);
    api_del_entity(body);
}

TEST_F(CallShapes, FailedModifyingBracketLeavesTheModelAsItWas) {
    BODY* kept = KeptCuboid();
    ASSERT_NE(kept, nullptr);
    // Counted once the kept body exists, so the comparison below measures just what the failing
    // bracket leaves behind.
    const std::size_t before = kernel_live_entity_count();

    BODY* made = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) {
        result = api_make_cuboid(4, 5, 6, made);    // new entities
        result = api_del_entity(kept);              // and a deletion
        // This raises a kernel error, which Run catches and stores in the outcome in place of the
        // good one from the deletion. Run then returns normally, and the caller must ask Failed()
        // or Status().
        sys_error(kernel_err::BAD_TOPOLOGY);        // then the kernel fails
    });
    EXPECT_TRUE(bracket.Failed());
    EXPECT_TRUE(bracket.CaughtKernelError());
    EXPECT_EQ(bracket.Status(), 1);
    EXPECT_EQ(bracket.Result().error_number(), kernel_err::BAD_TOPOLOGY);
    EXPECT_FALSE(kept->is_deleted());
    EXPECT_EQ(kernel_live_entity_count(), before);

    // The bracket records nothing by itself.
    int n = -1;
    // The interface error is still 0 after the failure, so whoever opens a bracket has to pass its
    // error on if the user is to see it.
    cax_GetErrorNumber(&n);
    EXPECT_EQ(n, 0);

    // A failed outcome alone (no kernel error raised) also rolls back.
    const outcome o = aci_InModifyBracket([&](outcome& result) {
        // The deletion itself succeeds; the bad outcome assigned afterwards is enough to undo it,
        // so kept can still be used and is deleted for real at the end.
        api_del_entity(kept);
        result = outcome(kernel_err::BAD_ARGUMENT);
    });
    EXPECT_FALSE(o.ok());
    EXPECT_FALSE(kept->is_deleted());
    api_del_entity(kept);
}

TEST_F(CallShapes, ReadOnlyBracketKeepsNothing) {
    BODY* kept = KeptCuboid();
    const std::size_t before = kernel_live_entity_count();
    BODY* temp = nullptr;
    // A read-only bracket rolls back even when its outcome is good: the new cuboid vanishes and
    // the deletion of kept is undone. The pointer in temp must therefore not be used after the
    // bracket.
    const outcome o = aci_InQueryBracket([&](outcome& result) {
        EXPECT_EQ(aci_GetQueryBracketDepth(), 1);
        result = api_make_cuboid(1, 1, 1, temp);
        api_del_entity(kept);
    });
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(kernel_live_entity_count(), before);
    EXPECT_FALSE(kept->is_deleted());
    EXPECT_EQ(aci_GetQueryBracketDepth(), 0);
    api_del_entity(kept);
}

TEST_F(CallShapes, InterruptLeavesEveryBracketWithDepthsAndHooksRestored) {
    cax_ZelInfo_SetWipFunctions(nullptr, nullptr, AlwaysInterrupted, CommandDone);
    cax_EnableInterrupt();
    const std::size_t before = kernel_live_entity_count();
    // Reset so that the counts below cover the interrupted call alone and not the set-up calls
    // above.
    g_pre = g_post = 0;

    BODY* made = nullptr;
    bool innerRan = false;
    try {
        aci_InModifyBracket([&](outcome& outer) {
            outer = api_make_cuboid(1, 1, 1, made);
            aci_InQueryBracket([&](outcome&) {
                innerRan = true;
                // The poll reaches the registered checker, which asks AlwaysInterrupted, gets a
                // yes and raises the kernel's interrupt. Other kernel errors end up in the
                // bracket's outcome, but this one is raised again by the inner and then by the
                // outer bracket, each rolling back first, until it arrives in the catch below.
                acis_check_interrupt("test work");   // the checker stops the kernel
            });
            ADD_FAILURE() << "the outer bracket went on after the interrupt";
        });
        ADD_FAILURE() << "the interrupt was not raised again";
    } catch (const acis_exception& e) {
        EXPECT_EQ(e.error_number(), kernel_err::INTERRUPT);
    }
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(cax_Interrupted(), 1);
    EXPECT_EQ(g_commandDone, 1);
    // One run of each hook for two brackets, since the inner one was nested. The post hook has to
    // run although the outer bracket is left by an exception.
    EXPECT_EQ(g_pre, 1);
    EXPECT_EQ(g_post, 1);
    EXPECT_EQ(kernel_live_entity_count(), before);   // the outer work was rolled back too

    // The next call works normally.
    BODY* body = KeptCuboid();
    ASSERT_NE(body, nullptr);
    api_del_entity(body);
}

TEST_F(CallShapes, ForeignExceptionRollsBackAndLeavesFloatingPointTrapsAsBefore) {
    // The real pair: trapping is disabled before an outermost call and enabled again after it, so
    // the kernel works without floating point traps.
    cax_ZelInfo_SetFPEFunctions(omn_enableFPE, omn_disableFPE);
    // Depth and trapped set are taken as found rather than assumed, because the process may start
    // with either value.
    const int fpeDepth = omn_FPEDisableDepth();
    const int trapped = omn_CurrentTrappedFPE();
    BODY* kept = KeptCuboid();
    const std::size_t before = kernel_live_entity_count();

    // An exception that is not the kernel's also rolls the bracket back, and then passes through
    // with its own type instead of becoming a failed outcome.
    EXPECT_THROW(aci_InModifyBracket([&](outcome&) {
                     EXPECT_EQ(omn_FPEDisableDepth(), fpeDepth + 1);
                     api_del_entity(kept);
                     throw std::runtime_error("application failure");
                 }),
                 std::runtime_error);
    EXPECT_FALSE(kept->is_deleted());
    EXPECT_EQ(kernel_live_entity_count(), before);
    EXPECT_EQ(omn_FPEDisableDepth(), fpeDepth);
    EXPECT_EQ(omn_CurrentTrappedFPE(), trapped);

    // A plain frame has no work to roll back, but its post hook must still run while the exception
    // passes, or trapping would stay disabled.
    EXPECT_THROW(aci_InCallFrame([]() -> int { throw std::logic_error("x"); }), std::logic_error);
    EXPECT_EQ(omn_FPEDisableDepth(), fpeDepth);
    api_del_entity(kept);
}

TEST_F(CallShapes, DirectAccessOnlyCounts) {
    {
        // Direct access has a depth counter of its own. It does not count as a call, so it runs no
        // hook.
        aci_DirectAccess access;
        EXPECT_EQ(aci_GetDirectAccessDepth(), 1);
        EXPECT_EQ(cax_GetApiDepth(), 0);
    }
    EXPECT_EQ(g_pre, 0);
}

TEST_F(CallShapes, SplitBracketCommitsOrRollsBack) {
    // Committed work stays.
    aci_ErrorMarkRecord* mark = nullptr;
    aci_BBRecord* bb = nullptr;
    outcome* result = nullptr;
    // The split form spreads one bracket over several calls: Init, InitTry, the work, then
    // FinalizeTry on success or Catch from a handler, and Finalize in both cases. Init opens the
    // call and the bracket and fills the three pointers, which the caller carries to Finalize.
    ASSERT_EQ(cax_ApiBeginEnd_Init(&mark, &bb, &result), 0);
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(bb, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(cax_GetApiDepth(), 1);
    EXPECT_EQ(aci_GetModifyBracketDepth(), 1);
    EXPECT_EQ(cax_ApiBeginEnd_InitTry(), 0);
    BODY* body = nullptr;
    EXPECT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
    EXPECT_EQ(cax_ApiBeginEnd_FinalizeTry(0, 0), 0);
    EXPECT_EQ(g_pre, 1);
    // The call stays open after FinalizeTry. Finalize closes it, runs the post hook and sets the
    // caller's three pointers to null.
    EXPECT_EQ(g_post, 0);
    EXPECT_EQ(cax_ApiBeginEnd_Finalize(&mark, &bb, &result), 0);
    EXPECT_EQ(mark, nullptr);
    EXPECT_EQ(bb, nullptr);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(g_post, 1);
    EXPECT_FALSE(body->is_deleted());
    const std::size_t before = kernel_live_entity_count();

    // A caught failure rolls the work back, with the generic API error.
    ASSERT_EQ(cax_ApiBeginEnd_Init(&mark, &bb, &result), 0);
    cax_ApiBeginEnd_InitTry();
    int failed = 0;
    try {
        api_del_entity(body);
        BODY* other = nullptr;
        api_make_cuboid(2, 2, 2, other);
        throw std::runtime_error("caller's failure");
    } catch (...) {
        // Called inside the handler, while the exception is still the current one. It sets failed
        // to 1 and marks the outcome. A std::runtime_error carries no kernel number, so message 0
        // of the API error module is recorded.
        cax_ApiBeginEnd_Catch(&failed, result);
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(result->error_number(), spaacis_api_errmod.message_code(0));
    cax_ApiBeginEnd_Finalize(&mark, &bb, &result);
    EXPECT_FALSE(body->is_deleted());
    EXPECT_EQ(kernel_live_entity_count(), before);

    // Bad input: null addresses open nothing.
    EXPECT_EQ(cax_ApiBeginEnd_Init(nullptr, &bb, &result), 1);
    // A refused Init leaves the depth at 0, so no Finalize is owed for it.
    EXPECT_EQ(cax_GetApiDepth(), 0);

    // The scoped form.
    {
        aci_ApiBeginEndScope scope;
        api_del_entity(body);
        // Fail marks the scope, and after the closing brace the deletion is found undone.
        scope.Fail();
        EXPECT_TRUE(scope.Failed());
    }
    EXPECT_FALSE(body->is_deleted());
    api_del_entity(body);
}

}  // namespace

}  // namespace CAE_TEST_FILE
