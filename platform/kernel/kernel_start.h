#pragma once
// Start and stop of the kernel: the base configuration (memory routing, free lists, leak
// audit), the modeller and its component libraries, the global caches and the debug file.
//
// Memory routing: objects derived from ACIS_OBJECT (every entity) are allocated through the raw
// allocator of the configuration given to initialize_base (the C heap by default). The allocator
// is fixed while any such object lives: initialize_base refuses to change it then.

#include <cstddef>
#include <cstdio>

#include "kernel/kernel_base.h"

typedef void* (*kernel_raw_allocator)(std::size_t size);
typedef void (*kernel_raw_destructor)(void* block);

class base_configuration {
public:
    base_configuration() = default;
    bool enable_freelists = true;
    bool enable_audit_leaks = false;
    kernel_raw_allocator raw_allocator = nullptr;    // null: the C heap
    kernel_raw_destructor raw_destructor = nullptr;
};

// Allocation operators routed through the configured allocator.
class ACIS_OBJECT {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;
    static void* operator new[](std::size_t size);
    static void operator delete[](void* block) noexcept;
};

void* kernel_alloc(std::size_t size);
void kernel_free(void* block);
std::size_t kernel_allocated_blocks();   // blocks handed out and not yet freed

logical initialize_base(base_configuration* config = nullptr);
logical terminate_base();
logical is_base_initialized();

outcome api_start_modeller(int memory_size = 0);
outcome api_stop_modeller();
logical is_modeller_started();

// Component libraries (kept as started/stopped flags; each may be started once).
outcome api_initialize_kernel();
outcome api_terminate_kernel();
outcome api_initialize_blending();
outcome api_terminate_blending();
outcome api_initialize_local_ops();
outcome api_terminate_local_ops();
outcome api_initialize_skinning();
outcome api_terminate_skinning();
outcome api_initialize_faceter();
outcome api_terminate_faceter();
logical is_component_started(const char* name);   // "kernel", "blending", "local_ops", ...

// Free-list housekeeping of the allocator. Freed blocks go straight back to the raw allocator
// (no block is cached), so a collapse releases nothing and answers 0; keeping records whether
// later freed blocks may be cached again (the base configuration's enable_freelists asks for it).
// Returns the cached blocks to the raw allocator; gives how many were released.
std::size_t collapse_all_free_lists();
// Lets the free lists keep freed blocks again after a collapse.
void keep_all_free_lists();

// Global caches of the intersectors (kept settings).
void set_ic_global_cache_run_mode(int mode);
void set_ss_global_cache_run_mode(int mode);
void set_ic_global_cache_size(int size);
void set_ss_global_cache_size(int size);
int get_ic_global_cache_size();
int get_ss_global_cache_size();
int get_ic_global_cache_run_mode();
int get_ss_global_cache_run_mode();

// The kernel's debug output file (stderr when none is set).
void set_debug_file_ptr(FILE* fp);
FILE* get_debug_file_ptr();
