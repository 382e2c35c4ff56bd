/*
 * Finds which control points of a net may move and then smooths the net around one knot at a time.
 * The first class walks the boundary polygon over an even grid of cells, marks the cells it
 * crosses and fills each row outside the marks. The second takes that status list, gives every
 * interior knot a roughness value, and in each pass rebuilds the nine points around the roughest
 * free knot. Two copies of the net are kept: a step is computed from the committed one into the
 * working one, and copied back only if the run goes on. With the debug flag at 2 or more, text
 * files record the progress.
 */
#include "aci/impl/aci_SplineSurfFairer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aci/impl/aci_InterfaceState.h"

namespace {

bool DebugFiles() { return aci_GetDebugFlag() >= 2; }

int Sign(int v) { return (v > 0) - (v < 0); }

// Fourth difference across u times the cubic B-spline values at a knot along v (rows u, columns v).
constexpr double kT1[5][3] = {{-1.0 / 6, -2.0 / 3, -1.0 / 6},
                              {2.0 / 3, 8.0 / 3, 2.0 / 3},
                              {-1.0, -4.0, -1.0},
                              {2.0 / 3, 8.0 / 3, 2.0 / 3},
                              {-1.0 / 6, -2.0 / 3, -1.0 / 6}};
// The transpose of kT1, for the other direction. The five weights across the knot line sum to zero
// (-1/6 + 2/3 - 1 + 2/3 - 1/6), so a constant net gives a jump of 0.
constexpr double kT2[3][5] = {{-1.0 / 6, 2.0 / 3, -1.0, 2.0 / 3, -1.0 / 6},
                              {-2.0 / 3, 8.0 / 3, -4.0, 8.0 / 3, -2.0 / 3},
                              {-1.0 / 6, 2.0 / 3, -1.0, 2.0 / 3, -1.0 / 6}};

// The block update, in units of 1/8140: outputs 0 .. 8 from q0 .. q10.
constexpr int kBlock[9][11] = {
    {3982, -110, -88, -110, 528, -110, -88, -110, -88, 22, 22},
    {-110, 2915, -110, 880, 660, 880, -110, -1155, -110, -65, 120},
    {-88, -110, 3982, -110, 528, -110, -88, -110, -88, 22, 22},
    {-110, 880, -110, 2915, 660, -1155, -110, 880, -110, 120, -65},
    {528, 660, 528, 660, 902, 660, 528, 660, 528, -132, -132},
    {-110, 880, -110, -1155, 660, 2915, -110, 880, -110, 120, -65},
    {-88, -110, -88, -110, 528, -110, 3982, -110, -88, 22, 22},
    {-110, -1155, -110, 880, 660, 880, -110, 2915, -110, -65, 120},
    {-88, -110, -88, -110, 528, -110, -88, -110, 3982, 22, 22}};

// The fairing logs, open for the life of one fairer.
FILE* g_iterLog = nullptr;
// Both logs are shared by all fairers: constructing another one in debug mode closes and reopens
// them, and any destructor closes them.
FILE* g_worstLog = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
struct aci_CtrlPtsInOutCalc::Grid {
    // Origin and cell size of an even grid laid between the first and last net points; a follows x
    // and b follows y.
    double x0, y0, dx, dy;
    int nu, nv;
    // The cell of the point, truncated toward zero and kept inside the net.
    void Cell(double x, double y, int& a, int& b) const {
        const double fa = dx != 0.0 ? (x - x0) / dx : 0.0;
        const double fb = dy != 0.0 ? (y - y0) / dy : 0.0;
        // The inner clamp comes before the cast because converting a double beyond the int range
        // is undefined. The outer one stops at nu - 2, the last cell that still has a corner at a
        // + 1.
        a = std::clamp(static_cast<int>(std::clamp(fa, -1e9, 1e9)), 0, nu - 2);
        b = std::clamp(static_cast<int>(std::clamp(fb, -1e9, 1e9)), 0, nv - 2);
    }
};

aci_CtrlPtsInOutCalc::aci_CtrlPtsInOutCalc(int nu, int nv, const SPAposition* net, int boundaryCount,
                                           const double* boundaryPoints)
    : m_nu(nu), m_nv(nv), m_net(net), m_boundaryCount(boundaryCount), m_boundary(boundaryPoints) {}

aci_CtrlPtsInOutCalc::~aci_CtrlPtsInOutCalc() = default;

// Marks the four corner points of the cell, so a must be at most nu - 2 and b at most nv - 2, as
// Cell and SegmentMeetsCell ensure.
void aci_CtrlPtsInOutCalc::MarkCell(aci_DynArray<int>& status, int a, int b) const {
    status.Set(a * m_nv + b, 1);
    status.Set(a * m_nv + b + 1, 1);
    status.Set((a + 1) * m_nv + b, 1);
    status.Set((a + 1) * m_nv + b + 1, 1);
}

// Clips the segment against the box spanned by two opposite corners of the cell, using outcodes.
// For the box 0..1 by 0..1 and a segment from (-1, 0.5) to (2, 0.5), the codes are 1 and 2, which
// share no bit; the first end moves to (0, 0.5), its code becomes 0 and the answer is true.
bool aci_CtrlPtsInOutCalc::SegmentMeetsCell(int a, int b, double x0, double y0, double x1, double y1) const {
    if (a < 0 || b < 0 || a > m_nu - 2 || b > m_nv - 2) return false;
    const SPAposition& lo = m_net[a * m_nv + b];
    const SPAposition& hi = m_net[(a + 1) * m_nv + b + 1];
    const double xmin = std::min(lo.x(), hi.x()), xmax = std::max(lo.x(), hi.x());
    const double ymin = std::min(lo.y(), hi.y()), ymax = std::max(lo.y(), hi.y());
    auto code = [&](double x, double y) {
        int c = 0;
        if (x < xmin) c |= 1;
        else if (x > xmax) c |= 2;
        if (y > ymax) c |= 4;
        else if (y < ymin) c |= 8;
        return c;
    };
    for (int guard = 0; guard < 16; ++guard) {
        const int c0 = code(x0, y0), c1 = code(x1, y1);
        if (c0 == 0 || c1 == 0) return true;
        // A shared bit puts both ends beyond the same side. Passing this test also means that the
        // far end is not beyond the side used below, so the divisors there are not zero.
        if (c0 & c1) return false;
        // Move the first end onto the side its outcode names: bottom, top, right, left.
        if (c0 & 8) {
            x0 += (x1 - x0) * (ymin - y0) / (y1 - y0);
            y0 = ymin;
        } else if (c0 & 4) {
            x0 += (x1 - x0) * (ymax - y0) / (y1 - y0);
            y0 = ymax;
        } else if (c0 & 2) {
            y0 += (y1 - y0) * (xmax - x0) / (x1 - x0);
            x0 = xmax;
        } else {
            y0 += (y1 - y0) * (xmin - x0) / (x1 - x0);
            x0 = xmin;
        }
    }
    // Running out of rounds counts as a miss.
    return false;
}

// Marks both end cells first, so they are fixed even when the walk stops early. Each step then
// tries the neighbour in b, the diagonal one and the neighbour in a, in that order, and takes the
// first that the segment meets.
void aci_CtrlPtsInOutCalc::WalkSegment(aci_DynArray<int>& status, const Grid& g, double x0, double y0, double x1,
                                       double y1) const {
    int a, b, ea, eb;
    g.Cell(x0, y0, a, b);
    g.Cell(x1, y1, ea, eb);
    MarkCell(status, a, b);
    MarkCell(status, ea, eb);
    const int sa = Sign(ea - a), sb = Sign(eb - b);
    // Every step moves toward the end cell; the guard only stops a walk on degenerate input.
    for (int steps = 0; (a != ea || b != eb) && steps < 2 * (m_nu + m_nv); ++steps) {
        if (sb != 0 && SegmentMeetsCell(a, b + sb, x0, y0, x1, y1)) {
            b += sb;
        } else if (sa == 0) {
            // The ends share the same a, so once the b step fails there is no other direction to
            // try.
            return;
        } else if (sb != 0 && SegmentMeetsCell(a + sa, b + sb, x0, y0, x1, y1)) {
            a += sa;
            b += sb;
        } else if (SegmentMeetsCell(a + sa, b, x0, y0, x1, y1)) {
            a += sa;
        } else {
            return;
        }
        MarkCell(status, a, b);
    }
}

void aci_CtrlPtsInOutCalc::Compute(aci_DynArray<int>& status) const {
    status.Clear();
    if (m_nu <= 0 || m_nv <= 0) return;
    for (int k = 0; k < m_nu * m_nv; ++k) status.Append(0);
    // Without a usable net or boundary nothing gets marked, and the row fill below then fixes
    // every point.
    if (m_nu >= 2 && m_nv >= 2 && m_net && m_boundary && m_boundaryCount > 0) {
        Grid g;
        g.nu = m_nu;
        g.nv = m_nv;
        g.x0 = m_net[0].x();
        g.y0 = m_net[0].y();
        const SPAposition& last = m_net[(m_nu - 1) * m_nv + (m_nv - 1)];
        // Assumes the net points are evenly spaced between these two corners; the cells found by
        // the walk depend on it, while the clipping uses the real points.
        g.dx = (last.x() - g.x0) / (m_nu - 1);
        g.dy = (last.y() - g.y0) / (m_nv - 1);
        for (int k = 0; k < m_boundaryCount; ++k) {
            // The modulo joins the last point to the first. A single point becomes a segment onto
            // itself and marks just its own cell.
            const int e = (k + 1) % m_boundaryCount;
            WalkSegment(status, g, m_boundary[3 * k], m_boundary[3 * k + 1], m_boundary[3 * e],
                        m_boundary[3 * e + 1]);
        }
    }
    // Row fill: only what lies strictly between a row's first and last boundary cell stays free.
    for (int a = 0; a < m_nu; ++a) {
        int first = -1, lastMarked = -1;
        for (int b = 0; b < m_nv; ++b) {
            if (status.At(a * m_nv + b) == 1) {
                if (first < 0) first = b;
                lastMarked = b;
            }
        }
        for (int b = 0; b < m_nv; ++b) {
            // In a row of 8 with marks at 2, 3 and 6, the points 0 to 2 and 6 to 7 become fixed, 3
            // keeps its mark, and only 4 and 5 stay free.
            if (first < 0 || b <= first || b >= lastMarked) status.Set(a * m_nv + b, 1);
        }
    }
    // The picture has one text line per b, with a dot for each fixed point.
    if (DebugFiles()) {
        if (FILE* f = std::fopen("ctrl_pts_status.txt", "w")) {
            for (int b = 0; b < m_nv; ++b) {
                for (int a = 0; a < m_nu; ++a) std::fprintf(f, "%c", status.At(a * m_nv + b) == 1 ? '.' : ' ');
                std::fprintf(f, "\n");
            }
            std::fclose(f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
aci_SplineSurfFairer::aci_SplineSurfFairer(int nu, int nv, const SPAposition* net, const aci_DynArray<double>& knotsU,
                                           const aci_DynArray<double>& knotsV, const aci_DynArray<int>& status,
                                           unsigned iterationLimit)
    : m_nu(nu),
      m_nv(nv),
      m_status(status),
      m_nku(static_cast<unsigned>(knotsU.Count())),
      m_nkv(static_cast<unsigned>(knotsV.Count())),
      m_scratch{},
      m_e0(0.0),
      m_e(0.0),
      m_limit(iterationLimit),
      m_iterations(0) {
    // A missing net leaves the copy empty, and CheckInput then fails on its size.
    if (nu > 0 && nv > 0 && net) m_committed.assign(net, net + static_cast<std::size_t>(nu) * nv);
    if (DebugFiles()) {
        if (g_iterLog) std::fclose(g_iterLog);
        if (g_worstLog) std::fclose(g_worstLog);
        g_iterLog = std::fopen("iter_fair.txt", "w");
        g_worstLog = std::fopen("iter_worst_knot_pt.txt", "w");
        WriteNet("first_points.txt", m_committed);
    }
}

aci_SplineSurfFairer::~aci_SplineSurfFairer() {
    if (g_iterLog) std::fclose(g_iterLog);
    if (g_worstLog) std::fclose(g_worstLog);
    g_iterLog = nullptr;
    g_worstLog = nullptr;
}

// Also compares the sizes of the net copy and the status list, since the loops in Fair index both
// without further checks. Five points need 9 knots and give exactly one interior knot.
int aci_SplineSurfFairer::CheckInput() const {
    const bool ok = m_nu > 0 && m_nv > 0 && m_nku == static_cast<unsigned>(m_nu) + 4 &&
                    m_nkv == static_cast<unsigned>(m_nv) + 4 && m_nku > 8 && m_nkv > 8 &&
                    m_committed.size() == static_cast<std::size_t>(m_nu) * m_nv &&
                    m_status.Count() == m_nu * m_nv;
    return ok ? 0 : 1;
}

// Reads rows i - 4 to i and columns j - 4 to j, so i and j must be interior knot indices: i at
// least 4 and at most nu - 1, likewise for j. The result is the sum of squared jumps over x, y and
// z in both directions, so it is never negative.
double aci_SplineSurfFairer::LocalValueOf(const std::vector<SPAposition>& net, int i, int j) const {
    double du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            const SPAposition& p = At(net, i - 4 + r, j - 3 + c);
            for (int k = 0; k < 3; ++k) du[k] += kT1[r][c] * p[k];
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            const SPAposition& p = At(net, i - 3 + r, j - 4 + c);
            for (int k = 0; k < 3; ++k) dv[k] += kT2[r][c] * p[k];
        }
    double v = 0.0;
    for (int k = 0; k < 3; ++k) v += du[k] * du[k] + dv[k] * dv[k];
    return v;
}

// Gives 0 for a knot that is not interior, and also before Fair has filled the table; KnotStatus
// answers -1 in those cases.
double aci_SplineSurfFairer::LocalValue(int i, int j) const {
    if (i < 4 || j < 4 || i > static_cast<int>(m_nku) - 5 || j > static_cast<int>(m_nkv) - 5) return 0.0;
    const int k = InteriorIndex(i, j);
    return k < static_cast<int>(m_local.size()) ? m_local[k] : 0.0;
}

int aci_SplineSurfFairer::KnotStatus(int i, int j) const {
    if (i < 4 || j < 4 || i > static_cast<int>(m_nku) - 5 || j > static_cast<int>(m_nkv) - 5) return -1;
    const int k = InteriorIndex(i, j);
    return k < static_cast<int>(m_knotStatus.size()) ? m_knotStatus[k] : -1;
}

// Computes all nine new points from the committed net and writes them to the working net, so no
// result feeds into another within one step. Each coordinate is handled by itself.
void aci_SplineSurfFairer::BlockUpdate(int i, int j) {
    for (int k = 0; k < 3; ++k) {
        double q[11];
        int n = 0;
        // The order fixes the meaning of the table columns: q0 is P(i - 3, j - 1), q4 the middle
        // point P(i - 2, j - 2) and q8 P(i - 1, j - 3). The output loop below runs the same way,
        // so that row n belongs to the same point as q[n].
        for (int c = j - 1; c >= j - 3; --c)
            for (int r = i - 3; r <= i - 1; ++r) q[n++] = 2.0 * At(m_committed, r, c)[k];
        // q9 gathers the points just outside the block in rows i - 4 and i, q10 those in columns j
        // - 4 and j, each side weighted 1, 4, 1.
        q[9] = At(m_committed, i - 4, j - 3)[k] + 4.0 * At(m_committed, i - 4, j - 2)[k] +
               At(m_committed, i - 4, j - 1)[k] + At(m_committed, i, j - 3)[k] + 4.0 * At(m_committed, i, j - 2)[k] +
               At(m_committed, i, j - 1)[k];
        q[10] = At(m_committed, i - 3, j - 4)[k] + 4.0 * At(m_committed, i - 2, j - 4)[k] +
                At(m_committed, i - 1, j - 4)[k] + At(m_committed, i - 3, j)[k] + 4.0 * At(m_committed, i - 2, j)[k] +
                At(m_committed, i - 1, j)[k];
        n = 0;
        for (int c = j - 1; c >= j - 3; --c)
            for (int r = i - 3; r <= i - 1; ++r, ++n) {
                double s = 0.0;
                for (int m = 0; m < 11; ++m) s += kBlock[n][m] * q[m];
                // The weights keep a constant net in place: for all points equal to p, q0 to q8
                // are 2p and q9 and q10 are 12p. The first row gives 3806 * 2 + 44 * 12 = 8140, so
                // the new point is p again.
                m_working[r * m_nv + c][k] = s / 8140.0;
            }
    }
}

int aci_SplineSurfFairer::Fair() {
    // Copied before the check, so that the working net holds the input even when the check fails
    // or no step is run. The return value is 0 in both cases.
    m_working = m_committed;
    if (CheckInput() != 0) return 0;
    // Interior knots each way: 7 control points have 11 knots, of which 3 are interior.
    const int ni = static_cast<int>(m_nku) - 8, nj = static_cast<int>(m_nkv) - 8;
    m_knotStatus.assign(static_cast<std::size_t>(ni) * nj, 0);
    m_local.assign(static_cast<std::size_t>(ni) * nj, 0.0);
    m_e0 = 0.0;
    for (int i = 4; i < 4 + ni; ++i)
        for (int j = 4; j < 4 + nj; ++j) {
            // The nine points tested are the very ones BlockUpdate would replace. One fixed point
            // is enough to rule the knot out, which is what keeps fixed points from moving.
            int fixed = 0;
            for (int r = i - 3; r <= i - 1 && !fixed; ++r)
                for (int c = j - 3; c <= j - 1 && !fixed; ++c)
                    if (m_status.At(r * m_nv + c) == 1) fixed = 1;
            m_knotStatus[InteriorIndex(i, j)] = fixed;
            m_local[InteriorIndex(i, j)] = LocalValueOf(m_committed, i, j);
            m_e0 += m_local[InteriorIndex(i, j)];
        }
    m_e = m_e0;
    if (DebugFiles()) {
        WriteKnotPictures();
        WriteLocalValues("first_local_fair_val.txt");
        if (g_iterLog) std::fprintf(g_iterLog, "%d, %f\n", 0, m_e0);
    }
    for (unsigned counter = 1; counter <= m_limit; ++counter) {
        int wi = -1, wj = -1;
        double worst = 0.0;
        for (int i = 4; i < 4 + ni; ++i)
            for (int j = 4; j < 4 + nj; ++j) {
                const int k = InteriorIndex(i, j);
                // The strict comparison leaves out knots with value 0 and, on equal values, keeps
                // the one met first. When nothing qualifies, wi stays -1 and the run ends.
                if (m_knotStatus[k] != 1 && m_local[k] > worst) {
                    worst = m_local[k];
                    wi = i;
                    wj = j;
                }
            }
        if (wi < 0) break;
        if (g_worstLog) std::fprintf(g_worstLog, "%u, %d, %d\n", counter, wi, wj);
        BlockUpdate(wi, wj);
        m_iterations = counter;
        // The step changed rows wi - 3 to wi - 1, and a knot reads rows i - 4 to i, so only knots
        // from wi - 3 to wi + 3 can see the change; the same holds for columns. That is the 7 x 7
        // size of m_scratch.
        for (int i = wi - 3; i <= wi + 3; ++i)
            for (int j = wj - 3; j <= wj + 3; ++j) {
                if (i < 4 || j < 4 || i >= 4 + ni || j >= 4 + nj) continue;
                const double v = LocalValueOf(m_working, i, j);
                m_scratch[i - wi + 3][j - wj + 3] = v;
                // Only the differences are added, which saves summing over all knots in each pass.
                // m_local must still hold the old values here, so the new ones wait in m_scratch.
                m_e += v - m_local[InteriorIndex(i, j)];
            }
        if (g_iterLog) std::fprintf(g_iterLog, "%u, %f\n", counter, m_e);
        const double ratio = m_e0 > 0.0 ? m_e / m_e0 : 0.0;
        // With a first total of 200, the run stops below 10 or above 210. Leaving here skips the
        // copying below: the last step stays in m_working and m_e, while m_committed and m_local
        // still describe the net before it.
        if (ratio < 0.05 || ratio > 1.05) break;
        for (int i = wi - 3; i <= wi + 3; ++i)
            for (int j = wj - 3; j <= wj + 3; ++j) {
                if (i < 4 || j < 4 || i >= 4 + ni || j >= 4 + nj) continue;
                m_local[InteriorIndex(i, j)] = m_scratch[i - wi + 3][j - wj + 3];
            }
        // Only the nine replaced points differ between the two nets, so copying them makes both
        // equal again for the next pass.
        for (int r = wi - 3; r <= wi - 1; ++r)
            for (int c = wj - 3; c <= wj - 1; ++c) m_committed[r * m_nv + c] = m_working[r * m_nv + c];
    }
    if (DebugFiles()) {
        WriteLocalValues("last_local_fair_val.txt");
        WriteNet("last_points.txt", m_working);
    }
    return 0;
}

// Each line starts with the flat index, i * nv + j. A file that can't be opened is skipped
// silently, here and in the other writers.
void aci_SplineSurfFairer::WriteNet(const char* name, const std::vector<SPAposition>& net) const {
    FILE* f = std::fopen(name, "w");
    if (!f) return;
    for (std::size_t k = 0; k < net.size(); ++k)
        std::fprintf(f, "%d %f %f %f\n", static_cast<int>(k), net[k].x(), net[k].y(), net[k].z());
    std::fclose(f);
}

// Needs the table that Fair fills, so it can't be called before that.
void aci_SplineSurfFairer::WriteLocalValues(const char* name) const {
    FILE* f = std::fopen(name, "w");
    if (!f) return;
    for (int i = 4; i <= static_cast<int>(m_nku) - 5; ++i)
        for (int j = 4; j <= static_cast<int>(m_nkv) - 5; ++j)
            std::fprintf(f, "knot(%d, %d): %f\n", i, j, m_local[InteriorIndex(i, j)]);
    std::fclose(f);
}

void aci_SplineSurfFairer::WriteKnotPictures() const {
    if (FILE* f = std::fopen("knot_pts_status.txt", "w")) {
        for (int j = 4; j <= static_cast<int>(m_nkv) - 5; ++j) {
            for (int i = 4; i <= static_cast<int>(m_nku) - 5; ++i)
                std::fprintf(f, "%c", m_knotStatus[InteriorIndex(i, j)] == 1 ? '.' : ' ');
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
    if (FILE* f = std::fopen("allknots.txt", "w")) {
        const int total = m_nu * m_nv;
        for (int j = 0; j < static_cast<int>(m_nkv); ++j) {
            for (int i = 0; i < static_cast<int>(m_nku); ++i) {
                bool marked = false;
                for (int r = i - 3; r <= i - 1 && !marked; ++r)
                    for (int c = j - 3; c <= j - 1 && !marked; ++c) {
                        const int idx = r * m_nv + c;
                        // The range test stands before At, so an index outside the array counts as
                        // marked and is never looked up. Outer knots need this because r or c can
                        // be negative or too large there.
                        marked = idx < 0 || idx >= total || m_status.At(idx) == 1;
                    }
                std::fprintf(f, "%c", marked ? '.' : ' ');
            }
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
}
