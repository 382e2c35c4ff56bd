// The search round one node of tet_MeshImprover: its tetrahedra kept with their far edges, the
// bounds that leave out those that cannot be worst nearby, and the steps along its slopes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "tet/impl/tet_MeshImproverSearch.h"

namespace tet_improve {

namespace {

// The coordinates a float store keeps of p: a move is judged where it will really stand.
void Round(double* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<double>(static_cast<float>(p[c]));
}

}  // namespace

// The entries are built in room's store, so a second search on the same room overwrites this
// one's, and m_Begin and m_End point into around.list, which must stay unchanged while the search
// is in use. The corners are copied here once: a node moved afterwards is not seen by Value or
// Bounds.
NodeSearch::NodeSearch(const std::vector<float>& xyz, const std::vector<int>& tets, const NodeTets& around, int node,
                       bool shortcuts, Room& room)
    : m_Xyz(xyz), m_Tets(tets), m_Node(node), m_Shortcuts(shortcuts),
      m_Begin(around.list.data() + around.start[static_cast<std::size_t>(node)]),
      m_End(around.list.data() + around.start[static_cast<std::size_t>(node) + 1]), m_Near(room.near),
      m_Low(room.low) {
    const std::size_t count = static_cast<std::size_t>(m_End - m_Begin);
    if (room.around.size() < count) room.around.resize(count);
    // The room only grows, so it may still hold entries of an earlier node with more tetrahedra;
    // the span ends at this node's own.
    m_Around = std::span<Around>(room.around.data(), count);
    for (std::size_t i = 0; i < m_Around.size(); ++i) {
        Around& a = m_Around[i];
        const int* v = &m_Tets[4 * static_cast<std::size_t>(m_Begin[i])];
        for (int k = 0; k < 4; ++k) {
            // The coordinates copied for this slot are the node's starting place. Value and Bounds
            // put the trial point there instead.
            if (v[k] == m_Node) a.slot = k;
            for (int c = 0; c < 3; ++c) a.corner[k][c] = m_Xyz[3 * static_cast<std::size_t>(v[k]) + c];
        }
        // Only the three edges of the face across from the node are kept, as they stay the same
        // wherever it goes. The entries of a.length at the node's slot are not set and must not be
        // read.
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
        // Moving the node by delta changes the determinant by at most detSlope * delta. Face edges
        // (1,0,0) and (0,1,0) give a slope of 1, so a move of 0.01 shifts it by 0.01 at most.
        a.detSlope = std::sqrt(x * x + y * y + z * z);
    }
}

// Fills m_Near with the tetrahedra that may be the worst somewhere within delta of p. With bounds
// 0.1 to 0.2, 0.15 to 0.4 and 0.3 to 0.5 the least upper bound is 0.2, so the third is left out:
// the first stays below it throughout.
void NodeSearch::KeepNear(const double* p, double delta) const {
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
        // Bounds leaves these as they are when it can't bound the tetrahedron; it is then kept,
        // and its high of 2 rules out no other.
        double low = -2.0, high = 2.0;
        Bounds(a, p, delta, low, high);
        m_Low[i] = low;
        least = std::min(least, high);
    }
    for (std::size_t i = 0; i < m_Around.size(); ++i)
        if (!(m_Low[i] > least + kMargin)) m_Near.push_back(static_cast<int>(i));
}

// Agrees with Worst only within the delta of the last KeepNear call, which must come first.
double NodeSearch::WorstNear(const double* p) const {
    double worst = 1.0;
    for (int i : m_Near) worst = std::min(worst, Value(m_Around[static_cast<std::size_t>(i)], p));
    return worst;
}

double NodeSearch::Worst(const double* p) const {
    double worst = 1.0;
    for (const Around& a : m_Around) worst = std::min(worst, Value(a, p));
    return worst;
}

