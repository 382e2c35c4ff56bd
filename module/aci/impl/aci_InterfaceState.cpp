/*
 * Keeps the flat interface's process-wide state in one InterfaceState object, reached through
 * State(), with the kernel version beside it in ApiVersion(). Kernel failures enter by
 * aci_StoreAcisError, which looks up the message, and plain texts by aci_StoreErrorMessage; both
 * fill the same buffer and print it when debugging is on. The interrupt checker combines the
 * switches, the application's registered functions and the debug level to decide whether to stop
 * the kernel. Most exported functions are thin wrappers that open a call frame and then read or
 * change this state.
 */
#include "aci/impl/aci_InterfaceState.h"

#include <cstring>
#include <utility>

#include "aci/impl/aci_CallFrame.h"
#include "app/aio/aio_Streams.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"

namespace {

// The values index InterfaceState::texts. kTextCount must stay last, since it sizes that array and
// bounds the loop in cax_ZelInfo_ClearAll.
enum ProductText { kProductName, kVersionNumber, kIgesDefPath, kAbsoluteIgesDefPath, kUserName, kCwd, kTextCount };

struct InterfaceState {
    int errorNumber = 0;
    char errorText[aci_kErrorTextSize] = {};
    // The four depths are plain counters without a lower limit, so each raise needs exactly one
    // matching lowering.
    int callDepth = 0;
    int modifyDepth = 0;
    int queryDepth = 0;
    int directDepth = 0;
    int interruptChecking = 0;
    int interrupted = 0;
    bool hostChecking = false;
    int debugLevel = 0;
    cax_HookFunc preCall = nullptr;
    cax_HookFunc postCall = nullptr;
    cax_WipMilestoneFunc milestone = nullptr;
    cax_WipDisplayFunc display = nullptr;
    cax_WipInterruptedFunc interruptedFunc = nullptr;
    cax_WipCommandDoneFunc commandDone = nullptr;
    // Copies owned by this state, replaced only through StoreText; null means not set.
    char* texts[kTextCount] = {};
};

InterfaceState& State() {
    // Built at the first call, so code that runs during static initialisation can already use it.
    static InterfaceState state;
    return state;
}

// Default-constructed: the kernel's own current version until the application sets one.
AcisVersion& ApiVersion() {
    static AcisVersion version;
    return version;
}

// Copies text into the error buffer, cut at the buffer's limit without splitting a UTF-8
// sequence.
void CopyErrorText(const char* text) {
    char* buffer = State().errorText;
    if (!text) {
        buffer[0] = '\0';
        return;
    }
    std::size_t n = std::strlen(text);
    const std::size_t limit = aci_kErrorTextSize - 1;
    // At most 299 bytes fit beside the terminator. If a three-byte character fills bytes 298 to
    // 300, n starts at 299, byte 299 is a continuation byte, and n steps back to 298; the whole
    // character is dropped.
    if (n > limit) {
        n = limit;
        // Step back over continuation bytes so that a multi-byte character is not cut.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    // The text may lie in this very buffer, as when a caller hands the result of
    // cax_GetErrorString to cax_SetError; memmove copes with the overlap.
    if (buffer != text) std::memmove(buffer, text, n);
    buffer[n] = '\0';
}

void StoreText(ProductText which, const char* text) {
    // The new copy is made before the old one is freed, so the text may be the stored pointer
    // itself, as returned by one of the getters. Null skips the copy and leaves the entry unset.
    char* copy = nullptr;
    if (text) {
        const std::size_t n = std::strlen(text);
        copy = static_cast<char*>(mem_OperatorNewThrowBuiltin(n + 1));
        std::memcpy(copy, text, n + 1);
    }
    mem_Free(State().texts[which]);
    State().texts[which] = copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Depths and hooks.
void cax_EnterApi() { ++State().callDepth; }
void cax_LeaveApi() { --State().callDepth; }
int cax_GetApiDepth() { return State().callDepth; }
void aci_EnterModifyBracket() { ++State().modifyDepth; }
void aci_LeaveModifyBracket() { --State().modifyDepth; }
void aci_EnterQueryBracket() { ++State().queryDepth; }
void aci_LeaveQueryBracket() { --State().queryDepth; }
void aci_EnterDirectAccess() { ++State().directDepth; }
void aci_LeaveDirectAccess() { --State().directDepth; }
int aci_GetModifyBracketDepth() { return State().modifyDepth; }
int aci_GetQueryBracketDepth() { return State().queryDepth; }
int aci_GetDirectAccessDepth() { return State().directDepth; }
void aci_EntryHook() {}

cax_HookFunc aci_GetPreCallHook() { return State().preCall; }
cax_HookFunc aci_GetPostCallHook() { return State().postCall; }

void aci_RunPreCallHook() {
    if (State().preCall) State().preCall();
}

void aci_RunPostCallHook() {
    if (State().postCall) State().postCall();
}

// For hosts that bracket several calls themselves; pair it with cax_DecrementAciCount.
int cax_IncrementAciCount() {
    cax_EnterApi();
    return 0;
}

int cax_DecrementAciCount() {
    cax_LeaveApi();
    return 0;
}

// Despite the similar name this raises the modify bracket depth, not the call depth that
// cax_IncrementAciCount raises.
int cax_IncrementCount() {
    aci_EnterModifyBracket();
    return 0;
}

int cax_DecrementCount() {
    aci_LeaveModifyBracket();
    return 0;
}

const AcisVersion& aci_GetAcisApiVersion() { return ApiVersion(); }

int cax_SetAcisApiVersionNumber(int number) {
    // Thousands give the first part and the hundreds digit the third; tens and units are dropped.
    // 21300 becomes (21, 0, 3), and 7012 becomes (7, 0, 0).
    ApiVersion() = AcisVersion(number / 1000, 0, (number % 1000) / 100);
    return 0;
}

int cax_GetAcisDBVersion() { return 17; }

// ---------------------------------------------------------------------------------------------
// Errors.
void aci_StoreAcisError(int kernelErrorNumber) {
    if (kernelErrorNumber == 0) return;
    State().errorNumber = kernelErrorNumber;
    CopyErrorText(find_err_mess(kernelErrorNumber));
    if (State().debugLevel >= 1)
        aio_cout << " Solid modeler error " << kernelErrorNumber << " : " << State().errorText << "\n";
}

void aci_StoreErrorMessage(const char* text) {
    // Only the text changes: the number of an earlier kernel error stays until it is cleared or
    // another kernel error replaces it.
    CopyErrorText(text);
    if (State().debugLevel >= 1) aio_cout << " Error " << State().errorText << "\n";
}

const char* aci_GetErrorText() { return State().errorText; }
int aci_GetErrorNumber() { return State().errorNumber; }

int cax_ClearError() {
    aci_CallFrame frame;
    State().errorText[0] = '\0';
    State().errorNumber = 0;
    return 0;
}

int cax_GetErrorNumber(int* number) {
    aci_CallFrame frame;
    if (number) *number = State().errorNumber;
    return 0;
}

const char* cax_GetErrorString() {
    aci_CallFrame frame;
    // This is the live buffer, not a copy; the next recorded or cleared error changes what the
    // caller sees.
    return State().errorText;
}

int cax_SetError(const char* text) {
    aci_CallFrame frame;
    aci_StoreErrorMessage(text);
    return 0;
}

int cax_SetAcisError(int kernelErrorNumber) {
    aci_CallFrame frame;
    aci_StoreAcisError(kernelErrorNumber);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Interrupts.
void aci_EnableInterruptState() {
    State().interruptChecking = 1;
    // A new operation starts clean: an interrupt left from the one before is forgotten.
    State().interrupted = 0;
}

void aci_DisableInterruptState() {
    // Makes a repeated disable harmless, so commandDone runs once per enabled period. The switch
    // is cleared before the callback, so a disable called from inside it returns here.
    if (!State().interruptChecking) return;
    State().interruptChecking = 0;
    if (State().commandDone) State().commandDone();
}

int aci_GetInterruptedState() { return State().interrupted; }
void aci_SetInterruptedState(int value) { State().interrupted = value; }
int aci_GetInterruptCheckingState() { return State().interruptChecking; }

void cax_EnableInterrupt() { aci_EnableInterruptState(); }
void cax_DisableInterrupt() { aci_DisableInterruptState(); }
int cax_Interrupted() { return aci_GetInterruptedState(); }

// Returns the value just set, unlike cax_SetHostInterruptChecking, which returns the previous one.
int cax_SetInterrupted(int value) {
    aci_SetInterruptedState(value);
    return value;
}

bool cax_SetHostInterruptChecking(bool on) {
    // After the swap, the parameter holds the previous setting, which the host can pass back later
    // to restore it.
    std::swap(State().hostChecking, on);
    return on;
}

void aci_InterruptChecker(const char* kernelText) {
    // Either switch is enough to go on, but without a registered interrupted function nothing can
    // ask for a stop.
    if (!State().interruptChecking && !State().hostChecking) return;
    if (!State().interruptedFunc || !State().interruptedFunc()) return;
    if (State().debugLevel >= 2) {
        aio_cout << " Solid modeler interrupt " << (kernelText ? kernelText : "") << "\n";
        aio_cout.flush();
    }
    // With only host checking on, this does nothing and commandDone is not called. The interrupted
    // flag is set afterwards, so it ends as 1 even if commandDone enables checking again, which
    // clears it. The kernel is told last, so no step here depends on interrupt_acis returning.
    aci_DisableInterruptState();
    State().interrupted = 1;
    interrupt_acis(kernelText ? kernelText : "");
}

// ---------------------------------------------------------------------------------------------
// Tolerances, versions, status conversions.
int cax_SetTolerance(double resabs, double resnor) {
    aci_CallFrame frame;
    // These are the kernel's own global tolerances, so the change holds for all later kernel work,
    // not for one call.
    SPAresabs = resabs;
    SPAresnor = resnor;
    return 0;
}

int cax_SetGSLTol() { return 0; }
int cax_Assert(int condition) { return 0; }
bool cax_IsError(int status) { return status != 0; }
// Statuses and booleans run in opposite senses: status 0 is true here, while cax_IntToBool reads 0
// as false.
bool cax_ConvertStatus(int status) { return status == 0; }
int cax_ConvertStatusToInt(bool success) { return success ? 0 : 1; }
int cax_BoolToInt(bool value) { return value ? 1 : 0; }
bool cax_IntToBool(int value) { return value == 1; }

// ---------------------------------------------------------------------------------------------
// Debug level and output.
int cax_SetDebugFlag(const char* keyword) {
    static const struct {
        const char* keyword;
        int level;
    } kLevels[] = {{"cax_GENERAL_DEBUG", 1},
                   {"cax_DETAILED_DEBUG", 2},
                   {"cax_SPECIFIC_DEBUG", 3},
                   {"cax_OVERKILL_DEBUG", 4},
                   {"cax_PRINT", 5}};
    // Each call replaces the level. The match is exact and case-sensitive, so null, an unknown
    // word or a digit such as "2" all give level 0, which also switches debugging off.
    int level = 0;
    if (keyword)
        for (const auto& entry : kLevels)
            if (std::strcmp(keyword, entry.keyword) == 0) level = entry.level;
    State().debugLevel = level;
    return 0;
}

int cax_GetDebugFlag() { return State().debugLevel; }
int aci_GetDebugFlag() { return State().debugLevel; }

void aci_DebugPrint(const char* text) {
    if (State().debugLevel >= 1) aio_cout << (text ? text : "") << "\n";
}

// Prints only; the current error stays as it was.
void aci_DebugPrintAcisError(int kernelErrorNumber) {
    if (State().debugLevel >= 1)
        aio_cout << "ACIS modeler error " << kernelErrorNumber << " : " << find_err_mess(kernelErrorNumber) << "\n";
}

// ---------------------------------------------------------------------------------------------
// Product texts and the application's functions.
int cax_ZelInfo_SetProductName(const char* text) {
    aci_CallFrame frame;
    StoreText(kProductName, text);
    return 0;
}

int cax_ZelInfo_SetVersionNumber(const char* text) {
    aci_CallFrame frame;
    StoreText(kVersionNumber, text);
    return 0;
}

int cax_ZelInfo_SetIgesDefPath(const char* path) {
    aci_CallFrame frame;
    StoreText(kIgesDefPath, path);
    return 0;
}

int cax_ZelInfo_SetAbsoluteIgesDefPath(const char* path) {
    aci_CallFrame frame;
    StoreText(kAbsoluteIgesDefPath, path);
    return 0;
}

int cax_ZelInfo_SetUserNameAndCwd(const char* userName, const char* cwd) {
    aci_CallFrame frame;
    StoreText(kUserName, userName);
    StoreText(kCwd, cwd);
    return 0;
}

int cax_ZelInfo_ClearAll() {
    aci_CallFrame frame;
    // Storing null frees each copy, so the getters return null again.
    for (int i = 0; i < kTextCount; ++i) StoreText(static_cast<ProductText>(i), nullptr);
    return 0;
}

int cax_ZelInfo_SetWipFunctions(cax_WipMilestoneFunc milestone, cax_WipDisplayFunc display,
                                cax_WipInterruptedFunc interrupted, cax_WipCommandDoneFunc commandDone) {
    aci_CallFrame frame;
    // All four are replaced together, so a null argument unregisters that function instead of
    // keeping the old one.
    State().milestone = milestone;
    State().display = display;
    State().interruptedFunc = interrupted;
    State().commandDone = commandDone;
    return 0;
}

int cax_ZelInfo_SetFPEFunctions(cax_HookFunc postCall, cax_HookFunc preCall) {
    // Registered inside a frame: the frame's own post-call step already sees the new hook.
    aci_CallFrame frame;
    State().postCall = postCall;
    State().preCall = preCall;
    return 0;
}

// This and the getters below return the stored copy itself, valid until that text is set again or
// cleared.
const char* aci_GetProductName() { return State().texts[kProductName]; }
const char* aci_GetVersionNumber() { return State().texts[kVersionNumber]; }
const char* aci_GetIgesDefPath() { return State().texts[kIgesDefPath]; }
const char* aci_GetAbsoluteIgesDefPath() { return State().texts[kAbsoluteIgesDefPath]; }
const char* aci_GetUserName() { return State().texts[kUserName]; }
const char* aci_GetCwd() { return State().texts[kCwd]; }

cax_WipMilestoneFunc aci_GetWipMilestone() { return State().milestone; }
cax_WipDisplayFunc aci_GetWipDisplay() { return State().display; }
cax_WipInterruptedFunc aci_GetWipInterrupted() { return State().interruptedFunc; }
cax_WipCommandDoneFunc aci_GetWipCommandDone() { return State().commandDone; }
