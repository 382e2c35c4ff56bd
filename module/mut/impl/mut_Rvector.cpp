/*
 * Implements a vector of doubles in one owned buffer, with element-wise arithmetic and checked
 * indexing. The compound operators do the arithmetic in place through ZipApply or ScalarApply and
 * never change the length. The free operators first make a new heap vector, by Combine or CopyOf,
 * and then run the matching compound operator on it, so the caller has to delete the result. An
 * empty vector has a null buffer and length 0; it can be copied and assigned, but the free
 * operators reject it.
 */
#include "mut/impl/mut_Rvector.h"

#include <algorithm>
#include <cstring>

#include "app/mem/mem_Alloc.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
constexpr const char* kSource = "mut/impl/mut_Rvector";

double* NewElements(int n) {
    return static_cast<double*>(mem_OperatorNewThrow(sizeof(double) * static_cast<std::size_t>(n)));
}

// Applies op to the first n element pairs, unrolled by four.
template <class Op>
void ZipApply(double* a, const double* b, int n, Op op) {
    // For n = 10 the blocks cover 0 to 7 and the tail loop 8 and 9. Each step touches one index
    // only, so a and b may be the same buffer, as in v += v.
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        op(a[i], b[i]);
        op(a[i + 1], b[i + 1]);
        op(a[i + 2], b[i + 2]);
        op(a[i + 3], b[i + 3]);
    }
    for (; i < n; ++i) op(a[i], b[i]);
}

// The number comes by value, so it may be an element of the same vector: {2, 4, 6} divided by its
// own first element gives {1, 2, 3}, although that element is overwritten first.
template <class Op>
void ScalarApply(double* a, double v, int n, Op op) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        op(a[i], v);
        op(a[i + 1], v);
        op(a[i + 2], v);
        op(a[i + 3], v);
    }
    for (; i < n; ++i) op(a[i], v);
}

// A new heap vector of the shorter length holding a's elements, combined with b by op.
template <class Op>
mut_Rvector& Combine(const mut_Rvector& a, const mut_Rvector& b, Op op) {
    // Lengths 5 and 3 give 3 elements, with the rest of the longer operand dropped. The matrix
    // operators differ here, as they keep the wider row.
    const int n = std::min(a.Length(), b.Length());
    if (n <= 0) mut_ThrowMesException("mut_Rvector - cannot create an array of zero or negative length", kSource, __LINE__);
    auto* r = new mut_Rvector(n, 0.0);
    for (int i = 0; i < n; ++i) (*r)[i] = a[i];
    op(*r, b);
    return *r;
}

// Refuses an empty vector, which the copy constructor alone would accept, so that operators with a
// number fail in the same way as those with two vectors.
mut_Rvector& CopyOf(const mut_Rvector& a) {
    if (a.Length() <= 0) mut_ThrowMesException("mut_Rvector - cannot create an array of zero or negative length", kSource, __LINE__);
    return *new mut_Rvector(a);
}
}  // namespace

mut_Rvector::mut_Rvector() : m_elements(nullptr), m_length(0) {}

mut_Rvector::mut_Rvector(int n, double value) : m_elements(nullptr), m_length(0) {
    // Checked before the allocation, as a negative n would turn into a huge size when cast to
    // size_t.
    if (n <= 0) mut_ThrowMesException("mut_Rvector - cannot create an array of zero or negative length", kSource, __LINE__);
    m_elements = NewElements(n);
    m_length = n;
    std::fill(m_elements, m_elements + n, value);
}

mut_Rvector::mut_Rvector(const mut_Rvector& other) : m_elements(nullptr), m_length(0) {
    // An empty source leaves the null buffer and zero length set above, with no allocation.
    if (other.m_length > 0) {
        m_elements = NewElements(other.m_length);
        std::memcpy(m_elements, other.m_elements, sizeof(double) * static_cast<std::size_t>(other.m_length));
        m_length = other.m_length;
    }
}

mut_Rvector::~mut_Rvector() {
    m_length = 0;
    mem_Free(m_elements);
    m_elements = nullptr;
}

// Exact comparison without tolerance. A NaN element makes two separate vectors unequal, yet a
// vector always equals itself because the address is tested first.
bool mut_Rvector::operator==(const mut_Rvector& other) const {
    if (this == &other) return true;
    if (m_length != other.m_length) return false;
    for (int i = 0; i < m_length; ++i)
        if (!(m_elements[i] == other.m_elements[i])) return false;
    return true;
}

