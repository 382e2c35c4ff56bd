#pragma once
// Persistent object id. Every persistent object (and every class level of one) carries one:
// a new object draws a fresh id, a copy copies the id of its source, and reading takes the id
// of the stored record. Ids are 64-bit values drawn at random per process, so objects created
// in different sessions and later stored in one model database do not collide. 0 is the nil id.
#include <cstdint>
#include <functional>

class cls_Uid {
public:
    cls_Uid() : m_id(NewValue()) {}
    cls_Uid(const cls_Uid&) = default;
    cls_Uid& operator=(const cls_Uid&) = default;

    static cls_Uid FromValue(std::uint64_t v) { return cls_Uid(v, 0); }
    static cls_Uid Nil() { return cls_Uid(0, 0); }
    // A fresh id (as a new object draws).
    static cls_Uid AllocateUid() { return cls_Uid(); }
    // Gives this id a fresh value.
    void Renew() { m_id = NewValue(); }
    // Draws a fresh, non-zero id value.
    static std::uint64_t NewValue();

    std::uint64_t Value() const { return m_id; }
    bool IsNil() const { return m_id == 0; }

    friend bool operator==(const cls_Uid& a, const cls_Uid& b) { return a.m_id == b.m_id; }
    friend bool operator!=(const cls_Uid& a, const cls_Uid& b) { return a.m_id != b.m_id; }
    friend bool operator<(const cls_Uid& a, const cls_Uid& b) { return a.m_id < b.m_id; }

private:
    cls_Uid(std::uint64_t v, int) : m_id(v) {}
    std::uint64_t m_id;
};

template <>
struct std::hash<cls_Uid> {
    std::size_t operator()(const cls_Uid& u) const noexcept { return std::hash<std::uint64_t>()(u.Value()); }
};
