/*
 * Creates and releases the counted arrays, with one shared template computing the block size for
 * every element type. No element is given a value here, so the caller fills the block before
 * reading it.
 */
#include "cax/impl/cax_Arrays.h"

#include <cstddef>

#include "app/mem/mem_Alloc.h"

namespace {

template <class T>
T* NewBlock(int n) {
    // The application allocator gives a valid (empty) block for n = 0 as well.
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    return static_cast<T*>(mem_OperatorNewThrowBuiltin(sizeof(T) * count));
}

}  // namespace

cax_IntArray cax_CreateIntArray(int n) {
    // Clamped here as well as in NewBlock because n is also stored as the count, which must not be
    // negative.
    if (n < 0) n = 0;
    return cax_IntArray{n, NewBlock<int>(n)};
}

cax_DoubleArray cax_CreateDoubleArray(int n) {
    if (n < 0) n = 0;
    return cax_DoubleArray{n, NewBlock<double>(n)};
}

// The size is in doubles, so four points need nDoubles = 12.
cax_PointArray cax_CreatePointArray(int nDoubles) {
    if (nDoubles < 0) nDoubles = 0;
    return cax_PointArray{nDoubles, NewBlock<double>(nDoubles)};
}

cax_VoidArray cax_CreateVoidArray(int n) {
    if (n < 0) n = 0;
    return cax_VoidArray{n, NewBlock<void*>(n)};
}

void cax_ClearIntArray(cax_IntArray* a) {
    if (!a) return;
    mem_Free(a->items);
    a->items = nullptr;
    a->count = 0;
}

void cax_ClearDoubleArray(cax_DoubleArray* a) {
    if (!a) return;
    mem_Free(a->values);
    a->values = nullptr;
    a->count = 0;
}

void cax_ClearPointArray(cax_PointArray* a) {
    if (!a) return;
    mem_Free(a->values);
    a->values = nullptr;
    a->count = 0;
}

// Releases only the array of pointers; whatever the items point to remains the caller's concern.
void cax_ClearVoidArray(cax_VoidArray* a) {
    if (!a) return;
    mem_Free(a->items);
    a->items = nullptr;
    a->count = 0;
}
