#pragma once
// Growable array of pointer-sized slots. The first append reserves 16 slots; a full array
// doubles its capacity. findFirst gives the index of the first equal slot, or the length when
// there is none. clear() empties the array and keeps the storage. Index access is range-checked
// (nex_AssertException).

#include <cstddef>

class omu_BaseVarray {
public:
    static constexpr int kInitialCapacity = 16;
    static constexpr double kGrowthFactor = 2.0;

    omu_BaseVarray() = default;
    explicit omu_BaseVarray(int capacity);
    omu_BaseVarray(const omu_BaseVarray& other);
    omu_BaseVarray(omu_BaseVarray&& other) noexcept;
    omu_BaseVarray& operator=(const omu_BaseVarray& other);
    omu_BaseVarray& operator=(omu_BaseVarray&& other) noexcept;
    virtual ~omu_BaseVarray();

    int length() const { return m_Length; }
    int capacity() const { return m_Capacity; }
    bool isEmpty() const { return m_Length == 0; }

    void append(void* item);
    // Appends; a full array first grows by the factor (by at least one slot).
    void appendGrowing(void* item, double factor);
    void insert(int index, void* item);  // 0 <= index <= length
    void* remove(int index);             // returns the removed slot
    bool removeFirst(void* item);        // removes the first equal slot
    int findFirst(void* item) const;     // index, or length() when absent
    void* at(int index) const {
        Check(index);
        return m_Items[index];
    }
    void set(int index, void* item) {
        Check(index);
        m_Items[index] = item;
    }
    void* last() const { return at(m_Length - 1); }
    void clear() { m_Length = 0; }
    void reserve(int capacity);

    void* const* data() const { return m_Items; }

protected:
    // Index checks stay inline (the arrays are read in inner loops); a bad index throws.
    void Check(int index) const {
        if (index < 0 || index >= m_Length) Fail(index);
    }
    [[noreturn]] void Fail(int index) const;
    void** m_Items = nullptr;
    int m_Length = 0;
    int m_Capacity = 0;
};
