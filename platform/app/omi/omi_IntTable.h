#pragma once
// Hash tables keyed by signed (omi_IntTable) or unsigned (omi_UintTable) integers.

#include <unordered_map>

template <class Key, class T>
class omi_KeyedTable {
public:
    // Sets key -> value, replacing an existing value; true when the key was new.
    bool Insert(Key key, const T& value) { return m_Map.insert_or_assign(key, value).second; }
    // Pointer to the value, null when absent.
    T* Find(Key key) {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    const T* Find(Key key) const {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : &it->second;
    }
    bool Lookup(Key key, T& out) const {
        const T* v = Find(key);
        if (v) out = *v;
        return v != nullptr;
    }
    bool Contains(Key key) const { return m_Map.count(key) != 0; }
    bool Remove(Key key) { return m_Map.erase(key) != 0; }
    int Size() const { return static_cast<int>(m_Map.size()); }
    bool IsEmpty() const { return m_Map.empty(); }
    void Clear() { m_Map.clear(); }
    auto begin() const { return m_Map.begin(); }
    auto end() const { return m_Map.end(); }
    auto begin() { return m_Map.begin(); }
    auto end() { return m_Map.end(); }

private:
    std::unordered_map<Key, T> m_Map;
};

template <class T>
class omi_IntTable : public omi_KeyedTable<int, T> {};

template <class T>
class omi_UintTable : public omi_KeyedTable<unsigned int, T> {};
