#pragma once
// Dense vector of reals with element-wise arithmetic.
//
// Element-wise operations between two vectors run over the shorter length. The free operators
// return a reference to a vector newly allocated on the heap: the caller owns it and deletes it.

#include "app/aio/aio_Streams.h"
#include "app/mem/mem_AllocationOperators.h"

class mut_Rvector : public mem_AllocationOperators {
public:
    mut_Rvector();  // length 0, no storage
    // Throws mut_MesException when n <= 0.
    mut_Rvector(int n, double value);
    mut_Rvector(const mut_Rvector& other);
    ~mut_Rvector();

    int Length() const { return m_length; }
    const double* Elements() const { return m_elements; }

    bool operator==(const mut_Rvector& other) const;  // exact comparison, same length
    bool operator!=(const mut_Rvector& other) const { return !(*this == other); }

    mut_Rvector& operator=(const mut_Rvector& other);  // no change when the two compare equal
    mut_Rvector& operator=(double value);              // every element

    mut_Rvector& operator+=(const mut_Rvector& other);
    mut_Rvector& operator-=(const mut_Rvector& other);
    mut_Rvector& operator*=(const mut_Rvector& other);
    mut_Rvector& operator/=(const mut_Rvector& other);
    mut_Rvector& operator+=(double value);
    mut_Rvector& operator-=(double value);
    mut_Rvector& operator*=(double value);
    mut_Rvector& operator/=(double value);

    // Throws mut_MesException when the index is outside 0 .. length - 1.
    double& operator[](int index);
    const double& operator[](int index) const;

private:
    double* m_elements;
    int m_length;
};

mut_Rvector& operator+(const mut_Rvector& a, const mut_Rvector& b);
mut_Rvector& operator-(const mut_Rvector& a, const mut_Rvector& b);
mut_Rvector& operator*(const mut_Rvector& a, const mut_Rvector& b);
mut_Rvector& operator/(const mut_Rvector& a, const mut_Rvector& b);
mut_Rvector& operator+(const mut_Rvector& a, double value);
mut_Rvector& operator-(const mut_Rvector& a, double value);
mut_Rvector& operator*(const mut_Rvector& a, double value);
mut_Rvector& operator/(const mut_Rvector& a, double value);
mut_Rvector& operator-(const mut_Rvector& a);

// "(" elements separated by ", " ")".
aio_ostream& operator<<(aio_ostream& os, const mut_Rvector& v);
