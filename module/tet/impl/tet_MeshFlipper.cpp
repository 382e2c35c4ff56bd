#include "tet/impl/tet_MeshFlipper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "tet/impl/tet_MeshImprover.h"

namespace {

using Tet = std::array<int, 4>;

class Flipper {
public:
    Flipper(const std::vector<float>& xyz, std::vector<int>& tets)
        : m_Xyz(xyz), m_Tets(tets), m_Around(xyz.size() / 3), m_Q(tets.size() / 4) {
        for (std::size_t t = 0; t < m_Q.size(); ++t) {
            for (int k = 0; k < 4; ++k) m_Around[static_cast<std::size_t>(m_Tets[4 * t + k])].push_back(static_cast<int>(t));
            m_Q[t] = Quality(&m_Tets[4 * t]);
        }
    }

    double Q(int t) const { return m_Q[static_cast<std::size_t>(t)]; }
    bool Alive(int t) const { return m_Tets[4 * static_cast<std::size_t>(t)] >= 0; }
    int Count() const { return static_cast<int>(m_Q.size()); }

    // The best improving change that removes tetrahedron t: 23, 32 or 44 when one was made, 0
    // when none raises the worst of its cavity.
    int MendOne(int t) {
        Change best, candidate;
        const Tet v = Corners(t);
        // 2-3 across each face with a neighbour.
        for (int k = 0; k < 4; ++k) {
            const int n = Across(t, k);
            if (n < 0) continue;
            const Tet w = Corners(n);
            int e = -1;
            for (int c : w)
                if (c != v[0] && c != v[1] && c != v[2] && c != v[3]) e = c;
            if (e < 0) continue;
            candidate = Change{{t, n}, {}, 23, -2.0};
            for (int j = 0; j < 4; ++j)
                if (j != k) {
                    Tet made = v;
                    made[static_cast<std::size_t>(j)] = e;
                    candidate.made.push_back(made);
                }
            Keep(candidate, best);
        }
        // 3-2 and 4-4 round each of its edges.
        static const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        for (const auto& edge : kEdges) {
            const int d = v[static_cast<std::size_t>(edge[0])], e = v[static_cast<std::size_t>(edge[1])];
            std::vector<int> ring;  // the tetrahedra round d-e
            for (int r : m_Around[static_cast<std::size_t>(d)])
                if (Has(r, e)) ring.push_back(r);
            if (ring.size() != 3 && ring.size() != 4) continue;
            // The ring's other corners: each must be in exactly two of its tetrahedra, or the
            // edge is on the surface (an open ring) and stays.
            std::vector<std::pair<int, int>> pairs;
            std::vector<int> corners;
            for (int r : ring) {
                std::pair<int, int> p{-1, -1};
                for (int c : Corners(r))
                    if (c != d && c != e) (p.first < 0 ? p.first : p.second) = c;
                pairs.push_back(p);
                corners.push_back(p.first);
                corners.push_back(p.second);
            }
            std::sort(corners.begin(), corners.end());
            bool closed = true;
            for (std::size_t i = 0; i < corners.size(); i += 2) closed &= corners[i] == corners[i + 1];
            corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
            if (!closed || corners.size() != ring.size()) continue;
            // New tetrahedra from the old ones containing corner p: d, then e, swapped for q
            // (each keeps its outer face and its sense).
            auto fromDiagonal = [&](int p, int q, int kind) {
                Change c{ring, {}, kind, -2.0};
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    if (pairs[i].first != p && pairs[i].second != p) continue;
                    if (pairs[i].first == q || pairs[i].second == q) continue;
                    for (int gone : {e, d}) {
                        Tet made = Corners(ring[i]);
                        std::replace(made.begin(), made.end(), gone, q);
                        c.made.push_back(made);
                    }
                }
                Keep(c, best);
            };
            if (ring.size() == 3) {
                // The face of the three ring corners: one old tetrahedron gives both new ones.
                const int third = corners[0] != pairs[0].first && corners[0] != pairs[0].second ? corners[0]
                                  : corners[1] != pairs[0].first && corners[1] != pairs[0].second ? corners[1]
                                                                                                  : corners[2];
                Change c{ring, {}, 32, -2.0};
                for (int gone : {e, d}) {
                    Tet made = Corners(ring[0]);
                    std::replace(made.begin(), made.end(), gone, third);
                    c.made.push_back(made);
                }
                Keep(c, best);
            } else {
                // The two diagonals: a corner and the one it shares no tetrahedron with.
                for (int p : {corners[0], Neighbour(pairs, corners[0])}) {
                    int q = -1;
                    for (int c : corners)
                        if (c != p && !Adjacent(pairs, p, c)) q = c;
                    if (q >= 0) fromDiagonal(p, q, 44);
                }
            }
        }
        if (best.kind == 0) return 0;
        Apply(best);
        return best.kind;
    }

    // Drops the slots of removed tetrahedra.
    void Compact() {
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_Tets.size(); i += 4)
            if (m_Tets[i] >= 0) {
                for (int k = 0; k < 4; ++k) m_Tets[out + k] = m_Tets[i + k];
                out += 4;
            }
        m_Tets.resize(out);
    }

