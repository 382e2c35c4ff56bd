#pragma once
// Copy-on-write ordered map. Copies share the storage until one of them is written.
// Insert replaces the value of an existing key.

#include <map>
#include <utility>

#include "app/cow/cow_List.h"
#include "app/cow/cow_Shared.h"

template <class K, class V>
class cow_Map {
public:
    using const_iterator = typename std::map<K, V>::const_iterator;

    cow_Map() = default;

    int Size() const { return m_S ? static_cast<int>(m_S->items.size()) : 0; }
    bool IsEmpty() const { return Size() == 0; }

    // Sets key -> value (replacing an existing value); returns the map.
    cow_Map& Insert(const K& key, const V& value) {
        Own().items.insert_or_assign(key, value);
        return *this;
    }
    // True when the key was present (and is now removed).
    bool Remove(const K& key) {
        if (!HasKey(key)) return false;
        Own().items.erase(key);
        return true;
    }
    bool HasKey(const K& key) const { return m_S && m_S->items.count(key) != 0; }
    bool Contains(const K& key) const { return HasKey(key); }
    // Copies the value into `out` when the key is present.
    bool Find(const K& key, V& out) const {
        const V* v = ConstGet(key);
        if (v) out = *v;
        return v != nullptr;
    }
    // Read-only pointer to the value, null when absent.
    const V* ConstGet(const K& key) const {
        if (!m_S) return nullptr;
        auto it = m_S->items.find(key);
        return it == m_S->items.end() ? nullptr : &it->second;
    }
    // Writable pointer to the value (storage made private first), null when absent.
    V* Get(const K& key) {
        if (!HasKey(key)) return nullptr;
        return &Own().items.find(key)->second;
    }
    // The value of a key, inserted default-constructed when absent.
    V& operator[](const K& key) { return Own().items[key]; }
    // The value, or `fallback` when absent.
    V GetOr(const K& key, const V& fallback) const {
        const V* v = ConstGet(key);
        return v ? *v : fallback;
    }
    cow_List<K> Keys() const {
        cow_List<K> out;
        for (const auto& kv : *this) out.Append(kv.first);
        return out;
    }
    cow_List<V> Values() const {
        cow_List<V> out;
        for (const auto& kv : *this) out.Append(kv.second);
        return out;
    }
    cow_Map& Clear() {
        Drop();
        return *this;
    }

    const_iterator begin() const { return m_S ? m_S->items.cbegin() : Empty().cbegin(); }
    const_iterator end() const { return m_S ? m_S->items.cend() : Empty().cend(); }

    bool operator==(const cow_Map& other) const {
        if (m_S == other.m_S) return true;
        if (Size() != other.Size()) return false;
        auto a = begin();
        auto b = other.begin();
        for (; a != end(); ++a, ++b)
            if (!(a->first == b->first) || !(a->second == b->second)) return false;
        return true;
    }
    bool SharesStorageWith(const cow_Map& other) const { return m_S && m_S == other.m_S; }

private:
    static const std::map<K, V>& Empty() {
        static const std::map<K, V> e;
        return e;
    }
    typename cow_Shared<std::map<K, V>>::Storage& Own() { return m_S.Own(); }
    void Drop() { m_S.Reset(); }
    cow_Shared<std::map<K, V>> m_S;
};
