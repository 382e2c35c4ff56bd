#pragma once
// Copy-on-write map from int keys to objects held by pointer (not owned). Copies share the
// entries until one side writes. Traversal is in ascending key order.
#include <map>
#include <memory>

template <class T>
class mdl_MapInt2ObjCow {
    using Map = std::map<int, T*>;

public:
    using const_iterator = typename Map::const_iterator;

    int Size() const { return m_Map ? static_cast<int>(m_Map->size()) : 0; }
    bool IsEmpty() const { return Size() == 0; }
    // Sets the entry of a key (replacing one that is there).
    void Insert(int key, T* object) { (*Own())[key] = object; }
    // The object of a key, null when the key is absent.
    T* Find(int key) const {
        if (!m_Map) return nullptr;
        auto it = m_Map->find(key);
        return it == m_Map->end() ? nullptr : it->second;
    }
    bool Contains(int key) const { return m_Map && m_Map->count(key) > 0; }
    void Remove(int key) {
        if (Contains(key)) Own()->erase(key);
    }
    void Clear() { m_Map.reset(); }
    const_iterator begin() const { return m_Map ? m_Map->cbegin() : Empty().cbegin(); }
    const_iterator end() const { return m_Map ? m_Map->cend() : Empty().cend(); }

private:
    static const Map& Empty() {
        static const Map empty;
        return empty;
    }
    Map* Own() {
        if (!m_Map) m_Map = std::make_shared<Map>();
        else if (m_Map.use_count() > 1) m_Map = std::make_shared<Map>(*m_Map);
        return m_Map.get();
    }
    std::shared_ptr<Map> m_Map;
};
