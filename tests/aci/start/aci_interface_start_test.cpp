// Kernel start and stop through the module frames (aciH_initialize, aci_initialize), the kernel
// log file, memory routing from the environment and the modeller restart. Each case runs in a
// fresh child process (fork) inside its own temporary working directory, because kernel start
// happens once per process.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "aci/impl/aciH_Kernel.h"
#include "aci/impl/aci_Interface.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/bas/bas_Basis.h"
#include "app/mem/mem_Alloc.h"
#include "app/mem/mem_Tracker_Interface.h"
#include "cae/impl/CAE_Module.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_start.h"
#include "kernel/kernel_start_hooks.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

// Child-side check: reports the failed condition and ends the child with status 1.
#define CHILD_CHECK(cond)                                                          \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "child check failed at line %d: %s\n", __LINE__, #cond); \
            std::_Exit(1);                                                         \
        }                                                                          \
    } while (0)

bool FileExists(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0;
}

int OptionValue(const char* name) {
    option_header* option = find_option(name);
    return option ? option->count() : -12345;
}

// Runs the body in a child process in a fresh temporary directory with the given environment;
// true when the child ended normally with status 0.
bool RunInChild(const char* debugCax, const char* memoryDebug, const char* memTrack, const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        char dir[] = "/tmp/aci_start_XXXXXX";
        if (!::mkdtemp(dir) || ::chdir(dir) != 0) std::_Exit(2);
        auto setOrUnset = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        setOrUnset("WPJ_DEBUG_CAX", debugCax);
        setOrUnset("WPJ_MEMORY_DEBUG", memoryDebug);
        setOrUnset("ZEL_MEM_TRACK", memTrack);
        body();
        std::remove(aci_kKernelLogFile);
        ::chdir("/");
        ::rmdir(dir);
        std::fflush(nullptr);
        std::_Exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ExpectChild(bool passed) { EXPECT_TRUE(passed) << "the child process failed; its message is above"; }

void StartBoth(int& counter) {
    aciH_initialize(counter);
    aci_initialize(counter);
}

void StopBoth(int& counter) {
    aci_finalize(counter);
    aciH_finalize(counter);
}

TEST(KernelStart, StartsKernelInterfaceAndCheckerAndStopsThem) {
    ExpectChild(RunInChild(nullptr, nullptr, nullptr, [] {
        int counter = 0;
        StartBoth(counter);
        CHILD_CHECK(counter == 2);
        CHILD_CHECK(is_modeller_started());
        for (const char* c : {"kernel", "blending", "local_ops", "skinning", "faceter"})
            CHILD_CHECK(is_component_started(c));
        CHILD_CHECK(OptionValue("binary_format") == 0);
        CHILD_CHECK(OptionValue("binary_read_format") == -1);
        CHILD_CHECK(OptionValue("save_entity_count") == 0);
        CHILD_CHECK(OptionValue("merge") == 0);
        CHILD_CHECK(OptionValue("seq") == 1);
        CHILD_CHECK(OptionValue("save_box") == 1);
        CHILD_CHECK(get_ic_global_cache_size() == 96 && get_ss_global_cache_size() == 96);
        CHILD_CHECK(get_acis_interrupt_checker() == &aci_InterruptChecker);
        CHILD_CHECK(aci_InterfaceStarted());
        CHILD_CHECK(cax_GetDebugFlag() == 0);
        CHILD_CHECK(FileExists(aci_kKernelLogFile));
        CHILD_CHECK(get_debug_file_ptr() != nullptr);

        // A second start changes nothing and does not raise the counter.
        StartBoth(counter);
        CHILD_CHECK(counter == 2);
        StopBoth(counter);   // back to one start each: nothing stops
        CHILD_CHECK(counter == 2);
        CHILD_CHECK(is_modeller_started());
        CHILD_CHECK(FileExists(aci_kKernelLogFile));

        StopBoth(counter);
        CHILD_CHECK(counter == 0);
        CHILD_CHECK(!is_modeller_started());
        CHILD_CHECK(!FileExists(aci_kKernelLogFile));   // debug level 0: deleted
        CHILD_CHECK(get_debug_file_ptr() == stderr);   // the kernel holds no closed file

        // A later start registers again but does not reopen the log or read the variable again.
        ::setenv("WPJ_DEBUG_CAX", "cax_PRINT", 1);
        StartBoth(counter);
        CHILD_CHECK(counter == 2);
        CHILD_CHECK(is_modeller_started());
        CHILD_CHECK(!FileExists(aci_kKernelLogFile));
        CHILD_CHECK(cax_GetDebugFlag() == 0);
        StopBoth(counter);
        CHILD_CHECK(counter == 0);
    }));
}

TEST(KernelStart, LogFileStaysWithDebugVariableAndGoesWithout) {
    ExpectChild(RunInChild("cax_GENERAL_DEBUG", nullptr, nullptr, [] {
        int counter = 0;
        StartBoth(counter);
        CHILD_CHECK(cax_GetDebugFlag() == 1);
        StopBoth(counter);
        CHILD_CHECK(counter == 0);
        CHILD_CHECK(FileExists(aci_kKernelLogFile));
    }));
    ExpectChild(RunInChild("cax_general_debug", nullptr, nullptr, [] {   // not a keyword: level 0
        int counter = 0;
        StartBoth(counter);
        CHILD_CHECK(cax_GetDebugFlag() == 0);
        StopBoth(counter);
        CHILD_CHECK(!FileExists(aci_kKernelLogFile));
    }));
}

TEST(KernelStart, MemoryRoutingFromTheEnvironment) {
    // Neither variable: the kernel allocates through the application's allocator.
    ExpectChild(RunInChild(nullptr, nullptr, nullptr, [] {
        int counter = 0;
        aciH_initialize(counter);
        const long blocks = mem_LiveBlockCount();
        BODY* body = nullptr;
        CHILD_CHECK(api_make_cuboid(1, 2, 3, body).ok());
        CHILD_CHECK(mem_LiveBlockCount() > blocks);
        CHILD_CHECK(mem_Tracker_Interface::PhaseEntries("Acis") == 0);
        aciH_finalize(counter);
    }));
    // Tracking: allocations are counted under the phase "Acis".
    ExpectChild(RunInChild(nullptr, nullptr, "1", [] {
        int counter = 0;
        aciH_initialize(counter);
        BODY* body = nullptr;
        CHILD_CHECK(api_make_cuboid(1, 2, 3, body).ok());
        CHILD_CHECK(mem_Tracker_Interface::PhaseEntries("Acis") > 0);
        CHILD_CHECK(mem_Tracker_Interface::Depth() == 0);
        aciH_finalize(counter);
    }));
    // Both set: the memory-debug path wins; no tracked or application allocator.
    ExpectChild(RunInChild(nullptr, "1", "1", [] {
        int counter = 0;
        aciH_initialize(counter);
        option_header* log = find_option("mmgrfile");
        CHILD_CHECK(log && std::strcmp(log->string(), aciH_kMemoryLogFile) == 0);
        const long blocks = mem_LiveBlockCount();
        BODY* body = nullptr;
        CHILD_CHECK(api_make_cuboid(1, 2, 3, body).ok());
        CHILD_CHECK(mem_Tracker_Interface::PhaseEntries("Acis") == 0);
        CHILD_CHECK(mem_LiveBlockCount() == blocks);
        aciH_finalize(counter);
    }));
}

TEST(KernelStart, RestartPrunesHistoryAndRereadsTheDebugVariable) {
    ExpectChild(RunInChild(nullptr, nullptr, nullptr, [] {
        int counter = 0;
        StartBoth(counter);
        BODY* body = nullptr;
        CHILD_CHECK(api_make_cuboid(1, 2, 3, body).ok());
        DELTA_STATE* ds = nullptr;
        CHILD_CHECK(api_note_state(ds).ok());
        CHILD_CHECK(get_default_stream()->state_count() > 0);

        ::setenv("WPJ_DEBUG_CAX", "cax_DETAILED_DEBUG", 1);
        int done = 0;
        CHILD_CHECK(cax_RestartModeller(&done) == 0);
        CHILD_CHECK(done == 1);
        CHILD_CHECK(cax_GetDebugFlag() == 2);
        CHILD_CHECK(get_default_stream()->state_count() == 0);
        CHILD_CHECK(free_lists_kept());
        CHILD_CHECK(!body->is_deleted());   // the model itself stays
        CHILD_CHECK(is_modeller_started());
        CHILD_CHECK(get_acis_interrupt_checker() == &aci_InterruptChecker);
        CHILD_CHECK(cax_GetApiDepth() == 0);

        ::unsetenv("WPJ_DEBUG_CAX");
        CHILD_CHECK(cax_RestartModeller(&done) == 0);
        CHILD_CHECK(cax_GetDebugFlag() == 0);
        StopBoth(counter);
    }));
}

TEST(KernelStart, WholeLibraryStartsAndStopsTheKernel) {
    ExpectChild(RunInChild(nullptr, nullptr, nullptr, [] {
        int counter = 0;
        CAE_Module_initialize(counter);
        CHILD_CHECK(is_modeller_started());
        CHILD_CHECK(get_acis_interrupt_checker() == &aci_InterruptChecker);
        CAE_Module_finalize(counter);
        CHILD_CHECK(counter == 0);
        CHILD_CHECK(!is_modeller_started());
        CHILD_CHECK(!FileExists(aci_kKernelLogFile));
    }));
}

// The log stays in the folder chosen at start (the host's folder setting, else beside the model
// database open at start, else the working folder of that moment) and stop removes that file,
// though the host has changed its working folder in between.
TEST(KernelStart, LogFileGoesWhereTheHostSaysAndIsRemovedThereAfterAFolderChange) {
    namespace fs = std::filesystem;
    enum Where { Setting, BesideDatabase, StartFolder };
    for (Where where : {Setting, BesideDatabase, StartFolder}) {
        SCOPED_TRACE(where);
        ExpectChild(RunInChild(nullptr, nullptr, nullptr, [where] {
            const fs::path start = fs::current_path();
            const fs::path chosen = start / "chosen";
            const fs::path elsewhere = start / "elsewhere";
            fs::create_directories(chosen);
            fs::create_directories(elsewhere);
            if (where == Setting) ::setenv(aci_kLogFolderVariable, chosen.c_str(), 1);
            else ::unsetenv(aci_kLogFolderVariable);
            if (where == BesideDatabase) bas_Basis::Instance().SetCurrent(bas_Mdb::Create((chosen / "model.mdb").string()));
            const fs::path expected = (where == StartFolder ? start : chosen) / aci_kKernelLogFile;

            int counter = 0;
            StartBoth(counter);
            CHILD_CHECK(fs::path(aci_KernelLogPath()) == expected);
            CHILD_CHECK(fs::exists(expected));
            CHILD_CHECK(where == StartFolder || !fs::exists(start / aci_kKernelLogFile));
            CHILD_CHECK(::chdir(elsewhere.c_str()) == 0);
            StopBoth(counter);
            CHILD_CHECK(!fs::exists(expected));
            CHILD_CHECK(!fs::exists(elsewhere / aci_kKernelLogFile));
            bas_Basis::Instance().SetCurrent(nullptr);
            CHILD_CHECK(::chdir(start.c_str()) == 0);
            fs::remove_all(chosen);
            fs::remove_all(elsewhere);
        }));
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
