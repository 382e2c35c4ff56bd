/*
 * Brings the kernel interface up, down and back to a fresh roll-back history. Start runs once,
 * fixes the log path and opens the log; stop uses the same path and file pointer to close and
 * delete it, unless a debug level is set. Restart touches neither the log nor the options and may
 * run repeatedly between the two.
 */
#include "aci/impl/aci_Interface.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/cmdC/cmdC_WIP.h"
#include "aci/impl/aci_KernelHousekeeping.h"
#include "app/bas/bas_Basis.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_base.h"
#include "kernel/kernel_start.h"
#include "kernel/options.h"

namespace {

bool g_started = false;
FILE* g_logFile = nullptr;
std::string g_logPath;

// An option the kernel does not know is skipped silently.
void SetOptionIfPresent(const char* name, int value) {
    if (option_header* option = find_option(name)) option->set(value);
}

// With the variable unset, getenv gives null, which cax_SetDebugFlag turns into level 0.
void DebugLevelFromEnvironment() { cax_SetDebugFlag(std::getenv(aci_kDebugVariable)); }

// A database at /data/m.mdb gives /data/zelvar_acis.log; a bare m.mdb has no parent folder and
// falls through to the working folder.
std::string ChooseLogPath() {
    namespace fs = std::filesystem;
    // The error_code forms report failure without throwing; if no absolute path can be formed, the
    // path is used as built.
    std::error_code ec;
    fs::path folder;
    if (const char* named = std::getenv(aci_kLogFolderVariable); named && *named)
        folder = named;
    else if (const bas_Mdb* mdb = bas_Basis::Instance().Fetch(); mdb && !mdb->Path().empty())
        folder = fs::path(mdb->Path()).parent_path();
    if (folder.empty()) folder = fs::current_path(ec);
    fs::path path = folder / aci_kKernelLogFile;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).string();
}

}  // namespace

bool aci_InterfaceStarted() { return g_started; }

const std::string& aci_KernelLogPath() { return g_logPath; }

void aci_StartInterface() {
    if (g_started) return;
    // Set before the work below, so a nested call returns at once. Stop does not clear it, so a
    // later start does nothing.
    g_started = true;

    DebugLevelFromEnvironment();
    SetOptionIfPresent("merge", 0);
    SetOptionIfPresent("seq", 1);
    SetOptionIfPresent("save_box", 1);
    set_application_logging(TRUE, nullptr);

    g_logPath = ChooseLogPath();
    g_logFile = std::fopen(g_logPath.c_str(), "w");
    if (g_logFile) set_debug_file_ptr(g_logFile);

    aci_CallFrame frame;
    DELTA_STATE* noted = nullptr;
    api_note_state(noted, nullptr, FALSE);
}

void aci_StopInterface() {
    if (aci_GetDebugFlag() != 0) return;   // the log file stays open and on disk
    {
        // The inner block ends this frame before the log file is closed.
        aci_CallFrame frame;
        DELTA_STATE* noted = nullptr;
        const outcome result = api_note_state(noted, nullptr, FALSE);
        if (result.ok() && noted) api_delete_ds(noted);
        // The kernel's mesh manager is released here once the faceter provides one.
    }
    if (g_logFile) {
        // The kernel must let go of the file before fclose, but a debug file that someone else has
        // set since is left in place.
        if (get_debug_file_ptr() == g_logFile) set_debug_file_ptr(nullptr);
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
    if (!g_logPath.empty()) std::remove(g_logPath.c_str());
}

void aci_InstallInterruptChecker() {
    set_acis_interrupt_checker(aci_InterruptChecker);
    // The engine's long algorithms are told to stop when the job's host asks for an interrupt.
    set_acis_interrupt_query([] { return cmdC_WIP::Get().Interrupted(); });
}

void aci_RestartKernel() {
    {
        aci_CallFrame frame;
        DELTA_STATE* noted = nullptr;
        const outcome result = api_note_state(noted, nullptr, FALSE);
        if (!result.ok()) {
            aci_StoreAcisError(result.error_number());
        } else if (noted) {
            const outcome deleted = api_delete_ds(noted);
            if (!deleted.ok()) aci_StoreAcisError(deleted.error_number());
        }
    }
    aci_CompressFreeLists();
    // Read last, so failures recorded above are still printed according to the old level.
    DebugLevelFromEnvironment();
}

// A failed prune shows only in the current error; the return value and *done are the same either
// way.
int cax_RestartModeller(int* done) {
    aci_CallFrame frame;
    aci_RestartKernel();
    if (done) *done = 1;
    return 0;
}
