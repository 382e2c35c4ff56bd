#pragma once
// tet_MeshFlipper: removes poor tetrahedra of a linear tetrahedral mesh by changing how its nodes
// are joined, where moving nodes cannot help: a sliver whose four corners all lie on the surface
// has no free node to move. Three local changes are tried on each poor tetrahedron:
//   2-3  the face it shares with a neighbour replaced by the edge joining their far corners;
//   3-2  an inner edge with three tetrahedra around it replaced by the face across it;
//   4-4  an inner edge with four tetrahedra around it replaced by a diagonal of their ring;
//   edge removal, the same for an inner edge with 5 to 7 tetrahedra round it: the best
//        triangulation of their ring's polygon, each triangle joined to both ends of the edge.
// Each replaces a cavity by new tetrahedra with the same outer faces, so no node moves, the
// faces on the surface (those of a single tetrahedron) stay as they are and the volume is kept.
// A change is made only when the worst scaled Jacobian of the new tetrahedra is above that of
// the ones they replace, so the mesh's worst never falls and nothing turns inside out. Where no
// flip helps a sliver with all four corners on the surface, Split cuts one of its inner edges at
// a new interior node.
//
// The sweeps live in tet_MeshFlipper.cpp; the working state of one sweep (tet_MeshFlipperSweep.h)
// in tet_MeshFlipperChanges.cpp (the changes and how they are judged) and
// tet_MeshFlipperStore.cpp (its tetrahedra round each node, its memory, a change made).
#include <vector>

class tet_MeshFlipper {
public:
    struct Report {
        int flips23 = 0, flips32 = 0, flips44 = 0;
        int edgeRemovals = 0;  // inner edges with 5 to 7 tetrahedra round them
        int splits = 0;        // edges split (Split)
        int Total() const { return flips23 + flips32 + flips44 + edgeRemovals; }
    };

    // xyz: 3 coordinates a node; tets: 4 node indices (0-based) a tetrahedron, of positive volume
    // in the right-hand sense, changed in place (the count changes by one with each 2-3 or 3-2).
    // Tetrahedra below target are the ones flips are tried on, worst first, for at most passes
    // sweeps. Node indices out of range leave the mesh untouched. quality: the scaled Jacobian of
    // each tetrahedron as it stands, where the caller keeps them (the first sweep then measures
    // nothing); of another count it is not used.
    static Report Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target, int passes = 4,
                       const std::vector<double>* quality = nullptr);

    // Where no flip helps a tetrahedron below target whose four corners are all held (nodes below
    // heldNodes: on the surface), splits one of its inner edges at a new node added to xyz (a free
    // node the improver may then move), each tetrahedron round the edge cut in two there: the
    // split that raises the worst of them most, if any does.
    static Report Split(std::vector<float>& xyz, std::vector<int>& tets, double target, int heldNodes);

    // What a caller that flips and splits the same mesh over many sweeps (moving nodes between
    // them) keeps from one sweep to the next. A flip or split tried on a tetrahedron depends only
    // on the tetrahedra round its corners and where their nodes stand; once it found nothing, it
    // finds nothing again until one of those changes, so it is not tried again before then. The
    // caller stamps every node whose surroundings it changes (a moved node: every corner of the
    // tetrahedra round it) with ++clock in changedAt; the sweeps stamp the corners of every
    // tetrahedron they remove or make.
    struct Memory {
        long clock = 0;
        std::vector<long> changedAt;  // by node (grown with the nodes splits add)
        std::vector<double> quality;  // by tetrahedron: its scaled Jacobian, exact, kept so
        std::vector<long> flipTriedAt, splitTriedAt;  // by tetrahedron: when its last try found nothing, or -1
        std::vector<std::vector<int>> around;  // the sweeps' room for each node's tetrahedra, kept between them
        // Each node's tetrahedra in increasing order (tetList[tetStart[v]] to before
        // tetStart[v + 1]), where tetsListed: for the tetrahedra as they stand. A sweep that
        // starts from them makes them again for the mesh it leaves (reading the ones it had, in
        // order); one that does not clears tetsListed if it changes the mesh, and the caller
        // lists them again (ListTets) when it needs it.
        std::vector<int> tetStart, tetList;
        std::vector<int> listFill;  // ListTets' room, kept between its runs
        std::vector<int> relistStart, relistList, relistSlot;  // the sweeps' room for making them again
        bool tetsListed = false;
        // Every node index of the tetrahedra names a node of xyz (Start checks it; the sweeps,
        // which make tetrahedra only of nodes they have, keep it so).
        bool inRange = false;
        // Sized for xyz and tets as they stand, the qualities measured (taken as they are where
        // measured: quality then holds every tetrahedron's), nothing tried.
        void Start(const std::vector<float>& xyz, const std::vector<int>& tets, bool measured = false);
        void ListTets(int nodes, const std::vector<int>& tets);
    };

    // One sweep of Flip and one of Split keeping memory: its qualities stand for measuring the
    // tetrahedra and come back exact for the changed mesh, its tries are kept with them. The
    // mesh changes exactly as without it.
    static Report Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target, Memory& memory);
    static Report Split(std::vector<float>& xyz, std::vector<int>& tets, double target, int heldNodes, Memory& memory);
};
