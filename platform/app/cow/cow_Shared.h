#pragma once
// The shared storage of the copy-on-write containers (cow_List, cow_Map): one counted block
// shared by every copy. Copies and assignments share it in constant time; Own() gives the holder
// a block of its own (a copy of the shared one, or a new empty one) before a write, so a write
// never shows in another copy. The last holder to let go frees the block.

#include <utility>

template <class C>
class cow_Shared {
public:
    struct Storage {
        int count = 1;
        C items;
    };

    cow_Shared() = default;
    cow_Shared(const cow_Shared& other) : m_S(other.m_S) {
        if (m_S) ++m_S->count;
    }
    cow_Shared(cow_Shared&& other) noexcept : m_S(std::exchange(other.m_S, nullptr)) {}
    cow_Shared& operator=(const cow_Shared& other) {
        if (m_S != other.m_S) {
            Storage* s = other.m_S;
            if (s) ++s->count;
            Reset();
            m_S = s;
        }
        return *this;
    }
    cow_Shared& operator=(cow_Shared&& other) noexcept {
        if (this != &other) {
            Reset();
            m_S = std::exchange(other.m_S, nullptr);
        }
        return *this;
    }
    ~cow_Shared() { Reset(); }

    // Whether there is a block (an empty container has none until its first write).
    explicit operator bool() const { return m_S != nullptr; }
    const Storage* operator->() const { return m_S; }
    // Access without the copy: only after Own(), or for reading.
    Storage* operator->() { return m_S; }
    bool operator==(const cow_Shared& other) const { return m_S == other.m_S; }

    // The holder's own block, made or copied when there is none or it is shared.
    Storage& Own() {
        if (!m_S) {
            m_S = new Storage;
        } else if (m_S->count > 1) {
            auto* s = new Storage;
            s->items = m_S->items;
            --m_S->count;
            m_S = s;
        }
        return *m_S;
    }
    // Lets go of the block (freed when this was the last holder).
    void Reset() {
        if (m_S && --m_S->count == 0) delete m_S;
        m_S = nullptr;
    }

private:
    Storage* m_S = nullptr;
};
