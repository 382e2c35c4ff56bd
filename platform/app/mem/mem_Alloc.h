#pragma once
// The application allocator. Every block handed out here, whichever entry point produced it,
// goes back with mem_Free.

#include <cstddef>

// Plain C-style allocation: a null result on exhaustion.
void* mem_Malloc(std::size_t size);
void* mem_Realloc(void* block, std::size_t size);
void* mem_Calloc(std::size_t count, std::size_t size);
void mem_Free(void* block);  // null is accepted

// Allocation that throws nex_OutOfMemoryException on exhaustion.
void* mem_OperatorNewThrow(std::size_t size);         // objects
void* mem_OperatorNewThrowBuiltin(std::size_t size);  // arrays of built-in types
void* mem_OperatorNewTinyThrow(std::size_t size);     // small objects (sketches, counted holders)

// Statistics of this process: blocks handed out and not yet freed.
long mem_LiveBlockCount();

// Test hook: the next `count` allocations of the throwing entry points fail as if memory were
// exhausted (0 switches the simulation off).
void mem_SimulateExhaustion(int count);
