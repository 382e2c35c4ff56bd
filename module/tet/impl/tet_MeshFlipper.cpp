#include "tet/impl/tet_MeshFlipper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>

#include "tet/impl/tet_MeshImprover.h"

namespace {

using Tet = std::array<int, 4>;

// The largest ring round an edge that edge removal tries (42 triangulations of its polygon).
constexpr std::size_t kMaxRing = 7;
// The largest ring round an edge that a split cuts (two tetrahedra for each).
constexpr std::size_t kMaxSplitRing = 16;

// A triangle of a ring's polygon by its corners' places a < b < c round the ring.
using Triangle = std::array<int, 3>;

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

class Flipper {
    // Tetrahedra to replace (old) by new ones (made), with the worst of the new.
    struct Change {
        std::vector<int> old;
        std::vector<Tet> made;
        int kind = 0;
        double worst = -2.0;
    };

public:
    // Holds what the changes round the tetrahedra of poor (quality, index) need: every
    // tetrahedron with a corner among theirs (a flip or split of t replaces only tetrahedra that
    // share an edge with it). grow: the same store as xyz where edge splits may add nodes to it.
    // memory: its qualities stand for those of the tetrahedra (taken over until Compact gives
    // them back), its nodes are stamped with each change; where it lists the tetrahedra round
    // each node, a node's list is taken from there when first read or changed.
    Flipper(const std::vector<float>& xyz, std::vector<int>& tets, const std::vector<std::pair<double, int>>& poor,
            std::vector<float>* grow = nullptr, tet_MeshFlipper::Memory* memory = nullptr)
        : m_Xyz(xyz), m_Grow(grow), m_Tets(tets), m_Around(memory ? memory->around : m_OwnAround), m_Memory(memory) {
        // The lists keep their room from the last sweep: filling them again allocates nothing.
        m_Around.resize(xyz.size() / 3);
        if (m_Memory) m_Q = std::move(m_Memory->quality);
        else m_Q.assign(tets.size() / 4, 2.0);
        if (m_Memory && m_Memory->tetsListed && m_Memory->tetStart.size() == m_Around.size() + 1) {
            // A node's list holds every tetrahedron round it, in increasing order, as the
            // lists made below hold them for the corners of the poor ones (the only ones read).
            m_Listed.assign(m_Around.size(), 0);
            return;
        }
        for (std::vector<int>& list : m_Around) list.clear();
        std::vector<char> near(m_Around.size(), 0);
        for (const auto& entry : poor)
            for (int k = 0; k < 4; ++k) near[static_cast<std::size_t>(m_Tets[4 * static_cast<std::size_t>(entry.second) + k])] = 1;
        for (std::size_t t = 0; t < m_Q.size(); ++t) {
            const int* v = &m_Tets[4 * t];
            if (!near[static_cast<std::size_t>(v[0])] && !near[static_cast<std::size_t>(v[1])] &&
                !near[static_cast<std::size_t>(v[2])] && !near[static_cast<std::size_t>(v[3])])
                continue;
            for (int k = 0; k < 4; ++k) m_Around[static_cast<std::size_t>(v[k])].push_back(static_cast<int>(t));
            if (!m_Memory) m_Q[t] = Quality(v);
        }
    }

    // True when t was tried (by the flips, or by the splits) and found nothing, and nothing
    // round its corners has changed since: a try would find nothing again.
    bool TriedAlready(int t, bool splits) const {
        if (!m_Memory) return false;
        const long at = (splits ? m_Memory->splitTriedAt : m_Memory->flipTriedAt)[static_cast<std::size_t>(t)];
        if (at < 0) return false;
        // A try reads only the tetrahedra that share an edge with t; each change stamps every
        // corner of a tetrahedron it makes, removes or moves a corner of, so one of those
        // changed only where two corners of t (that edge's ends) are stamped after the try.
        int changed = 0;
        for (int node : Corners(t)) changed += m_Memory->changedAt[static_cast<std::size_t>(node)] > at;
        return changed < 2;
    }
    void FoundNothing(int t, bool splits) {
        if (m_Memory) (splits ? m_Memory->splitTriedAt : m_Memory->flipTriedAt)[static_cast<std::size_t>(t)] = m_Memory->clock;
    }

