/*
 * Sends the scalar and array forms through one allocator pair, so mem_LiveBlockCount includes
 * these objects and deleting null does nothing.
 */
#include "app/mem/mem_AllocationOperators.h"

#include "app/mem/mem_Alloc.h"

void* mem_AllocationOperators::operator new(std::size_t size) { return mem_OperatorNewThrow(size); }
void* mem_AllocationOperators::operator new[](std::size_t size) { return mem_OperatorNewThrow(size); }
void mem_AllocationOperators::operator delete(void* p) noexcept { mem_Free(p); }
void mem_AllocationOperators::operator delete[](void* p) noexcept { mem_Free(p); }
