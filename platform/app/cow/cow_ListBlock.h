#pragma once
// A block of list elements: a fixed number of elements in one array obtained with mem_Malloc,
// and the count of the lists that share the block. A list that writes to a block it shares
// makes its own copy first (MakePrivate), so a write never shows in the lists that share it.
//
//     cow_ListBlock<int>* b = new cow_ListBlock<int>(16);   // count 1
//     *b->Get(3) = 7;
//     b->Share();                                           // a second list holds it: count 2
#include <cstddef>
#include <new>

#include "app/mem/mem_Alloc.h"
#include "app/mem/mem_AllocationOperators.h"

// Raises nex_AssertException for an index outside 0 .. size - 1 (cow_List.cpp).
[[noreturn]] void cow_RaiseListOutOfRange(int index, int size);

template <class T>
class cow_ListBlock : public mem_AllocationOperators {
public:
    // A block of n default-constructed elements, held by one list.
    explicit cow_ListBlock(int n) : m_Size(n > 0 ? n : 0) {
        if (m_Size == 0) return;
        m_Items = static_cast<T*>(mem_Malloc(sizeof(T) * static_cast<std::size_t>(m_Size)));
        int made = 0;
        try {
            for (; made < m_Size; ++made) new (m_Items + made) T();
        } catch (...) {
            Destroy(made);
            throw;
        }
    }
    cow_ListBlock(const cow_ListBlock&) = delete;
    cow_ListBlock& operator=(const cow_ListBlock&) = delete;
    ~cow_ListBlock() { Destroy(m_Size); }

    int Size() const { return m_Size; }
    // The address of element i, 0 <= i < Size (cow_RaiseListOutOfRange otherwise).
    T* Get(int i) {
        Check(i);
        return m_Items + i;
    }
    const T* ConstGet(int i) const {
        Check(i);
        return m_Items + i;
    }

    // The lists sharing the block.
    int ShareCount() const { return m_Count; }
    void Share() { ++m_Count; }
    // One list less; true when none is left (the caller then deletes the block).
    bool Unshare() { return --m_Count <= 0; }
    // The block to write through for a list that holds `block`: the block itself when no other
    // list shares it, else a copy of it held by that list alone (the shared block loses one).
    static cow_ListBlock* MakePrivate(cow_ListBlock* block) {
        if (!block || block->m_Count <= 1) return block;
        auto* copy = new cow_ListBlock(block->m_Size);
        for (int i = 0; i < block->m_Size; ++i) copy->m_Items[i] = block->m_Items[i];
        --block->m_Count;
        return copy;
    }

private:
    void Check(int i) const {
        if (i < 0 || i >= m_Size) cow_RaiseListOutOfRange(i, m_Size);
    }
    void Destroy(int made) {
        for (int i = made - 1; i >= 0; --i) m_Items[i].~T();
        if (m_Items) mem_Free(m_Items);
        m_Items = nullptr;
    }

    int m_Count = 1;
    int m_Size = 0;
    T* m_Items = nullptr;
};
