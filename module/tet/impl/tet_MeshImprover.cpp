#include "tet/impl/tet_MeshImprover.h"

#include "tet/impl/tet_MeshFlipper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

namespace {

// The least fall in a node's summed shortfall below the target that a move must make when the
// worst round the node stays as it is: far below what matters to a tetrahedron, far above the
// float store's rounding, so that the passes end.
constexpr double kReliefGain = 1e-3;

// The length of the edge ab.
double EdgeLength(const double* a, const double* b) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) d2 += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(d2);
}

// The scaled Jacobian of the tetrahedron p with its edge lengths given (length[a][b] for a != b).
// The smallest of sqrt(2) det over the corners' products is one division: a correctly rounded
// quotient of a fixed numerator falls as its divisor grows, so for det >= 0 the largest product
// gives the smallest, and for det < 0 the smallest one does, to the last bit.
// Six times the signed volume of the tetrahedron p: the determinant of its edges from p[0].
double Determinant(const double* const p[4]) {
    double e1[3], e2[3], e3[3];
    for (int c = 0; c < 3; ++c) {
        e1[c] = p[1][c] - p[0][c];
        e2[c] = p[2][c] - p[0][c];
        e3[c] = p[3][c] - p[0][c];
    }
    return e1[0] * (e2[1] * e3[2] - e2[2] * e3[1]) - e1[1] * (e2[0] * e3[2] - e2[2] * e3[0]) +
           e1[2] * (e2[0] * e3[1] - e2[1] * e3[0]);
}

double ScaledJacobianOf(const double* const p[4], const double length[4][4], double det) {
    const double numerator = std::sqrt(2.0) * det;
    // Every corner's product positive (all but degenerate tetrahedra): the largest or the
    // smallest of four, the same whichever way they are compared.
    const double p0 = length[0][1] * length[0][2] * length[0][3], p1 = length[1][0] * length[1][2] * length[1][3],
                 p2 = length[2][0] * length[2][1] * length[2][3], p3 = length[3][0] * length[3][1] * length[3][2];
    if (p0 > 0.0 && p1 > 0.0 && p2 > 0.0 && p3 > 0.0 && !std::isnan(numerator)) {
        const double divisor = numerator >= 0.0 ? std::max(std::max(p0, p1), std::max(p2, p3))
                                                : std::min(std::min(p0, p1), std::min(p2, p3));
        return std::clamp(numerator / divisor, -1.0, 1.0);
    }
    double largest = 0.0, smallest = 0.0;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        double product = 1.0;
        for (int j = 0; j < 4; ++j)
            if (j != k) product *= length[k][j];
        if (!(product > 0.0)) continue;
        largest = any ? std::max(largest, product) : product;
        smallest = any ? std::min(smallest, product) : product;
        any = true;
    }
    if (!any || std::isnan(numerator)) return 0.0;
    return std::clamp(numerator / (numerator >= 0.0 ? largest : smallest), -1.0, 1.0);
}

// Where a node's tetrahedra are: CSR arrays over the nodes (the flips' memory keeps them).
struct NodeTets {
    const std::vector<int>& start;
    const std::vector<int>& list;
};

// The coordinates a float store keeps of p: a move is judged where it will really stand.
void Round(double* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<double>(static_cast<float>(p[c]));
}

// The search round one node: its tetrahedra with their other corners and the lengths of the
// edges away from the node kept, so that a trial position costs only the node's own edges.
class NodeSearch {
    struct Around {
        double corner[4][3];
        double length[4][4];
        int slot = 0;  // the node's corner
        double detSlope = 0.0;  // the length of the determinant's gradient in the node's place
    };

public:
    // What the searches round one node after another keep (the room of their tetrahedra), so
    // that each search allocates nothing.
    struct Room {
        std::vector<Around> around;
        std::vector<int> near;
        std::vector<double> low;
    };

