/*
 * Fits scattered heights level by level, keeping in the point array only what the lattice does not
 * yet reproduce. Run calls ApproximateLevel, which turns the residual heights into one coefficient
 * increment, adds it to the lattice and subtracts its effect from the points. Between levels
 * Refine halves the lattice spacing and Run doubles the point coordinates; the two steps must stay
 * paired, because StencilAt reads x and y in lattice units. After the last level MakeControlPoints
 * turns the coefficients into the knots and control net that callers read.
 */
#include "aci/impl/aci_MbaApproximation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "aci/impl/aci_InterfaceState.h"

namespace {

// Trace files start at level 2, while the console line in Run already appears at level 1.
bool DebugFiles() { return aci_GetDebugFlag() >= 2; }

// The four uniform cubic B-spline weights at fraction t of a cell; they sum to 1. At t = 0 they
// are 1/6, 4/6, 1/6, 0 and at t = 1 they are 0, 1/6, 4/6, 1/6, so neighbouring cells meet without
// a jump.
void Basis(double t, double b[4]) {
    const double t2 = t * t, t3 = t2 * t;
    b[0] = (1.0 - t) * (1.0 - t) * (1.0 - t) / 6.0;
    b[1] = (3.0 * t3 - 6.0 * t2 + 4.0) / 6.0;
    b[2] = (-3.0 * t3 + 3.0 * t2 + 3.0 * t + 1.0) / 6.0;
    b[3] = t3 / 6.0;
}

// Evaluate also gets here through StencilAt, so the verification dumps in Run add their own blocks
// to this file.
void LogGridIndex(double x, double y, double s, double t, int i, int j) {
    if (!DebugFiles()) return;
    if (FILE* f = std::fopen("GridIndexParams.txt", "a")) {
        std::fprintf(f, "\npoint Xc,Yc\n");
        std::fprintf(f, "%f %f\n", x, y);
        std::fprintf(f, "%f %f\n", s, t);
        std::fprintf(f, "%d %d\n", i, j);
        std::fclose(f);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
aci_MbaLattice::aci_MbaLattice(int nu, int nv)
    : m_nu(std::max(nu, 4)), m_nv(std::max(nv, 4)), m_coef(static_cast<std::size_t>(m_nu) * m_nv, 0.0) {}

aci_MbaLattice::~aci_MbaLattice() = default;

void aci_MbaLattice::Add(const std::vector<double>& increment) {
    // A shorter increment leaves the remaining coefficients as they are; surplus entries are
    // ignored.
    const std::size_t n = std::min(increment.size(), m_coef.size());
    for (std::size_t k = 0; k < n; ++k) m_coef[k] += increment[k];
}

aci_MbaLattice::Stencil aci_MbaLattice::StencilAt(double x, double y) const {
    // Points outside the domain use the nearest block (polynomial extension of its piece).
    const int mu = m_nu - 3, mv = m_nv - 3;
    const double fx = std::floor(x), fy = std::floor(y);
    // The upper clamp matters at the far border: on a 4 x 4 lattice mu is 1, so x = 1 stays in
    // cell 0 with s = 1. Cell 1 would need a fifth row of coefficients.
    const int kx = static_cast<int>(std::clamp(fx, 0.0, static_cast<double>(mu - 1)));
    const int ky = static_cast<int>(std::clamp(fy, 0.0, static_cast<double>(mv - 1)));
    Stencil st;
    st.i = kx - 1;
    st.j = ky - 1;
    const double s = x - kx, t = y - ky;
    double bs[4], bt[4];
    Basis(s, bs);
    Basis(t, bt);
    st.w2 = 0.0;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            const double w = bs[a] * bt[b];
            st.w[a * 4 + b] = w;
            st.w2 += w * w;
        }
    LogGridIndex(x, y, s, t, st.i, st.j);
    return st;
}

double aci_MbaLattice::Evaluate(double x, double y) const {
    const Stencil st = StencilAt(x, y);
    double v = 0.0;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) v += st.w[a * 4 + b] * Coefficient(st.i + a + 1, st.j + b + 1);
    return v;
}

void aci_MbaLattice::Refine() {
    const int mu = m_nu - 3, mv = m_nv - 3;
    const int nu2 = 2 * mu + 3, nv2 = 2 * mv + 3;
    std::vector<double> g(static_cast<std::size_t>(nu2) * nv2, 0.0);
    // f and g take lattice indices (array index = lattice index + 1).
    auto f = [&](int i, int j) { return m_coef[static_cast<std::size_t>(i + 1) * m_nu + (j + 1)]; };
    auto put = [&](int i, int j, double v) { g[static_cast<std::size_t>(i + 1) * nu2 + (j + 1)] = v; };
    // In each formula the weights add up to the divisor, for example 4 + 6 * 4 + 36 = 64, so a
    // constant lattice stays constant.
    for (int i = -1; i <= mu; ++i)
        for (int j = -1; j <= mv; ++j) {
            // An old index yields one even and one odd new index. For i = -1 the even one would be
            // -2, below the first lattice index, and f(i - 1) would read before the array, so only
            // the odd one is made.
            if (i >= 0 && j >= 0)
                put(2 * i, 2 * j,
                    (f(i - 1, j - 1) + f(i - 1, j + 1) + f(i + 1, j - 1) + f(i + 1, j + 1) +
                     6.0 * (f(i - 1, j) + f(i, j - 1) + f(i, j + 1) + f(i + 1, j)) + 36.0 * f(i, j)) /
                        64.0);
            if (i >= 0)
                put(2 * i, 2 * j + 1,
                    (f(i - 1, j) + f(i - 1, j + 1) + f(i + 1, j) + f(i + 1, j + 1) + 6.0 * (f(i, j) + f(i, j + 1))) /
                        16.0);
            if (j >= 0)
                put(2 * i + 1, 2 * j,
                    (f(i, j - 1) + f(i, j + 1) + f(i + 1, j - 1) + f(i + 1, j + 1) + 6.0 * (f(i, j) + f(i + 1, j))) /
                        16.0);
            put(2 * i + 1, 2 * j + 1, (f(i, j) + f(i, j + 1) + f(i + 1, j) + f(i + 1, j + 1)) / 4.0);
        }
    m_nu = nu2;
    m_nv = nv2;
    m_coef.swap(g);
    // The old net no longer fits the new size; MakeControlPoints has to run again before it is
    // read.
    m_ctrl.clear();
}

void aci_MbaLattice::MakeControlPoints() {
    m_knotsU.Clear();
    m_knotsV.Clear();
    for (int r = 0; r < m_nu + 4; ++r) m_knotsU.Append(static_cast<double>(r - 3));
    for (int r = 0; r < m_nv + 4; ++r) m_knotsV.Append(static_cast<double>(r - 3));
    const double hu = 1.0 / (m_nu - 3), hv = 1.0 / (m_nv - 3);
    m_ctrl.assign(static_cast<std::size_t>(m_nu) * m_nv * 3, 0.0);
    for (int i = 0; i < m_nu; ++i)
        for (int j = 0; j < m_nv; ++j) {
            double* p = &m_ctrl[(static_cast<std::size_t>(i) * m_nu + j) * 3];
            // (i - 1) is the mean of the coefficient's three inner knots i - 2, i - 1 and i, which
            // makes x linear in the parameter. At size 5, hu is 1/2 and x runs from -0.5 to 1.5,
            // so the outer rows lie beyond the unit square.
            p[0] = (i - 1) * hu;
            p[1] = (j - 1) * hv;
            p[2] = Coefficient(i, j);
        }
}

// ---------------------------------------------------------------------------------------------
aci_MbaApproximation::aci_MbaApproximation(int pointCount, double* points, int levels)
    : m_levels(levels),
      m_count(points ? std::max(pointCount, 0) : 0),
      m_error(-1.0),
      m_levelsRun(0),
      m_lattice(new aci_MbaLattice(4, 4)),
      m_points(points) {}

aci_MbaApproximation::~aci_MbaApproximation() { delete m_lattice; }

// For one point, the smallest coefficients that reproduce its height are w z / w2, since the sum
// of w (w z / w2) is z. Where several points share a coefficient, their proposals are averaged
// with weight w squared, so the fit is then only approximate and the remainder goes to the next
// level.
void aci_MbaApproximation::ApproximateLevel() {
    const std::size_t size = static_cast<std::size_t>(m_lattice->SizeU()) * m_lattice->SizeV();
    const int nu = m_lattice->SizeU();
    std::vector<double> num(size, 0.0), den(size, 0.0), inc(size, 0.0);
    std::vector<aci_MbaLattice::Stencil> stencils(static_cast<std::size_t>(m_count));
    for (int p = 0; p < m_count; ++p) {
        const double* pt = m_points + 3 * p;
        // Kept for the second pass, which can reuse them because x and y change only in Run,
        // between levels.
        const aci_MbaLattice::Stencil& st = stencils[p] = m_lattice->StencilAt(pt[0], pt[1]);
        if (st.w2 <= 0.0) continue;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                const double w = st.w[a * 4 + b];
                const double phi = w * pt[2] / st.w2;
                const std::size_t k = static_cast<std::size_t>(st.i + a + 1) * nu + (st.j + b + 1);
                num[k] += w * w * phi;
                den[k] += w * w;
            }
    }
    // A coefficient that no point reaches gets increment 0 and keeps what the coarser levels gave
    // it.
    for (std::size_t k = 0; k < size; ++k) inc[k] = den[k] != 0.0 ? num[k] / den[k] : 0.0;
    m_lattice->Add(inc);
    double error = 0.0;
    for (int p = 0; p < m_count; ++p) {
        const aci_MbaLattice::Stencil& st = stencils[p];
        double v = 0.0;
        // Evaluates the increment, not the whole lattice: z already has the earlier levels taken
        // off, and they would be subtracted twice.
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                v += st.w[a * 4 + b] * inc[static_cast<std::size_t>(st.i + a + 1) * nu + (st.j + b + 1)];
        m_points[3 * p + 2] -= v;
        error = std::max(error, std::fabs(m_points[3 * p + 2]));
    }
    m_error = error;
}

