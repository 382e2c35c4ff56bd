/*
 * Implements element-wise matrix arithmetic over an owned array of separately allocated row
 * vectors. Work on elements is passed row by row to mut_Rvector, which settles differing lengths,
 * so rows of one matrix need not stay equally long. Copying builds all new rows before the members
 * change, and Release frees whatever rows are held. The free operators leave their operands alone:
 * two matrices meet in Combine, while a number is applied to a fresh copy by the compound
 * operator.
 */
#include "mut/impl/mut_Rmatrix.h"

#include <algorithm>
#include <memory>

#include "app/mem/mem_Alloc.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
constexpr const char* kSource = "mut/impl/mut_Rmatrix";

// Takes the caller's __LINE__ so that the report points at the failed check; noreturn holds only
// while mut_ThrowMesException never returns.
[[noreturn]] void ThrowOutOfRange(int line) {
    mut_ThrowMesException("mut_Rmatrix - parameters out of range", kSource, line);
}

// The slots start as null so that clean-up after a partly failed fill can delete every slot,
// reached or not.
mut_Rvector** NewRowArray(int rows) {
    auto** rowArray = static_cast<mut_Rvector**>(mem_OperatorNewThrow(sizeof(mut_Rvector*) * static_cast<std::size_t>(rows)));
    std::fill(rowArray, rowArray + rows, nullptr);
    return rowArray;
}

// A new heap matrix of the smaller row count and the wider first row, all 0, then a added in
// and b applied with op.
template <class Op>
mut_Rmatrix& Combine(const mut_Rmatrix& a, const mut_Rmatrix& b, Op op) {
    // Tested before a[0] and b[0] are read, since an empty operand has no first row.
    const int rows = std::min(a.Rows(), b.Rows());
    if (rows <= 0) ThrowOutOfRange(__LINE__);
    // A 2x3 and a 3x2 operand give a 2x3 result: a fills all three columns, then op changes only
    // the first two, leaving a's third column as it is. Where a is the narrower one, op works on
    // the initial 0 instead.
    const int columns = std::max(a[0].Length(), b[0].Length());
    // Held by a smart pointer so that the matrix is freed if a later step throws.
    std::unique_ptr<mut_Rmatrix> r(new mut_Rmatrix(rows, columns, 0.0));
    *r += a;
    op(*r, b);
    return *r.release();
}
}  // namespace

mut_Rmatrix::mut_Rmatrix() : m_rows(0), m_rowVectors(nullptr) {}

mut_Rmatrix::mut_Rmatrix(int rows, int columns, double value) : m_rows(0), m_rowVectors(nullptr) {
    if (rows <= 0 || columns <= 0)
        mut_ThrowMesException("mut_Rmatrix - cannot construct an mut_Rmatrix of zero dimension", kSource, __LINE__);
    m_rowVectors = NewRowArray(rows);
    // Set before the rows exist, so that Release in the handler walks all slots; the destructor
    // does not run for an object whose constructor throws.
    m_rows = rows;
    try {
        for (int i = 0; i < rows; ++i) m_rowVectors[i] = new mut_Rvector(columns, value);
    } catch (...) {
        Release();
        throw;
    }
}

mut_Rmatrix::mut_Rmatrix(const mut_Rmatrix& other) : m_rows(0), m_rowVectors(nullptr) { CopyRowsFrom(other); }

mut_Rmatrix::~mut_Rmatrix() { Release(); }

void mut_Rmatrix::Release() {
    for (int i = 0; i < m_rows; ++i) delete m_rowVectors[i];
    mem_Free(m_rowVectors);
    m_rowVectors = nullptr;
    m_rows = 0;
}

// Replaces the rows by deep copies of the other's rows (this must hold no rows or be released).
void mut_Rmatrix::CopyRowsFrom(const mut_Rmatrix& other) {
    // Leaves the members untouched, so the caller must already have set them to the empty state.
    if (other.m_rows <= 0) return;
    mut_Rvector** rowArray = NewRowArray(other.m_rows);
    try {
        for (int i = 0; i < other.m_rows; ++i) rowArray[i] = new mut_Rvector(*other.m_rowVectors[i]);
    } catch (...) {
        for (int i = 0; i < other.m_rows; ++i) delete rowArray[i];
        mem_Free(rowArray);
        throw;
    }
    m_rowVectors = rowArray;
    m_rows = other.m_rows;
}

bool mut_Rmatrix::operator==(const mut_Rmatrix& other) const {
    if (this == &other) return true;
    if (m_rows != other.m_rows) return false;
    for (int i = 0; i < m_rows; ++i)
        if (*m_rowVectors[i] != *other.m_rowVectors[i]) return false;
    return true;
}

