#include "kernel/kernel_start_hooks.h"

namespace {
bool g_kept = true;
}  // namespace

std::size_t collapse_all_free_lists() {
    g_kept = false;
    return 0;   // nothing is cached: freed blocks went back to the raw allocator at once
}

void keep_all_free_lists() { g_kept = true; }

bool free_lists_kept() { return g_kept; }
