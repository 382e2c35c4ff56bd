#pragma once
// Whether the surface mesh of a sheet is whole. A sheet encloses nothing, so its mesh is not
// closed: its boundary is the sheet's free edges. Every element side lying along an edge of the
// sheet is used by as many elements as the edge bounds faces (once on a free edge, twice where two
// faces meet or along a seam, more where three or more faces meet along one edge); every other
// side twice, by the two elements on either side of it inside a face. A side used otherwise is a
// hole in the mesh, or faces sharing an edge that do not share its nodes.

#include <set>
#include <vector>

class gml_GeometricModel;
struct SurfaceMesh;

// An edge of the sheet: its seeds from end to end (x y z each, the ends included) and the count
// of faces it bounds (its coedges).
struct SheetEdge {
    std::vector<double> seeds;
    int faces = 0;
};

struct SheetSides {
    std::set<int> openFaces;  // faces with a side used other than its edge or face asks
    int freeSides = 0;        // element sides used once
    int freeEdgeSides = 0;    // seed steps along free edges, each found as a side used once
    // Seed steps along edges whose ends are no two nodes of one element side (seeds without a
    // node, or a node between two seeds).
    int missedSeedSteps = 0;
    bool Whole() const { return openFaces.empty() && missedSeedSteps == 0; }
};

// xyz: 3 coordinates a node; triangles: 3 nodes each, with the face of each. A seed finds its node
// within `tolerance`.
SheetSides CheckSheetSides(const std::vector<float>& xyz, const std::vector<int>& triangles,
                           const std::vector<int>& faceOf, const std::vector<SheetEdge>& edges, double tolerance);

// The model's edges with their seeds and face counts (edges without seeds are left out).
std::vector<SheetEdge> SheetEdges(const gml_GeometricModel& model);

// The model's sheet meshed as the surface: JobError naming the faces whose sides are not whole,
// or the count of seed steps without a side.
void CheckSheetMesh(const gml_GeometricModel& model, const SurfaceMesh& surface);
