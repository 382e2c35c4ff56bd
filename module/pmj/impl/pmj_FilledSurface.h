#pragma once
// Whether tetrahedra fill exactly the closed surface they were made on: every triangle of the
// surface is a face of one tetrahedron, and every face of one tetrahedron only is a triangle of
// the surface. Then the tetrahedra's volume is the surface's; a region filled that the surface
// leaves out (a hollow closed by another solid, the space between two solids) or a region left
// empty shows as faces of one tetrahedron that are no triangle of it, or as triangles no
// tetrahedron stands on.

#include <set>
#include <string>
#include <vector>

struct SurfaceFill {
    int unfilledTriangles = 0;  // surface triangles that are not the face of exactly one tetrahedron
    int strayFaces = 0;         // faces of one tetrahedron that are no surface triangle
    int overfullFaces = 0;      // faces of three or more tetrahedra (tetrahedra overlapping)
    std::set<int> faces;        // the model faces of the unfilled triangles
    bool Filled() const { return unfilledTriangles == 0 && strayFaces == 0 && overfullFaces == 0; }
    // What is wrong, in a sentence (empty when filled).
    std::string Describe() const;
};

// surfaceXyz and tetXyz: 3 coordinates a node; triangles: 3 surface nodes a triangle, faceOf its
// model face; tets: 4 nodes a tetrahedron. A node of the tetrahedra is the surface node at the
// same coordinates (the bridges keep the surface's nodes as they are).
SurfaceFill CheckSurfaceFilled(const std::vector<float>& surfaceXyz, const std::vector<int>& triangles,
                               const std::vector<int>& faceOf, const std::vector<float>& tetXyz,
                               const std::vector<int>& tets);
