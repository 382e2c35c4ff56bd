#pragma once
// The feature kernel's hash table: one value per key. Insert adds the key or replaces the value
// it holds; Find gives a pointer to the value or null.
#include <unordered_map>
#include <utility>

template <class K, class V>
class HashTable {
public:
    // True when the key was new, false when its value was replaced.
    bool Insert(const K& key, const V& value) { return m_Map.insert_or_assign(key, value).second; }
    V* Find(const K& key) {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    bool Remove(const K& key) { return m_Map.erase(key) != 0; }
    int Size() const { return static_cast<int>(m_Map.size()); }
    void Clear() { m_Map.clear(); }

    template <class F>
    void ForEach(F&& visit) const {
        for (const auto& [k, v] : m_Map) visit(k, v);
    }

private:
    std::unordered_map<K, V> m_Map;
};
