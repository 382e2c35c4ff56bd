/*
 * Holds the kernel's start-up state and the memory routing for ACIS_OBJECT. Allocation goes
 * through a pair of raw functions, and a count of live blocks decides whether that pair may
 * change. Control runs from initialize_base to api_start_modeller to the component flags, which
 * can be set only while the modeller runs. The cache settings and the debug file are values kept
 * beside this.
 */
#include "kernel/kernel_start.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/bulletin.h"
#include "kernel/options.h"

namespace {
kernel_raw_allocator g_alloc = nullptr;
kernel_raw_destructor g_free = nullptr;
std::size_t g_blocks = 0;
bool g_base = false;
bool g_modeller = false;
int g_ic_mode = 0, g_ss_mode = 0, g_ic_size = 0, g_ss_size = 0;
FILE* g_debug_file = nullptr;

struct component {
    const char* name;
    bool started;
};
component g_components[] = {{"kernel", false}, {"blending", false}, {"local_ops", false},
                            {"skinning", false}, {"faceter", false}};

component* find_component(const char* name) {
    for (component& c : g_components)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

outcome start_component(const char* name) {
    if (!g_modeller) return outcome(kernel_err::NOT_STARTED);
    // The name must have a row in g_components, as the fixed names passed by the calls below do.
    find_component(name)->started = true;
    return outcome(0);
}

outcome stop_component(const char* name) {
    component* c = find_component(name);
    // No test of g_modeller is needed: api_stop_modeller clears the flags, so a started component
    // implies a running modeller.
    if (!c->started) return outcome(kernel_err::NOT_STARTED);
    c->started = false;
    return outcome(0);
}
}  // namespace

void* kernel_alloc(std::size_t size) {
    // malloc(0) may return null, which the test below would take for lack of memory.
    if (size == 0) size = 1;
    void* p = g_alloc ? g_alloc(size) : std::malloc(size);
    if (!p) throw std::bad_alloc();
    ++g_blocks;
    return p;
}

void kernel_free(void* block) {
    // Returns before the count changes: g_blocks is unsigned, and 0 minus 1 would wrap to a huge
    // number.
    if (!block) return;
    --g_blocks;
    if (g_free)
        g_free(block);
    else
        std::free(block);
}

std::size_t kernel_allocated_blocks() { return g_blocks; }

void* ACIS_OBJECT::operator new(std::size_t size) { return kernel_alloc(size); }
void ACIS_OBJECT::operator delete(void* block) noexcept { kernel_free(block); }
void* ACIS_OBJECT::operator new[](std::size_t size) { return kernel_alloc(size); }
void ACIS_OBJECT::operator delete[](void* block) noexcept { kernel_free(block); }

logical initialize_base(base_configuration* config) {
    kernel_raw_allocator a = config ? config->raw_allocator : nullptr;
    kernel_raw_destructor d = config ? config->raw_destructor : nullptr;
    if ((a == nullptr) != (d == nullptr)) return FALSE;   // both or neither
    // With 3 live blocks the same pair is accepted again and another is refused, since kernel_free
    // would hand those blocks to the wrong function. Both tests come before any assignment, so a
    // refusal leaves the state as it was.
    if ((a != g_alloc || d != g_free) && g_blocks != 0) return FALSE;   // blocks of the old allocator live
    g_alloc = a;
    g_free = d;
    g_base = true;
    return TRUE;
}

logical terminate_base() {
    if (!g_base) return FALSE;
    g_base = false;
    // While blocks live the pair stays, so that each is still freed by the function that matches
    // its allocator.
    if (g_blocks == 0) {
        g_alloc = nullptr;
        g_free = nullptr;
    }
    return TRUE;
}

logical is_base_initialized() { return g_base; }

outcome api_start_modeller(int memory_size) {
    (void)memory_size;
    // Falls back to the C heap, so a host with its own allocator calls initialize_base first.
    if (!g_base) initialize_base(nullptr);
    g_modeller = true;
    get_default_stream(TRUE);
    return outcome(0);
}

outcome api_stop_modeller() {
    if (!g_modeller) return outcome(kernel_err::NOT_STARTED);
    kernel_clear_history();
    reset_options();
    // A later start begins with no component started. The base stays initialised until
    // terminate_base.
    for (component& c : g_components) c.started = false;
    g_modeller = false;
    return outcome(0);
}

logical is_modeller_started() { return g_modeller; }

outcome api_initialize_kernel() { return start_component("kernel"); }
outcome api_terminate_kernel() { return stop_component("kernel"); }
outcome api_initialize_blending() { return start_component("blending"); }
outcome api_terminate_blending() { return stop_component("blending"); }
outcome api_initialize_local_ops() { return start_component("local_ops"); }
outcome api_terminate_local_ops() { return stop_component("local_ops"); }
outcome api_initialize_skinning() { return start_component("skinning"); }
outcome api_terminate_skinning() { return stop_component("skinning"); }
outcome api_initialize_faceter() { return start_component("faceter"); }
outcome api_terminate_faceter() { return stop_component("faceter"); }

logical is_component_started(const char* name) {
    component* c = name ? find_component(name) : nullptr;
    return c && c->started;
}

void set_ic_global_cache_run_mode(int mode) { g_ic_mode = mode; }
void set_ss_global_cache_run_mode(int mode) { g_ss_mode = mode; }
void set_ic_global_cache_size(int size) { g_ic_size = size; }
void set_ss_global_cache_size(int size) { g_ss_size = size; }
int get_ic_global_cache_size() { return g_ic_size; }
int get_ss_global_cache_size() { return g_ss_size; }
int get_ic_global_cache_run_mode() { return g_ic_mode; }
int get_ss_global_cache_run_mode() { return g_ss_mode; }

// The file is not owned or closed here, and null brings back stderr.
void set_debug_file_ptr(FILE* fp) { g_debug_file = fp; }
FILE* get_debug_file_ptr() { return g_debug_file ? g_debug_file : stderr; }
