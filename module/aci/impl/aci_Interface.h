#pragma once
// Start, stop and restart of the kernel interface (the aci module's kernel work).
//
// Interface start (once per process): debug level from WPJ_DEBUG_CAX, the library's kernel
// options ("merge" 0, "seq" 1, "save_box" 1, each only when the kernel has it), kernel logging,
// the kernel debug file "zelvar_acis.log", and a first noted delta state. Interface stop, only at
// debug level 0: the noted history and the kernel's mesh manager are released, the log file is
// closed and deleted; at any other level it stays on disk.
//
// The log's folder is fixed at start, as an absolute path: the folder the host names in
// WPJ_CAX_LOG_DIR, else the folder of the model database open at start, else the working folder
// of that moment. Stop removes that same file, wherever the host's working folder has moved since.
#include <string>

inline constexpr const char* aci_kKernelLogFile = "zelvar_acis.log";
inline constexpr const char* aci_kDebugVariable = "WPJ_DEBUG_CAX";
inline constexpr const char* aci_kLogFolderVariable = "WPJ_CAX_LOG_DIR";

void aci_StartInterface();
void aci_StopInterface();
bool aci_InterfaceStarted();
// The absolute path of the kernel log chosen at interface start; empty before start.
const std::string& aci_KernelLogPath();
// Installs aci_InterruptChecker as the kernel's interrupt checker.
void aci_InstallInterruptChecker();
// Body of cax_RestartModeller: prunes the kernel's roll-back history, compresses the free lists
// and reads WPJ_DEBUG_CAX again. Failures are recorded as the current error.
void aci_RestartKernel();

// Exported: call frame around aci_RestartKernel; *done = 1; returns 0.
int cax_RestartModeller(int* done);
