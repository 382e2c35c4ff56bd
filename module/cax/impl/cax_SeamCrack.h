/*
 * Wraps a single bool as a value type whose copying and comparison go by that flag alone; the bool
 * constructor is explicit, so a plain bool does not silently become a record.
 */
#pragma once
// Seam crack flag of a region (default true).

class cax_SeamCrack {
public:
    cax_SeamCrack() : m_seamCrack(true) {}
    explicit cax_SeamCrack(bool value) : m_seamCrack(value) {}
    cax_SeamCrack(const cax_SeamCrack& other) = default;
    ~cax_SeamCrack() {}

    cax_SeamCrack& operator=(const cax_SeamCrack& other) {
        // Equal flags, self-assignment included, cause no write.
        if (m_seamCrack != other.m_seamCrack) m_seamCrack = other.m_seamCrack;
        return *this;
    }
    bool operator==(const cax_SeamCrack& other) const { return this == &other || m_seamCrack == other.m_seamCrack; }
    bool operator!=(const cax_SeamCrack& other) const { return !(*this == other); }

    bool Get() const { return m_seamCrack; }
    void Set(bool value) { m_seamCrack = value; }

    bool m_seamCrack;
};
