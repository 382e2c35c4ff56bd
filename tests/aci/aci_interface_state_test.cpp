// Interface state of the flat interface: errors, status conversions, debug level, kernel
// version, product texts, progress functions and the interrupt checker.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/aio/aio_Streams.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"

namespace CAE_TEST_FILE {

namespace {

int g_milestones = 0;
int g_interruptQueries = 0;
int g_commandDone = 0;
bool g_answerInterrupted = false;

void Milestone(int, int*) { ++g_milestones; }
// Shares the counter with Milestone, so one expectation of 0 shows that neither was called.
void Display(int, int*) { ++g_milestones; }
// Counts the question before answering it, so a test can tell a checker that did not ask from one
// that asked and heard no.
bool Interrupted() {
    ++g_interruptQueries;
    return g_answerInterrupted;
}
void CommandDone() { ++g_commandDone; }

// The interface state belongs to the whole process, so it is reset both before and after each
// test. Otherwise an error text, a debug level or a registered function would leak into the next
// one.
class InterfaceState : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        cax_ZelInfo_SetFPEFunctions(nullptr, nullptr);
        // The progress functions go before checking is switched off, because cax_DisableInterrupt
        // calls the command-done function when checking was on.
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        cax_DisableInterrupt();
        cax_SetHostInterruptChecking(false);
        cax_SetInterrupted(0);
        cax_SetDebugFlag(nullptr);
        cax_ClearError();
        // This clears the product texts but leaves hooks and progress functions registered, which
        // is why those are removed by their own calls above.
        cax_ZelInfo_ClearAll();
        g_milestones = g_interruptQueries = g_commandDone = 0;
        g_answerInterrupted = false;
    }

    static void RegisterProgress() {
        cax_ZelInfo_SetWipFunctions(Milestone, Display, Interrupted, CommandDone);
    }
};

int ErrorNumber() {
    // Starts at -1 so that a call which does not write the number cannot pass for one that reports
    // 0, no error.
    int n = -1;
    cax_GetErrorNumber(&n);
    return n;
}

TEST_F(InterfaceState, ErrorsAreRecordedAndCleared) {
    EXPECT_EQ(ErrorNumber(), 0);
    EXPECT_STREQ(cax_GetErrorString(), "");

    // The returned 0 is the status of the recording call and not the recorded error. The text is
    // looked up from the kernel's message for that number.
    EXPECT_EQ(cax_SetAcisError(kernel_err::BAD_ARGUMENT), 0);
    EXPECT_EQ(ErrorNumber(), kernel_err::BAD_ARGUMENT);
    EXPECT_STREQ(cax_GetErrorString(), find_err_mess(kernel_err::BAD_ARGUMENT));

    // 0 changes nothing.
    cax_SetAcisError(0);
    EXPECT_EQ(ErrorNumber(), kernel_err::BAD_ARGUMENT);
    EXPECT_STREQ(cax_GetErrorString(), find_err_mess(kernel_err::BAD_ARGUMENT));

    // A text keeps the kernel number.
    cax_SetError("face is not planar");
    // The text and the number are stored separately, so after this call they can describe
    // different errors until cax_ClearError resets both.
    EXPECT_EQ(ErrorNumber(), kernel_err::BAD_ARGUMENT);
    EXPECT_STREQ(cax_GetErrorString(), "face is not planar");

    cax_ClearError();
    EXPECT_EQ(ErrorNumber(), 0);
    EXPECT_STREQ(cax_GetErrorString(), "");

    cax_SetError(nullptr);   // bad input: an empty text, no crash
    EXPECT_STREQ(cax_GetErrorString(), "");
}

TEST_F(InterfaceState, TooLongErrorTextIsCutAtTheBufferLimit) {
    const std::string longText(1000, 'x');
    cax_SetError(longText.c_str());
    const char* stored = cax_GetErrorString();
    // The buffer size includes the closing zero, so one character less than the size survives.
    ASSERT_EQ(std::strlen(stored), static_cast<size_t>(aci_kErrorTextSize - 1));
    EXPECT_EQ(std::string(stored), longText.substr(0, aci_kErrorTextSize - 1));

    // A two-byte character straddling the limit is dropped whole, not cut in half.
    std::string utf8(aci_kErrorTextSize - 2, 'a');
    // The 298 letters fill bytes 0 to 297 and the closing zero needs byte 299, so just the first
    // byte of the character would fit. Dropping both leaves a valid text of 298 bytes.
    utf8 += "\xC3\xA9tail";   // U+00E9 occupies bytes 298 and 299
    cax_SetError(utf8.c_str());
    stored = cax_GetErrorString();
    EXPECT_EQ(std::strlen(stored), static_cast<size_t>(aci_kErrorTextSize - 2));
    EXPECT_EQ(static_cast<unsigned char>(stored[std::strlen(stored) - 1]), 'a');

    // Re-recording the buffer's own text is safe.
    cax_SetError(cax_GetErrorString());
    EXPECT_EQ(std::strlen(cax_GetErrorString()), static_cast<size_t>(aci_kErrorTextSize - 2));
}

