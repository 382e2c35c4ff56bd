#pragma once
// Allocation base: objects of a class derived from it are created and destroyed through the
// application allocator (mem_OperatorNewThrow / mem_Free).

#include <cstddef>
#include <new>

class mem_AllocationOperators {
public:
    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept;
    static void operator delete[](void* p) noexcept;
    static void operator delete(void*, void*) noexcept {}
};
