#pragma once
// tet_MeshImprover: raises the worst scaled Jacobian of a linear tetrahedral mesh after the
// mesher's own optimisation has done what it can, by flips and by moving its free (interior)
// nodes, in turn over a few passes. The flips (tet_MeshFlipper) reach the poor tetrahedra with
// no free corner, as the slivers whose four corners lie on the surface; where no flip helps such
// a sliver, one of its inner edges is split at a new interior node. Only the nodes of poor
// tetrahedra move, each by a local search that maximises the smallest scaled Jacobian of the
// tetrahedra around it. Both keep a change only when the smallest value it touches rises, so no
// tetrahedron gets worse than the worst one it started beside and none turns inside out. The
// boundary nodes (the first fixedNodes) never move and the flips keep every surface face, so
// the mesh keeps conforming to its surface. Once the worst rises no more, a relief phase moves
// the free nodes of the other poor tetrahedra to lift them, each move keeping the worst round
// it; and splits that leave more poor tetrahedra than they found for a worst no better to speak
// of are given up (the mesh is improved again without them).
//
// The passes live in tet_MeshImprover.cpp, the search round one node (tet_MeshImproverSearch.h)
// in tet_MeshImproverSearch.cpp.
#include <vector>

class tet_MeshImprover {
public:
    struct Settings {
        double target = 0.25;  // tetrahedra below this scaled Jacobian have their free nodes moved
        // Passes over the poor tetrahedra (most stop early: nothing changes). Mending one poor
        // tetrahedron may leave a neighbour poor (a move or flip only has to raise the worst it
        // touches), which a later pass takes up: on curved surfaces of a million tetrahedra the
        // poor ones run out after 20 to 30 passes.
        int passes = 40;
        // The first phase ends early once it has stalled: over the last stallPasses passes its
        // worst rose by no more than a hundredth of itself and its poor tetrahedra fell by less
        // than stallShare of their count. On large component models the passes past that point
        // took a fifth to two thirds of the improver's time and left the share below 0.2 where
        // it was, or higher: each change need only keep the worst it touches, so where the worst
        // is held the moves there trade poor tetrahedra back and forth. 0 never stops early.
        int stallPasses = 3;
        double stallShare = 0.01;
        int steps = 12;        // search steps per node and pass
        bool flips = true;     // flips and edge removal after each pass's node moves
        bool splits = true;    // and then edge splits of slivers with every corner held
        // Where the worst round a node cannot rise, its move still lifts the other poor
        // tetrahedra round it (their summed shortfall below target), the worst kept.
        bool relieve = true;
        // Shortcuts that leave the mesh the same to the bit, in a fraction of the time on meshes
        // whose poor tetrahedra stay poor for many passes: a node search, flip or split that
        // found nothing is not tried again until something round it changes, and a search's
        // slope is measured only on the tetrahedra round the node that may be its worst there.
        // False takes none of them (for checking that they change nothing).
        bool shortcuts = true;
    };
    struct Report {
        double worstBefore = 1.0, worstAfter = 1.0;
        int poorBefore = 0, poorAfter = 0;  // below Settings::target
        int movedNodes = 0;                 // distinct nodes moved
        int flips23 = 0, flips32 = 0, flips44 = 0;
        int edgeRemovals = 0;  // inner edges with 5 to 7 tetrahedra round them
        int splits = 0;        // inner edges of slivers with every corner held split at a new node
        int passes = 0;        // the first phase's passes (its stall rule may end it early)
        int Flips() const { return flips23 + flips32 + flips44 + edgeRemovals; }
    };

    tet_MeshImprover() = default;
    explicit tet_MeshImprover(const Settings& settings) : m_Settings(settings) {}

    // xyz: 3 coordinates a node; tets: 4 node indices (0-based) a tetrahedron, of positive volume
    // in the right-hand sense; the flips change tets in place (their count changes with each
    // flip) and the splits add nodes after the last of xyz. Nodes below fixedNodes stay where
    // they are. Node indices out of range leave the mesh untouched (the report then says nothing
    // moved).
    Report Improve(std::vector<float>& xyz, std::vector<int>& tets, int fixedNodes) const;

    // Scaled Jacobian of a linear tetrahedron: the smallest over its corners of the Jacobian
    // determinant over the product of the corner's three edge lengths, scaled to 1 for the
    // regular tetrahedron; negative when inside out, 0 when degenerate.
    static double ScaledJacobian(const double* p0, const double* p1, const double* p2, const double* p3);
    // Six times the signed volume of the tetrahedron (the determinant of its edges from p0), to
    // the bit as ScaledJacobian measures it; and ScaledJacobian given that determinant, for a
    // caller that looks at the volume first.
    static double Determinant(const double* p0, const double* p1, const double* p2, const double* p3);
    static double ScaledJacobian(const double* p0, const double* p1, const double* p2, const double* p3, double determinant);

private:
    static Report Run(std::vector<float>& xyz, std::vector<int>& tets, int fixedNodes, const Settings& settings);

    Settings m_Settings;
};
