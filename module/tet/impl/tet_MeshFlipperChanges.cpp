// The changes one sweep of tet_MeshFlipper tries on a poor tetrahedron (2-3 and 3-2 flips, 4-4
// and edge removal round an inner edge, an edge split) and how a change is judged.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "tet/impl/tet_MeshFlipperSweep.h"

namespace tet_flip {

namespace {

// Every triangulation of the convex polygon 0..n-1, each by the triangle on its side 0..n-1
// first and then those of the two polygons it leaves (left, then right), each side in turn from
// the first: the order the best change is chosen in where two tie.
const std::vector<std::vector<Triangle>>& Triangulations(int n) {
    static const auto tables = [] {
        std::vector<std::vector<std::vector<Triangle>>> all(kMaxRing + 1);
        std::function<std::vector<std::vector<Triangle>>(int, int)> of = [&](int first, int last) {
            if (last - first < 2) return std::vector<std::vector<Triangle>>{{}};
            std::vector<std::vector<Triangle>> out;
            for (int k = first + 1; k < last; ++k)
                for (const auto& left : of(first, k))
                    for (const auto& right : of(k, last)) {
                        std::vector<Triangle> one{{first, k, last}};
                        one.insert(one.end(), left.begin(), left.end());
                        one.insert(one.end(), right.begin(), right.end());
                        out.push_back(std::move(one));
                    }
            return out;
        };
        for (int size = 3; size <= static_cast<int>(kMaxRing); ++size) all[static_cast<std::size_t>(size)] = of(0, size - 1);
        return all;
    }();
    return tables[static_cast<std::size_t>(n)];
}

}  // namespace

int Flipper::MendOne(int t) {
    Change best;
    Change& candidate = m_Candidate;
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
        candidate.old.assign({t, n});
        candidate.made.clear();
        candidate.kind = 23;
        candidate.worst = -2.0;
        for (int j = 0; j < 4; ++j)
            if (j != k) {
                Tet made = v;
                made[static_cast<std::size_t>(j)] = e;
                candidate.made.push_back(made);
            }
        Keep(candidate, best);
    }
    // Edge removal round each of its edges: 3-2, 4-4 and the rings of 5 to 7.
    static const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (const auto& edge : kEdges) {
        const int d = v[static_cast<std::size_t>(edge[0])], e = v[static_cast<std::size_t>(edge[1])];
        std::vector<int>& ring = m_Ring;
        std::vector<int>& around = m_EdgeTets;
        if (Ring(d, e, ring, around, kMaxRing)) RemoveEdge(d, e, ring, around, best);
    }
    if (best.kind == 0) return 0;
    Apply(best);
    return best.kind;
}

bool Flipper::Ring(int d, int e, std::vector<int>& ring, std::vector<int>& around, std::size_t maxRing) const {
    around.clear();
    ring.clear();
    for (int r : List(d))
        if (Has(r, e)) {
            around.push_back(r);
            if (around.size() > maxRing) return false;
        }
    if (around.size() < 3) return false;
    std::vector<std::pair<int, int>>& pairs = m_Pairs;
    pairs.clear();
    for (int r : around) {
        std::pair<int, int> p{-1, -1};
        for (int c : Corners(r))
            if (c != d && c != e) (p.first < 0 ? p.first : p.second) = c;
        pairs.push_back(p);
    }
    // Walk from the first pair's second corner round to its first.
    std::vector<char>& used = m_Used;
    used.assign(pairs.size(), 0);
    ring.push_back(pairs[0].first);
    ring.push_back(pairs[0].second);
    used[0] = 1;
    while (ring.size() < pairs.size()) {
        bool found = false;
        for (std::size_t i = 0; i < pairs.size() && !found; ++i) {
            if (used[i]) continue;
            int next = -1;
            if (pairs[i].first == ring.back()) next = pairs[i].second;
            else if (pairs[i].second == ring.back()) next = pairs[i].first;
            if (next < 0) continue;
            used[i] = 1;
            ring.push_back(next);
            found = true;
        }
        if (!found) return false;
    }
    // Closed: the last pair joins the last corner to the first, and no corner comes twice.
    bool closes = false;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!used[i]) closes = (pairs[i].first == ring.back() && pairs[i].second == ring.front()) ||
                               (pairs[i].second == ring.back() && pairs[i].first == ring.front());
    std::vector<int>& sorted = m_Sorted;
    sorted.assign(ring.begin(), ring.end());
    std::sort(sorted.begin(), sorted.end());
    if (!closes || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
    const int first[4] = {d, e, ring[0], ring[1]};
    if (Volume(first) < 0.0) std::reverse(ring.begin(), ring.end());
    return true;
}

