#pragma once
// The refiner's test of a candidate point against the nodes near it, over any store of the mesh:
// the walks on the mesh and the flat arrays of refinement in the plane decide alike.
//
// Access gives, for element slots e and node slots n: int Node(int e, int k), int Adj(int e,
// int k) (negative: no neighbour), int SideTo(int e, int adj), double X(int n), Y(int n), Z(int n)
// and the element size double Size(int n).
#include "tri/impl/tri_MeshRefiner.h"

// Whether a node near elem other than the two given is closer to p than 0.7 times the mean of its
// size and the candidate's.
template <class Access>
bool tri_TooCloseToNearbyNodes(const Access& m, double px, double py, double pz, int elem, double size, int sideNode1,
                               int sideNode2) {
    // Squared distances against the squared bound of a positive mean (a node whose size is
    // unset gives a negative mean, and no distance is below it). The mean is at most 1.25 times
    // the candidate's size: a node beyond 0.875 of that is not near whatever its own size, and
    // that size (another look-up per node) is not read.
    const double reach = 0.7 * 1.25 * size, reach2 = reach * reach;
    auto near = [&](int n) {
        if (n == sideNode1 || n == sideNode2) return false;
        const double dx = m.X(n) - px, dy = m.Y(n) - py, dz = m.Z(n) - pz;
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (!(d2 < reach2)) return false;
        const double bound = 0.7 * tri_MeshRefiner::MeanSize(m.Size(n), size);
        return bound > 0.0 && d2 < bound * bound;
    };
    // The element's nodes, then the apexes of two rings of neighbours across its sides (nine
    // nodes beyond the element's own). Each node is tested as the walk reaches it: most rejected
    // candidates are near a node of their own element or of its first ring, and the rest of the
    // walk is then not made. A third ring (twelve more apexes, each a look-up of an element and
    // its neighbours elsewhere in memory) changed no triangle on the benchmark's plates, uniform
    // or graded, and on the square at a million triangles only raised its smallest angle; it was
    // a tenth of refinement's time.
    for (int k = 0; k < 3; ++k)
        if (near(m.Node(elem, k))) return true;
    // The apex of the neighbour across `side` of `e`, and that neighbour with the side it faces.
    auto apex = [&](int e, int side, int& nb, int& back) {
        nb = m.Adj(e, side);
        if (nb < 0) return -1;
        back = m.SideTo(nb, e);
        return m.Node(nb, (back + 2) % 3);
    };
    int n1[3], b1[3];
    for (int k = 0; k < 3; ++k) {
        const int a1 = apex(elem, k, n1[k], b1[k]);
        if (a1 < 0) n1[k] = -1;
        else if (near(a1)) return true;
    }
    for (int k = 0; k < 3; ++k) {
        if (n1[k] < 0) continue;
        for (int k2 : {(b1[k] + 1) % 3, (b1[k] + 2) % 3}) {
            int n2 = -1, b2 = -1;
            const int a2 = apex(n1[k], k2, n2, b2);
            if (a2 < 0) continue;
            if (near(a2)) return true;
        }
    }
    return false;
}
