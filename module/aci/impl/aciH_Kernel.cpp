/*
 * Brings the modelling kernel up and takes it down in a fixed order. Start chooses the memory
 * configuration first, since the base takes it at initialisation, then starts the modeller, its
 * components, and finally sets options and cache sizes. Stop runs the other way: components,
 * modeller, base. Failures are reported on the error stream and do not stop the sequence.
 */
#include "aci/impl/aciH_Kernel.h"

#include <cstdlib>

#include "app/aio/aio_Streams.h"
#include "app/mem/mem_Alloc.h"
#include "app/mem/mem_Tracker_Interface.h"
#include "kernel/kernel_base.h"
#include "kernel/kernel_start.h"
#include "kernel/options.h"

namespace {

void SetIntOption(const char* name, int value) {
    // An option name the kernel does not know is skipped silently.
    if (option_header* option = find_option(name)) option->set(value);
}

}  // namespace

void* aci_TrackedAlloc(std::size_t size) {
    // The phase surrounds just this allocation, so nothing else is counted under it; freeing needs
    // no phase.
    mem_Tracker_Interface::EnterPhase("Acis", 0);
    void* block = mem_Malloc(size);
    mem_Tracker_Interface::ExitPhase(0);
    return block;
}

void aci_TrackedFree(void* block) { mem_Free(block); }

void aciH_Touch() {}

bool aci_StartKernelComponents() {
    bool ok = true;
    // The call stands left of &&, so it runs even when ok is already false; with the operands
    // swapped, one failure would skip the remaining components.
    ok = api_initialize_kernel().ok() && ok;
    ok = api_initialize_blending().ok() && ok;
    ok = api_initialize_local_ops().ok() && ok;
    ok = api_initialize_skinning().ok() && ok;
    ok = api_initialize_faceter().ok() && ok;
    if (!ok) aio_cerr << " ACIS initialize failed on one or more modules \n";
    return ok;
}

bool aci_StopKernelComponents() {
    bool ok = true;
    ok = api_terminate_faceter().ok() && ok;
    ok = api_terminate_skinning().ok() && ok;
    ok = api_terminate_local_ops().ok() && ok;
    ok = api_terminate_blending().ok() && ok;
    ok = api_terminate_kernel().ok() && ok;
    return ok;
}

void aciH_StartKernel() {
    base_configuration config;
    // Tested first, so the debug variable wins when both are set and the tracked pair is not
    // installed.
    if (std::getenv(aciH_kMemoryDebugVariable)) {
        if (option_header* option = find_option("mmgrfile")) option->set(aciH_kMemoryLogFile);
        config.enable_audit_leaks = true;
    } else {
        config.enable_freelists = true;
        config.enable_audit_leaks = false;
        if (std::getenv(aciH_kMemoryTrackVariable)) {
            config.raw_allocator = aci_TrackedAlloc;
            config.raw_destructor = aci_TrackedFree;
        } else {
            config.raw_allocator = mem_Malloc;
            config.raw_destructor = mem_Free;
        }
    }
    if (!initialize_base(&config)) aio_cerr << " ACIS base initialization refused the memory configuration\n";

    // Components are started only on a running modeller, but the options and caches below are set
    // either way.
    const outcome started = api_start_modeller(0);
    if (!started.ok()) {
        aio_cerr << " ACIS start_modeller error: " << find_err_mess(started.error_number()) << "\n";
        aio_cerr.flush();
    } else {
        aci_StartKernelComponents();
    }

    SetIntOption("binary_format", 0);
    SetIntOption("binary_read_format", -1);
    SetIntOption("save_entity_count", 0);
    SetIntOption("test_share", 0);
    SetIntOption("backup_lazy_data", 0);

    set_ic_global_cache_run_mode(1);
    set_ss_global_cache_run_mode(1);
    set_ic_global_cache_size(96);
    set_ss_global_cache_size(96);
}

void aciH_StopKernel() {
    // The modeller is stopped only when every component stopped; the base is terminated in both
    // cases.
    if (aci_StopKernelComponents())
        api_stop_modeller();
    else
        aio_cerr << " ACIS finalize failed on one or more modules \n";
    terminate_base();
}