void Flipper::RemoveEdge(int d, int e, const std::vector<int>& ring, const std::vector<int>& around,
                         Change& best) const {
    const int n = static_cast<int>(ring.size());
    // With d, e, ring[i], ring[i + 1] the right way out, a triangle a < b < c of the ring
    // (turning clockwise seen from d) gives d, a, b, c and e, a, c, b the right way out.
    auto made = [&](const Triangle& t, int side) -> Tet {
        const int a = ring[static_cast<std::size_t>(t[0])], b = ring[static_cast<std::size_t>(t[1])],
                  c = ring[static_cast<std::size_t>(t[2])];
        return side == 0 ? Tet{d, a, b, c} : Tet{e, a, c, b};
    };
    const Cavity cavity = CavityOf(around);
    // Per triangle of the ring (indexed a * kMaxRing^2 + b * kMaxRing + c): its tetrahedra's
    // quality and volume, once asked.
    struct Scored {
        double q[2], v[2];
    };
    std::array<Scored, kMaxRing * kMaxRing * kMaxRing> scored;
    // A triangle is scored when its slot holds this call's stamp (no clearing a call).
    std::array<unsigned, kMaxRing * kMaxRing * kMaxRing>& done = m_Scored;
    const unsigned stamp = ++m_ScoredStamp;
    if (stamp == 0) {
        done.fill(0);
        m_ScoredStamp = 1;
    }
    const int kind = n == 3 ? 32 : n == 4 ? 44 : 100 + n;
    for (const std::vector<Triangle>& triangulation : Triangulations(n)) {
        double after = 1.0, newVolume = 0.0;
        bool inverted = false;
        for (const Triangle& t : triangulation) {
            const std::size_t slot = (static_cast<std::size_t>(t[0]) * kMaxRing + static_cast<std::size_t>(t[1])) * kMaxRing +
                                     static_cast<std::size_t>(t[2]);
            Scored& s = scored[slot];
            if (done[slot] != m_ScoredStamp) {
                // A side turned inside out ends every triangulation holding its triangle:
                // the other side is then not needed either.
                for (int side = 0; side < 2; ++side) {
                    const Tet m = made(t, side);
                    s.q[side] = Measure(m.data(), s.v[side]);
                    if (!(s.q[side] > 0.0)) {
                        s.q[1] = 0.0;
                        break;
                    }
                }
                done[slot] = m_ScoredStamp;
            }
            for (int side = 0; side < 2 && !inverted; ++side) {
                if (!(s.q[side] > 0.0)) inverted = true;
                else {
                    after = std::min(after, s.q[side]);
                    newVolume += s.v[side];
                }
            }
            // A triangulation whose worst so far is beaten is not taken, whatever follows.
            if (inverted || Beaten(cavity, after, best)) break;
        }
        if (inverted || !Improves(cavity, after, newVolume, best)) continue;
        best = Change{around, {}, kind, after};
        for (const Triangle& t : triangulation)
            for (int side = 0; side < 2; ++side) best.made.push_back(made(t, side));
    }
}

