#pragma once
// Start, stop and restart of the kernel interface (the aci module's kernel work).
//
// Interface start (once per process): debug level from WPJ_DEBUG_CAX, the library's kernel
// options ("merge" 0, "seq" 1, "save_box" 1, each only when the kernel has it), kernel logging,
// the kernel debug file "zelvar_acis.log" in the working directory, and a first noted delta
// state. Interface stop, only at debug level 0: the noted history and the kernel's mesh manager
// are released, the log file is closed and deleted; at any other level it stays on disk.

inline constexpr const char* aci_kKernelLogFile = "zelvar_acis.log";
inline constexpr const char* aci_kDebugVariable = "WPJ_DEBUG_CAX";

void aci_StartInterface();
void aci_StopInterface();
bool aci_InterfaceStarted();
// Installs aci_InterruptChecker as the kernel's interrupt checker.
void aci_InstallInterruptChecker();
// Body of cax_RestartModeller: prunes the kernel's roll-back history, compresses the free lists
// and reads WPJ_DEBUG_CAX again. Failures are recorded as the current error.
void aci_RestartKernel();

// Exported: call frame around aci_RestartKernel; *done = 1; returns 0.
int cax_RestartModeller(int* done);
