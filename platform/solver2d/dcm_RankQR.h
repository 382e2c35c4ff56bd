#pragma once
// A sparse rank-revealing Householder QR, A P = Q R, for the rank analysis of large
// components. Columns are taken in a given order; a column whose part outside the span of the
// columns kept before it is shorter than the threshold is set aside (moved behind the kept
// ones) rather than pivoted on. Reflector k pivots on row k.
//
// The work per column is that of the reflectors that reach its rows and their fill, never the
// length of the matrix: the accumulator is cleared where it was written only, and the
// reflectors to apply are found from the rows they touch. On a chain (banded rows) the whole
// factorisation is linear in its size.

#include <vector>

#include <Eigen/Sparse>

namespace dcm {

struct RankFactor {
    int rank = 0;
    // position -> column of A: the kept columns in the order taken, then the columns set aside
    // in the order they were set aside.
    std::vector<int> order;
    // R in the order of `order` (rows x columns of A); rows at and past `rank` are empty. A
    // column set aside holds what it had on the rows kept before it.
    Eigen::SparseMatrix<double> R;
};

// `take`: the columns of A in the order they are taken (a permutation of 0..cols-1). R is
// filled only when `keepR`.
RankFactor FactorRank(const Eigen::SparseMatrix<double>& A, const std::vector<int>& take, double threshold,
                      bool keepR);

} // namespace dcm