    // shortcuts: KeepNear keeps only the tetrahedra that may hold the smallest value.
    NodeSearch(const std::vector<float>& xyz, const std::vector<int>& tets, const NodeTets& around, int node,
               bool shortcuts, Room& room)
        : m_Xyz(xyz), m_Tets(tets), m_Node(node), m_Shortcuts(shortcuts),
          m_Begin(around.list.data() + around.start[static_cast<std::size_t>(node)]),
          m_End(around.list.data() + around.start[static_cast<std::size_t>(node) + 1]), m_Near(room.near),
          m_Low(room.low) {
        const std::size_t count = static_cast<std::size_t>(m_End - m_Begin);
        if (room.around.size() < count) room.around.resize(count);
        m_Around = std::span<Around>(room.around.data(), count);
        for (std::size_t i = 0; i < m_Around.size(); ++i) {
            Around& a = m_Around[i];
            const int* v = &m_Tets[4 * static_cast<std::size_t>(m_Begin[i])];
            for (int k = 0; k < 4; ++k) {
                if (v[k] == m_Node) a.slot = k;
                for (int c = 0; c < 3; ++c) a.corner[k][c] = m_Xyz[3 * static_cast<std::size_t>(v[k]) + c];
            }
            for (int x = 0; x < 4; ++x)
                for (int y = x + 1; y < 4; ++y)
                    if (x != a.slot && y != a.slot) a.length[x][y] = a.length[y][x] = EdgeLength(a.corner[x], a.corner[y]);
            // The determinant is linear in the node's place, its gradient the normal of the
            // face across from the node, as long as twice that face's area.
            int o[3], n = 0;
            for (int k = 0; k < 4; ++k)
                if (k != a.slot) o[n++] = k;
            double u[3], w[3];
            for (int c = 0; c < 3; ++c) {
                u[c] = a.corner[o[1]][c] - a.corner[o[0]][c];
                w[c] = a.corner[o[2]][c] - a.corner[o[0]][c];
            }
            const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
            a.detSlope = std::sqrt(x * x + y * y + z * z);
        }
    }

    // The smallest scaled Jacobian round the node with it anywhere within delta of p, among the
    // tetrahedra that may hold it: every other one stays above what one of these reaches there.
    // Bounds from p: the determinant moves by at most detSlope x delta, and each product of edge
    // lengths by a factor within (1 -+ delta / shortest edge at the node)^3; with a margin far
    // above the rounding, so that the smallest found among them is the smallest of all, to the
    // bit. A tetrahedron with an edge shorter than twice delta, or a degenerate one, is always kept.
    void KeepNear(const double* p, double delta) const {
        m_Near.clear();
        if (!m_Shortcuts) {
            for (std::size_t i = 0; i < m_Around.size(); ++i) m_Near.push_back(static_cast<int>(i));
            return;
        }
        m_Low.resize(m_Around.size());
        constexpr double kMargin = 1e-9;
        double least = 2.0;  // the least upper bound
        for (std::size_t i = 0; i < m_Around.size(); ++i) {
            const Around& a = m_Around[i];
            double low = -2.0, high = 2.0;
            Bounds(a, p, delta, low, high);
            m_Low[i] = low;
            least = std::min(least, high);
        }
        for (std::size_t i = 0; i < m_Around.size(); ++i)
            if (!(m_Low[i] > least + kMargin)) m_Near.push_back(static_cast<int>(i));
    }

    // Worst(p) over the tetrahedra KeepNear kept, p within its delta of where it was asked.
    double WorstNear(const double* p) const {
        double worst = 1.0;
        for (int i : m_Near) worst = std::min(worst, Value(m_Around[static_cast<std::size_t>(i)], p));
        return worst;
    }

    // The smallest scaled Jacobian around the node with the node at p.
    double Worst(const double* p) const {
        double worst = 1.0;
        for (const Around& a : m_Around) worst = std::min(worst, Value(a, p));
        return worst;
    }

