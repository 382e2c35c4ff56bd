/*
 * Keeps raw pointers in one heap block and moves them with memcpy and memmove. The slots are not
 * owned: copying duplicates the pointers, and destruction frees the block but not what they point
 * to. Growth goes through reserve, which may move the block, so a pointer from data() must not be
 * kept across an insertion.
 */
#include "app/omu/omu_BaseVarray.h"

#include <cstring>
#include <string>
#include <utility>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"

omu_BaseVarray::omu_BaseVarray(int capacity) { reserve(capacity); }

omu_BaseVarray::omu_BaseVarray(const omu_BaseVarray& other) {
    reserve(other.m_Capacity);
    if (other.m_Length) std::memcpy(m_Items, other.m_Items, sizeof(void*) * static_cast<std::size_t>(other.m_Length));
    m_Length = other.m_Length;
}

omu_BaseVarray::omu_BaseVarray(omu_BaseVarray&& other) noexcept
    : m_Items(std::exchange(other.m_Items, nullptr)),
      m_Length(std::exchange(other.m_Length, 0)),
      m_Capacity(std::exchange(other.m_Capacity, 0)) {}

omu_BaseVarray& omu_BaseVarray::operator=(const omu_BaseVarray& other) {
    if (this != &other) {
        // Emptying first keeps reserve from copying old slots that are about to be overwritten.
        m_Length = 0;
        reserve(other.m_Length);
        if (other.m_Length) std::memcpy(m_Items, other.m_Items, sizeof(void*) * static_cast<std::size_t>(other.m_Length));
        m_Length = other.m_Length;
    }
    return *this;
}

omu_BaseVarray& omu_BaseVarray::operator=(omu_BaseVarray&& other) noexcept {
    if (this != &other) {
        mem_Free(m_Items);
        m_Items = std::exchange(other.m_Items, nullptr);
        m_Length = std::exchange(other.m_Length, 0);
        m_Capacity = std::exchange(other.m_Capacity, 0);
    }
    return *this;
}

omu_BaseVarray::~omu_BaseVarray() { mem_Free(m_Items); }

// Never shrinks. The new block is obtained before the old one is freed, so a throwing allocation
// leaves the array as it was.
void omu_BaseVarray::reserve(int capacity) {
    if (capacity <= m_Capacity) return;
    void** items = static_cast<void**>(mem_OperatorNewThrowBuiltin(sizeof(void*) * static_cast<std::size_t>(capacity)));
    if (m_Length) std::memcpy(items, m_Items, sizeof(void*) * static_cast<std::size_t>(m_Length));
    mem_Free(m_Items);
    m_Items = items;
    m_Capacity = capacity;
}

void omu_BaseVarray::append(void* item) { insert(m_Length, item); }

void omu_BaseVarray::insert(int index, void* item) {
    // Index m_Length is valid here, as an append, but Check refuses it; a larger index is
    // therefore passed on as m_Length, which is certain to throw.
    if (index < 0 || index > m_Length) Check(index < 0 ? index : m_Length);
    if (m_Length == m_Capacity)
        reserve(m_Capacity == 0 ? kInitialCapacity : static_cast<int>(m_Capacity * kGrowthFactor));
    // The ranges overlap, so this must be memmove, and it must run before the slot is written.
    if (index < m_Length)
        std::memmove(m_Items + index + 1, m_Items + index, sizeof(void*) * static_cast<std::size_t>(m_Length - index));
    m_Items[index] = item;
    ++m_Length;
}

void* omu_BaseVarray::remove(int index) {
    Check(index);
    void* item = m_Items[index];
    std::memmove(m_Items + index, m_Items + index + 1, sizeof(void*) * static_cast<std::size_t>(m_Length - index - 1));
    --m_Length;
    return item;
}

bool omu_BaseVarray::removeFirst(void* item) {
    const int i = findFirst(item);
    // findFirst answers the length when nothing matches, so that value means absent.
    if (i == m_Length) return false;
    remove(i);
    return true;
}

int omu_BaseVarray::findFirst(void* item) const {
    for (int i = 0; i < m_Length; ++i)
        if (m_Items[i] == item) return i;
    return m_Length;
}

void omu_BaseVarray::Fail(int index) const {
    nex_AssertException(atr_String("omu_Varray index " + std::to_string(index) + " out of range (length " +
                                       std::to_string(m_Length) + ")"))
            .Throw(__FILE__, __LINE__);
}

void omu_BaseVarray::appendGrowing(void* item, double factor) {
    if (m_Length == m_Capacity) {
        // Truncation can cancel the growth: capacity 1 with factor 1.5 gives 1, so one slot is
        // added instead. An empty array gets 1 slot here, not kInitialCapacity.
        const int grown = static_cast<int>(m_Capacity * factor);
        reserve(grown > m_Capacity ? grown : m_Capacity + 1);
    }
    append(item);
}
