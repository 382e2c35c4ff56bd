#pragma once
// A set of small unsigned numbers (feature and instance ids) as bits: one word per 64 numbers,
// grown on demand. Used for the instances a feature edits and the nodes a regeneration touched.
#include <cstdint>
#include <vector>

class uti_BitSet {
public:
    uti_BitSet() = default;

    void Set(unsigned bit);
    void Clear(unsigned bit);
    bool Test(unsigned bit) const;
    // Removes every bit.
    void ClearAll() { m_Words.clear(); }
    bool IsEmpty() const;
    unsigned Count() const;
    // The numbers of the set bits, ascending.
    std::vector<unsigned> Members() const;

    bool operator==(const uti_BitSet& other) const;

private:
    std::vector<std::uint64_t> m_Words;
};
