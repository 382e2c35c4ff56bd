/*
 * Keeps ids by open addressing: an id starts at the slot its mixed bits pick and steps to the next
 * until it meets itself or a 0. Insert grows the table before more than half of it would be in
 * use, so a probe reaches an empty slot and ends. Erase closes the gap it leaves, which lets
 * Contains stop at the first 0.
 */
#include "app/cls/cls_UidSet.h"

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

// The mask works as a modulo because sizes are powers of two, from 64 up; the table must not be
// empty here.
std::size_t cls_UidSet::Slot(std::uint64_t uid) const { return Mix(uid) & (m_Slots.size() - 1); }

bool cls_UidSet::Insert(std::uint64_t uid) {
    if (uid == 0) return false;
    if ((m_Size + 1) * 2 > m_Slots.size()) Grow();
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = Slot(uid);; i = (i + 1) & mask) {
        if (m_Slots[i] == uid) return false;
        if (m_Slots[i] == 0) {
            m_Slots[i] = uid;
            ++m_Size;
            return true;
        }
    }
}

bool cls_UidSet::Contains(std::uint64_t uid) const {
    if (uid == 0 || m_Slots.empty()) return false;
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = Slot(uid);; i = (i + 1) & mask) {
        if (m_Slots[i] == uid) return true;
        if (m_Slots[i] == 0) return false;
    }
}

void cls_UidSet::Erase(std::uint64_t uid) {
    if (!Contains(uid)) return;
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t hole = Slot(uid);
    while (m_Slots[hole] != uid) hole = (hole + 1) & mask;
    // Backward shift: later entries of the probe run move into the hole when their home allows.
    for (std::size_t i = (hole + 1) & mask; m_Slots[i] != 0; i = (i + 1) & mask) {
        const std::size_t home = Slot(m_Slots[i]);
        // An entry stays when its home lies after the hole: with hole 5 and i 7, home 6 gives 1 <
        // 2 and stays, home 4 gives 3 >= 2 and moves.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_Slots[hole] = m_Slots[i];
            hole = i;
        }
    }
    m_Slots[hole] = 0;
    --m_Size;
}

void cls_UidSet::Clear() {
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_Size = 0;
}

void cls_UidSet::Grow() {
    std::vector<std::uint64_t> old;
    old.swap(m_Slots);
    m_Slots.assign(old.empty() ? 64 : old.size() * 2, 0);
    m_Size = 0;
    for (std::uint64_t uid : old)
        if (uid != 0) Insert(uid);
}
