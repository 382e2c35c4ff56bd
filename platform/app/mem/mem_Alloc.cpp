/*
 * Wraps the C heap and counts live blocks in an atomic. The throwing entry points share
 * ThrowingAlloc, which turns a null from mem_Malloc into an exception. Simulated failures are used
 * up there, so the plain functions never see them.
 */
#include "app/mem/mem_Alloc.h"

#include <atomic>
#include <cstdlib>

#include "app/nex/nex_OutOfMemoryException.h"

namespace {
std::atomic<long> g_liveBlocks{0};
std::atomic<int> g_failNext{0};

bool SimulatedFailure() {
    int n = g_failNext.load();
    while (n > 0) {
        // A failed exchange reloads n, so threads racing for the last simulated failure cannot
        // take the count below zero.
        if (g_failNext.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

void* ThrowingAlloc(std::size_t size) {
    void* p = SimulatedFailure() ? nullptr : mem_Malloc(size);
    if (!p) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    return p;
}
}  // namespace

void* mem_Malloc(std::size_t size) {
    // Asking for one byte keeps a null result meaning exhaustion, since malloc(0) may return null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p) ++g_liveBlocks;
    return p;
}

void* mem_Realloc(void* block, std::size_t size) {
    if (!block) return mem_Malloc(size);
    // The count stays as it is: one block replaces another, and on failure the old block remains
    // allocated.
    return std::realloc(block, size == 0 ? 1 : size);
}

void* mem_Calloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (p) ++g_liveBlocks;
    return p;
}

void mem_Free(void* block) {
    if (!block) return;
    --g_liveBlocks;
    std::free(block);
}

void* mem_OperatorNewThrow(std::size_t size) { return ThrowingAlloc(size); }
void* mem_OperatorNewThrowBuiltin(std::size_t size) { return ThrowingAlloc(size); }
void* mem_OperatorNewTinyThrow(std::size_t size) { return ThrowingAlloc(size); }

long mem_LiveBlockCount() { return g_liveBlocks.load(); }

void mem_SimulateExhaustion(int count) { g_failNext.store(count < 0 ? 0 : count); }
