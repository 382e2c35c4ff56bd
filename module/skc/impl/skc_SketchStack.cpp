/*
 * Keeps a growable array of sketch pointers used as a stack, with indexed access and removal. It
 * copies and frees only the pointers, never the sketches. Init releases any earlier array, so the
 * members must hold valid values before it runs.
 */
#include "skc/impl/skc_SketchStack.h"

#include <cstring>

#include "app/mem/mem_Alloc.h"

void skc_SketchStack::Init() {
    Free();
    m_Entries = static_cast<skc_Sketch**>(mem_Malloc(sizeof(skc_Sketch*) * kInitialCapacity));
    m_Capacity = m_Entries ? kInitialCapacity : 0;
    m_Count = 0;
}

bool skc_SketchStack::Grow() {
    // If scaling does not enlarge the capacity, one slot is added; a capacity of 0 becomes 1.
    int capacity = static_cast<int>(m_Capacity * kGrowthFactor);
    if (capacity <= m_Capacity) capacity = m_Capacity + 1;
    auto* entries = static_cast<skc_Sketch**>(mem_Malloc(sizeof(skc_Sketch*) * static_cast<unsigned>(capacity)));
    // On failure the old array and its entries remain intact.
    if (!entries) return false;
    if (m_Count > 0) std::memcpy(entries, m_Entries, sizeof(skc_Sketch*) * static_cast<unsigned>(m_Count));
    mem_Free(m_Entries);
    m_Entries = entries;
    m_Capacity = capacity;
    return true;
}

bool skc_SketchStack::Push(skc_Sketch* sketch) {
    if (m_Count + 1 >= m_Capacity && !Grow()) return false;
    m_Entries[m_Count++] = sketch;
    return true;
}

skc_Sketch* skc_SketchStack::Pop() {
    if (m_Count == 0) return nullptr;
    return m_Entries[--m_Count];
}

bool skc_SketchStack::RemoveAt(int index, skc_Sketch** out) {
    if (index < 0 || index >= m_Count) return false;
    skc_Sketch* removed = m_Entries[index];
    if (index < m_Count - 1)
        std::memmove(m_Entries + index, m_Entries + index + 1, sizeof(skc_Sketch*) * static_cast<unsigned>(m_Count - index - 1));
    --m_Count;
    if (out) *out = removed;
    return true;
}

// Asking for the index just past the end appends a null entry and returns its slot. The address
// holds only until the array grows or is freed.
skc_Sketch** skc_SketchStack::At(int index) {
    if (index == m_Count && !Push(nullptr)) return nullptr;
    if (index < 0 || index >= m_Count) return nullptr;
    return &m_Entries[index];
}

void skc_SketchStack::Free() {
    mem_Free(m_Entries);
    m_Entries = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}
