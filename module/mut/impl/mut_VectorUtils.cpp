/*
 * Inverts index arrays into newly allocated ones and evaluates a 3 x 3 determinant. The forms
 * without a size pass n both as input length and as result size, so one loop per integer type
 * serves both.
 */
#include "mut/impl/mut_VectorUtils.h"

#include <cstring>

#include "app/mem/mem_Alloc.h"

namespace {
template <class T>
T* NewArray(long long count) {
    // A count of zero or less still asks for one element, so an empty permutation also allocates.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
    return static_cast<T*>(mem_OperatorNewThrowBuiltin(sizeof(T) * n));
}

int* InvertInt(int n, int size, const int* p) {
    int* r = NewArray<int>(size);
    for (int i = 0; i < size; ++i) r[i] = -1;
    // When p repeats a value the later index wins: p = {2, 0, 2} with size 3 gives r = {1, -1, 2}.
    for (int i = 0; i < n; ++i)
        if (p[i] >= 0 && p[i] < size) r[p[i]] = i;
    return r;
}

unsigned* InvertUnsigned(unsigned n, unsigned size, const unsigned* p) {
    unsigned* r = NewArray<unsigned>(size);
    // An entry no p[i] names reads 0, the same as one named by p[0], so the result alone does not
    // tell the two apart.
    if (size) std::memset(r, 0, sizeof(unsigned) * size);
    for (unsigned i = 0; i < n; ++i)
        if (p[i] < size) r[p[i]] = i;
    return r;
}
}  // namespace

int* mut_InvertVector(int n, const int* p) { return InvertInt(n, n, p); }

unsigned* mut_InvertVector(unsigned n, const unsigned* p) { return InvertUnsigned(n, n, p); }

int* mut_InvertVector(int n, int size, const int* p) { return InvertInt(n, size, p); }

unsigned* mut_InvertVector(unsigned n, unsigned size, const unsigned* p) { return InvertUnsigned(n, size, p); }

double mut_DeterminatMatrix3X3(const double* m) {
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
}
