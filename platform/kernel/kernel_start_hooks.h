#pragma once
// Kernel internals of the allocator's free-list housekeeping (kernel_start.h declares the calls
// that collapse and keep the free lists): the state they leave, for the kernel and its tests.

#include "kernel/kernel_start.h"

// True unless a collapse was not yet followed by keep_all_free_lists.
bool free_lists_kept();
