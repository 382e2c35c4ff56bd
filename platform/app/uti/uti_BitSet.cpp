/*
 * Number n is bit n % 64 of word n / 64, so 70 is bit 6 of word 1. Set grows the vector when
 * needed, while Clear and Test treat a number beyond its end as absent.
 */
#include "app/uti/uti_BitSet.h"

#include <bit>

void uti_BitSet::Set(unsigned bit) {
    const std::size_t w = bit / 64;
    if (w >= m_Words.size()) m_Words.resize(w + 1, 0);
    m_Words[w] |= std::uint64_t{1} << (bit % 64);
}

void uti_BitSet::Clear(unsigned bit) {
    const std::size_t w = bit / 64;
    if (w < m_Words.size()) m_Words[w] &= ~(std::uint64_t{1} << (bit % 64));
}

bool uti_BitSet::Test(unsigned bit) const {
    const std::size_t w = bit / 64;
    return w < m_Words.size() && (m_Words[w] >> (bit % 64)) & 1u;
}

bool uti_BitSet::IsEmpty() const {
    for (std::uint64_t w : m_Words)
        if (w) return false;
    return true;
}

unsigned uti_BitSet::Count() const {
    unsigned n = 0;
    for (std::uint64_t w : m_Words) n += static_cast<unsigned>(std::popcount(w));
    return n;
}

std::vector<unsigned> uti_BitSet::Members() const {
    std::vector<unsigned> out;
    // Clearing the lowest set bit each round visits just the members, in ascending order.
    for (std::size_t w = 0; w < m_Words.size(); ++w)
        for (std::uint64_t bits = m_Words[w]; bits; bits &= bits - 1)
            out.push_back(static_cast<unsigned>(w * 64 + static_cast<unsigned>(std::countr_zero(bits))));
    return out;
}

// Words are not compared directly because Clear leaves zero words behind, so equal sets can differ
// in length.
bool uti_BitSet::operator==(const uti_BitSet& other) const { return Members() == other.Members(); }
