/*
 * Supplies a prime search, a stamp counter and the throwing half of the blocked array's range
 * check.
 */
#include "app/omi/omi_Utils.h"

#include <atomic>
#include <string>

#include "app/nex/nex_AssertException.h"
#include "app/omi/omi_BlockedArray.h"

namespace {
bool IsPrime(long n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    // Even numbers are settled above, and a composite has a divisor no larger than its square
    // root.
    for (long d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}
}  // namespace

int omi_nextPrime(int n) {
    long c = n <= 2 ? 2 : n;
    while (!IsPrime(c)) ++c;
    return static_cast<int>(c);
}

unsigned long omi_gettimecounter() {
    // The atomic increment gives concurrent callers different stamps; the first is 1.
    static std::atomic<unsigned long> counter{0};
    return ++counter;
}

void omi_RaiseBlockedArrayOutOfRange(int index, int size) {
    nex_AssertException(atr_String("omi_BlockedArray index " + std::to_string(index) + " out of range (size " +
                                   std::to_string(size) + ")"))
        .Throw(__FILE__, __LINE__);
}
