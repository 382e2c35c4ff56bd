/*
 * Keeps a set of integers as bits in 64-bit words, bit i being bit i % 64 of word i / 64. Grow
 * extends the words in whole blocks. Set and Reset adjust the count bit by bit, while the set
 * operators work on whole words and then call Recount. Words past the end of the shorter vector
 * count as zero, so vectors of different sizes can be combined and compared.
 */
#include "app/omi/omi_BlkBitVect.h"

#include <algorithm>
#include <bit>

namespace {
constexpr int kWordsPerBlock = omi_BlkBitVect::kBlockBits / 64;
}

omi_BlkBitVect::omi_BlkBitVect(int sizeHint) {
    // The hint is a number of bits, so the highest index is one less: 512 needs one block, 513
    // needs two.
    if (sizeHint > 0) Grow(sizeHint - 1);
}

void omi_BlkBitVect::Grow(int bit) {
    const std::size_t word = static_cast<std::size_t>(bit) / 64;
    if (word < m_Words.size()) return;
    // Rounds up to whole blocks of 8 words: bit 600 is in word 9, which gives 2 blocks, 16 words
    // and a Size of 1024.
    const std::size_t blocks = word / kWordsPerBlock + 1;
    m_Words.resize(blocks * kWordsPerBlock, 0);
}

void omi_BlkBitVect::Set(int i) {
    if (i < 0) return;
    Grow(i);
    std::uint64_t& w = m_Words[static_cast<std::size_t>(i) / 64];
    const std::uint64_t m = std::uint64_t{1} << (i % 64);
    // The count changes only when the bit does, so setting a bit twice counts it once.
    if (!(w & m)) {
        w |= m;
        ++m_Count;
    }
}

void omi_BlkBitVect::Reset(int i) {
    if (i < 0 || i >= Size()) return;
    std::uint64_t& w = m_Words[static_cast<std::size_t>(i) / 64];
    const std::uint64_t m = std::uint64_t{1} << (i % 64);
    if (w & m) {
        w &= ~m;
        --m_Count;
    }
}

bool omi_BlkBitVect::Test(int i) const {
    if (i < 0 || i >= Size()) return false;
    return (m_Words[static_cast<std::size_t>(i) / 64] >> (i % 64)) & 1u;
}

void omi_BlkBitVect::SetRange(int from, int to) {
    for (int i = std::max(from, 0); i <= to; ++i) Set(i);
}

void omi_BlkBitVect::Clear() {
    std::fill(m_Words.begin(), m_Words.end(), 0);
    m_Count = 0;
}

int omi_BlkBitVect::FindNext(int from) const {
    if (from < 0) from = 0;
    std::size_t w = static_cast<std::size_t>(from) / 64;
    if (w >= m_Words.size()) return -1;
    // Masks off the bits below from in the first word: from 70 starts in word 1 and clears its
    // lowest 6 bits, indices 64 to 69.
    std::uint64_t bits = m_Words[w] & (~std::uint64_t{0} << (from % 64));
    for (;;) {
        if (bits) return static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        if (++w >= m_Words.size()) return -1;
        bits = m_Words[w];
    }
}

int omi_BlkBitVect::Last() const {
    for (std::size_t w = m_Words.size(); w-- > 0;)
        if (m_Words[w]) return static_cast<int>(w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(m_Words[w])));
    return -1;
}

// Whole-word operations don't reveal how many bits changed, so the count is rebuilt from the
// words.
void omi_BlkBitVect::Recount() {
    m_Count = 0;
    for (std::uint64_t w : m_Words) m_Count += std::popcount(w);
}

omi_BlkBitVect& omi_BlkBitVect::operator|=(const omi_BlkBitVect& o) {
    if (o.m_Words.size() > m_Words.size()) m_Words.resize(o.m_Words.size(), 0);
    for (std::size_t i = 0; i < o.m_Words.size(); ++i) m_Words[i] |= o.m_Words[i];
    Recount();
    return *this;
}

omi_BlkBitVect& omi_BlkBitVect::operator&=(const omi_BlkBitVect& o) {
    // Words that the other vector lacks are cleared, since its bits there read as false.
    for (std::size_t i = 0; i < m_Words.size(); ++i) m_Words[i] &= i < o.m_Words.size() ? o.m_Words[i] : 0;
    Recount();
    return *this;
}

omi_BlkBitVect& omi_BlkBitVect::operator-=(const omi_BlkBitVect& o) {
    for (std::size_t i = 0; i < m_Words.size() && i < o.m_Words.size(); ++i) m_Words[i] &= ~o.m_Words[i];
    Recount();
    return *this;
}

bool omi_BlkBitVect::operator==(const omi_BlkBitVect& o) const {
    // Unequal counts settle the answer without a scan; equal counts still need the words compared.
    if (m_Count != o.m_Count) return false;
    const std::size_t n = std::max(m_Words.size(), o.m_Words.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t a = i < m_Words.size() ? m_Words[i] : 0;
        const std::uint64_t b = i < o.m_Words.size() ? o.m_Words[i] : 0;
        if (a != b) return false;
    }
    return true;
}

bool omi_BlkBitVect::Intersects(const omi_BlkBitVect& o) const {
    for (std::size_t i = 0; i < m_Words.size() && i < o.m_Words.size(); ++i)
        if (m_Words[i] & o.m_Words[i]) return true;
    return false;
}
