// Variants of the kernel-call frame: hooks round nested operations, rollback of failed API
// brackets and of failed inner brackets only, the bracket without update, the logged inner
// bracket, the failure report and interrupts raised inside inner brackets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/aio/aio_Streams.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// The hooks and the operations write to this one list, so its order shows when each of them ran.
std::vector<std::string> g_events;
void Pre() { g_events.push_back("pre"); }
bool g_printPost = false;
void Post() {
    g_events.push_back("post");
    if (g_printPost) aio_cout << "post\n";   // marks when the frame was left
}
int g_updates = 0;
void CountUpdate(const BULLETIN_BOARD*) { ++g_updates; }
bool AlwaysInterrupted() { return true; }

// Hooks, interrupt state and debug level are global to the process. Each test therefore starts
// from a known setting, and the tear-down clears them and checks that the depth counters and the
// bulletin board depth are back at 0. A bracket left open thus fails the test that opened it.
class BracketVariants : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        // The hook that runs after the call is the first argument, the one that runs before it the
        // second.
        cax_ZelInfo_SetFPEFunctions(Post, Pre);
        set_acis_interrupt_checker(aci_InterruptChecker);
        cax_ClearError();
        g_events.clear();
        g_updates = 0;
        g_printPost = false;
    }
    void TearDown() override {
        g_printPost = false;
        cax_DisableInterrupt();
        cax_SetInterrupted(0);
        cax_SetDebugFlag(nullptr);
        cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        set_acis_interrupt_checker(nullptr);
        // Without this the counting hook would stay installed for the tests that follow.
        set_update_from_bb_hook(nullptr);
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(aci_GetModifyBracketDepth(), 0);
        EXPECT_EQ(aci_GetQueryBracketDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

// A flat-style call: a call frame round an operation that runs two further operations.
void FlatCall() {
    // The frame is outermost, so the brackets inside it are nested calls and must not run the
    // hooks again.
    aci_InCallFrame([] {
        g_events.push_back("outer");
        aci_InModifyBracket([](outcome&) {
            g_events.push_back("first");
            aci_InQueryBracket([](outcome&) { g_events.push_back("second"); });
        });
        aci_InModifyBracketNoUpdate([](outcome&) { g_events.push_back("third"); });
        return 0;
    });
}

TEST_F(BracketVariants, HooksRunOnceRoundTheOutermostCall) {
    std::ostringstream sink;
    // The sink is a local, so the old buffer has to be put back before the test ends; otherwise
    // the stream would be left with a destroyed buffer.
    std::streambuf* old = aio_cout.rdbuf(sink.rdbuf());
    FlatCall();
    EXPECT_EQ(g_events, (std::vector<std::string>{"pre", "outer", "first", "second", "third", "post"}));
    EXPECT_EQ(cax_GetApiDepth(), 0);

    // With null hooks the calls still run in the same order, just without "pre" and "post".
    cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
    g_events.clear();
    FlatCall();
    EXPECT_EQ(g_events, (std::vector<std::string>{"outer", "first", "second", "third"}));
    aio_cout.rdbuf(old);
}

TEST_F(BracketVariants, InnerBracketsLeaveDepthHooksAndCountersAlone) {
    aci_InModifyBracketNoUpdate([](outcome&) {
        // The values are read inside the outer bracket, where they are already raised, and serve
        // as the base for the comparisons.
        const int depth = cax_GetApiDepth();
        const int modify = aci_GetModifyBracketDepth();
        const int query = aci_GetQueryBracketDepth();
        const int boards = bb_depth();
        auto same = [&] {
            EXPECT_EQ(cax_GetApiDepth(), depth);
            EXPECT_EQ(aci_GetModifyBracketDepth(), modify);
            EXPECT_EQ(aci_GetQueryBracketDepth(), query);
            // An inner bracket opens a bulletin board of its own, which lets it be undone alone,
            // but it raises none of the interface's three depth counters.
            EXPECT_EQ(bb_depth(), boards + 1);
        };
        aci_InInnerModifyBracket([&](outcome&) { same(); });
        aci_InInnerQueryBracket([&](outcome&) { same(); });
        const logical logging = logging_opt_on();
        // Logging is switched off first, as forcing it on would otherwise not be visible.
        set_logging(FALSE);
        aci_InLoggedInnerBracket([&](outcome&) {
            same();
            EXPECT_TRUE(logging_opt_on());   // logging forced on inside
        });
        EXPECT_FALSE(logging_opt_on());      // and put back
        set_logging(logging);
    });
    // Three inner brackets ran, yet the hooks fired only for the outer one.
    EXPECT_EQ(g_events, (std::vector<std::string>{"pre", "post"}));

    // The logged inner bracket keeps good work and drops failed work.
    BODY* kept = nullptr;
    std::size_t withKept = 0;
    const std::size_t before = kernel_live_entity_count();
    aci_InModifyBracketNoUpdate([&](outcome&) {
        aci_InLoggedInnerBracket([&](outcome& r) { r = api_make_cuboid(1, 1, 1, kept); });
        withKept = kernel_live_entity_count();
        // The block is made successfully before the error is raised, so there is real work to
        // drop. The live entity count must fall back to withKept, which still includes the first
        // block.
        const outcome failed = aci_InLoggedInnerBracket([&](outcome& r) {
            BODY* dropped = nullptr;
            r = api_make_cuboid(1, 1, 1, dropped);
            aci_RaiseApiError();
        });
        EXPECT_FALSE(failed.ok());
        EXPECT_EQ(kernel_live_entity_count(), withKept);
    });
    ASSERT_NE(kept, nullptr);
    EXPECT_GT(withKept, before);
    // The same count after the outer bracket has closed: the kept block outlives both brackets and
    // the dropped one does not come back.
    EXPECT_EQ(kernel_live_entity_count(), withKept);
    EXPECT_FALSE(kept->is_deleted());
    api_del_entity(kept);
}

TEST_F(BracketVariants, UpdateOnlyFromTheApiBracketWithUpdate) {
    set_update_from_bb_hook(CountUpdate);
    aci_InModifyBracket([](outcome&) {});
    // One successful modify bracket gives one update. The bracket without update, the query
    // bracket and the failed modify bracket add none, so the count stays at 1.
    EXPECT_EQ(g_updates, 1);
    aci_InModifyBracketNoUpdate([](outcome&) {});
    aci_InQueryBracket([](outcome&) {});
    aci_InModifyBracket([](outcome& r) { r = outcome(kernel_err::BAD_ARGUMENT); });   // failed: no update
    EXPECT_EQ(g_updates, 1);
}

// An operation in the style of the kernel layer: changes a face's link, sense and geometry and
// a mark's field, then abandons itself from a nested step. Returns its success.
bool ChangeAndAbandon(FACE* face, aci_BoolMark* mark, outcome* seen) {
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome&) {
        face->set_sense(face->sense() == FORWARD ? REVERSED : FORWARD);
        // This and the next line cut the face off from the faces after it and from its surface.
        // Only the roll-back mends the body again, so the bracket has to fail.
        face->set_next(nullptr);
        face->set_geometry(nullptr);
        mark->SetValue(42, 1);
        // Raised one call deeper, to show that the failure leaves through the nested step and
        // still ends up in the bracket's outcome.
        [] { aci_RaiseApiError(); }();
    });
    *seen = result;
    return result.ok();
}

