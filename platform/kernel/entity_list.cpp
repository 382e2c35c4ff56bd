#include "kernel/entity_list.h"

#include <algorithm>

ENTITY_LIST::ENTITY_LIST(const ENTITY_LIST& other)
    : items_(other.items_), index_(other.index_), live_(other.live_), cursor_(0) {}

ENTITY_LIST& ENTITY_LIST::operator=(const ENTITY_LIST& other) {
    if (this != &other) {
        items_ = other.items_;
        index_ = other.index_;
        live_ = other.live_;
        cursor_ = 0;
    }
    return *this;
}

int ENTITY_LIST::add(ENTITY* e, bool check) {
    if (!e) return -1;
    if (check) {
        auto it = index_.find(e);
        if (it != index_.end()) return it->second;
    }
    const int i = static_cast<int>(items_.size());
    items_.push_back(e);
    index_.emplace(e, i);   // keeps the first index when added again without check
    ++live_;
    return i;
}

void ENTITY_LIST::add(const ENTITY_LIST& other, bool check) {
    for (ENTITY* e : other) add(e, check);
}

int ENTITY_LIST::remove(const ENTITY* e) {
    auto it = index_.find(e);
    if (it == index_.end()) return -1;
    const int i = it->second;
    // Every occurrence goes (an entity added without check may be there more than once).
    for (std::size_t k = i; k < items_.size(); ++k) {
        if (items_[k] == e) {
            items_[k] = nullptr;
            --live_;
        }
    }
    index_.erase(it);
    return i;
}

int ENTITY_LIST::remove(int index) {
    if (index < 0 || index >= count() || !items_[index]) return -1;
    return remove(items_[index]);
}

int ENTITY_LIST::lookup(const ENTITY* e) const {
    if (!e) return -1;
    auto it = index_.find(e);
    return it == index_.end() ? -1 : it->second;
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
    index_.clear();
    live_ = 0;
    cursor_ = 0;
}

void ENTITY_LIST::reverse() {
    std::vector<ENTITY*> kept;
    kept.reserve(live_);
    for (ENTITY* e : items_)
        if (e) kept.push_back(e);
    std::reverse(kept.begin(), kept.end());
    items_ = std::move(kept);
    rebuild_index();
    cursor_ = 0;
}

void ENTITY_LIST::rebuild_index() {
    index_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]) index_.emplace(items_[i], static_cast<int>(i));
}