    // Worst(p) where it is above bound; otherwise some value at most bound (the first tetrahedron
    // found at or below it, the one that held the last such answer tried first).
    double WorstAbove(const double* p, double bound) const {
        double worst = 1.0;
        const std::size_t n = m_Around.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (m_Last + i) % n;
            const double value = Value(m_Around[j], p);
            if (value <= bound) {
                m_Last = j;
                return value;
            }
            worst = std::min(worst, value);
        }
        return worst;
    }

    // The mean distance to the node's neighbours: the scale of the search's steps.
    double Scale(const double* p) const {
        double sum = 0.0;
        int count = 0;
        for (const int* t = m_Begin; t != m_End; ++t)
            for (int k = 0; k < 4; ++k) {
                const int w = m_Tets[4 * static_cast<std::size_t>(*t) + k];
                if (w == m_Node) continue;
                double d2 = 0.0;
                for (int i = 0; i < 3; ++i) {
                    const double d = m_Xyz[3 * static_cast<std::size_t>(w) + i] - p[i];
                    d2 += d * d;
                }
                sum += std::sqrt(d2);
                ++count;
            }
        return count ? sum / count : 0.0;
    }

    // The mean of the neighbours' positions (each counted once a tetrahedron).
    void Centroid(double* out) const {
        out[0] = out[1] = out[2] = 0.0;
        int count = 0;
        for (const int* t = m_Begin; t != m_End; ++t)
            for (int k = 0; k < 4; ++k) {
                const int w = m_Tets[4 * static_cast<std::size_t>(*t) + k];
                if (w == m_Node) continue;
                for (int i = 0; i < 3; ++i) out[i] += m_Xyz[3 * static_cast<std::size_t>(w) + i];
                ++count;
            }
        for (int i = 0; i < 3; ++i) out[i] /= count ? count : 1;
    }

    // The sum over the tetrahedra round the node, with the node at p, of how far each falls
    // short of target (0 for those at or above it); the smallest of them in worst.
    double Shortfall(const double* p, double target, double& worst) const {
        double sum = 0.0;
        worst = 1.0;
        for (const Around& a : m_Around) {
            const double value = Value(a, p);
            worst = std::min(worst, value);
            sum += std::max(0.0, target - value);
        }
        return sum;
    }

    // Where the worst round the node no longer rises (it stands on a short surface side, or is
    // held by another node's poor place), the other poor tetrahedra round it still may: steps
    // down the slope of their summed shortfall below target, each kept only where the worst
    // does not fall and the sum falls by more than gain (so that the passes come to an end).
    // True when p moved.
    bool Relieve(double* p, double target, double gain, int steps) const {
        double worst;
        double sum = Shortfall(p, target, worst);
        if (!(sum > gain)) return false;
        const double scale = Scale(p);
        if (!(scale > 0.0)) return false;
        bool moved = false;
        for (int step = 0; step < steps; ++step) {
            const double h = 1e-4 * scale;
            double g[3], norm = 0.0, ignored;
            for (int i = 0; i < 3; ++i) {
                double a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
                a[i] += h;
                b[i] -= h;
                g[i] = (Shortfall(b, target, ignored) - Shortfall(a, target, ignored)) / (2.0 * h);
                norm += g[i] * g[i];
            }
            norm = std::sqrt(norm);
            if (!(norm > 0.0)) break;
            bool better = false;
            for (double length = 0.25 * scale; length > 1e-3 * scale && !better; length *= 0.5) {
                double q[3];
                for (int i = 0; i < 3; ++i) q[i] = p[i] + length * g[i] / norm;
                Round(q);
                double worstAt;
                const double sumAt = Shortfall(q, target, worstAt);
                if (worstAt >= worst && sumAt < sum - gain) {
                    std::copy(q, q + 3, p);
                    sum = sumAt;
                    better = moved = true;
                }
            }
            if (!better) break;
        }
        return moved;
    }

    // A search from p: the centroid when it is better, then steps up the slope of the worst
    // value (a numerical gradient, then the axes when the gradient finds no rise, as where two
    // tetrahedra are worst at once), each the longest of a halving sequence that raises it.
    // True when p moved; p and worst are then the new position and value.
    bool Search(double* p, double& worst, int steps) const {
        bool moved = false;
        double c[3];
        Centroid(c);
        Round(c);
        const double atCentroid = WorstAbove(c, worst);
        if (atCentroid > worst) {
            std::copy(c, c + 3, p);
            worst = atCentroid;
            moved = true;
        }
        const double scale = Scale(p);
        if (!(scale > 0.0)) return moved;
        for (int step = 0; step < steps; ++step) {
            double directions[7][3] = {};
            const double h = 1e-4 * scale;
            double g[3], norm = 0.0;
            // The gradient's points lie h from p along an axis (to the rounding of p[i] +- h).
            KeepNear(p, h * (1.0 + 1e-6) + 1e-15 * std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}));
            for (int i = 0; i < 3; ++i) {
                double a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
                a[i] += h;
                b[i] -= h;
                g[i] = (WorstNear(a) - WorstNear(b)) / (2.0 * h);
                norm += g[i] * g[i];
            }
            norm = std::sqrt(norm);
            int count = 0;
            if (norm > 0.0) {
                for (int i = 0; i < 3; ++i) directions[count][i] = g[i] / norm;
                ++count;
            }
            for (int i = 0; i < 3; ++i, count += 2) {
                directions[count][i] = 1.0;
                directions[count + 1][i] = -1.0;
            }
            // The gradient's direction over the whole halving sequence first; the axes only
            // stand in for it where it finds no rise, over a shorter one.
            bool better = false;
            for (int d = 0; d < count && !better; ++d) {
                const bool gradient = d == 0 && norm > 0.0;
                const double shortest = (gradient ? 1e-3 : 2e-2) * scale;
                for (double length = 0.25 * scale; length > shortest && !better; length *= 0.5) {
                    double q[3];
                    for (int i = 0; i < 3; ++i) q[i] = p[i] + length * directions[d][i];
                    Round(q);
                    const double value = WorstAbove(q, worst + 1e-9);
                    if (value > worst + 1e-9) {
                        std::copy(q, q + 3, p);
                        worst = value;
                        better = moved = true;
                    }
                }
            }
            if (!better) break;
        }
        return moved;
    }