TEST_F(BracketVariants, FailedApiBracketPutsEveryChangeBack) {
    BODY* box = kernel_fixtures::make_cuboid();
    FACE* face = box->lump()->shell()->face();
    aci_BoolMark* mark = nullptr;
    // Made in a bracket of its own that succeeds, so the mark exists before the failing operation
    // and is not rolled back with it.
    aci_InModifyBracket([&](outcome&) { mark = new aci_BoolMark(face, 1, 2, 3); });
    const REVBIT sense = face->sense();
    FACE* next = face->next();
    SURFACE* geometry = face->geometry();
    const std::size_t before = kernel_live_entity_count();

    outcome seen;
    EXPECT_FALSE(ChangeAndAbandon(face, mark, &seen));
    // The error raised by aci_RaiseApiError comes back as message 0 of the API error module.
    EXPECT_EQ(seen.error_number(), spaacis_api_errmod.message_code(0));
    EXPECT_EQ(face->sense(), sense);
    EXPECT_EQ(face->next(), next);
    EXPECT_EQ(face->geometry(), geometry);
    EXPECT_EQ(mark->GetValue(1), 2);
    // Undoing must neither leave extra entities behind nor lose any.
    EXPECT_EQ(kernel_live_entity_count(), before);

    // A failed inner bracket undoes only its own changes; the outer operation goes on.
    bool innerFailed = false;
    const outcome outer = aci_InModifyBracketNoUpdate([&](outcome&) {
        // The triple starts as (1, 2, 3). The outer bracket writes 10 at index 0, the inner one
        // writes 20 at index 1 and fails, which brings the 2 back, and the outer one then writes
        // 30 at index 2. The result is (10, 2, 30).
        mark->SetValue(10, 0);
        const outcome inner = aci_InInnerModifyBracket([&](outcome&) {
            mark->SetValue(20, 1);
            aci_RaiseApiError();
        });
        innerFailed = !inner.ok();
        mark->SetValue(30, 2);
    });
    EXPECT_TRUE(outer.ok());
    EXPECT_TRUE(innerFailed);
    EXPECT_EQ(mark->GetValue(0), 10);
    EXPECT_EQ(mark->GetValue(1), 2);
    EXPECT_EQ(mark->GetValue(2), 30);
    api_del_entity(box);
}

