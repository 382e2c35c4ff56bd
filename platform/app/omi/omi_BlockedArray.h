#pragma once
// Growable array kept in fixed blocks: elements never move when the array grows, so pointers
// to elements stay valid. Index access is range-checked (nex_AssertException).

#include <deque>

[[noreturn]] void omi_RaiseBlockedArrayOutOfRange(int index, int size);

template <class T>
class omi_BlockedArray {
public:
    int Size() const { return static_cast<int>(m_Items.size()); }
    bool IsEmpty() const { return m_Items.empty(); }
    T& Append(const T& item) {
        m_Items.push_back(item);
        return m_Items.back();
    }
    // Grows (default-constructed elements) or shrinks to n elements.
    void SetSize(int n) { m_Items.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    T& operator[](int i) {
        Check(i);
        return m_Items[static_cast<std::size_t>(i)];
    }
    const T& operator[](int i) const {
        Check(i);
        return m_Items[static_cast<std::size_t>(i)];
    }
    void Clear() { m_Items.clear(); }
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    void Check(int i) const {
        if (i < 0 || i >= Size()) omi_RaiseBlockedArrayOutOfRange(i, Size());
    }
    std::deque<T> m_Items;
};
