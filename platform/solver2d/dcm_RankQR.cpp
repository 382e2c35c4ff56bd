// Left-looking: each column, gathered into a dense accumulator, has the reflectors made so far
// applied in their order, then either gives the next reflector or is set aside. Which
// reflectors act on a column follows from its rows: a reflector whose rows the column does not
// reach leaves it unchanged, and once applied a reflector can only bring in rows whose own
// reflectors come later, so a queue by index visits each one needed once.
#include "solver2d/dcm_RankQR.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace dcm {

RankFactor FactorRank(const Eigen::SparseMatrix<double>& A, const std::vector<int>& take, double threshold,
                      bool keepR) {
    const int m = static_cast<int>(A.rows());
    const int n = static_cast<int>(A.cols());
    const int diag = std::min(m, n);
    RankFactor f;
    // Reflector k: its rows (row k first, where it is 1), values and coefficient.
    std::vector<std::vector<int>> vRows;
    std::vector<std::vector<double>> vVals;
    std::vector<double> tau;
    std::vector<std::vector<int>> reflectorsOfRow(m); // row -> reflectors through it, ascending
    std::vector<double> x(m, 0.0);
    std::vector<int> rowSeen(m, -1), reflectorSeen(diag, -1);
    std::vector<int> pattern;
    std::priority_queue<int, std::vector<int>, std::greater<int>> due;
    std::vector<int> kept, setAside;
    // R entries by the column's place in `take`: (row, slot, value).
    std::vector<Eigen::Triplet<double>> rEntries;

    auto enter = [&](int row, int slot, int after) {
        if (rowSeen[row] == slot) return;
        rowSeen[row] = slot;
        pattern.push_back(row);
        const std::vector<int>& through = reflectorsOfRow[row];
        for (auto it = std::upper_bound(through.begin(), through.end(), after); it != through.end(); ++it) {
            if (reflectorSeen[*it] == slot) continue;
            reflectorSeen[*it] = slot;
            due.push(*it);
        }
    };

    for (int slot = 0; slot < n; ++slot) {
        const int r = static_cast<int>(kept.size());
        pattern.clear();
        for (Eigen::SparseMatrix<double>::InnerIterator it(A, take[slot]); it; ++it) {
            enter(static_cast<int>(it.row()), slot, -1);
            x[it.row()] += it.value();
        }
        while (!due.empty()) {
            const int k = due.top();
            due.pop();
            const std::vector<int>& rows = vRows[k];
            const std::vector<double>& vals = vVals[k];
            double dot = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) dot += vals[i] * x[rows[i]];
            dot *= tau[k];
            if (dot == 0) continue;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                enter(rows[i], slot, k);
                x[rows[i]] -= vals[i] * dot;
            }
        }
        // What lies on the pivot rows so far is the column of R; the rest is what this column
        // adds to the span.
        double c0 = 0, below = 0;
        for (int row : pattern) {
            if (row == r) c0 = x[row];
            else if (row > r) below += x[row] * x[row];
        }
        double beta = 0, t = 0, scale = 1;
        if (r < diag) {
            if (below == 0) {
                beta = c0;
            } else {
                beta = std::sqrt(c0 * c0 + below);
                if (c0 >= 0) beta = -beta;
                scale = 1.0 / (c0 - beta);
                t = (beta - c0) / beta;
            }
        }
        const bool pivot = r < diag && std::fabs(beta) >= threshold;
        if (keepR) {
            for (int row : pattern)
                if (row < r) rEntries.emplace_back(row, slot, x[row]);
            if (pivot) rEntries.emplace_back(r, slot, beta);
        }
        if (pivot) {
            std::vector<int> rows{r};
            std::vector<double> vals{1.0};
            for (int row : pattern) {
                if (row <= r) continue;
                rows.push_back(row);
                vals.push_back(x[row] * scale);
            }
            for (int row : rows) reflectorsOfRow[row].push_back(r);
            vRows.push_back(std::move(rows));
            vVals.push_back(std::move(vals));
            tau.push_back(t);
            kept.push_back(slot);
        } else {
            setAside.push_back(slot);
        }
        for (int row : pattern) x[row] = 0;
    }

    f.rank = static_cast<int>(kept.size());
    std::vector<int> position(n);
    f.order.reserve(n);
    for (int slot : kept) {
        position[slot] = static_cast<int>(f.order.size());
        f.order.push_back(take[slot]);
    }
    for (int slot : setAside) {
        position[slot] = static_cast<int>(f.order.size());
        f.order.push_back(take[slot]);
    }
    if (keepR) {
        for (Eigen::Triplet<double>& e : rEntries) e = Eigen::Triplet<double>(e.row(), position[e.col()], e.value());
        f.R.resize(m, n);
        f.R.setFromTriplets(rEntries.begin(), rEntries.end());
    }
    return f;
}

} // namespace dcm
