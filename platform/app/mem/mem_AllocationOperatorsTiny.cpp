/*
 * Forwards both new forms to the tiny entry point, which shares ThrowingAlloc with the general
 * one, and both delete forms to mem_Free.
 */
#include "app/mem/mem_AllocationOperatorsTiny.h"

#include "app/mem/mem_Alloc.h"

void* mem_AllocationOperatorsTiny::operator new(std::size_t size) { return mem_OperatorNewTinyThrow(size); }
void* mem_AllocationOperatorsTiny::operator new[](std::size_t size) { return mem_OperatorNewTinyThrow(size); }
void mem_AllocationOperatorsTiny::operator delete(void* p) noexcept { mem_Free(p); }
void mem_AllocationOperatorsTiny::operator delete[](void* p) noexcept { mem_Free(p); }
