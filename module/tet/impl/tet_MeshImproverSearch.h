#pragma once
// The measures of a tetrahedron and the search round one node that tet_MeshImprover.cpp and
// tet_MeshImproverSearch.cpp share (not for use outside the module).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace tet_improve {

// The length of the edge ab.
inline double EdgeLength(const double* a, const double* b) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) d2 += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(d2);
}

// Six times the signed volume of the tetrahedron p: the determinant of its edges from p[0].
inline double Determinant(const double* const p[4]) {
    double e1[3], e2[3], e3[3];
    for (int c = 0; c < 3; ++c) {
        e1[c] = p[1][c] - p[0][c];
        e2[c] = p[2][c] - p[0][c];
        e3[c] = p[3][c] - p[0][c];
    }
    return e1[0] * (e2[1] * e3[2] - e2[2] * e3[1]) - e1[1] * (e2[0] * e3[2] - e2[2] * e3[0]) +
           e1[2] * (e2[0] * e3[1] - e2[1] * e3[0]);
}

// The scaled Jacobian of the tetrahedron p with its edge lengths given (length[a][b] for a != b).
// The smallest of sqrt(2) det over the corners' products is one division: a correctly rounded
// quotient of a fixed numerator falls as its divisor grows, so for det >= 0 the largest product
// gives the smallest, and for det < 0 the smallest one does, to the last bit.
inline double ScaledJacobianOf(const double* const p[4], const double length[4][4], double det) {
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
               bool shortcuts, Room& room);

    // The smallest scaled Jacobian round the node with it anywhere within delta of p, among the
    // tetrahedra that may hold it: every other one stays above what one of these reaches there.
    // Bounds from p: the determinant moves by at most detSlope x delta, and each product of edge
    // lengths by a factor within (1 -+ delta / shortest edge at the node)^3; with a margin far
    // above the rounding, so that the smallest found among them is the smallest of all, to the
    // bit. A tetrahedron with an edge shorter than twice delta, or a degenerate one, is always kept.
    void KeepNear(const double* p, double delta) const;

    // Worst(p) over the tetrahedra KeepNear kept, p within its delta of where it was asked.
    double WorstNear(const double* p) const;

    // The smallest scaled Jacobian around the node with the node at p.
    double Worst(const double* p) const;

    // Worst(p) where it is above bound; otherwise some value at most bound (the first tetrahedron
    // found at or below it, the one that held the last such answer tried first).
    double WorstAbove(const double* p, double bound) const;

    // The mean distance to the node's neighbours: the scale of the search's steps.
    double Scale(const double* p) const;

    // The mean of the neighbours' positions (each counted once a tetrahedron).
    void Centroid(double* out) const;

    // The sum over the tetrahedra round the node, with the node at p, of how far each falls
    // short of target (0 for those at or above it); the smallest of them in worst.
    double Shortfall(const double* p, double target, double& worst) const;

    // Where the worst round the node no longer rises (it stands on a short surface side, or is
    // held by another node's poor place), the other poor tetrahedra round it still may: steps
    // down the slope of their summed shortfall below target, each kept only where the worst
    // does not fall and the sum falls by more than gain (so that the passes come to an end).
    // True when p moved.
    bool Relieve(double* p, double target, double gain, int steps) const;

    // A search from p: the centroid when it is better, then steps up the slope of the worst
    // value (a numerical gradient, then the axes when the gradient finds no rise, as where two
    // tetrahedra are worst at once), each the longest of a halving sequence that raises it.
    // True when p moved; p and worst are then the new position and value.
    bool Search(double* p, double& worst, int steps) const;

private:
    // Bounds on the scaled Jacobian of a's tetrahedron with the node anywhere within delta of p
    // (left at -2 and 2 where they cannot be given).
    static void Bounds(const Around& a, const double* p, double delta, double& low, double& high);

    // The scaled Jacobian of the tetrahedron with the node at p.
    static double Value(const Around& a, const double* p);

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

}  // namespace tet_improve
