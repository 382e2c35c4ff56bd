#pragma once
// Object ids (non-zero 64-bit values), each with a 64-bit value, in one flat table: a lookup
// probes adjacent slots, and no entry is allocated on its own. Loads and saves of large models
// keep every object id in such a table; with a node per entry, scattered over the heap, each
// lookup of a large model was a series of cache misses and the time grew faster than the model.
#include <cstdint>
#include <utility>
#include <vector>

class cls_UidTable {
public:
    // Adds the id with the value; when the id is there already, nothing changes. The slot's
    // value and whether it was added.
    std::pair<std::uint64_t, bool> Insert(std::uint64_t uid, std::uint64_t value = 0);
    bool Contains(std::uint64_t uid) const { return Find(uid) != nullptr; }
    // The id's value, null when the id is not there.
    const std::uint64_t* Find(std::uint64_t uid) const;
    // Starts bringing the id's slot into the processor's caches (a lookup of it follows soon).
    void Prefetch(std::uint64_t uid) const {
        if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[Slot(uid)]);
    }
    void Erase(std::uint64_t uid);
    void Clear();
    void Reserve(std::size_t count);
    std::size_t Size() const { return m_Size; }

private:
    std::size_t Slot(std::uint64_t uid) const;
    void Rehash(std::size_t slots);

    struct Entry {
        std::uint64_t uid;   // 0: empty
        std::uint64_t value;
    };
    std::vector<Entry> m_Slots;
    std::size_t m_Size = 0;
};