TEST_F(BracketVariants, FailureReportOnlyAtTheDetailedLevelAfterTheFrame) {
    // The position in this array is the debug level its name sets, with null for level 0.
    const char* levels[] = {nullptr, "cax_GENERAL_DEBUG", "cax_DETAILED_DEBUG", "cax_SPECIFIC_DEBUG",
                            "cax_OVERKILL_DEBUG", "cax_PRINT"};
    // The post hook now writes to the same stream as the report, so the text itself shows which
    // came first.
    g_printPost = true;
    for (int level = 0; level <= 5; ++level)
        for (bool fail : {false, true}) {
            cax_SetDebugFlag(levels[level]);
            ASSERT_EQ(cax_GetDebugFlag(), level);
            std::ostringstream sink;
            std::streambuf* old = aio_cout.rdbuf(sink.rdbuf());
            const outcome result = aci_InModifyBracketNoUpdate([&](outcome& r) {
                if (fail) r = outcome(kernel_err::BAD_ARGUMENT);
            });
            aci_ReportApiFailure("acm_Face::SplitPeriodicFace", result);
            aio_cout.rdbuf(old);
            // The report needs a failure and exactly level 2; the higher levels 3 to 5 print
            // nothing more than level 1 does. "post" comes first because the bracket has been left
            // by the time the report is written.
            const std::string expected =
                fail && level == 2 ? "post\nERROR*** - acm_Face::SplitPeriodicFace API FAILED\n" : "post\n";
            EXPECT_EQ(sink.str(), expected) << "level " << level << (fail ? ", failed" : ", good");
        }
    g_printPost = false;
    int number = -1;
    // Neither the failed brackets nor the reports set the interface's error number or text.
    cax_GetErrorNumber(&number);
    EXPECT_EQ(number, 0);
    EXPECT_STREQ(cax_GetErrorString(), "");
}

TEST_F(BracketVariants, InterruptInsideAnInnerBracketRestoresDepthsAndHooks) {
    // The checker always says yes, so once interrupts are enabled the first check inside the inner
    // bracket raises one.
    cax_ZelInfo_SetWipFunctions(nullptr, nullptr, AlwaysInterrupted, nullptr);
    cax_EnableInterrupt();
    std::ostringstream sink;
    std::streambuf* old = aio_cout.rdbuf(sink.rdbuf());
    const std::size_t before = kernel_live_entity_count();
    bool raised = false;
    try {
        aci_InModifyBracketNoUpdate([&](outcome& r) {
            BODY* made = nullptr;
            // Work done before the interrupt, which the way out must undo; the live entity count
            // below checks that.
            r = api_make_cuboid(1, 1, 1, made);
            aci_InInnerQueryBracket([&](outcome&) { acis_check_interrupt("inner work"); });
            // Reached only if the inner bracket swallowed the interrupt.
            ADD_FAILURE() << "the operation went on after the interrupt";
        });
    } catch (const acis_exception& e) {
        raised = true;
        EXPECT_EQ(e.error_number(), kernel_err::INTERRUPT);
    }
    aio_cout.rdbuf(old);
    EXPECT_TRUE(raised);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "pre");
    EXPECT_EQ(g_events.back(), "post");   // the post-call hook ran on the way out
    EXPECT_EQ(cax_GetApiDepth(), 0);
    EXPECT_EQ(aci_GetModifyBracketDepth(), 0);
    EXPECT_EQ(aci_GetQueryBracketDepth(), 0);
    EXPECT_EQ(kernel_live_entity_count(), before);
    // Later calls see depth 1 and 0 at their outermost level again.
    cax_DisableInterrupt();
    // The interface and the kernel each have interrupt state to reset before the next call.
    cax_SetInterrupted(0);
    clear_acis_interrupted();
    g_events.clear();
    // A depth counter left raised by the exception would make this 2 or more, and the hooks would
    // not run, as the call would pass for a nested one.
    aci_InModifyBracket([](outcome&) { EXPECT_EQ(cax_GetApiDepth(), 1); });
    EXPECT_EQ(g_events, (std::vector<std::string>{"pre", "post"}));
}

}  // namespace

}  // namespace CAE_TEST_FILE
