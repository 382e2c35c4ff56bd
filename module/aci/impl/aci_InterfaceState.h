#pragma once
// The process-wide state of the flat interface over the kernel: the current error, the
// interrupt switches, the depths of nested kernel calls, the kernel version under which kernel
// routines run, the debug level, the product texts, and the application's progress and
// floating-point-exception functions; with the exported cax_ functions that read and change it.
//
// Status convention of the flat interface: an int, 0 for success, any other value (mostly 1)
// for failure; a bool crosses as an int that is 1 for true and 0 for false, and only 1 reads
// as true. Failures are kept as the current error (cax_GetErrorNumber, cax_GetErrorString).
// An argument that a cax_ function does not read (named `unused`, or said so at the function)
// stays because the exported signature is what the host calls; any value gives the same result.
//
// No kernel header is included here; modules above the kernel layer may include this file.

class AcisVersion;

// Progress functions of the application (registered together, in this order).
typedef void (*cax_WipMilestoneFunc)(int messageCode, int* arguments);
typedef void (*cax_WipDisplayFunc)(int messageCode, int* arguments);
typedef bool (*cax_WipInterruptedFunc)();
typedef void (*cax_WipCommandDoneFunc)();
// Pre- and post-call hooks (the application's floating-point-exception switches).
typedef void (*cax_HookFunc)();

// Size of the error text buffer, terminator included.
inline constexpr int aci_kErrorTextSize = 300;

// --- exported state functions (call frame where the function reaches the kernel's state)
int cax_ClearError();
int cax_GetErrorNumber(int* number);
const char* cax_GetErrorString();
int cax_SetError(const char* text);
int cax_SetAcisError(int kernelErrorNumber);
void cax_EnableInterrupt();
void cax_DisableInterrupt();
int cax_Interrupted();
int cax_SetInterrupted(int value);
// A host's long job: while on, the kernel's interrupt checker asks the interrupted function at
// every poll of the kernel's work, not only inside the operations that enable checking of their
// own (whose disabling at their end leaves this as it is). Returns the setting before.
bool cax_SetHostInterruptChecking(bool on);
int cax_IncrementAciCount();
int cax_DecrementAciCount();
int cax_IncrementCount();
int cax_DecrementCount();
int cax_SetTolerance(double resabs, double resnor);
int cax_SetGSLTol();
int cax_SetAcisApiVersionNumber(int number);
int cax_GetAcisDBVersion();
int cax_Assert(int condition);
int cax_SetDebugFlag(const char* keyword);
int cax_GetDebugFlag();
bool cax_IsError(int status);
bool cax_ConvertStatus(int status);
int cax_ConvertStatusToInt(bool success);
int cax_BoolToInt(bool value);
bool cax_IntToBool(int value);
int cax_ZelInfo_SetProductName(const char* text);
int cax_ZelInfo_SetVersionNumber(const char* text);
int cax_ZelInfo_SetIgesDefPath(const char* path);
int cax_ZelInfo_SetAbsoluteIgesDefPath(const char* path);
int cax_ZelInfo_SetUserNameAndCwd(const char* userName, const char* cwd);
int cax_ZelInfo_ClearAll();
int cax_ZelInfo_SetWipFunctions(cax_WipMilestoneFunc milestone, cax_WipDisplayFunc display,
                                cax_WipInterruptedFunc interrupted, cax_WipCommandDoneFunc commandDone);
// First argument: the post-call hook; second: the pre-call hook. Either may be null.
int cax_ZelInfo_SetFPEFunctions(cax_HookFunc postCall, cax_HookFunc preCall);

// --- internal operations of the kernel layer
void cax_EnterApi();
void cax_LeaveApi();
int cax_GetApiDepth();
void aci_EnterModifyBracket();
void aci_LeaveModifyBracket();
void aci_EnterQueryBracket();
void aci_LeaveQueryBracket();
void aci_EnterDirectAccess();
void aci_LeaveDirectAccess();
int aci_GetModifyBracketDepth();
int aci_GetQueryBracketDepth();
int aci_GetDirectAccessDepth();
void aci_EntryHook();   // does nothing

// The hooks as registered (null when none).
cax_HookFunc aci_GetPreCallHook();
cax_HookFunc aci_GetPostCallHook();
// Runs the pre-call hook when registered (the caller has just raised the depth to 1) and the
// post-call hook when registered (the caller has just lowered the depth to 0).
void aci_RunPreCallHook();
void aci_RunPostCallHook();

// The kernel version of the interface state (the kernel's own until set).
const AcisVersion& aci_GetAcisApiVersion();

// Errors. A number of 0 changes nothing; a text longer than the buffer is cut at its limit
// (on a character boundary); a null text records an empty text.
void aci_StoreAcisError(int kernelErrorNumber);
void aci_StoreErrorMessage(const char* text);
const char* aci_GetErrorText();
int aci_GetErrorNumber();

int aci_GetDebugFlag();
void aci_EnableInterruptState();
void aci_DisableInterruptState();
int aci_GetInterruptedState();
void aci_SetInterruptedState(int value);
int aci_GetInterruptCheckingState();

// Debug output (only at debug level 1 or more).
void aci_DebugPrint(const char* text);
void aci_DebugPrintAcisError(int kernelErrorNumber);

// Product texts (null when not set).
const char* aci_GetProductName();
const char* aci_GetVersionNumber();
const char* aci_GetIgesDefPath();
const char* aci_GetAbsoluteIgesDefPath();
const char* aci_GetUserName();
const char* aci_GetCwd();

// Progress functions as registered (null when none).
cax_WipMilestoneFunc aci_GetWipMilestone();
cax_WipDisplayFunc aci_GetWipDisplay();
cax_WipInterruptedFunc aci_GetWipInterrupted();
cax_WipCommandDoneFunc aci_GetWipCommandDone();

// The kernel's interrupt checker (installed at interface start).
void aci_InterruptChecker(const char* kernelText);
