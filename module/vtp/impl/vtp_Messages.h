#pragma once
// User texts of the virtual-topology failures, by message key, and the one way the module
// throws them: a nex_TextException with the key's text, the throwing source file (such as
// "module/vtp/impl/vtp_Coedge") and its line.
#include "app/atr/atr_String.h"

// Keys of the module's failures.
inline constexpr const char* vtp_kFailedSanityCheckInVtpBuild = "vtp_FailedSanityCheckInVtpBuild";
inline constexpr const char* vtp_kFailedSanityCheck = "vtp_FailedSanityCheck";
inline constexpr const char* vtp_kInvalidLoops = "vtp_InvalidLoops";
inline constexpr const char* vtp_kUnsupportedFunctionCalled = "vtp_UnsupportedFunctionCalled";

// The text of a key (whole-string, case-sensitive match); the empty text for any other key or
// a null key.
atr_String vtp_MessageText(const char* key);

// Throws nex_TextException(vtp_MessageText(key)) with source and line.
[[noreturn]] void vtp_ThrowFailure(const char* key, const char* source, int line);
