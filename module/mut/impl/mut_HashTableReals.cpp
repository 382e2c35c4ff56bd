#include "mut/impl/mut_HashTableReals.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_Utils.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"

namespace {
constexpr int kDebugFlag = 801;

// The nearest integer of k (halves up) as a 32-bit int. Keys beyond the int range wrap
// (low 32 bits of the 64-bit value) instead of overflowing; a NaN key gives 0.
int NearestInt(double k) {
    const double n = std::floor(k + 0.5);
    if (n >= static_cast<double>(INT_MIN) && n <= static_cast<double>(INT_MAX)) return static_cast<int>(n);
    if (!(std::fabs(n) < 9.2e18)) return 0;
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(n)));
}

// First position: |nearest integer| mod table size, always within the table.
int FirstPosition(double k, int tableSize) {
    const long long n = NearestInt(k);
    return static_cast<int>((n < 0 ? -n : n) % tableSize);
}

// The probe generator: a 64-bit mixing sequence with 31-bit outputs, seeded per probe sequence.
class ProbeGenerator {
public:
    explicit ProbeGenerator(unsigned seed) : m_state(seed) {}
    int Next() {
        m_state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<int>(z >> 33);  // 0 .. 2^31 - 1
    }

private:
    std::uint64_t m_state;
};
}  // namespace

mut_HashTableReals::mut_HashTableReals(int size, double step)
    : m_buckets(nullptr),
      m_tableSize(0),
      m_step(step),
      m_probeCount(0),
      m_rehashCount(0),
      m_longestProbe(0),
      m_valuesEntered(0),
      m_valuesStored(0) {
    if (size > 0) {
        const int tableSize = omi_nextPrime(size);
        m_buckets = static_cast<mut_RBucket*>(mem_OperatorNewThrow(sizeof(mut_RBucket) * static_cast<std::size_t>(tableSize)));
        for (int i = 0; i < tableSize; ++i) m_buckets[i] = mut_RBucket{0.0, -1};
        m_tableSize = tableSize;
    }
}

mut_HashTableReals::~mut_HashTableReals() {
    mem_Free(m_buckets);
    m_buckets = nullptr;
}

const mut_RBucket* mut_HashTableReals::Bucket(int position) const {
    if (position < 0 || position >= m_tableSize) return nullptr;
    return &m_buckets[position];
}

bool mut_HashTableReals::Locate(double key, int& position) {
    ++m_probeCount;
    const int h = FirstPosition(key, m_tableSize);
    if (m_buckets[h].index == -1) {
        position = h;
        return false;
    }
    if (std::fabs(key - m_buckets[h].value) < 1.0) {
        position = h;
        return true;
    }
    const unsigned seed = ((static_cast<unsigned>(NearestInt(key)) | static_cast<unsigned>(h)) << 16) | 1u;
    ProbeGenerator generator(seed);
    for (int attempt = 1; attempt < m_tableSize; ++attempt) {
        ++m_rehashCount;
        const int p = generator.Next() % m_tableSize;
        if (m_buckets[p].index == -1) {
            position = p;
            return false;
        }
        if (std::fabs(key - m_buckets[p].value) < 1.0) {
            position = p;
            return true;
        }
        if (m_longestProbe < attempt) m_longestProbe = attempt;
    }
    position = -1;
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) >= 2) {
        pnt_PrettyPrint::StartDebug("mut/impl/mut_HashTableReals", __LINE__);
        pnt_debugPrint << "Error in: mut_HashTableReals::Locate " << '\n';
        pnt_debugPrint << "Fail to locate a mut_RBucket " << '\n';
        pnt_PrettyPrint::EndDebug();
    }
    return false;
}

bool mut_HashTableReals::Insert(double value, int& index) {
    ++m_valuesEntered;
    if (m_tableSize <= 0) return false;  // a table without buckets stores nothing
    const double k = value / m_step;
    int ownPosition = -1;
    if (Locate(k, ownPosition)) {
        index = m_buckets[ownPosition].index;
        return true;
    }
    // Also compare with the neighbouring rounding cell across the nearer cell boundary, the key
    // shifted half a step towards it.
    int position = -1;
    const double n = std::floor(k + 0.5);
    if (std::floor(k + 1.0) != n) {  // k at or above its cell's integer: the upper neighbour
        if (Locate(k + 0.5, position)) {
            index = m_buckets[position].index;
            return true;
        }
    }
    if (std::floor(k) != n) {  // k below its cell's integer: the lower neighbour
        if (Locate(k - 0.5, position)) {
            index = m_buckets[position].index;
            return true;
        }
    }
    // A new value goes into its own cell's probe sequence, where every later key of the same
    // cell or of the near half of a neighbouring cell looks for it. Only when that sequence has
    // no room does it take the free bucket found in the neighbour's sequence.
    const int target = ownPosition >= 0 ? ownPosition : position;
    if (target >= 0) {
        m_buckets[target] = mut_RBucket{k, index};
        ++m_valuesStored;
    }
    return false;
}