private:
    // Bounds on the scaled Jacobian of a's tetrahedron with the node anywhere within delta of p
    // (left at -2 and 2 where they cannot be given).
    static void Bounds(const Around& a, const double* p, double delta, double& low, double& high) {
        const double* c[4];
        for (int k = 0; k < 4; ++k) c[k] = k == a.slot ? p : a.corner[k];
        double length[4][4];
        double shortest = 0.0;
        bool first = true;
        for (int x = 0; x < 4; ++x)
            for (int y = x + 1; y < 4; ++y) {
                const bool atNode = x == a.slot || y == a.slot;
                length[x][y] = length[y][x] = atNode ? EdgeLength(c[x], c[y]) : a.length[x][y];
                if (atNode) shortest = first ? length[x][y] : std::min(shortest, length[x][y]);
                if (atNode) first = false;
            }
        if (!(shortest > 2.0 * delta)) return;
        double largest = 0.0, smallest = 0.0;
        for (int k = 0; k < 4; ++k) {
            double product = 1.0;
            for (int j = 0; j < 4; ++j)
                if (j != k) product *= length[k][j];
            if (!(product > 0.0)) return;
            largest = k == 0 ? product : std::max(largest, product);
            smallest = k == 0 ? product : std::min(smallest, product);
        }
        const double det = Determinant(c);
        if (!std::isfinite(det) || !std::isfinite(a.detSlope)) return;
        const double r = delta / shortest, grow = (1.0 + r) * (1.0 + r) * (1.0 + r),
                     shrink = (1.0 - r) * (1.0 - r) * (1.0 - r);
        // The rounding of det: a few units of the last place of its terms' size (the lengths of
        // the edges from corner 0, as measured above: a length is the same either way round).
        const double slack = 1e-12 * (length[0][1] * length[0][2] * length[0][3]);
        const double lowDet = det - a.detSlope * delta - slack, highDet = det + a.detSlope * delta + slack;
        const double root2 = std::sqrt(2.0);
        low = lowDet >= 0.0 ? root2 * lowDet / (largest * grow) : root2 * lowDet / (smallest * shrink);
        high = highDet >= 0.0 ? root2 * highDet / (largest * shrink) : root2 * highDet / (smallest * grow);
        low = std::max(low, -1.0);
        high = std::min(high, 1.0);
    }

    // The scaled Jacobian of the tetrahedron with the node at p.
    static double Value(const Around& a, const double* p) {
        double length[4][4];
        const double* c[4];
        for (int k = 0; k < 4; ++k) c[k] = k == a.slot ? p : a.corner[k];
        for (int x = 0; x < 4; ++x)
            for (int y = x + 1; y < 4; ++y)
                length[x][y] = length[y][x] = x == a.slot || y == a.slot ? EdgeLength(c[x], c[y]) : a.length[x][y];
        return ScaledJacobianOf(c, length, Determinant(c));
    }

    const std::vector<float>& m_Xyz;
    const std::vector<int>& m_Tets;
    int m_Node;
    bool m_Shortcuts;
    const int* m_Begin;
    const int* m_End;
    std::span<Around> m_Around;  // the node's tetrahedra, in the room
    mutable std::size_t m_Last = 0;

    std::vector<int>& m_Near;  // KeepNear's tetrahedra (indices into m_Around)
    std::vector<double>& m_Low;
};

}  // namespace

