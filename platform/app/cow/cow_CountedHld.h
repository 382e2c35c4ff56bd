#pragma once
// Holder with an external reference count: a pointer to a count and a pointer to the referent.
// The count starts at 1; copies share it; the last owner deletes the referent (with its own
// operator delete) and the count.

#include <utility>

#include "app/mem/mem_Alloc.h"

template <class T>
class cow_CountedHld {
public:
    cow_CountedHld() = default;
    explicit cow_CountedHld(T* p) : m_P(p) {
        if (m_P) {
            m_Count = static_cast<int*>(mem_OperatorNewTinyThrow(sizeof(int)));
            *m_Count = 1;
        }
    }
    cow_CountedHld(const cow_CountedHld& o) : m_Count(o.m_Count), m_P(o.m_P) {
        if (m_Count) ++*m_Count;
    }
    cow_CountedHld(cow_CountedHld&& o) noexcept
        : m_Count(std::exchange(o.m_Count, nullptr)), m_P(std::exchange(o.m_P, nullptr)) {}
    cow_CountedHld& operator=(cow_CountedHld o) {
        Swap(o);
        return *this;
    }
    ~cow_CountedHld() { Reset(); }

    void Swap(cow_CountedHld& o) noexcept {
        std::swap(m_Count, o.m_Count);
        std::swap(m_P, o.m_P);
    }
    void Reset() {
        int* c = std::exchange(m_Count, nullptr);
        T* p = std::exchange(m_P, nullptr);
        if (c && --*c == 0) {
            delete p;
            mem_Free(c);
        }
    }
    T* Get() const { return m_P; }
    const T* ConstGet() const { return m_P; }
    T* operator->() const { return m_P; }
    T& operator*() const { return *m_P; }
    explicit operator bool() const { return m_P != nullptr; }
    int UseCount() const { return m_Count ? *m_Count : 0; }
    bool operator==(const cow_CountedHld& o) const { return m_P == o.m_P; }

private:
    int* m_Count = nullptr;
    T* m_P = nullptr;
};
