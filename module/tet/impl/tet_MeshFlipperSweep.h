#pragma once
// The working state of one sweep of tet_MeshFlipper (not for use outside the module): the
// tetrahedra round the nodes it reads, their qualities, and the changes it tries and makes.
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "tet/impl/tet_MeshFlipper.h"
#include "tet/impl/tet_MeshImprover.h"

namespace tet_flip {

using Tet = std::array<int, 4>;

// The largest ring round an edge that edge removal tries (42 triangulations of its polygon).
constexpr std::size_t kMaxRing = 7;
// The largest ring round an edge that a split cuts (two tetrahedra for each).
constexpr std::size_t kMaxSplitRing = 16;

// A triangle of a ring's polygon by its corners' places a < b < c round the ring.
using Triangle = std::array<int, 3>;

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
            std::vector<float>* grow = nullptr, tet_MeshFlipper::Memory* memory = nullptr);

    // True when t was tried (by the flips, or by the splits) and found nothing, and nothing
    // round its corners has changed since: a try would find nothing again.
    bool TriedAlready(int t, bool splits) const;
    void FoundNothing(int t, bool splits);

    double Q(int t) const { return m_Q[static_cast<std::size_t>(t)]; }
    bool Alive(int t) const { return m_Tets[4 * static_cast<std::size_t>(t)] >= 0; }
    int Count() const { return static_cast<int>(m_Q.size()); }

    // The best improving change that removes tetrahedron t: 23, 32, 44 or 100 + the ring's size
    // (edge removal round a ring of 5 to 7) when one was made, 0 when none raises the worst of
    // its cavity.
    int MendOne(int t);

    // The tetrahedra round the inner edge d-e (around) and their other corners in order round it
    // (ring), turned so that d, e, ring[i], ring[i + 1] is the right way out. False for an edge on
    // the surface (an open ring) or a ring of fewer than 3 or more than maxRing corners.
    bool Ring(int d, int e, std::vector<int>& ring, std::vector<int>& around, std::size_t maxRing) const;

    // The best triangulation of the ring's polygon, each triangle joined to d and to e, in place
    // of the tetrahedra round d-e. A triangle's two tetrahedra are scored once, however many of
    // the triangulations hold it; each triangulation is then judged as Keep judges a change,
    // its tetrahedra taken in the same order.
    void RemoveEdge(int d, int e, const std::vector<int>& ring, const std::vector<int>& around, Change& best) const;

    // Splits an inner edge of tetrahedron t at a new node, each tetrahedron round the edge cut in
    // two there, where that raises the worst of them: the node at the edge's middle or at the
    // middle of the tetrahedra round it, whichever is better. True when a split was made.
    bool SplitOne(int t);

    // Drops the slots of removed tetrahedra, and gives the memory back its qualities and tries
    // in the same order. A removed tetrahedron's slot stays free until a new one takes it, so
    // with none free every slot holds one and nothing moves.
    void Compact();

    // The memory's lists of each node's tetrahedra made again from the ones it had and the
    // nodes' lists changed here, as ListTets would make them of the compacted mesh (each in
    // increasing order), but read in order instead of scattered over the whole mesh: a node
    // whose list was never taken kept every tetrahedron it had (a change takes the lists of
    // every corner it touches), and the slots keep their order as they close up.
    void Relist(bool moves);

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
    int Across(int t, int k) const;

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
    Cavity CavityOf(const std::vector<int>& old) const;

    // New tetrahedra, every one the right way out, of worst quality after and summed volume
    // newVolume: an improving change better than best when they fill the cavity's volume exactly
    // (the same outer faces in the same sense then mean they tile it) and raise its worst.
    static bool Improves(const Cavity& cavity, double after, double newVolume, const Change& best);
    // New tetrahedra whose worst is after (or any of them) raise the cavity's worst too little,
    // or less than best.
    static bool Beaten(const Cavity& cavity, double after, const Change& best);

    // Scores c and keeps it as best when it is an improving change better than best.
    void Keep(Change& c, Change& best) const;

    // Makes the change: c's old tetrahedra removed, its new ones put in free slots (then at the
    // end), the lists of their corners and the memory's stamps kept up with it.
    void Apply(const Change& c);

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

}  // namespace tet_flip