TEST_F(InterfaceState, RecordedErrorsArePrintedFromDebugLevelOne) {
    std::ostringstream captured;
    // The interface's output stream is pointed at a local buffer for this test, and the old one is
    // kept for putting back.
    std::streambuf* old = aio_cout.rdbuf(captured.rdbuf());
    cax_SetAcisError(kernel_err::BAD_ARGUMENT);   // level 0: silent
    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    cax_SetAcisError(kernel_err::NULL_ENTITY);
    cax_SetError("bad");
    // Restored before captured is destroyed, or the stream would go on writing into a dead buffer.
    aio_cout.rdbuf(old);
    // The text holds the two errors recorded after the level was raised. The first one, set at
    // level 0, must be absent.
    EXPECT_EQ(captured.str(), std::string(" Solid modeler error ") + std::to_string(kernel_err::NULL_ENTITY) + " : " +
                                  find_err_mess(kernel_err::NULL_ENTITY) + "\n Error bad\n");
}

TEST_F(InterfaceState, StatusConversions) {
    // Only 1 counts as true. This differs from the language's own conversion, where 2 and -1 would
    // be true as well.
    EXPECT_FALSE(cax_IntToBool(2));
    EXPECT_FALSE(cax_IntToBool(-1));
    EXPECT_FALSE(cax_IntToBool(0));
    EXPECT_TRUE(cax_IntToBool(1));
    EXPECT_EQ(cax_BoolToInt(true), 1);
    EXPECT_EQ(cax_BoolToInt(false), 0);
    // Status values run the other way from truth values: success is 0 and failure is 1, so this
    // function and cax_BoolToInt must not be exchanged.
    EXPECT_EQ(cax_ConvertStatusToInt(true), 0);
    EXPECT_EQ(cax_ConvertStatusToInt(false), 1);
    EXPECT_TRUE(cax_ConvertStatus(0));
    EXPECT_FALSE(cax_ConvertStatus(1));
    EXPECT_TRUE(cax_IsError(7));
    EXPECT_FALSE(cax_IsError(0));
    EXPECT_EQ(cax_GetAcisDBVersion(), 17);
}

TEST_F(InterfaceState, DebugLevelFromKeyword) {
    const struct {
        const char* keyword;
        int level;
    } cases[] = {{"cax_GENERAL_DEBUG", 1}, {"cax_DETAILED_DEBUG", 2}, {"cax_SPECIFIC_DEBUG", 3},
                 {"cax_OVERKILL_DEBUG", 4}, {"cax_PRINT", 5},         {"cax_general_debug", 0},
                 {"cax_GENERAL_DEBUG ", 0}, {"", 0},                  {nullptr, 0}};
    for (const auto& c : cases) {
        // Set to level 5 before each case, so a result of 0 proves that an unknown keyword resets
        // the level instead of leaving it. Matching is exact: other letter case or a trailing
        // blank counts as unknown.
        cax_SetDebugFlag("cax_PRINT");
        EXPECT_EQ(cax_SetDebugFlag(c.keyword), 0);
        // The null keyword is replaced in the message, because streaming a null character pointer
        // is undefined.
        EXPECT_EQ(cax_GetDebugFlag(), c.level) << (c.keyword ? c.keyword : "(null)");
        EXPECT_EQ(aci_GetDebugFlag(), c.level);
    }
}