    double Q(int t) const { return m_Q[static_cast<std::size_t>(t)]; }
    bool Alive(int t) const { return m_Tets[4 * static_cast<std::size_t>(t)] >= 0; }
    int Count() const { return static_cast<int>(m_Q.size()); }

    // The best improving change that removes tetrahedron t: 23, 32, 44 or 100 + the ring's size
    // (edge removal round a ring of 5 to 7) when one was made, 0 when none raises the worst of
    // its cavity.
    int MendOne(int t) {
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

    // The tetrahedra round the inner edge d-e (around) and their other corners in order round it
    // (ring), turned so that d, e, ring[i], ring[i + 1] is the right way out. False for an edge on
    // the surface (an open ring) or a ring of fewer than 3 or more than maxRing corners.
    bool Ring(int d, int e, std::vector<int>& ring, std::vector<int>& around, std::size_t maxRing) const {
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

    // The best triangulation of the ring's polygon, each triangle joined to d and to e, in place
    // of the tetrahedra round d-e. A triangle's two tetrahedra are scored once, however many of
    // the triangulations hold it; each triangulation is then judged as Keep judges a change,
    // its tetrahedra taken in the same order.
    void RemoveEdge(int d, int e, const std::vector<int>& ring, const std::vector<int>& around, Change& best) const {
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

    // Splits an inner edge of tetrahedron t at a new node, each tetrahedron round the edge cut in
    // two there, where that raises the worst of them: the node at the edge's middle or at the
    // middle of the tetrahedra round it, whichever is better. True when a split was made.
    bool SplitOne(int t) {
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

    // Drops the slots of removed tetrahedra, and gives the memory back its qualities and tries
    // in the same order. A removed tetrahedron's slot stays free until a new one takes it, so
    // with none free every slot holds one and nothing moves.
    void Compact() {
        // The node lists were taken from the memory's and changed: made again below.
        const bool relist = m_Memory && !m_Listed.empty() && !m_Memory->tetsListed;
        const bool moves = !m_Free.empty();
        std::vector<int>* slotOf = relist && moves ? &m_Memory->relistSlot : nullptr;  // by old slot: its new one
        if (slotOf) slotOf->assign(static_cast<std::size_t>(Count()), -1);
        std::size_t out = moves ? 0 : m_Tets.size();
        for (std::size_t i = out; i < m_Tets.size(); i += 4)
            if (m_Tets[i] >= 0) {
                for (int k = 0; k < 4; ++k) m_Tets[out + k] = m_Tets[i + k];
                if (m_Memory) {
                    const std::size_t from = i / 4, to = out / 4;
                    m_Q[to] = m_Q[from];
                    m_Memory->flipTriedAt[to] = m_Memory->flipTriedAt[from];
                    m_Memory->splitTriedAt[to] = m_Memory->splitTriedAt[from];
                    if (slotOf) (*slotOf)[from] = static_cast<int>(to);
                }
                out += 4;
            }
        m_Tets.resize(out);
        if (m_Memory) {
            m_Q.resize(out / 4);
            m_Memory->flipTriedAt.resize(out / 4);
            m_Memory->splitTriedAt.resize(out / 4);
            m_Memory->quality = std::move(m_Q);
        }
        if (relist) Relist(moves);
    }

    // The memory's lists of each node's tetrahedra made again from the ones it had and the
    // nodes' lists changed here, as ListTets would make them of the compacted mesh (each in
    // increasing order), but read in order instead of scattered over the whole mesh: a node
    // whose list was never taken kept every tetrahedron it had (a change takes the lists of
    // every corner it touches), and the slots keep their order as they close up.
    void Relist(bool moves) {
        tet_MeshFlipper::Memory& memory = *m_Memory;
        const std::vector<int>& oldStart = memory.tetStart;
        const std::vector<int>& oldList = memory.tetList;
        const std::size_t kept = oldStart.size() - 1, nodes = m_Around.size();
        std::vector<int>& start = memory.relistStart;
        std::vector<int>& list = memory.relistList;
        const std::vector<int>& slotOf = memory.relistSlot;
        const auto taken = [&](std::size_t v) { return v >= kept || m_Listed[v]; };
        start.resize(nodes + 1);
        start[0] = 0;
        for (std::size_t v = 0; v < nodes; ++v)
            start[v + 1] = start[v] + (taken(v) ? static_cast<int>(m_Around[v].size()) : oldStart[v + 1] - oldStart[v]);
        list.resize(static_cast<std::size_t>(start[nodes]));
        for (std::size_t v = 0; v < nodes; ++v) {
            int* to = list.data() + start[v];
            if (!taken(v)) {
                const int* from = oldList.data() + oldStart[v];
                const int* end = oldList.data() + oldStart[v + 1];
                if (moves) std::transform(from, end, to, [&](int t) { return slotOf[static_cast<std::size_t>(t)]; });
                else std::copy(from, end, to);
                continue;
            }
            for (int t : m_Around[v]) *to++ = moves ? slotOf[static_cast<std::size_t>(t)] : t;
            std::sort(list.data() + start[v], to);
        }
        std::swap(memory.tetStart, start);
        std::swap(memory.tetList, list);
        memory.tetsListed = true;
    }

private:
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
        for (int n : List(a))
            if (n != t && Has(n, b) && Has(n, c)) return n;
        return -1;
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
        return tet_MeshImprover::Determinant(c[0], c[1], c[2], c[3]);
    }
    // The quality of a new tetrahedron with its volume (as Volume gives it) in volume; 0, its
    // edges not measured, where that volume is not positive (so is its quality then).
    double Measure(const int* v, double& volume) const {
        double c[4][3];
        for (int k = 0; k < 4; ++k) Point(v[k], c[k]);
        volume = tet_MeshImprover::Determinant(c[0], c[1], c[2], c[3]);
        return volume > 0.0 ? tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3], volume) : 0.0;
    }

    // What a change of the tetrahedra old is judged against: their worst quality, their summed
    // signed volume and the sum of its magnitudes.
    struct Cavity {
        double before = 1.0, volume = 0.0, scale = 0.0;
    };
    Cavity CavityOf(const std::vector<int>& old) const {
        Cavity c;
        for (int t : old) {
            c.before = std::min(c.before, Q(t));
            const double v = Volume(&m_Tets[4 * static_cast<std::size_t>(t)]);
            c.volume += v;
            c.scale += std::fabs(v);
        }
        return c;
    }

    // New tetrahedra, every one the right way out, of worst quality after and summed volume
    // newVolume: an improving change better than best when they fill the cavity's volume exactly
    // (the same outer faces in the same sense then mean they tile it) and raise its worst.
    static bool Improves(const Cavity& cavity, double after, double newVolume, const Change& best) {
        if (std::fabs(newVolume - cavity.volume) > 1e-9 * cavity.scale) return false;
        return !Beaten(cavity, after, best);
    }
    // New tetrahedra whose worst is after (or any of them) raise the cavity's worst too little,
    // or less than best.
    static bool Beaten(const Cavity& cavity, double after, const Change& best) {
        return after <= cavity.before + 1e-6 || after <= best.worst;
    }

    // Scores c and keeps it as best when it is an improving change better than best.
    void Keep(Change& c, Change& best) const {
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

    void Apply(const Change& c) {
        // The new tetrahedra go into the lists of their corners, so those are read (made from
        // the memory's) first; its own no longer stand.
        for (const Tet& m : c.made)
            for (int node : m) List(node);
        if (m_Memory) m_Memory->tetsListed = false;
        if (m_Memory) {
            ++m_Memory->clock;
            m_Memory->changedAt.resize(m_Xyz.size() / 3, 0);
            for (int t : c.old)
                for (int node : Corners(t)) m_Memory->changedAt[static_cast<std::size_t>(node)] = m_Memory->clock;
            for (const Tet& m : c.made)
                for (int node : m) m_Memory->changedAt[static_cast<std::size_t>(node)] = m_Memory->clock;
        }
        for (int t : c.old) {
            for (int node : Corners(t)) {
                std::vector<int>& list = List(node);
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
                if (m_Memory) {
                    m_Memory->flipTriedAt.push_back(-1);
                    m_Memory->splitTriedAt.push_back(-1);
                }
            }
            if (m_Memory) {
                m_Memory->flipTriedAt[static_cast<std::size_t>(t)] = -1;
                m_Memory->splitTriedAt[static_cast<std::size_t>(t)] = -1;
            }
            std::copy(m.begin(), m.end(), m_Tets.begin() + 4 * static_cast<std::ptrdiff_t>(t));
            m_Q[static_cast<std::size_t>(t)] = Quality(m.data());
            for (int node : m) List(node).push_back(t);
        }
    }

    const std::vector<float>& m_Xyz;
    std::vector<float>* m_Grow;
    std::vector<int>& m_Tets;
    // The tetrahedra round node (its list made from the memory's where it lists them).
    std::vector<int>& List(int node) const {
        const std::size_t v = static_cast<std::size_t>(node);
        if (!m_Listed.empty() && !m_Listed[v]) {
            m_Listed[v] = 1;
            const int* list = m_Memory->tetList.data();
            m_Around[v].assign(list + m_Memory->tetStart[v], list + m_Memory->tetStart[v + 1]);
        }
        return m_Around[v];
    }

    std::vector<std::vector<int>> m_OwnAround;
    std::vector<std::vector<int>>& m_Around;  // by node: its tetrahedra among those held
    mutable std::vector<char> m_Listed;  // by node: its list made, where they come from the memory
    std::vector<double> m_Q;
    std::vector<int> m_Free;
    tet_MeshFlipper::Memory* m_Memory;
    // Scratch of the tries, kept so that each try does not allocate its own.
    Change m_Candidate;
    std::vector<int> m_Ring, m_EdgeTets;
    mutable std::array<unsigned, kMaxRing * kMaxRing * kMaxRing> m_Scored{};  // RemoveEdge's: the stamp of the call that scored each slot
    mutable unsigned m_ScoredStamp = 0;
    mutable std::vector<int> m_Sorted;
    mutable std::vector<std::pair<int, int>> m_Pairs;
    mutable std::vector<char> m_Used;
};

// The tetrahedra below target (with every corner below held, when held >= 0), worst first.
std::vector<std::pair<double, int>> Poor(const std::vector<float>& xyz, const std::vector<int>& tets, double target,
                                         int held = -1) {
    std::vector<std::pair<double, int>> poor;
    for (std::size_t t = 0; t < tets.size() / 4; ++t) {
        const int* v = &tets[4 * t];
        if (held >= 0 && (v[0] >= held || v[1] >= held || v[2] >= held || v[3] >= held)) continue;
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(v[k]) + i];
        const double q = tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
        if (q < target) poor.emplace_back(q, static_cast<int>(t));
    }
    std::sort(poor.begin(), poor.end());
    return poor;
}

// The same from the tetrahedra's qualities as they stand.
std::vector<std::pair<double, int>> Poor(const std::vector<double>& quality, const std::vector<int>& tets, double target,
                                         int held = -1) {
    std::vector<std::pair<double, int>> poor;
    for (std::size_t t = 0; t < quality.size(); ++t) {
        if (!(quality[t] < target)) continue;  // most: their corners are not read
        const int* v = &tets[4 * t];
        if (held >= 0 && (v[0] >= held || v[1] >= held || v[2] >= held || v[3] >= held)) continue;
        poor.emplace_back(quality[t], static_cast<int>(t));
    }
    std::sort(poor.begin(), poor.end());
    return poor;
}

// One sweep of flips over the poor tetrahedra, worst first; the changes made.
int FlipSweep(Flipper& flipper, const std::vector<std::pair<double, int>>& poor, tet_MeshFlipper::Report& report) {
    int made = 0;
    for (const auto& [q, t] : poor) {
        // An earlier change may have removed it, or put a new one in its slot.
        if (!flipper.Alive(t) || flipper.Q(t) != q || flipper.TriedAlready(t, false)) continue;
        switch (flipper.MendOne(t)) {
            case 23: ++report.flips23, ++made; break;
            case 32: ++report.flips32, ++made; break;
            case 44: ++report.flips44, ++made; break;
            case 0: flipper.FoundNothing(t, false); break;
            default: ++report.edgeRemovals, ++made; break;
        }
    }
    flipper.Compact();
    return made;
}

void SplitSweep(Flipper& flipper, const std::vector<std::pair<double, int>>& poor, tet_MeshFlipper::Report& report) {
    for (const auto& [q, t] : poor) {
        if (!flipper.Alive(t) || flipper.Q(t) != q || flipper.TriedAlready(t, true)) continue;
        if (flipper.SplitOne(t)) ++report.splits;
        else flipper.FoundNothing(t, true);
    }
    flipper.Compact();
}

bool InRange(const std::vector<float>& xyz, const std::vector<int>& tets) {
    const int nodes = static_cast<int>(xyz.size() / 3);
    if (tets.size() % 4 != 0) return false;
    for (int v : tets)
        if (v < 0 || v >= nodes) return false;
    return true;
}

}  // namespace

void tet_MeshFlipper::Memory::Start(const std::vector<float>& xyz, const std::vector<int>& tets, bool measured) {
    clock = 0;
    changedAt.assign(xyz.size() / 3, 0);
    std::size_t count = tets.size() / 4;
    inRange = InRange(xyz, tets);
    if (measured && quality.size() == count) count = 0;
    quality.resize(tets.size() / 4);
    for (std::size_t t = 0; t < count; ++t) {
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(tets[4 * t + k]) + i];
        quality[t] = tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
    }
    flipTriedAt.assign(tets.size() / 4, -1);
    splitTriedAt.assign(tets.size() / 4, -1);
    tetsListed = false;
}