int aci_MbaApproximation::Run(double tolerance) {
    aci_DebugPrint("Using MBA to create surface\n");
    const cax_WipMilestoneFunc milestone = aci_GetWipMilestone();
    for (int k = 1; k <= m_levels; ++k) {
        if (DebugFiles()) {
            const std::string z = "Zvalues" + std::to_string(k) + ".txt";
            if (FILE* f = std::fopen(z.c_str(), "a")) {
                for (int p = 0; p < m_count; ++p) std::fprintf(f, "%f\n", m_points[3 * p + 2]);
                std::fclose(f);
            }
            const std::string v = "VerifyRefinement" + std::to_string(k) + ".txt";
            if (FILE* f = std::fopen(v.c_str(), "a")) {
                std::fprintf(f, "\n");
                for (int p = 0; p < m_count; ++p)
                    std::fprintf(f, "%f ", m_lattice->Evaluate(m_points[3 * p], m_points[3 * p + 1]));
                std::fclose(f);
            }
        }
        ApproximateLevel();
        m_levelsRun = k;
        if (milestone) {
            // The callback gets the address of a copy, so writing through it cannot disturb the
            // loop counter.
            int level = k;
            milestone(9, &level);
        }
        if (aci_GetDebugFlag() >= 1) {
            std::printf(" iteration, error : %d -- %f\n", k - 1, m_error);
        }
        // Leaving before Refine keeps the lattice at the size last fitted. Without points the
        // error is 0, so any tolerance from 0 up ends the run at level 1.
        if (tolerance >= m_error || k == m_levels) break;
        m_lattice->Refine();
        for (int p = 0; p < m_count; ++p) {
            // By level 3 the lattice spans [0, 4] and an original x of 0.3 has become 1.2, which
            // is cell 1 with fraction 0.2.
            m_points[3 * p] *= 2.0;
            m_points[3 * p + 1] *= 2.0;
        }
        if (DebugFiles()) {
            if (FILE* f = std::fopen("VerifyRefinement.txt", "a")) {
                std::fprintf(f, "\n");
                for (int p = 0; p < m_count; ++p)
                    std::fprintf(f, "%f ", m_lattice->Evaluate(m_points[3 * p], m_points[3 * p + 1]));
                std::fclose(f);
            }
        }
    }
    m_lattice->MakeControlPoints();
    if (milestone) milestone(0, nullptr);
    return 0;
}
