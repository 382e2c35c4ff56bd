#pragma once
// omu_Table<T>: a table from non-negative int keys to values, dense and growing on demand. A key
// never set (or a negative one) reads as the default value given at construction.
//
//     omu_Table<int> edgeOf(0);  edgeOf.Set(12, 3);  edgeOf.Get(12) == 3;  edgeOf.Get(5) == 0

#include <vector>

template <class T>
class omu_Table {
public:
    explicit omu_Table(const T& defaultValue = T()) : m_Default(defaultValue) {}

    void Set(int key, const T& value) {
        if (key < 0) return;
        if (key >= static_cast<int>(m_Values.size())) m_Values.resize(static_cast<std::size_t>(key) + 1, m_Default);
        m_Values[static_cast<std::size_t>(key)] = value;
    }
    const T& Get(int key) const {
        if (key < 0 || key >= static_cast<int>(m_Values.size())) return m_Default;
        return m_Values[static_cast<std::size_t>(key)];
    }
    const T& operator[](int key) const { return Get(key); }
    // One more than the largest key set.
    int Size() const { return static_cast<int>(m_Values.size()); }
    void Clear() { m_Values.clear(); }
    void Reserve(int n) { m_Values.reserve(n > 0 ? static_cast<std::size_t>(n) : 0u); }

private:
    T m_Default;
    std::vector<T> m_Values;
};
