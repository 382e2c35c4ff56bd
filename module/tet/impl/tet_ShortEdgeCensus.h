#pragma once
// tet_ShortEdgeCensus: how many of a tetrahedral mesh's poor tetrahedra carry a surface element
// side far shorter than their own longest edge, and on which faces those sides lie. Such a
// tetrahedron is poor wherever its free nodes go and whatever the flips do: with the surface
// held, at least one tetrahedron stands on each surface triangle at the side, and its scaled
// Jacobian is bounded by the side's length over the mesh's size round it. Where these make up
// most of the poor ones, the mend is in the surface (seeds or triangles graded to the short
// sides), not in the volume.
#include <utility>
#include <vector>

struct tet_ShortEdgeCensus {
    int poor = 0;        // tetrahedra below the target
    int onShort = 0;     // of them, those whose shortest edge is a short surface side
    int shortSides = 0;  // distinct surface sides counted
    // The faces of those sides with the number of such tetrahedra on each, most first (a side
    // on an edge between two faces counts for both).
    std::vector<std::pair<int, int>> faces;

    // xyz: 3 coordinates a node; tets: 4 node indices a tetrahedron; triangles: 3 node indices a
    // surface triangle (the same numbering), faceOf: each triangle's face. A side is short when
    // under ratio times the tetrahedron's longest edge. Indices out of range count nothing.
    static tet_ShortEdgeCensus Take(const std::vector<float>& xyz, const std::vector<int>& tets,
                                    const std::vector<int>& triangles, const std::vector<int>& faceOf,
                                    double target = 0.2, double ratio = 0.25);
};
