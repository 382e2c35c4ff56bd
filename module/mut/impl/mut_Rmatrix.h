#pragma once
// Dense matrix of reals held as row vectors, with element-wise arithmetic.
//
// Operations between two matrices run row by row over the smaller row count. The free
// operators return a reference to a matrix newly allocated on the heap: the caller owns it.

#include "app/aio/aio_Streams.h"
#include "app/mem/mem_AllocationOperators.h"
#include "mut/impl/mut_Rvector.h"

class mut_Rmatrix : public mem_AllocationOperators {
public:
    mut_Rmatrix();  // 0 rows
    // Throws mut_MesException when rows <= 0 or columns <= 0.
    mut_Rmatrix(int rows, int columns, double value);
    mut_Rmatrix(const mut_Rmatrix& other);
    ~mut_Rmatrix();

    int Rows() const { return m_rows; }

    bool operator==(const mut_Rmatrix& other) const;
    bool operator!=(const mut_Rmatrix& other) const { return !(*this == other); }

    mut_Rmatrix& operator=(const mut_Rmatrix& other);  // no change when the two compare equal
    mut_Rmatrix& operator=(double value);              // every element
    mut_Rmatrix& operator=(const mut_Rvector& row);    // every row assigned from the vector

    mut_Rmatrix& operator+=(const mut_Rmatrix& other);
    mut_Rmatrix& operator-=(const mut_Rmatrix& other);
    mut_Rmatrix& operator*=(const mut_Rmatrix& other);
    mut_Rmatrix& operator/=(const mut_Rmatrix& other);
    mut_Rmatrix& operator+=(double value);
    mut_Rmatrix& operator-=(double value);
    mut_Rmatrix& operator*=(double value);
    mut_Rmatrix& operator/=(double value);

    // The row vector; throws mut_MesException when the index is outside 0 .. rows - 1.
    mut_Rvector& operator[](int row);
    const mut_Rvector& operator[](int row) const;

private:
    void Release();
    void CopyRowsFrom(const mut_Rmatrix& other);

    int m_rows;
    mut_Rvector** m_rowVectors;
};

mut_Rmatrix& operator+(const mut_Rmatrix& a, const mut_Rmatrix& b);
mut_Rmatrix& operator-(const mut_Rmatrix& a, const mut_Rmatrix& b);
mut_Rmatrix& operator*(const mut_Rmatrix& a, const mut_Rmatrix& b);
mut_Rmatrix& operator/(const mut_Rmatrix& a, const mut_Rmatrix& b);
mut_Rmatrix& operator+(const mut_Rmatrix& a, double value);
mut_Rmatrix& operator-(const mut_Rmatrix& a, double value);
mut_Rmatrix& operator*(const mut_Rmatrix& a, double value);
mut_Rmatrix& operator/(const mut_Rmatrix& a, double value);
mut_Rmatrix& operator-(const mut_Rmatrix& a);

// "(" rows printed as vectors separated by ", " ")".
aio_ostream& operator<<(aio_ostream& os, const mut_Rmatrix& m);
