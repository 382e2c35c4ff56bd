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
// p-curves at u = 0 and u = 2 pi, and no edge is split. Only faces whose edges are iso-lines in
// that frame (straight p-curves) are built here: their geometry is then exact throughout.
#pragma once

#include <vector>

#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

// The face on (a re-placed copy of) the sphere, cylinder or cone s bounded by the loops (edges
// oriented and ordered about the surface's normal, each loop a closed chain), with p-curves on
// every edge, exact seams and pole edges. Null when the surface is of another kind, an edge is no
// iso-line, or no frame gives a valid face: the caller then takes the general repair path.
TopoDS_Face occ_exact_periodic_face(const Handle(Geom_Surface)& s, const std::vector<std::vector<TopoDS_Edge>>& loops);
