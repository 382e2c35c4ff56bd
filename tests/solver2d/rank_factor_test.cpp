// The sparse rank-revealing factor of the large components' analysis: on a table of matrices
// (banded chains, repeated and combined columns, an empty column, more columns than rows,
// scattered entries) it keeps the columns Eigen's SparseQR keeps and sets aside the others, and
// its R reproduces the kept columns' Gram matrix.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/Sparse>
#include <Eigen/SparseQR>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "solver2d/dcm_RankQR.h"

namespace CAE_TEST_FILE {

using SpMat = Eigen::SparseMatrix<double>;

constexpr double kThreshold = 1e-8;

struct Case {
    std::string name;
    int rows, cols;
    // Entries of column j, as (row, value) pairs.
    std::function<std::vector<std::pair<int, double>>(int j)> column;
};

double Wave(int i, int k) { return std::sin(12.9898 * i + 78.233 * k); }

SpMat Build(const Case& c) {
    std::vector<Eigen::Triplet<double>> t;
    for (int j = 0; j < c.cols; ++j)
        for (auto [i, v] : c.column(j)) t.emplace_back(i, j, v);
    SpMat A(c.rows, c.cols);
    A.setFromTriplets(t.begin(), t.end());
    A.makeCompressed();
    return A;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Columns of a band of width three over 400 rows: full rank.
    cases.push_back({"band", 400, 400, [](int j) {
                         std::vector<std::pair<int, double>> e;
                         for (int d = -1; d <= 1; ++d)
                             if (j + d >= 0 && j + d < 400) e.push_back({j + d, 1.0 + 0.3 * Wave(j, d + 1)});
                         return e;
                     }});
    // Every fifth column repeats the one before it, every seventh is the sum of the two before
    // it: those are set aside.
    cases.push_back({"repeats", 300, 250, [](int j) {
                         auto base = [](int k) {
                             return std::vector<std::pair<int, double>>{{k, 1.0 + 0.2 * Wave(k, 1)},
                                                                        {k + 1, 0.5 * Wave(k, 2)}};
                         };
                         if (j % 5 == 4) return base(j - 1);
                         if (j % 7 == 6) {
                             auto e = base(j - 1);
                             for (auto p : base(j - 2)) e.push_back(p);
                             return e;
                         }
                         return base(j);
                     }});
    // An empty column and a column a tiny bit off a repeat (below the threshold).
    cases.push_back({"empty and near", 200, 200, [](int j) {
                         std::vector<std::pair<int, double>> e;
                         if (j == 17) return e;
                         if (j == 41) return std::vector<std::pair<int, double>>{{40, 1.0}, {41, 1e-12}};
                         e.push_back({j, 1.0});
                         if (j + 1 < 200) e.push_back({j + 1, Wave(j, 3)});
                         return e;
                     }});
    // More columns than rows: at most the rows' count kept.
    cases.push_back({"wide", 120, 300, [](int j) {
                         return std::vector<std::pair<int, double>>{{j % 120, 1.0 + Wave(j, 4)},
                                                                    {(j * 7 + 3) % 120, Wave(j, 5)}};
                     }});
    // Scattered entries, a few per column, with fill.
    cases.push_back({"scattered", 250, 220, [](int j) {
                         std::vector<std::pair<int, double>> e;
                         std::set<int> rows;
                         for (int k = 0; k < 4; ++k) rows.insert((j * 37 + k * 101 + k * k * j) % 250);
                         int k = 0;
                         for (int i : rows) e.push_back({i, Wave(j, 6 + k++)});
                         return e;
                     }});
    return cases;
}

// What Eigen's SparseQR keeps (its rank) and sets aside, in the order it gives them.
struct Oracle {
    bool ok = false;
    int rank = 0;
    std::vector<int> aside;
};

template <class Ordering>
Oracle Expected(const SpMat& A) {
    Eigen::SparseQR<SpMat, Ordering> qr;
    qr.setPivotThreshold(kThreshold);
    qr.compute(A);
    Oracle o;
    o.ok = qr.info() == Eigen::Success;
    if (!o.ok) return o;
    o.rank = static_cast<int>(qr.rank());
    const auto& p = qr.colsPermutation().indices();
    o.aside.assign(p.data() + o.rank, p.data() + A.cols());
    return o;
}

TEST(RankFactor, KeepsAndSetsAsideTheColumnsSparseQrDoesWithAnExactR) {
    for (const Case& c : Cases()) {
        for (const bool colamd : {false, true}) {
            SCOPED_TRACE(c.name + (colamd ? " colamd" : " natural"));
            const SpMat A = Build(c);
            std::vector<int> take(c.cols);
            for (int j = 0; j < c.cols; ++j) take[j] = j;
            const Oracle expected =
                colamd ? Expected<Eigen::COLAMDOrdering<int>>(A) : Expected<Eigen::NaturalOrdering<int>>(A);
            ASSERT_TRUE(expected.ok);
            const int expectedRank = expected.rank;
            const std::vector<int>& expectedAside = expected.aside;
            if (colamd) {
                Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> fill;
                Eigen::COLAMDOrdering<int>()(A, fill);
                for (int j = 0; j < c.cols; ++j) take[fill.indices()[j]] = j;
            }
            const dcm::RankFactor f = dcm::FactorRank(A, take, kThreshold, true);
            EXPECT_EQ(expectedRank, f.rank);
            ASSERT_EQ(static_cast<std::size_t>(c.cols), f.order.size());
            std::vector<int> aside(f.order.begin() + f.rank, f.order.end());
            EXPECT_EQ(expectedAside, aside);
            std::vector<int> all = f.order;
            std::sort(all.begin(), all.end());
            for (int j = 0; j < c.cols; ++j) ASSERT_EQ(j, all[j]);

            // The kept columns are Q times R's leading columns: their Gram matrices agree, and R
            // is upper triangular with nothing at or past the rank.
            std::vector<Eigen::Triplet<double>> tk;
            for (int k = 0; k < f.rank; ++k)
                for (SpMat::InnerIterator it(A, f.order[k]); it; ++it) tk.emplace_back(it.row(), k, it.value());
            SpMat kept(c.rows, f.rank);
            kept.setFromTriplets(tk.begin(), tk.end());
            const SpMat R1 = f.R.topLeftCorner(f.rank, f.rank);
            const SpMat gap = SpMat(kept.transpose()) * kept - SpMat(R1.transpose()) * R1;
            double worst = 0;
            for (int k = 0; k < gap.outerSize(); ++k)
                for (SpMat::InnerIterator it(gap, k); it; ++it) worst = std::max(worst, std::fabs(it.value()));
            EXPECT_LT(worst, 1e-10);
            const Eigen::MatrixXd R(f.R);
            for (int j = 0; j < c.cols; ++j)
                for (int i = 0; i < c.rows; ++i)
                    if (i >= f.rank || (j < f.rank && i > j)) {
                        ASSERT_EQ(0.0, R(i, j)) << i << " " << j;
                    }
        }
    }
}

// Set-aside columns in the order they were met, behind the kept ones in theirs; without R
// asked, R stays empty.
TEST(RankFactor, OrderIsKeptColumnsThenSetAsideInTheOrderMet) {
    // Columns 0..5 over 4 rows: e0, e0, e1, e0 + e1, e2, e3.
    std::vector<Eigen::Triplet<double>> t{{0, 0, 1}, {0, 1, 2}, {1, 2, 1}, {0, 3, 1}, {1, 3, 1}, {2, 4, 1}, {3, 5, 1}};
    SpMat A(4, 6);
    A.setFromTriplets(t.begin(), t.end());
    A.makeCompressed();
    const dcm::RankFactor f = dcm::FactorRank(A, {5, 4, 3, 2, 1, 0}, kThreshold, false);
    EXPECT_EQ(4, f.rank);
    EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1, 0}), f.order);
    const dcm::RankFactor g = dcm::FactorRank(A, {0, 1, 2, 3, 4, 5}, kThreshold, false);
    EXPECT_EQ(4, g.rank);
    EXPECT_EQ((std::vector<int>{0, 2, 4, 5, 1, 3}), g.order);
    EXPECT_EQ(0, g.R.nonZeros());
}

}  // namespace CAE_TEST_FILE