// Takes on the other's length as well as its values. Equal vectors, including self-assignment,
// return early and keep their buffer; otherwise references to elements obtained earlier become
// invalid.
mut_Rvector& mut_Rvector::operator=(const mut_Rvector& other) {
    if (*this == other) return *this;
    double* copy = nullptr;
    if (other.m_length > 0) {
        copy = NewElements(other.m_length);
        std::memcpy(copy, other.m_elements, sizeof(double) * static_cast<std::size_t>(other.m_length));
    }
    // The old buffer goes only after the new one is filled, so a throwing allocation leaves this
    // vector unchanged.
    mem_Free(m_elements);
    m_elements = copy;
    m_length = other.m_length > 0 ? other.m_length : 0;
    return *this;
}

// Overwrites the existing elements only; an empty vector stays empty.
mut_Rvector& mut_Rvector::operator=(double value) {
    ScalarApply(m_elements, value, m_length, [](double& a, double v) { a = v; });
    return *this;
}

// Works over the shorter length and leaves any surplus elements here as they were: {1, 2, 3} +=
// {10, 20} gives {11, 22, 3}. The three operators below follow the same rule.
mut_Rvector& mut_Rvector::operator+=(const mut_Rvector& o) {
    ZipApply(m_elements, o.m_elements, std::min(m_length, o.m_length), [](double& a, double b) { a += b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator-=(const mut_Rvector& o) {
    ZipApply(m_elements, o.m_elements, std::min(m_length, o.m_length), [](double& a, double b) { a -= b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator*=(const mut_Rvector& o) {
    ZipApply(m_elements, o.m_elements, std::min(m_length, o.m_length), [](double& a, double b) { a *= b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator/=(const mut_Rvector& o) {
    ZipApply(m_elements, o.m_elements, std::min(m_length, o.m_length), [](double& a, double b) { a /= b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator+=(double v) {
    ScalarApply(m_elements, v, m_length, [](double& a, double b) { a += b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator-=(double v) {
    ScalarApply(m_elements, v, m_length, [](double& a, double b) { a -= b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator*=(double v) {
    ScalarApply(m_elements, v, m_length, [](double& a, double b) { a *= b; });
    return *this;
}
mut_Rvector& mut_Rvector::operator/=(double v) {
    ScalarApply(m_elements, v, m_length, [](double& a, double b) { a /= b; });
    return *this;
}

// Every access is checked, so an empty vector throws for any index; the arithmetic helpers avoid
// this cost by working on the raw buffer.
double& mut_Rvector::operator[](int index) {
    if (index < 0 || index >= m_length) mut_ThrowMesException("mut_Rvector - array bound exceeded", kSource, __LINE__);
    return m_elements[index];
}

const double& mut_Rvector::operator[](int index) const {
    if (index < 0 || index >= m_length) mut_ThrowMesException("mut_Rvector - array bound exceeded", kSource, __LINE__);
    return m_elements[index];
}

mut_Rvector& operator+(const mut_Rvector& a, const mut_Rvector& b) {
    return Combine(a, b, [](mut_Rvector& r, const mut_Rvector& o) { r += o; });
}
mut_Rvector& operator-(const mut_Rvector& a, const mut_Rvector& b) {
    return Combine(a, b, [](mut_Rvector& r, const mut_Rvector& o) { r -= o; });
}
mut_Rvector& operator*(const mut_Rvector& a, const mut_Rvector& b) {
    return Combine(a, b, [](mut_Rvector& r, const mut_Rvector& o) { r *= o; });
}
mut_Rvector& operator/(const mut_Rvector& a, const mut_Rvector& b) {
    return Combine(a, b, [](mut_Rvector& r, const mut_Rvector& o) { r /= o; });
}
// CopyOf returns a reference to the new vector and the compound operator returns that same
// reference, so the operand stays unchanged.
mut_Rvector& operator+(const mut_Rvector& a, double v) { return CopyOf(a) += v; }
mut_Rvector& operator-(const mut_Rvector& a, double v) { return CopyOf(a) -= v; }
mut_Rvector& operator*(const mut_Rvector& a, double v) { return CopyOf(a) *= v; }
mut_Rvector& operator/(const mut_Rvector& a, double v) { return CopyOf(a) /= v; }
mut_Rvector& operator-(const mut_Rvector& a) { return CopyOf(a) *= -1.0; }

// Three elements print as (1, 2, 3), and an empty vector as ().
aio_ostream& operator<<(aio_ostream& os, const mut_Rvector& v) {
    os << "(";
    for (int i = 0; i < v.Length(); ++i) {
        if (i) os << ", ";
        os << v[i];
    }
    os << ")";
    return os;
}
