/*
 * Factorises a square matrix once and then solves for as many right-hand sides as needed.
 * SetMatrix must succeed before Solve; m_Ok records this and is cleared at the start of each new
 * factorisation. Both triangular factors share m_LU, and m_Perm links its rows to the original
 * equations.
 */
#include "app/gsl/gsl_LinearEqnLUDSolver.h"

#include <cmath>
#include <utility>

bool gsl_LinearEqnLUDSolver::SetMatrix(int n, const double* a) {
    m_N = n > 0 ? n : 0;
    m_Ok = false;
    const auto N = static_cast<std::size_t>(m_N);
    m_LU.assign(a, a + N * N);
    m_Perm.resize(N);
    for (int i = 0; i < m_N; ++i) m_Perm[static_cast<std::size_t>(i)] = i;
    double scale = 0;
    for (double v : m_LU) scale = std::fmax(scale, std::fabs(v));
    if (m_N == 0 || scale == 0) return false;
    auto at = [&](int r, int c) -> double& { return m_LU[static_cast<std::size_t>(r * m_N + c)]; };
    for (int k = 0; k < m_N; ++k) {
        int p = k;
        for (int r = k + 1; r < m_N; ++r)
            if (std::fabs(at(r, k)) > std::fabs(at(p, k))) p = r;
        // The limit is relative to the largest entry, so multiplying the whole matrix by a
        // constant does not by itself make it singular.
        if (std::fabs(at(p, k)) <= 1e-14 * scale) return false;
        if (p != k) {
            // Swaps the full row, including multipliers already stored left of column k, so they
            // stay with their equation.
            for (int c = 0; c < m_N; ++c) std::swap(at(p, c), at(k, c));
            std::swap(m_Perm[static_cast<std::size_t>(p)], m_Perm[static_cast<std::size_t>(k)]);
        }
        for (int r = k + 1; r < m_N; ++r) {
            // The multiplier replaces the eliminated entry. For rows (2, 1) and (4, 3), the pivot
            // is 4, the multiplier 0.5, and the last entry becomes 1 - 0.5 * 3 = -0.5.
            at(r, k) /= at(k, k);
            for (int c = k + 1; c < m_N; ++c) at(r, c) -= at(r, k) * at(k, c);
        }
    }
    m_Ok = true;
    return true;
}

bool gsl_LinearEqnLUDSolver::Solve(double* rhs) const {
    if (!m_Ok) return false;
    std::vector<double> y(static_cast<std::size_t>(m_N));
    auto at = [&](int r, int c) { return m_LU[static_cast<std::size_t>(r * m_N + c)]; };
    for (int i = 0; i < m_N; ++i) {
        // Forward substitution reads the right-hand side in pivot order. It needs y as a separate
        // buffer, because overwriting rhs here could destroy values still to be read.
        double s = rhs[m_Perm[static_cast<std::size_t>(i)]];
        for (int j = 0; j < i; ++j) s -= at(i, j) * y[static_cast<std::size_t>(j)];
        y[static_cast<std::size_t>(i)] = s;
    }
    // Back substitution runs upwards, so rhs[j] for j > i already holds solution values.
    for (int i = m_N - 1; i >= 0; --i) {
        double s = y[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < m_N; ++j) s -= at(i, j) * rhs[j];
        rhs[i] = s / at(i, i);
    }
    return true;
}
