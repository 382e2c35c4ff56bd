/*
 * Entity pointers are kept in insertion order in items_, and a hash table, index_, maps each
 * distinct pointer to the position of its first occurrence. Adding appends to items_ and indexes a
 * pointer only when it is new; removing nulls its positions and takes its key out of the table, so
 * the other positions stay valid. Whatever moves entries must rebuild the table, as reverse()
 * does. live_ counts non-null items, repeats included, whereas indexed_ counts distinct keys and
 * decides when the table grows.
 */
#include "kernel/entity_list.h"

#include <algorithm>
#include <cstdint>

namespace {
std::size_t slot_hash(const ENTITY* e) {
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(e);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}
}  // namespace

// The empty table is caught first because size() - 1 would wrap. The loop has no bound of its own:
// it ends because at least half of the slots are free.
int ENTITY_LIST::find_slot(const ENTITY* e) const {
    if (index_.empty()) return -1;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = slot_hash(e) & mask;; i = (i + 1) & mask) {
        if (index_[i].key == e) return static_cast<int>(i);
        if (!index_[i].key) return -1;
    }
}

// Growing comes before probing, so a free slot exists. With 16 slots the eighth key still fits (8
// * 2 = 16), and the ninth doubles the table to 32. The reinsertion below cannot trigger another
// growth.
void ENTITY_LIST::index_insert(const ENTITY* e, int item) {
    if (static_cast<std::size_t>(indexed_ + 1) * 2 > index_.size()) {
        std::vector<slot> old;
        old.swap(index_);
        index_.assign(old.empty() ? 16 : old.size() * 2, slot{nullptr, 0});
        indexed_ = 0;
        for (const slot& s : old)
            if (s.key) index_insert(s.key, s.index);
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t i = slot_hash(e) & mask;
    while (index_[i].key) i = (i + 1) & mask;
    index_[i] = slot{e, item};
    ++indexed_;
}

// Simply emptying the slot would cut a probe run, and find_slot() would miss the keys behind it.
void ENTITY_LIST::index_erase(int slot_index) {
    // Backward-shift deletion: later entries of the probe run move up into the hole.
    const std::size_t mask = index_.size() - 1;
    std::size_t hole = static_cast<std::size_t>(slot_index);
    for (std::size_t j = (hole + 1) & mask; index_[j].key; j = (j + 1) & mask) {
        const std::size_t home = slot_hash(index_[j].key) & mask;
        // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
        const bool home_after_hole = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        // With hole 3 and j 5, an entry with home 4 stays, since its search never looks at 3; one
        // with home 3 moves. Across the end of 16 slots, with hole 14 and j 1, home 15 stays and
        // home 14 moves.
        if (!home_after_hole) {
            index_[hole] = index_[j];
            hole = j;
        }
    }
    index_[hole] = slot{nullptr, 0};
    --indexed_;
}

void ENTITY_LIST::index_clear() {
    std::fill(index_.begin(), index_.end(), slot{nullptr, 0});
    indexed_ = 0;
}

ENTITY_LIST::ENTITY_LIST(const ENTITY_LIST& other)
    : items_(other.items_), index_(other.index_), indexed_(other.indexed_), live_(other.live_), cursor_(0) {}

ENTITY_LIST& ENTITY_LIST::operator=(const ENTITY_LIST& other) {
    if (this != &other) {
        items_ = other.items_;
        index_ = other.index_;
        indexed_ = other.indexed_;
        live_ = other.live_;
        cursor_ = 0;
    }
    return *this;
}

// A removed entity that is added again goes to the end; its old hole is not refilled.
int ENTITY_LIST::add(ENTITY* e, bool check) {
    if (!e) return -1;
    const int found = find_slot(e);
    if (check && found >= 0) return index_[found].index;
    const int i = static_cast<int>(items_.size());
    items_.push_back(e);
    if (found < 0) index_insert(e, i);   // keeps the first index when added again without check
    ++live_;
    return i;
}

void ENTITY_LIST::add(const ENTITY_LIST& other, bool check) {
    for (ENTITY* e : other) add(e, check);
}

int ENTITY_LIST::remove(const ENTITY* e) {
    const int at = e ? find_slot(e) : -1;
    if (at < 0) return -1;
    const int i = index_[at].index;
    // Every occurrence goes (an entity added without check may be there more than once).
    for (std::size_t k = i; k < items_.size(); ++k) {
        if (items_[k] == e) {
            items_[k] = nullptr;
            --live_;
        }
    }
    index_erase(at);
    return i;
}

// Clears every occurrence of the entity and returns the first position, which may be below the
// argument: in A, B, A, remove(2) returns 0.
int ENTITY_LIST::remove(int index) {
    if (index < 0 || index >= count() || !items_[index]) return -1;
    return remove(items_[index]);
}

int ENTITY_LIST::lookup(const ENTITY* e) const {
    if (!e) return -1;
    const int at = find_slot(e);
    return at < 0 ? -1 : index_[at].index;
}

ENTITY* ENTITY_LIST::operator[](int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return items_[index];
}

ENTITY* ENTITY_LIST::first() {
    cursor_ = 0;
    return next();
}

ENTITY* ENTITY_LIST::next() {
    while (cursor_ < count()) {
        ENTITY* e = items_[cursor_++];
        if (e) return e;
    }
    return nullptr;
}

// Leaves index one past the entry returned, ready for the next call.
ENTITY* ENTITY_LIST::next_from(int& index) const {
    if (index < 0) index = 0;
    while (index < count()) {
        ENTITY* e = items_[index++];
        if (e) return e;
    }
    return nullptr;
}

void ENTITY_LIST::clear() {
    items_.clear();
    index_clear();
    live_ = 0;
    cursor_ = 0;
}

void ENTITY_LIST::reverse(bool compress) {
    std::vector<ENTITY*> kept;
    kept.reserve(compress ? live_ : items_.size());
    for (ENTITY* e : items_)
        if (e || !compress) kept.push_back(e);
    std::reverse(kept.begin(), kept.end());
    items_ = std::move(kept);
    rebuild_index();
    cursor_ = 0;
}

void ENTITY_LIST::rebuild_index() {
    index_clear();
    // The lookup keeps the first position of a repeated entity, as add() does.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] && find_slot(items_[i]) < 0) index_insert(items_[i], static_cast<int>(i));
}