// Compares by value, so equal matrices keep their present rows, and references to them stay valid;
// otherwise all rows are replaced.
mut_Rmatrix& mut_Rmatrix::operator=(const mut_Rmatrix& other) {
    if (*this == other) return *this;
    mut_Rmatrix copy(other);  // copy first: a failure leaves this matrix as it was
    Release();
    // Takes over the copy's rows, then empties the copy so that its destructor does not free them.
    m_rows = copy.m_rows;
    m_rowVectors = copy.m_rowVectors;
    copy.m_rows = 0;
    copy.m_rowVectors = nullptr;
    return *this;
}

mut_Rmatrix& mut_Rmatrix::operator=(double value) {
    for (int i = 0; i < m_rows; ++i) *m_rowVectors[i] = value;
    return *this;
}

// Each row also takes the vector's length, so this can change the column count; the number of rows
// stays.
mut_Rmatrix& mut_Rmatrix::operator=(const mut_Rvector& row) {
    for (int i = 0; i < m_rows; ++i) *m_rowVectors[i] = row;
    return *this;
}

// Defines both forms of one compound operator. Surplus rows of the longer operand are ignored or
// left unchanged, and *= multiplies matching elements; it is not the matrix product.
#define MUT_RMATRIX_COMPOUND(OP)                                                  \
    mut_Rmatrix& mut_Rmatrix::operator OP(const mut_Rmatrix& other) {             \
        const int rows = std::min(m_rows, other.m_rows);                          \
        for (int i = 0; i < rows; ++i) *m_rowVectors[i] OP * other.m_rowVectors[i]; \
        return *this;                                                             \
    }                                                                             \
    mut_Rmatrix& mut_Rmatrix::operator OP(double value) {                         \
        for (int i = 0; i < m_rows; ++i) *m_rowVectors[i] OP value;               \
        return *this;                                                             \
    }

MUT_RMATRIX_COMPOUND(+=)
MUT_RMATRIX_COMPOUND(-=)
MUT_RMATRIX_COMPOUND(*=)
MUT_RMATRIX_COMPOUND(/=)
#undef MUT_RMATRIX_COMPOUND

mut_Rvector& mut_Rmatrix::operator[](int row) {
    if (row < 0 || row >= m_rows) ThrowOutOfRange(__LINE__);
    return *m_rowVectors[row];
}

const mut_Rvector& mut_Rmatrix::operator[](int row) const {
    if (row < 0 || row >= m_rows) ThrowOutOfRange(__LINE__);
    return *m_rowVectors[row];
}

mut_Rmatrix& operator+(const mut_Rmatrix& a, const mut_Rmatrix& b) {
    return Combine(a, b, [](mut_Rmatrix& r, const mut_Rmatrix& o) { r += o; });
}
mut_Rmatrix& operator-(const mut_Rmatrix& a, const mut_Rmatrix& b) {
    return Combine(a, b, [](mut_Rmatrix& r, const mut_Rmatrix& o) { r -= o; });
}
mut_Rmatrix& operator*(const mut_Rmatrix& a, const mut_Rmatrix& b) {
    return Combine(a, b, [](mut_Rmatrix& r, const mut_Rmatrix& o) { r *= o; });
}
mut_Rmatrix& operator/(const mut_Rmatrix& a, const mut_Rmatrix& b) {
    return Combine(a, b, [](mut_Rmatrix& r, const mut_Rmatrix& o) { r /= o; });
}
// Unlike Combine, these accept a matrix without rows and return a new empty one.
mut_Rmatrix& operator+(const mut_Rmatrix& a, double v) { return *new mut_Rmatrix(a) += v; }
mut_Rmatrix& operator-(const mut_Rmatrix& a, double v) { return *new mut_Rmatrix(a) -= v; }
mut_Rmatrix& operator*(const mut_Rmatrix& a, double v) { return *new mut_Rmatrix(a) *= v; }
mut_Rmatrix& operator/(const mut_Rmatrix& a, double v) { return *new mut_Rmatrix(a) /= v; }
mut_Rmatrix& operator-(const mut_Rmatrix& a) { return *new mut_Rmatrix(a) *= -1.0; }

// Two rows of two print as ((1, 2), (3, 4)), and no rows as ().
aio_ostream& operator<<(aio_ostream& os, const mut_Rmatrix& m) {
    os << "(";
    for (int i = 0; i < m.Rows(); ++i) {
        if (i) os << ", ";
        os << m[i];
    }
    os << ")";
    return os;
}