private:
    struct Change {
        std::vector<int> old;
        std::vector<Tet> made;
        int kind = 0;
        double worst = -2.0;
    };

    Tet Corners(int t) const {
        const int* v = &m_Tets[4 * static_cast<std::size_t>(t)];
        return {v[0], v[1], v[2], v[3]};
    }
    bool Has(int t, int node) const {
        const int* v = &m_Tets[4 * static_cast<std::size_t>(t)];
        return v[0] == node || v[1] == node || v[2] == node || v[3] == node;
    }
    // The tetrahedron across the face of t opposite its corner k, or -1 (a surface face).
    int Across(int t, int k) const {
        const Tet v = Corners(t);
        const int a = v[static_cast<std::size_t>((k + 1) % 4)], b = v[static_cast<std::size_t>((k + 2) % 4)],
                  c = v[static_cast<std::size_t>((k + 3) % 4)];
        for (int n : m_Around[static_cast<std::size_t>(a)])
            if (n != t && Has(n, b) && Has(n, c)) return n;
        return -1;
    }
    static bool Adjacent(const std::vector<std::pair<int, int>>& pairs, int a, int b) {
        for (const auto& p : pairs)
            if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
        return false;
    }
    static int Neighbour(const std::vector<std::pair<int, int>>& pairs, int a) {
        for (const auto& p : pairs) {
            if (p.first == a) return p.second;
            if (p.second == a) return p.first;
        }
        return a;
    }

    void Point(int node, double* p) const {
        for (int c = 0; c < 3; ++c) p[c] = m_Xyz[3 * static_cast<std::size_t>(node) + c];
    }
    double Quality(const int* v) const {
        double c[4][3];
        for (int k = 0; k < 4; ++k) Point(v[k], c[k]);
        return tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
    }
    double Volume(const int* v) const {
        double c[4][3];
        for (int k = 0; k < 4; ++k) Point(v[k], c[k]);
        double u[3], w[3], x[3];
        for (int i = 0; i < 3; ++i) u[i] = c[1][i] - c[0][i], w[i] = c[2][i] - c[0][i], x[i] = c[3][i] - c[0][i];
        return u[0] * (w[1] * x[2] - w[2] * x[1]) - u[1] * (w[0] * x[2] - w[2] * x[0]) + u[2] * (w[0] * x[1] - w[1] * x[0]);
    }

    // Scores c and keeps it as best when it is an improving change better than best. The new
    // tetrahedra must all be the right way out and fill the cavity's volume exactly: the same
    // outer faces in the same sense then mean they tile it.
    void Keep(Change& c, Change& best) const {
        double before = 1.0, oldVolume = 0.0, newVolume = 0.0, scale = 0.0;
        for (int t : c.old) {
            before = std::min(before, Q(t));
            const double v = Volume(&m_Tets[4 * static_cast<std::size_t>(t)]);
            oldVolume += v;
            scale += std::fabs(v);
        }
        double after = 1.0;
        for (const Tet& m : c.made) {
            const double q = Quality(m.data());
            if (!(q > 0.0)) return;
            after = std::min(after, q);
            newVolume += Volume(m.data());
        }
        if (std::fabs(newVolume - oldVolume) > 1e-9 * scale) return;
        if (after <= before + 1e-6 || after <= best.worst) return;
        c.worst = after;
        best = c;
    }

    void Apply(const Change& c) {
        for (int t : c.old) {
            for (int node : Corners(t)) {
                auto& list = m_Around[static_cast<std::size_t>(node)];
                list.erase(std::find(list.begin(), list.end(), t));
            }
            m_Tets[4 * static_cast<std::size_t>(t)] = -1;
            m_Free.push_back(t);
        }
        for (const Tet& m : c.made) {
            int t;
            if (!m_Free.empty()) {
                t = m_Free.back();
                m_Free.pop_back();
            } else {
                t = Count();
                m_Tets.resize(m_Tets.size() + 4);
                m_Q.push_back(0.0);
            }
            std::copy(m.begin(), m.end(), m_Tets.begin() + 4 * static_cast<std::ptrdiff_t>(t));
            m_Q[static_cast<std::size_t>(t)] = Quality(m.data());
            for (int node : m) m_Around[static_cast<std::size_t>(node)].push_back(t);
        }
    }

    const std::vector<float>& m_Xyz;
    std::vector<int>& m_Tets;
    std::vector<std::vector<int>> m_Around;
    std::vector<double> m_Q;
    std::vector<int> m_Free;
};

}  // namespace

tet_MeshFlipper::Report tet_MeshFlipper::Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target,
                                              int passes) {
    Report report;
    const int nodes = static_cast<int>(xyz.size() / 3);
    if (tets.size() % 4 != 0) return report;
    for (int v : tets)
        if (v < 0 || v >= nodes) return report;
    Flipper flipper(xyz, tets);
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::pair<double, int>> poor;
        for (int t = 0; t < flipper.Count(); ++t)
            if (flipper.Alive(t) && flipper.Q(t) < target) poor.emplace_back(flipper.Q(t), t);
        std::sort(poor.begin(), poor.end());
        int made = 0;
        for (const auto& [q, t] : poor) {
            // An earlier change may have removed it, or put a new one in its slot.
            if (!flipper.Alive(t) || flipper.Q(t) != q) continue;
            switch (flipper.MendOne(t)) {
                case 23: ++report.flips23, ++made; break;
                case 32: ++report.flips32, ++made; break;
                case 44: ++report.flips44, ++made; break;
                default: break;
            }
        }
        if (made == 0) break;
    }
    flipper.Compact();
    return report;
}
