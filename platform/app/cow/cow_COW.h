#pragma once
// Counted copy-on-write holder of one object of a class with a virtual `Copy` (a reference edge,
// a reference point). Copies and assignments share the object and its count; `Write` gives the
// holder an object of its own (a `Copy` of the shared one) before a change, so a change never
// shows in another holder. The last holder deletes the object. An empty holder holds nothing.
#include <utility>

template <class T>
class cow_COW {
public:
    cow_COW() = default;
    // Takes ownership of `p` (null leaves the holder empty).
    explicit cow_COW(T* p) { Reset(p); }
    cow_COW(const cow_COW& o) : m_P(o.m_P), m_Count(o.m_Count) {
        if (m_Count) ++*m_Count;
    }
    cow_COW(cow_COW&& o) noexcept
        : m_P(std::exchange(o.m_P, nullptr)), m_Count(std::exchange(o.m_Count, nullptr)) {}
    cow_COW& operator=(cow_COW o) noexcept {
        std::swap(m_P, o.m_P);
        std::swap(m_Count, o.m_Count);
        return *this;
    }
    ~cow_COW() { Release(); }

    // Replaces the held object by `p`, taken over (null empties the holder).
    void Reset(T* p = nullptr) {
        Release();
        if (p) {
            m_P = p;
            m_Count = new int(1);
        }
    }
    const T* Get() const { return m_P; }
    const T* operator->() const { return m_P; }
    // The holder's own object, copied first when it is shared; null when empty.
    T* Write() {
        if (m_Count && *m_Count > 1) {
            T* own = m_P->Copy();
            Release();
            m_P = own;
            m_Count = new int(1);
        }
        return m_P;
    }
    bool IsEmpty() const { return m_P == nullptr; }
    explicit operator bool() const { return m_P != nullptr; }
    int UseCount() const { return m_Count ? *m_Count : 0; }

private:
    void Release() {
        if (m_Count && --*m_Count == 0) {
            delete m_P;
            delete m_Count;
        }
        m_P = nullptr;
        m_Count = nullptr;
    }
    T* m_P = nullptr;
    int* m_Count = nullptr;
};
