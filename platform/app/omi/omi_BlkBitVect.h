#pragma once
// Blocked bit vector over non-negative indices. Storage grows in blocks as bits are set; the
// count of set bits is kept current by every operation. Reading a bit beyond the storage gives
// false; resetting it does nothing. Negative indices are ignored (never set).

#include <cstdint>
#include <vector>

class omi_BlkBitVect {
public:
    static constexpr int kBlockBits = 512;

    omi_BlkBitVect() = default;
    explicit omi_BlkBitVect(int sizeHint);

    void Set(int i);
    void Set(int i, bool value) { value ? Set(i) : Reset(i); }
    void Reset(int i);
    bool Test(int i) const;
    bool IsSet(int i) const { return Test(i); }
    bool operator[](int i) const { return Test(i); }
    // Sets bits from..to inclusive.
    void SetRange(int from, int to);

    // Number of set bits.
    int Count() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    // One past the highest index the storage can hold.
    int Size() const { return static_cast<int>(m_Words.size()) * 64; }
    // Resets every bit; the storage is kept.
    void Clear();

    // Lowest set bit at or after `from`, -1 when none.
    int FindNext(int from) const;
    int First() const { return FindNext(0); }
    int Next(int i) const { return FindNext(i + 1); }
    int Last() const;

    omi_BlkBitVect& operator|=(const omi_BlkBitVect& o);
    omi_BlkBitVect& operator&=(const omi_BlkBitVect& o);
    omi_BlkBitVect& operator-=(const omi_BlkBitVect& o);  // difference
    bool operator==(const omi_BlkBitVect& o) const;
    bool Intersects(const omi_BlkBitVect& o) const;

private:
    void Grow(int bit);
    void Recount();
    std::vector<std::uint64_t> m_Words;
    int m_Count = 0;
};

// Walks the set bits of a vector in increasing order:
//     for (omi_BlkBitVectTrav t(bits); t.More(); t.Next()) use(t.Current());
class omi_BlkBitVectTrav {
public:
    explicit omi_BlkBitVectTrav(const omi_BlkBitVect& v) : m_V(&v), m_I(v.First()) {}
    bool More() const { return m_I >= 0; }
    explicit operator bool() const { return More(); }
    int Current() const { return m_I; }
    int operator*() const { return m_I; }
    void Next() {
        if (m_I >= 0) m_I = m_V->Next(m_I);
    }
    omi_BlkBitVectTrav& operator++() {
        Next();
        return *this;
    }
    void Restart() { m_I = m_V->First(); }

private:
    const omi_BlkBitVect* m_V;
    int m_I;
};