TEST_F(InterfaceState, ApiVersionNumberAndItsSpan) {
    // Thousands give the major version and hundreds the point version: 16100 is 16 and 1. The last
    // two digits are dropped, so 7299 gives 7 and 2.
    const struct {
        int number, major, point;
    } cases[] = {{16100, 16, 1}, {17000, 17, 0}, {7299, 7, 2}, {6300, 6, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(cax_SetAcisApiVersionNumber(c.number), 0);
        EXPECT_EQ(aci_GetAcisApiVersion(), AcisVersion(c.major, 0, c.point)) << c.number;
    }
    cax_SetAcisApiVersionNumber(16100);
    // The number set above is not in force yet. It applies while a call frame is open, and the
    // kernel's former version returns when the frame closes.
    const AcisVersion outside = GET_ALGORITHMIC_VERSION();
    {
        aci_CallFrame frame;
        EXPECT_EQ(GET_ALGORITHMIC_VERSION(), AcisVersion(16, 0, 1));
    }
    EXPECT_EQ(GET_ALGORITHMIC_VERSION(), outside);
    // Reset does not touch the version number, so the test leaves a fixed one behind for those
    // that follow.
    cax_SetAcisApiVersionNumber(17000);
}

TEST_F(InterfaceState, ToleranceSetsTheKernelResolutions) {
    // The resolutions are kernel globals that Reset does not restore, so they are saved here and
    // put back at the end.
    const double abs0 = SPAresabs, nor0 = SPAresnor;
    EXPECT_EQ(cax_SetTolerance(1e-5, 1e-9), 0);
    EXPECT_DOUBLE_EQ(SPAresabs, 1e-5);
    EXPECT_DOUBLE_EQ(SPAresnor, 1e-9);
    cax_SetTolerance(abs0, nor0);
}

TEST_F(InterfaceState, ProductTextsArePrivateCopies) {
    char name[] = "Product";
    cax_ZelInfo_SetProductName(name);
    // Changing the caller's buffer after the call must not reach the stored name, so a caller may
    // pass a temporary text.
    name[0] = 'X';
    EXPECT_STREQ(aci_GetProductName(), "Product");
    cax_ZelInfo_SetVersionNumber("6.1");
    cax_ZelInfo_SetVersionNumber("6.2");   // replaces the earlier copy
    EXPECT_STREQ(aci_GetVersionNumber(), "6.2");
    cax_ZelInfo_SetIgesDefPath("iges.def");
    cax_ZelInfo_SetAbsoluteIgesDefPath("/opt/iges.def");
    cax_ZelInfo_SetUserNameAndCwd("user", "/home/user");
    EXPECT_STREQ(aci_GetUserName(), "user");
    EXPECT_STREQ(aci_GetCwd(), "/home/user");

    RegisterProgress();
    // CommandDone serves here merely as a recognisable address for both hooks.
    cax_ZelInfo_SetFPEFunctions(CommandDone, CommandDone);
    cax_ZelInfo_ClearAll();
    EXPECT_EQ(aci_GetProductName(), nullptr);
    EXPECT_EQ(aci_GetVersionNumber(), nullptr);
    EXPECT_EQ(aci_GetIgesDefPath(), nullptr);
    EXPECT_EQ(aci_GetAbsoluteIgesDefPath(), nullptr);
    EXPECT_EQ(aci_GetUserName(), nullptr);
    EXPECT_EQ(aci_GetCwd(), nullptr);
    // Hooks and progress functions stay registered.
    EXPECT_EQ(aci_GetWipInterrupted(), &Interrupted);
    EXPECT_EQ(aci_GetWipCommandDone(), &CommandDone);
    EXPECT_EQ(aci_GetPreCallHook(), &CommandDone);
    EXPECT_EQ(aci_GetPostCallHook(), &CommandDone);
}

TEST_F(InterfaceState, EnableAndDisableInterrupt) {
    RegisterProgress();
    cax_DisableInterrupt();   // checking off: nothing is called
    EXPECT_EQ(g_commandDone, 0);

    // A leftover interrupt flag is set on purpose, to show that enabling starts an operation with
    // the flag at 0.
    cax_SetInterrupted(1);
    cax_EnableInterrupt();
    EXPECT_EQ(cax_Interrupted(), 0);
    EXPECT_EQ(aci_GetInterruptCheckingState(), 1);
    cax_DisableInterrupt();
    // Switching checking off reports the end of the operation once. The second call finds it
    // already off and reports nothing.
    EXPECT_EQ(g_commandDone, 1);
    cax_DisableInterrupt();
    EXPECT_EQ(g_commandDone, 1);
    // The value is stored as given and returned, not reduced to 0 or 1.
    EXPECT_EQ(cax_SetInterrupted(5), 5);
    EXPECT_EQ(cax_Interrupted(), 5);
}

TEST_F(InterfaceState, InterruptCheckerStopsTheKernelOnce) {
    RegisterProgress();

    // Checking disabled: no progress function is called, nothing happens.
    g_answerInterrupted = true;
    // The user's answer is already yes, so the quiet return shows that the question was not asked
    // at all.
    EXPECT_NO_THROW(aci_InterruptChecker("faceting"));
    EXPECT_EQ(g_interruptQueries, 0);
    EXPECT_EQ(g_commandDone, 0);

    // Enabled, user has not interrupted: asks and returns.
    cax_EnableInterrupt();
    g_answerInterrupted = false;
    EXPECT_NO_THROW(aci_InterruptChecker("faceting"));
    EXPECT_EQ(g_interruptQueries, 1);
    EXPECT_EQ(cax_Interrupted(), 0);

    // Enabled and interrupted: command done once, interrupted 1, the kernel raises its interrupt.
    g_answerInterrupted = true;
    try {
        // The second question gets a yes. The checker then calls the command-done function, sets
        // the interrupt flag to 1, switches checking off and raises the kernel's interrupt.
        aci_InterruptChecker("faceting");
        ADD_FAILURE() << "the kernel interrupt was not raised";
    } catch (const acis_exception& e) {
        EXPECT_EQ(e.error_number(), kernel_err::INTERRUPT);
    }
    EXPECT_EQ(cax_Interrupted(), 1);
    EXPECT_EQ(g_commandDone, 1);
    // With checking off, a kernel that keeps polling while it unwinds is not interrupted a second
    // time.
    EXPECT_EQ(aci_GetInterruptCheckingState(), 0);
    EXPECT_TRUE(acis_interrupted());
    // The kernel keeps an interrupt flag of its own that Reset does not clear, so it would still
    // be set in later tests.
    clear_acis_interrupted();

    // Checking is now off: a further call asks nothing.
    EXPECT_NO_THROW(aci_InterruptChecker("faceting"));
    EXPECT_EQ(g_interruptQueries, 2);
    EXPECT_EQ(g_commandDone, 1);
    EXPECT_EQ(g_milestones, 0);
}

// A host's job: the checker asks at every poll, whatever an operation's own checking says, and
// the operations that enable and disable their own leave it so; the first yes stops the kernel.
TEST_F(InterfaceState, HostCheckingAsksAtEveryPollOfTheJob) {
    RegisterProgress();
    // The call returns the previous setting, false here and true when it is switched off below, so
    // a host can put back what it found.
    EXPECT_FALSE(cax_SetHostInterruptChecking(true));
    EXPECT_NO_THROW(aci_InterruptChecker("check"));
    EXPECT_EQ(g_interruptQueries, 1);
    cax_EnableInterrupt();    // an operation's own checking, on and off again
    // This ends the operation's own checking but not the host's, so the next poll still asks and
    // the query count reaches 2.
    cax_DisableInterrupt();
    EXPECT_NO_THROW(aci_InterruptChecker("heal"));
    EXPECT_EQ(g_interruptQueries, 2);
    g_answerInterrupted = true;
    try {
        aci_InterruptChecker("boolean");
        ADD_FAILURE() << "the kernel interrupt was not raised";
    } catch (const acis_exception& e) {
        EXPECT_EQ(e.error_number(), kernel_err::INTERRUPT);
    }
    EXPECT_EQ(cax_Interrupted(), 1);
    clear_acis_interrupted();
    EXPECT_TRUE(cax_SetHostInterruptChecking(false));
    EXPECT_NO_THROW(aci_InterruptChecker("faceting"));   // off again: asks nothing
    // Three polls asked, two answered no and one yes. The fourth came after host checking was
    // switched off and adds nothing.
    EXPECT_EQ(g_interruptQueries, 3);
}

TEST_F(InterfaceState, InterruptCheckerWithoutProgressFunctionsDoesNotCrash) {
    cax_EnableInterrupt();   // enabled without registered functions: a caller's mistake
    // With no function to ask, the checker cannot learn of an interrupt and returns as if there
    // were none.
    EXPECT_NO_THROW(aci_InterruptChecker("x"));
    EXPECT_NO_THROW(cax_DisableInterrupt());
    EXPECT_EQ(cax_Interrupted(), 0);
}

TEST_F(InterfaceState, CountFunctionsMoveTheDepths) {
    // Compared with the depths found at the start, so the test does not depend on their being 0.
    const int call = cax_GetApiDepth(), modify = aci_GetModifyBracketDepth();
    cax_IncrementAciCount();
    cax_IncrementCount();
    EXPECT_EQ(cax_GetApiDepth(), call + 1);
    EXPECT_EQ(aci_GetModifyBracketDepth(), modify + 1);
    // Each increment needs its matching decrement. A depth left above 0 would make later calls
    // look nested, and nested calls do not run the hooks.
    cax_DecrementCount();
    cax_DecrementAciCount();
    EXPECT_EQ(cax_GetApiDepth(), call);
    EXPECT_EQ(aci_GetModifyBracketDepth(), modify);
    EXPECT_EQ(cax_SetGSLTol(), 0);
    EXPECT_EQ(cax_Assert(0), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
