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
};
