#pragma once
// Growable array of the kernel layer (ints, doubles, untyped pointers, small records).
//
// The item block comes from mem_Malloc and goes back with mem_Free; items are copied bitwise,
// so T must be trivially copyable. An append grows the block one item early (when count + 1
// reaches the capacity) by the growth factor; removals keep the order of the remaining items.
// Failed allocations make the growing operations answer false and leave the array unchanged.

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "app/mem/mem_Alloc.h"

template <class T>
class aci_DynArray {
    static_assert(std::is_trivially_copyable_v<T>, "aci_DynArray holds trivially copyable items");

public:
    static constexpr int kDefaultSize = 16;

    aci_DynArray() : aci_DynArray(kDefaultSize, 2.0) {}

    aci_DynArray(int size, double growthFactor)
        : m_initialSize(size), m_growthFactor(growthFactor), m_count(0), m_capacity(0), m_items(nullptr) {
        if (size > 0) {
            m_items = Allocate(size);
            if (m_items) m_capacity = size;
        }
    }

    aci_DynArray(int n, const T* items)
        : m_initialSize(n), m_growthFactor(2.0), m_count(0), m_capacity(0), m_items(nullptr) {
        if (n > 0) {
            m_items = Allocate(n);
            if (m_items) {
                m_capacity = n;
                if (items) {
                    Copy(m_items, items, n);
                    m_count = n;
                }
            }
        }
    }

    aci_DynArray(const aci_DynArray& other)
        : m_initialSize(other.m_initialSize),
          m_growthFactor(other.m_growthFactor),
          m_count(0),
          m_capacity(0),
          m_items(nullptr) {
        if (other.m_capacity > 0) {
            m_items = Allocate(other.m_capacity);
            if (m_items) {
                m_capacity = other.m_capacity;
                m_count = other.m_count;
                Copy(m_items, other.m_items, m_count);
            }
        }
    }

    aci_DynArray& operator=(const aci_DynArray& other) {
        if (this == &other) return *this;
        T* block = other.m_capacity > 0 ? Allocate(other.m_capacity) : nullptr;
        if (other.m_capacity > 0 && !block) return *this;  // allocation failed: unchanged
        Copy(block, other.m_items, other.m_count);
        mem_Free(m_items);
        m_items = block;
        m_count = other.m_count;
        m_initialSize = other.m_initialSize;
        m_growthFactor = other.m_growthFactor;
        m_capacity = other.m_capacity;
        return *this;
    }

    ~aci_DynArray() {
        m_count = 0;
        m_capacity = 0;
        mem_Free(m_items);
        m_items = nullptr;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    int InitialSize() const { return m_initialSize; }
    double GrowthFactor() const { return m_growthFactor; }
    bool IsEmpty() const { return m_count == 0; }
    const T* Items() const { return m_items; }
    T* Items() { return m_items; }

    // Enlarges the block to n items when n exceeds the capacity.
    bool Reserve(int n) {
        if (n <= m_capacity) return false;
        return Reallocate(n);
    }

    // Capacity times the growth factor (truncated). A capacity that the factor cannot enlarge
    // (0, or a factor of 1 or less) grows to at least the default size, so that the next
    // append always finds room.
    bool Grow() {
        const double wanted = static_cast<double>(m_capacity) * m_growthFactor;
        if (!(wanted < 2147483647.0)) return false;
        int newCapacity = static_cast<int>(wanted);
        const int minimum = (m_count + 2 > m_capacity + 1) ? m_count + 2 : m_capacity + 1;
        if (newCapacity < minimum) newCapacity = minimum > kDefaultSize ? minimum : kDefaultSize;
        return Reallocate(newCapacity);
    }

    bool Append(const T& value) {
        if (m_count + 1 >= m_capacity) {
            const T copy = value;  // value may live in the block being replaced
            if (!Grow()) return false;
            m_items[m_count++] = copy;
            return true;
        }
        m_items[m_count++] = value;
        return true;
    }

    bool InsertAt(int i, const T& value) {
        if (i < 0 || i > m_count) return false;
        if (i == m_count) return Append(value);
        const T copy = value;
        if (!Append(copy)) return false;
        std::memmove(static_cast<void*>(m_items + i + 1), m_items + i, sizeof(T) * static_cast<std::size_t>(m_count - 1 - i));
        m_items[i] = copy;
        return true;
    }

    bool Get(int i, T* out) const {
        if (i < 0 || i >= m_count) return false;
        if (out) *out = m_items[i];
        return true;
    }

    bool Set(int i, const T& value) {
        if (i < 0 || i >= m_count) return false;
        m_items[i] = value;
        return true;
    }

    // No check: the caller keeps i within 0 .. count - 1.
    T At(int i) const { return m_items[i]; }
    T& operator[](int i) { return m_items[i]; }
    const T& operator[](int i) const { return m_items[i]; }

    // Item i by reference; when i equals the count a zero item is appended first.
    T& ElementAt(int i) {
        if (i == m_count) Append(T{});
        return m_items[i];
    }

    // The former last item (a zero item when empty, without change).
    T Pop() {
        if (m_count == 0) return T{};
        return m_items[--m_count];
    }

    bool RemoveAt(int i, T* out) {
        if (i < 0 || i >= m_count) return false;
        if (i == m_count - 1) {
            const T last = Pop();
            if (out) *out = last;
            return true;
        }
        if (out) *out = m_items[i];
        std::memmove(static_cast<void*>(m_items + i), m_items + i + 1, sizeof(T) * static_cast<std::size_t>(m_count - 1 - i));
        --m_count;
        return true;
    }

    void Clear() { m_count = 0; }

    int Find(const T& value) const {
        for (int i = 0; i < m_count; ++i)
            if (m_items[i] == value) return i;
        return m_count;
    }

    int FindLast(const T& value) const {
        for (int i = m_count - 1; i >= 0; --i)
            if (m_items[i] == value) return i;
        return m_count;
    }

    // A new block (mem_Malloc) with a copy of the items, released by the caller with mem_Free;
    // null when the allocation fails.
    T* ToArray() const {
        T* block = Allocate(m_count > 0 ? m_count : 1);
        if (block) Copy(block, m_items, m_count);
        return block;
    }

private:
    static T* Allocate(int n) { return static_cast<T*>(mem_Malloc(sizeof(T) * static_cast<std::size_t>(n))); }

    static void Copy(T* to, const T* from, int n) {
        if (n > 0) std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<std::size_t>(n));
    }

    bool Reallocate(int n) {
        T* block = Allocate(n);
        if (!block) return false;
        Copy(block, m_items, m_count);
        mem_Free(m_items);
        m_items = block;
        m_capacity = n;
        return true;
    }

    int m_initialSize;
    double m_growthFactor;
    int m_count;
    int m_capacity;
    T* m_items;
};
