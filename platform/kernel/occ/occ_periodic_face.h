// Faces on spheres, cylinders and cones built for Open CASCADE with exact seams.
//
// Include this ONLY from kernel .cpp files: it pulls in Open CASCADE headers.
//
// Our faces carry no seam edges. Open CASCADE needs one wherever a face crosses the parameter
// cut of a periodic surface, and a degenerate edge at each pole inside the face. Adding them by
// shape fixing splits the face's edges at the cut (the neighbouring faces then no longer share
// them) and approximates the seam. Here the surface's frame is chosen instead: the same surface
// placed so that its cut runs through the vertices of the loops that go round the axis and
// clear of every other loop. The seam is then the exact iso-line of the surface, with straight
// p-curves at u = 0 and u = 2 pi, and no edge is split. Faces whose edges are iso-lines in such
// a frame get straight p-curves throughout; other edges get close approximations (the shape
// fixer's projection strays far enough from a circle on a sphere to show in volumes). Where no
// frame's cut reaches vertices of the loops going round without crossing another loop, the cut
// goes clear of the others and the edges it meets are split there, in the engine's shape only.
#pragma once

#include <vector>

#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

// An edge the face's shape holds in pieces: the edge (forward) and its pieces in its direction.
struct occ_edge_split {
    TopoDS_Edge edge;
    std::vector<TopoDS_Edge> pieces;
};

// The face on (a re-placed copy of) the sphere, cylinder or cone s bounded by the loops (edges
// oriented and ordered about the surface's normal, each loop a closed chain), with p-curves on
// every edge, exact seams and pole edges. When no frame lets the seam run through vertices and
// splits is given, an edge of a loop going round the axis may be split where the seam meets it:
// the face then holds the pieces, listed in splits (the caller must put them in the edge's
// place in the other faces too). Null when the surface is of another kind, an edge is no
// iso-line, or no frame gives a valid face: the caller then takes the general repair path.
TopoDS_Face occ_exact_periodic_face(const Handle(Geom_Surface)& s, const std::vector<std::vector<TopoDS_Edge>>& loops,
                                    std::vector<occ_edge_split>* splits = nullptr);