double tet_MeshImprover::ScaledJacobian(const double* p0, const double* p1, const double* p2, const double* p3) {
    return ScaledJacobian(p0, p1, p2, p3, Determinant(p0, p1, p2, p3));
}

double tet_MeshImprover::Determinant(const double* p0, const double* p1, const double* p2, const double* p3) {
    const double* p[4] = {p0, p1, p2, p3};
    return ::Determinant(p);
}

double tet_MeshImprover::ScaledJacobian(const double* p0, const double* p1, const double* p2, const double* p3,
                                        double determinant) {
    const double* p[4] = {p0, p1, p2, p3};
    double length[4][4];
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) length[a][b] = length[b][a] = EdgeLength(p[a], p[b]);
    return ScaledJacobianOf(p, length, determinant);
}

tet_MeshImprover::Report tet_MeshImprover::Improve(std::vector<float>& xyz, std::vector<int>& tets,
                                                   int fixedNodes) const {
    if (!m_Settings.splits) return Run(xyz, tets, fixedNodes, m_Settings);
    // A split only has to raise the worst round its edge: where the mesh's worst stands on a
    // tetrahedron no change reaches (a thin wall's sliver between held nodes), the splits can
    // leave far more poor tetrahedra than they mend for a worst no better to speak of. The mesh
    // is then improved again from the start without them, and the result with fewer poor
    // tetrahedra kept unless its worst is lower by more than a hundredth of the target.
    std::vector<float> xyzBefore = xyz;
    std::vector<int> tetsBefore = tets;
    const Report split = Run(xyz, tets, fixedNodes, m_Settings);
    if (split.splits == 0 || split.poorAfter <= split.poorBefore) return split;
    Settings unsplit = m_Settings;
    unsplit.splits = false;
    const Report plain = Run(xyzBefore, tetsBefore, fixedNodes, unsplit);
    if (!(plain.poorAfter < split.poorAfter && plain.worstAfter >= split.worstAfter - 0.01 * m_Settings.target))
        return split;
    xyz = std::move(xyzBefore);
    tets = std::move(tetsBefore);
    return plain;
}

