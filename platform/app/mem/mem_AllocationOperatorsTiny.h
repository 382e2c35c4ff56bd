#pragma once
// Allocation base of small, numerous objects (sketches, counted holders): the application's
// small-object allocator (mem_OperatorNewTinyThrow / mem_Free).

#include <cstddef>
#include <new>

class mem_AllocationOperatorsTiny {
public:
    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept;
    static void operator delete[](void* p) noexcept;
    static void operator delete(void*, void*) noexcept {}
};