bool Flipper::SplitOne(int t) {
    if (!m_Grow) return false;
    const Tet v = Corners(t);
    const int m = static_cast<int>(m_Xyz.size() / 3);
    m_Grow->insert(m_Grow->end(), 3, 0.0f);
    m_Around.emplace_back();
    if (!m_Listed.empty()) m_Listed.push_back(1);
    Change best;
    float at[3] = {0, 0, 0};
    static const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (const auto& edge : kEdges) {
        const int d = v[static_cast<std::size_t>(edge[0])], e = v[static_cast<std::size_t>(edge[1])];
        std::vector<int>& ring = m_Ring;
        std::vector<int>& around = m_EdgeTets;
        if (!Ring(d, e, ring, around, kMaxSplitRing)) continue;
        Change c{around, {}, 1, -2.0};
        for (int r : around)
            for (int gone : {e, d}) {
                Tet made = Corners(r);
                std::replace(made.begin(), made.end(), gone, m);
                c.made.push_back(made);
            }
        double p[3], q[3] = {0, 0, 0};
        Point(d, p);
        Point(e, q);
        const double middle[3] = {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
        double centre[3] = {0, 0, 0};
        for (int r : ring) {
            Point(r, p);
            for (int i = 0; i < 3; ++i) centre[i] += p[i] / static_cast<double>(ring.size());
        }
        for (int i = 0; i < 3; ++i) centre[i] = (centre[i] + middle[i]) / 2;
        for (const double* place : {middle, static_cast<const double*>(centre)}) {
            for (int i = 0; i < 3; ++i) (*m_Grow)[3 * static_cast<std::size_t>(m) + i] = static_cast<float>(place[i]);
            const double before = best.worst;
            Keep(c, best);
            if (best.worst > before)
                for (int i = 0; i < 3; ++i) at[i] = (*m_Grow)[3 * static_cast<std::size_t>(m) + i];
        }
    }
    if (best.kind == 0) {
        m_Grow->resize(m_Grow->size() - 3);
        m_Around.pop_back();
        if (!m_Listed.empty()) m_Listed.pop_back();
        return false;
    }
    std::copy(at, at + 3, m_Grow->begin() + 3 * static_cast<std::ptrdiff_t>(m));
    Apply(best);
    return true;
}

int Flipper::Across(int t, int k) const {
    const Tet v = Corners(t);
    const int a = v[static_cast<std::size_t>((k + 1) % 4)], b = v[static_cast<std::size_t>((k + 2) % 4)],
              c = v[static_cast<std::size_t>((k + 3) % 4)];
    for (int n : List(a))
        if (n != t && Has(n, b) && Has(n, c)) return n;
    return -1;
}

Flipper::Cavity Flipper::CavityOf(const std::vector<int>& old) const {
    Cavity c;
    for (int t : old) {
        c.before = std::min(c.before, Q(t));
        const double v = Volume(&m_Tets[4 * static_cast<std::size_t>(t)]);
        c.volume += v;
        c.scale += std::fabs(v);
    }
    return c;
}

bool Flipper::Improves(const Cavity& cavity, double after, double newVolume, const Change& best) {
    if (std::fabs(newVolume - cavity.volume) > 1e-9 * cavity.scale) return false;
    return !Beaten(cavity, after, best);
}

bool Flipper::Beaten(const Cavity& cavity, double after, const Change& best) {
    return after <= cavity.before + 1e-6 || after <= best.worst;
}

void Flipper::Keep(Change& c, Change& best) const {
    const Cavity cavity = CavityOf(c.old);
    double after = 1.0, newVolume = 0.0;
    for (const Tet& m : c.made) {
        // Turned inside out or flat: it fails on its volume, its edges not measured.
        double volume;
        const double q = Measure(m.data(), volume);
        if (!(q > 0.0)) return;
        after = std::min(after, q);
        if (Beaten(cavity, after, best)) return;
        newVolume += volume;
    }
    if (!Improves(cavity, after, newVolume, best)) return;
    c.worst = after;
    best = c;
}

}  // namespace tet_flip