tet_MeshImprover::Report tet_MeshImprover::Run(std::vector<float>& xyz, std::vector<int>& tets, int fixedNodes,
                                               const Settings& settings) {
    Report report;
    int nodes = static_cast<int>(xyz.size() / 3);
    if (tets.size() % 4 != 0) return report;
    for (int v : tets)
        if (v < 0 || v >= nodes) return report;
    auto quality = [&](std::size_t t) {
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(tets[4 * t + k]) + i];
        return ScaledJacobian(c[0], c[1], c[2], c[3]);
    };
    // The flips' memory holds the tetrahedra's qualities (q) and what was tried where; a node
    // whose search found nothing is not searched again until something round it changes (a
    // search reads only the tetrahedra round the node and their corners).
    tet_MeshFlipper::Memory memory;
    std::vector<double>& q = memory.quality;
    auto stampAround = [&](const NodeTets& around, int v) {
        ++memory.clock;
        for (int j = around.start[static_cast<std::size_t>(v)]; j < around.start[static_cast<std::size_t>(v) + 1]; ++j)
            for (int k = 0; k < 4; ++k)
                memory.changedAt[static_cast<std::size_t>(tets[4 * static_cast<std::size_t>(around.list[static_cast<std::size_t>(j)]) + k])] =
                    memory.clock;
    };
    auto measure = [&](double& worst, int& poor) {
        q.resize(tets.size() / 4);
        worst = 1.0;
        poor = 0;
        for (std::size_t t = 0; t < q.size(); ++t) {
            q[t] = quality(t);
            worst = std::min(worst, q[t]);
            poor += q[t] < settings.target;
        }
    };
    // With the shortcuts the qualities stand exact from here to the end (each change measures
    // what it makes or moves), so the mesh is measured once before and counted after.
    auto count = [&](double& worst, int& poor) {
        worst = 1.0;
        poor = 0;
        for (const double value : q) {
            worst = std::min(worst, value);
            poor += value < settings.target;
        }
    };
    measure(report.worstBefore, report.poorBefore);
    report.worstAfter = report.worstBefore;
    report.poorAfter = report.poorBefore;
    if (report.poorBefore == 0) return report;

    memory.Start(xyz, tets, true);
    std::vector<char> moved(static_cast<std::size_t>(nodes), 0), listed(static_cast<std::size_t>(nodes), 0);
    std::vector<long> searchedAt;  // by node: when its search (of this phase) last found nothing, or -1
    std::vector<int> free;
    NodeSearch::Room room;
    // The first phase's worst and poor count at the start of each pass (the stall rule's record).
    std::vector<std::pair<double, int>> progress;
    // First the worst is raised (node moves up its slope, flips, splits); then, with relief, the
    // other poor tetrahedra are lifted by moves and flips that keep the worst round each change,
    // so that what the first phase reached stands: it alone decides the mesh's worst.
    for (int phase = 0; phase < (settings.relieve ? 2 : 1); ++phase)
    for (int pass = 0; pass < settings.passes; ++pass) {
        const bool relieving = phase == 1;
        if (pass == 0) searchedAt.assign(static_cast<std::size_t>(nodes), -1);
        bool any = false;
        // The table stands from the last pass where its flips and splits changed nothing.
        if (!memory.tetsListed || memory.tetStart.size() != static_cast<std::size_t>(nodes) + 1) memory.ListTets(nodes, tets);
        const NodeTets around{memory.tetStart, memory.tetList};
        const std::size_t count = q.size();
        free.clear();
        double worstNow = 1.0;
        int poorNow = 0;
        for (std::size_t t = 0; t < count; ++t) {
            worstNow = std::min(worstNow, q[t]);
            if (q[t] >= settings.target) continue;
            ++poorNow;
            for (int k = 0; k < 4; ++k) {
                const int v = tets[4 * t + k];
                if (v >= fixedNodes && !listed[static_cast<std::size_t>(v)]) {
                    listed[static_cast<std::size_t>(v)] = 1;
                    free.push_back(v);
                }
            }
        }
        // q is exact at the start of every pass (each change measures what it makes or moves),
        // so the stall rule decides alike with and without the shortcuts.
        if (!relieving) {
            progress.emplace_back(worstNow, poorNow);
            const std::size_t n = progress.size(), back = static_cast<std::size_t>(std::max(settings.stallPasses, 0));
            if (back > 0 && n > back) {
                const auto [worstThen, poorThen] = progress[n - 1 - back];
                const bool worstStands = !(worstNow > worstThen + 0.01 * std::fabs(worstThen));
                const bool poorStands = !(poorThen - poorNow >= settings.stallShare * poorThen);
                if (worstStands && poorStands) {
                    for (const int v : free) listed[static_cast<std::size_t>(v)] = 0;
                    break;
                }
            }
            report.passes = pass + 1;
        }
        // The worst first: their neighbours then move around an already better node.
        std::vector<double> worstOf(free.size(), 1.0);
        for (std::size_t i = 0; i < free.size(); ++i) {
            const int v = free[i];
            listed[static_cast<std::size_t>(v)] = 0;
            for (int j = around.start[static_cast<std::size_t>(v)]; j < around.start[static_cast<std::size_t>(v) + 1]; ++j)
                worstOf[i] = std::min(worstOf[i], q[static_cast<std::size_t>(around.list[static_cast<std::size_t>(j)])]);
        }
        std::vector<std::size_t> order(free.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return worstOf[a] < worstOf[b]; });
        for (std::size_t i : order) {
            const int v = free[i];
            long& searched = searchedAt[static_cast<std::size_t>(v)];
            if (settings.shortcuts && searched >= 0 && memory.changedAt[static_cast<std::size_t>(v)] <= searched) continue;
            const NodeSearch search(xyz, tets, around, v, settings.shortcuts, room);
            double p[3] = {xyz[3 * static_cast<std::size_t>(v)], xyz[3 * static_cast<std::size_t>(v) + 1],
                           xyz[3 * static_cast<std::size_t>(v) + 2]};
            double worst = search.Worst(p);
            if (relieving ? !search.Relieve(p, settings.target, kReliefGain, settings.steps)
                          : !search.Search(p, worst, settings.steps)) {
                searched = memory.clock;
                continue;
            }
            if (settings.shortcuts) stampAround(around, v);
            for (int c = 0; c < 3; ++c) xyz[3 * static_cast<std::size_t>(v) + c] = static_cast<float>(p[c]);
            for (int j = around.start[static_cast<std::size_t>(v)]; j < around.start[static_cast<std::size_t>(v) + 1]; ++j) {
                const std::size_t t = static_cast<std::size_t>(around.list[static_cast<std::size_t>(j)]);
                q[t] = quality(t);
            }
            moved[static_cast<std::size_t>(v)] = 1;
            any = true;
        }
        // Then flips: they reach the tetrahedra with no free corner, and the next pass moves
        // nodes among the new neighbours. (Flipping first can lock in a topology that only
        // suits a node in its poor place.)
        if (settings.flips) {
            // q is exact here: a move measures again every tetrahedron round the node it moved;
            // the flips and splits keep it so.
            const tet_MeshFlipper::Report f = settings.shortcuts ? tet_MeshFlipper::Flip(xyz, tets, settings.target, memory)
                                                                : tet_MeshFlipper::Flip(xyz, tets, settings.target, 1, &q);
            report.flips23 += f.flips23;
            report.flips32 += f.flips32;
            report.flips44 += f.flips44;
            report.edgeRemovals += f.edgeRemovals;
            if (!settings.shortcuts) memory.tetsListed = false;
            // Slivers with every corner held that no flip mends: an inner edge split at a new
            // free node, which the next pass moves (the splits read the table made again).
            if (settings.shortcuts && settings.splits && !relieving && !memory.tetsListed) memory.ListTets(nodes, tets);
            const tet_MeshFlipper::Report s = settings.splits && !relieving
                                                  ? settings.shortcuts
                                                        ? tet_MeshFlipper::Split(xyz, tets, settings.target, fixedNodes, memory)
                                                        : tet_MeshFlipper::Split(xyz, tets, settings.target, fixedNodes)
                                                  : tet_MeshFlipper::Report();
            report.splits += s.splits;
            if (!settings.shortcuts) memory.tetsListed = false;
            if (s.splits > 0) {
                nodes = static_cast<int>(xyz.size() / 3);
                moved.resize(static_cast<std::size_t>(nodes), 0);
                listed.resize(static_cast<std::size_t>(nodes), 0);
                searchedAt.resize(static_cast<std::size_t>(nodes), -1);
                memory.changedAt.resize(static_cast<std::size_t>(nodes), 0);
            }
            if (f.Total() + s.splits > 0) {
                any = true;
                if (!settings.shortcuts) {
                    double worst;
                    int poor;
                    measure(worst, poor);
                }
            }
        }
        if (!any) break;
    }
    if (settings.shortcuts) count(report.worstAfter, report.poorAfter);
    else measure(report.worstAfter, report.poorAfter);
    report.movedNodes = static_cast<int>(std::count(moved.begin(), moved.end(), 1));
    return report;
}
