#pragma once
// Intrusive reference count (sketches, geometric models, meshes). The count is 0 after
// construction; cow_IntrusiveCountedHld handles count their holders in it and delete the object
// when the last handle lets go. Copying an object does not copy its count.

#include <utility>

class cow_IntrusiveCountedBase {
public:
    cow_IntrusiveCountedBase() = default;
    cow_IntrusiveCountedBase(const cow_IntrusiveCountedBase&) {}
    cow_IntrusiveCountedBase& operator=(const cow_IntrusiveCountedBase&) { return *this; }
    virtual ~cow_IntrusiveCountedBase() = default;

    int RefCount() const { return m_RefCount; }
    void AddRef() const { ++m_RefCount; }
    // Lowers the count; true when it reached 0 (the caller then deletes the object).
    bool Release() const { return --m_RefCount == 0; }

private:
    mutable int m_RefCount = 0;
};

// Shared-ownership handle over a cow_IntrusiveCountedBase-derived T. Handles made separately
// from the same raw pointer share the one count inside the object.
template <class T>
class cow_IntrusiveCountedHld {
public:
    cow_IntrusiveCountedHld() = default;
    explicit cow_IntrusiveCountedHld(T* p) : m_P(p) {
        if (m_P) m_P->AddRef();
    }
    cow_IntrusiveCountedHld(const cow_IntrusiveCountedHld& o) : m_P(o.m_P) {
        if (m_P) m_P->AddRef();
    }
    cow_IntrusiveCountedHld(cow_IntrusiveCountedHld&& o) noexcept : m_P(std::exchange(o.m_P, nullptr)) {}
    cow_IntrusiveCountedHld& operator=(cow_IntrusiveCountedHld o) {
        Swap(o);
        return *this;
    }
    ~cow_IntrusiveCountedHld() { Reset(); }

    void Swap(cow_IntrusiveCountedHld& o) noexcept { std::swap(m_P, o.m_P); }
    void Reset() {
        T* p = std::exchange(m_P, nullptr);
        if (p && p->Release()) delete p;
    }
    T* Get() const { return m_P; }
    const T* ConstGet() const { return m_P; }
    T* operator->() const { return m_P; }
    T& operator*() const { return *m_P; }
    explicit operator bool() const { return m_P != nullptr; }
    bool operator==(const cow_IntrusiveCountedHld& o) const { return m_P == o.m_P; }

private:
    T* m_P = nullptr;
};
