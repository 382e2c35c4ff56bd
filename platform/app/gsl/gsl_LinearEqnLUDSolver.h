#pragma once
// LU solution (partial pivoting) of a small dense linear system A x = b.

#include <vector>

class gsl_LinearEqnLUDSolver {
public:
    // Takes the n x n matrix (row by row) and factorises it; false when it is singular.
    bool SetMatrix(int n, const double* rowMajor);
    // Solves for one right-hand side (n values, overwritten by the solution); false when no
    // valid factorisation is held.
    bool Solve(double* rhs) const;
    int Size() const { return m_N; }

private:
    int m_N = 0;
    bool m_Ok = false;
    std::vector<double> m_LU;
    std::vector<int> m_Perm;
};