// A result above bound is the true smallest value (at most 1). One at or below it is just the
// first such value met: for 0.5, 0.15, 0.1 and bound 0.2 it may be 0.15. The next call starts at
// the tetrahedron that failed, since a nearby trial point often fails there too.
double NodeSearch::WorstAbove(const double* p, double bound) const {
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

// Mean distance from p to the other corners, a neighbour counted once for each tetrahedron it
// shares with the node. Search and Relieve measure their steps in it, and stop where it is 0.
double NodeSearch::Scale(const double* p) const {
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

void NodeSearch::Centroid(double* out) const {
    out[0] = out[1] = out[2] = 0.0;
    int count = 0;
    for (const int* t = m_Begin; t != m_End; ++t)
        for (int k = 0; k < 4; ++k) {
            const int w = m_Tets[4 * static_cast<std::size_t>(*t) + k];
            if (w == m_Node) continue;
            for (int i = 0; i < 3; ++i) out[i] += m_Xyz[3 * static_cast<std::size_t>(w) + i];
            ++count;
        }
    // With no tetrahedra the result is the origin, the divisor 1 only avoiding 0 / 0.
    for (int i = 0; i < 3; ++i) out[i] /= count ? count : 1;
}

// For a target of 0.25 and values 0.1, 0.2 and 0.6 the sum is 0.15 + 0.05 + 0 = 0.2.
double NodeSearch::Shortfall(const double* p, double target, double& worst) const {
    double sum = 0.0;
    worst = 1.0;
    for (const Around& a : m_Around) {
        const double value = Value(a, p);
        worst = std::min(worst, value);
        sum += std::max(0.0, target - value);
    }
    return sum;
}

// Walks down the slope of Shortfall. worst keeps its value from the starting place through all
// steps, so several accepted moves together can't bring the smallest value below it either.
bool NodeSearch::Relieve(double* p, double target, double gain, int steps) const {
    double worst;
    double sum = Shortfall(p, target, worst);
    // The sum can't go below 0, so from here no move could lower it by more than gain.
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
            // Taken as b less a, so g points to where the shortfall falls and the trial step adds
            // it.
            g[i] = (Shortfall(b, target, ignored) - Shortfall(a, target, ignored)) / (2.0 * h);
            norm += g[i] * g[i];
        }
        norm = std::sqrt(norm);
        if (!(norm > 0.0)) break;
        bool better = false;
        // Tries up to eight lengths, from 0.25 to about 0.002 of scale, and takes the first that
        // serves, not the best of them.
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

// On entry worst must be the value of Worst at p. The two are then changed together, so on return
// worst again belongs to p.
bool NodeSearch::Search(double* p, double& worst, int steps) const {
    bool moved = false;
    double c[3];
    Centroid(c);
    Round(c);
    const double atCentroid = WorstAbove(c, worst);
    // WorstAbove may have stopped early, but then its result is at or below worst and fails this
    // test.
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
            // The smallest of several values has a kink where two of them tie, and the slope there
            // may be zero or point to no rise. The axis directions below are for that case.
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
            // The gradient gets eight lengths down to about 0.002 of scale, each axis direction
            // four, down to about 0.03.
            const double shortest = (gradient ? 1e-3 : 2e-2) * scale;
            for (double length = 0.25 * scale; length > shortest && !better; length *= 0.5) {
                double q[3];
                for (int i = 0; i < 3; ++i) q[i] = p[i] + length * directions[d][i];
                Round(q);
                // The bound is the same sum as in the test below, so WorstAbove stops early only
                // at values that test turns down. The 1e-9 keeps rises of rounding size from
                // counting as steps.
                const double value = WorstAbove(q, worst + 1e-9);
                if (value > worst + 1e-9) {
                    std::copy(q, q + 3, p);
                    worst = value;
                    better = moved = true;
                }
            }
        }
        // Another step would start from the same p and try the same points again.
        if (!better) break;
    }
    return moved;
}

// Bounds the value of a for every place of the node within delta of p, without measuring it there.
// An early return leaves low and high as the caller set them.
void NodeSearch::Bounds(const Around& a, const double* p, double delta, double& low, double& high) {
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
    // Keeps r below 0.5, so shrink stays above 0.125 and the divisions below are sound.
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
    // Each edge at the node changes by at most delta, a share of at most r of its length. A
    // corner's product holds at most three such edges, hence the cubes.
    const double r = delta / shortest, grow = (1.0 + r) * (1.0 + r) * (1.0 + r),
                 shrink = (1.0 - r) * (1.0 - r) * (1.0 - r);
    // The rounding of det: a few units of the last place of its terms' size (the lengths of
    // the edges from corner 0, as measured above: a length is the same either way round).
    const double slack = 1e-12 * (length[0][1] * length[0][2] * length[0][3]);
    const double lowDet = det - a.detSlope * delta - slack, highDet = det + a.detSlope * delta + slack;
    const double root2 = std::sqrt(2.0);
    // The value is root2 * det over the corner product that makes it smallest: the largest product
    // for a positive det, the smallest for a negative one. low and high take the end of that
    // product's range that widens the interval. With det 0.5, slope 1, delta 0.01, shortest edge 1
    // and largest product 1, the bounds are about 0.673 and 0.743.
    low = lowDet >= 0.0 ? root2 * lowDet / (largest * grow) : root2 * lowDet / (smallest * shrink);
    high = highDet >= 0.0 ? root2 * highDet / (largest * shrink) : root2 * highDet / (smallest * grow);
    low = std::max(low, -1.0);
    high = std::min(high, 1.0);
}

double NodeSearch::Value(const Around& a, const double* p) {
    double length[4][4];
    const double* c[4];
    for (int k = 0; k < 4; ++k) c[k] = k == a.slot ? p : a.corner[k];
    for (int x = 0; x < 4; ++x)
        for (int y = x + 1; y < 4; ++y)
            length[x][y] = length[y][x] = x == a.slot || y == a.slot ? EdgeLength(c[x], c[y]) : a.length[x][y];
    return ScaledJacobianOf(c, length, Determinant(c));
}

}  // namespace tet_improve
