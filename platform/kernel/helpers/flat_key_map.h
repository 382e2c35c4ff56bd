#pragma once
// A map of 64-bit keys held flat: open addressing with linear probing in one block (a power of
// two of slots, at most half of them used), so that adding allocates only when the block doubles,
// where a node-based hash map allocates for every entry. One key value, kEmpty, marks an empty
// slot and is never a key (an address, or a pair of indices below 2^31, never is).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class V>
class flat_key_map {
public:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    // The key's value, or null.
    const V* find(std::uint64_t key) const {
        if (keys_.empty()) return nullptr;
        for (std::size_t i = slot(key);; i = (i + 1) & (keys_.size() - 1)) {
            if (keys_[i] == key) return &values_[i];
            if (keys_[i] == kEmpty) return nullptr;
        }
    }
    // The key's value, `value` added for it when it had none; whether it was added.
    std::pair<V*, bool> insert(std::uint64_t key, const V& value) {
        if (2 * (count_ + 1) > keys_.size()) grow();
        std::size_t i = slot(key);
        while (keys_[i] != key && keys_[i] != kEmpty) i = (i + 1) & (keys_.size() - 1);
        if (keys_[i] == key) return {&values_[i], false};
        keys_[i] = key;
        values_[i] = value;
        ++count_;
        return {&values_[i], true};
    }
    // Sets the key's value, adding the key when it had none.
    void set(std::uint64_t key, const V& value) { *insert(key, value).first = value; }

private:
    std::size_t slot(std::uint64_t key) const {
        key ^= key >> 17;
        key *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(key ^ (key >> 29)) & (keys_.size() - 1);
    }
    void grow() {
        std::vector<std::uint64_t> keys(std::max<std::size_t>(64, 2 * keys_.size()), kEmpty);
        std::vector<V> values(keys.size());
        keys.swap(keys_);
        values.swap(values_);
        count_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) insert(keys[i], values[i]);
    }
    std::vector<std::uint64_t> keys_;
    std::vector<V> values_;
    std::size_t count_ = 0;
};
