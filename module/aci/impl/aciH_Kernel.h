#pragma once
// Start and stop of the solid-modelling kernel (the aciH module's work): memory routing, the
// modeller and its component libraries, the kernel options and the global caches.
//
// Memory routing at start, from the environment:
//   WPJ_MEMORY_DEBUG set (any value): the kernel keeps its own allocator, audits leaks and logs
//     to "acis_memory_alloc.log" (kernel option "mmgrfile");
//   otherwise free lists on, leak audit off, and the kernel allocates through the application's
//     allocator (mem_Malloc / mem_Free), or, when ZEL_MEM_TRACK is set, through the tracked
//     pair aci_TrackedAlloc / aci_TrackedFree (allocations counted under the phase "Acis").
// Failures are written to the error stream; nothing is returned to the caller.

#include <cstddef>

void aciH_StartKernel();
void aciH_StopKernel();
void aciH_Touch();   // does nothing; aci_initialize calls it first

// Calls each component start (kernel, blending, local operations, skinning, faceter), whatever
// the others answered; returns false when any failed (after writing the message once).
bool aci_StartKernelComponents();
// Stops them in reverse order, each whatever the others answered; false when any failed.
bool aci_StopKernelComponents();

void* aci_TrackedAlloc(std::size_t size);
void aci_TrackedFree(void* block);

// Names of the memory log and of the environment variables read at kernel start.
inline constexpr const char* aciH_kMemoryLogFile = "acis_memory_alloc.log";
inline constexpr const char* aciH_kMemoryDebugVariable = "WPJ_MEMORY_DEBUG";
inline constexpr const char* aciH_kMemoryTrackVariable = "ZEL_MEM_TRACK";