void tet_MeshFlipper::Memory::ListTets(int nodes, const std::vector<int>& tets) {
    tetStart.assign(static_cast<std::size_t>(nodes) + 1, 0);
    for (int v : tets) ++tetStart[static_cast<std::size_t>(v) + 1];
    for (std::size_t i = 1; i < tetStart.size(); ++i) tetStart[i] += tetStart[i - 1];
    tetList.resize(tets.size());
    std::vector<int>& fill = listFill;
    fill.assign(tetStart.begin(), tetStart.end() - 1);
    for (std::size_t i = 0; i < tets.size(); ++i)
        tetList[static_cast<std::size_t>(fill[static_cast<std::size_t>(tets[i])]++)] = static_cast<int>(i / 4);
    tetsListed = true;
}

tet_MeshFlipper::Report tet_MeshFlipper::Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target,
                                              int passes, const std::vector<double>* quality) {
    Report report;
    if (!InRange(xyz, tets)) return report;
    for (int pass = 0; pass < passes; ++pass) {
        const std::vector<std::pair<double, int>> poor =
            pass == 0 && quality && quality->size() == tets.size() / 4 ? Poor(*quality, tets, target) : Poor(xyz, tets, target);
        if (poor.empty()) break;
        Flipper flipper(xyz, tets, poor);
        if (FlipSweep(flipper, poor, report) == 0) break;
    }
    return report;
}

