/*
 * Maps ids to values in one array with linear probing, where uid 0 marks a free slot. Insert keeps
 * at most half the slots in use, which guarantees that the probe loops end, and Erase refills its
 * gap so that later entries are not cut off from their home slots. Rehash does the growing for
 * both Insert and Reserve.
 */
#include "app/cls/cls_UidTable.h"

namespace {
// Spreads the bits of an id over the table (ids read from a file may be chosen to collide).
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}  // namespace

std::size_t cls_UidTable::Slot(std::uint64_t uid) const { return Mix(uid) & (m_Slots.size() - 1); }

std::pair<std::uint64_t, bool> cls_UidTable::Insert(std::uint64_t uid, std::uint64_t value) {
    // Id 0 is refused, and its result {0, false} looks the same as that of a stored id whose value
    // is 0.
    if (uid == 0) return {0, false};
    if ((m_Size + 1) * 2 > m_Slots.size()) Rehash(m_Slots.empty() ? 64 : m_Slots.size() * 2);
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = Slot(uid);; i = (i + 1) & mask) {
        if (m_Slots[i].uid == uid) return {m_Slots[i].value, false};
        if (m_Slots[i].uid == 0) {
            m_Slots[i] = Entry{uid, value};
            ++m_Size;
            return {value, true};
        }
    }
}

// The pointer leads into the table itself, so an Insert that grows it, an Erase or a Clear can
// invalidate it.
const std::uint64_t* cls_UidTable::Find(std::uint64_t uid) const {
    if (uid == 0 || m_Slots.empty()) return nullptr;
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = Slot(uid);; i = (i + 1) & mask) {
        if (m_Slots[i].uid == uid) return &m_Slots[i].value;
        if (m_Slots[i].uid == 0) return nullptr;
    }
}

void cls_UidTable::Erase(std::uint64_t uid) {
    if (!Contains(uid)) return;
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t hole = Slot(uid);
    while (m_Slots[hole].uid != uid) hole = (hole + 1) & mask;
    // Backward shift: later entries of the probe run move into the hole when their home allows.
    for (std::size_t i = (hole + 1) & mask; m_Slots[i].uid != 0; i = (i + 1) & mask) {
        const std::size_t home = Slot(m_Slots[i].uid);
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_Slots[hole] = m_Slots[i];
            hole = i;
        }
    }
    m_Slots[hole] = Entry{0, 0};
    --m_Size;
}

void cls_UidTable::Clear() {
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_Size = 0;
}

void cls_UidTable::Reserve(std::size_t count) {
    // Doubling keeps the size a power of two: for 100 ids, 64 goes to 128 and then 256, which
    // takes them without another Rehash.
    std::size_t slots = m_Slots.empty() ? 64 : m_Slots.size();
    while (slots < 2 * count) slots *= 2;
    if (slots > m_Slots.size()) Rehash(slots);
}

void cls_UidTable::Rehash(std::size_t slots) {
    std::vector<Entry> old(slots, Entry{0, 0});
    old.swap(m_Slots);
    m_Size = 0;
    for (const Entry& e : old)
        if (e.uid != 0) Insert(e.uid, e.value);
}
