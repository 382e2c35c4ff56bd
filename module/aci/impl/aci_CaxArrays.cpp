/*
 * Copies items between the flat interface's counted arrays and growable arrays, in both
 * directions. Towards the flat side the storage comes from the cax_Create...Array functions;
 * appending to a flat point array builds a complete new block before the old one is given up.
 * Towards the growable side, items go behind those already there, and each point becomes a heap
 * block of its own. A flat point array counts doubles, not points, so its count is three times the
 * number of positions.
 */
#include "aci/impl/aci_CaxArrays.h"

#include <cstddef>
#include <cstring>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"

namespace {

// Copies n items into a block newly made by a cax_Create...Array function; gives the block.
template <class T>
T* CopyInto(T* block, const T* from, int n) {
    // A plain byte copy, so T must be trivially copyable. With n = 0 either pointer may be null,
    // which memcpy does not allow.
    if (n > 0) std::memcpy(static_cast<void*>(block), from, sizeof(T) * static_cast<std::size_t>(n));
    return block;
}

const double* PositionOf(void* p) { return static_cast<const double*>(p); }

}  // namespace

cax_IntArray aci_ToCaxIntArray(const aci_DynArray<int>& items) {
    const int n = items.Count();
    if (n == 0) return cax_IntArray{0, nullptr};
    return cax_IntArray{n, CopyInto(cax_CreateIntArray(n).items, items.Items(), n)};
}

cax_DoubleArray aci_ToCaxDoubleArray(const aci_DynArray<double>& items) {
    const int n = items.Count();
    // No shortcut for an empty list here: the create function is called with 0 and its pointer is
    // handed on as it is.
    return cax_DoubleArray{n, CopyInto(cax_CreateDoubleArray(n).values, items.Items(), n)};
}

cax_ENTITY_LIST aci_ToCaxEntityList(const aci_DynArray<void*>& items) {
    const int n = items.Count();
    if (n == 0) return cax_ENTITY_LIST{nullptr, 0};
    cax_ENTITY_LIST list = cax_CreateEntityList(n);
    // Converted one by one from void*; the cast checks nothing, so every item must have been
    // stored as an ENTITY pointer.
    for (int i = 0; i < n; ++i) list.items[i] = static_cast<ENTITY*>(items.At(i));
    return list;
}

void aci_ToCaxPtrArray(const aci_DynArray<void*>& items, cax_VoidArray* out) {
    if (!out) return;
    const int n = items.Count();
    out->count = n;
    out->items = n == 0 ? nullptr : CopyInto(cax_CreateVoidArray(n).items, items.Items(), n);
}

void aci_ToCaxPointArray(const aci_DynArray<void*>& positions, cax_PointArray* out) {
    if (!out) return;
    const int n = positions.Count();
    // Two positions need 6 doubles, the second one at indices 3 to 5. The struct is written only
    // after all are copied, and its former pointer is neither read nor released.
    double* values = cax_CreatePointArray(3 * n).values;
    for (int i = 0; i < n; ++i) {
        const double* p = PositionOf(positions.At(i));
        values[3 * i] = p[0];
        values[3 * i + 1] = p[1];
        values[3 * i + 2] = p[2];
    }
    out->count = 3 * n;
    out->values = values;
}

void aci_AppendToCaxPointArray(const aci_DynArray<void*>& positions, cax_PointArray* array) {
    if (!array) return;
    // Counted in doubles. With 2 points stored, old is 6, a third point goes to indices 6 to 8 and
    // the count becomes 9. A count without values is taken as empty.
    const int old = array->count > 0 && array->values ? array->count : 0;
    const int n = positions.Count();
    double* values = cax_CreatePointArray(old + 3 * n).values;   // throws before anything changes
    if (old > 0) std::memcpy(values, array->values, sizeof(double) * static_cast<std::size_t>(old));
    for (int i = 0; i < n; ++i) {
        const double* p = PositionOf(positions.At(i));
        values[old + 3 * i] = p[0];
        values[old + 3 * i + 1] = p[1];
        values[old + 3 * i + 2] = p[2];
    }
    // Freed last, because the old block is still read by the copy above and a position may point
    // into it.
    mem_Free(array->values);
    array->values = values;
    array->count = old + 3 * n;
}

void aci_AppendPositionsToPointArray(const aci_DynArray<void*>& positions, cax_PointArray* array) {
    aci_AppendToCaxPointArray(positions, array);
}

void aci_AppendIntArray(const cax_IntArray* array, aci_DynArray<int>& items) {
    const int extra = array && array->items && array->count > 0 ? array->count : 0;
    items.Reserve(items.Count() + extra);
    for (int i = 0; i < extra; ++i)
        if (!items.Append(array->items[i])) nex_ThrowOutOfMemory(__FILE__, __LINE__);
}

void aci_AppendPointArray(const cax_PointArray* array, aci_DynArray<void*>& positions) {
    if (!array || !array->values) return;
    // Whole points only: a count of 7 gives 2 points and the seventh double is left out.
    const int points = array->count / 3;
    positions.Reserve(positions.Count() + points + 1);
    for (int i = 0; i < points; ++i) {
        double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
        if (!block) nex_ThrowOutOfMemory(__FILE__, __LINE__);
        block[0] = array->values[3 * i];
        block[1] = array->values[3 * i + 1];
        block[2] = array->values[3 * i + 2];
        if (!positions.Append(block)) {
            // The list did not take the block, so nobody else would free it. Blocks appended
            // earlier stay with the list.
            mem_Free(block);
            nex_ThrowOutOfMemory(__FILE__, __LINE__);
        }
    }
}