tet_MeshFlipper::Report tet_MeshFlipper::Split(std::vector<float>& xyz, std::vector<int>& tets, double target,
                                               int heldNodes) {
    Report report;
    if (!InRange(xyz, tets)) return report;
    const std::vector<std::pair<double, int>> poor = Poor(xyz, tets, target, heldNodes);
    if (poor.empty()) return report;
    Flipper flipper(xyz, tets, poor, &xyz);
    SplitSweep(flipper, poor, report);
    return report;
}

tet_MeshFlipper::Report tet_MeshFlipper::Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target,
                                              Memory& memory) {
    Report report;
    if (!memory.inRange || memory.quality.size() != tets.size() / 4) return report;
    const std::vector<std::pair<double, int>> poor = Poor(memory.quality, tets, target);
    if (poor.empty()) return report;
    Flipper flipper(xyz, tets, poor, nullptr, &memory);
    FlipSweep(flipper, poor, report);
    return report;
}

tet_MeshFlipper::Report tet_MeshFlipper::Split(std::vector<float>& xyz, std::vector<int>& tets, double target,
                                               int heldNodes, Memory& memory) {
    Report report;
    if (!memory.inRange || memory.quality.size() != tets.size() / 4) return report;
    const std::vector<std::pair<double, int>> poor = Poor(memory.quality, tets, target, heldNodes);
    if (poor.empty()) return report;
    Flipper flipper(xyz, tets, poor, &xyz, &memory);
    SplitSweep(flipper, poor, report);
    return report;
}
