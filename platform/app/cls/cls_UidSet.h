#pragma once
// A set of object ids (non-zero 64-bit values) in one flat table: one probe of adjacent slots per
// lookup, no allocation per entry. A load of a large model keeps every object it created in such
// a set; a node per entry, scattered over the heap, made each lookup of a large load a series of
// cache misses.
#include <cstdint>
#include <vector>

class cls_UidSet {
public:
    // Adds the id; false when it was there already.
    bool Insert(std::uint64_t uid);
    bool Contains(std::uint64_t uid) const;
    void Erase(std::uint64_t uid);
    void Clear();
    std::size_t Size() const { return m_Size; }

private:
    std::size_t Slot(std::uint64_t uid) const;
    void Grow();

    std::vector<std::uint64_t> m_Slots;   // 0: empty
    std::size_t m_Size = 0;
};
