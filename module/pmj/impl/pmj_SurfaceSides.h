#pragma once
// Whether a triangle surface is closed: every element side shared by exactly two triangles. Of
// the sides that are not, some are no fault of the faces' meshes: where the part touches itself
// along a line (four of its faces meet along one edge, two corners of its solid against each
// other), the side there is shared by four triangles of four faces, two running along it each
// way, and the surface closes round each corner on its own. The tetrahedral bridges take such a
// surface (they pair the four round the edge), not an open one.

#include <set>
#include <vector>

struct SurfaceSides {
    std::set<int> openFaces;     // faces with a side of one, three, or of unpaired triangles
    std::set<int> pinchedFaces;  // faces meeting where the part touches itself along a line
    bool Closed() const { return openFaces.empty(); }
};

// triangles: 3 node indices a triangle; faceOf: the face of each.
SurfaceSides CheckSurfaceSides(const std::vector<int>& triangles, const std::vector<int>& faceOf);
