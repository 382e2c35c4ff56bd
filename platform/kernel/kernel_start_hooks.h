#pragma once
// Free-list housekeeping of the kernel's allocator. This kernel layer hands every freed block
// straight back to its raw allocator (kernel_start.h), so no freed blocks are cached: collapsing
// releases nothing and answers 0. Keeping records whether later freed blocks may be cached
// (the base configuration's enable_freelists asks for it).

#include <cstddef>

// Returns the cached blocks to the raw allocator; gives how many were released.
std::size_t collapse_all_free_lists();
// Lets the free lists keep freed blocks again after a collapse.
void keep_all_free_lists();
// True unless a collapse was not yet followed by keep_all_free_lists.
bool free_lists_kept();
