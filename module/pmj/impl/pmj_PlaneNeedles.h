#pragma once
// Needles of a planar face's triangles eased by nodes put inside. The roads size a face's inside
// from its boundary's spacing and refine by size alone, their fronts closing where two meet at a
// sharp corner: beside a boundary side far shorter than the element size (an edge of a twentieth
// of it where an arc ends at its centre) the triangle on that side reaches across the face to a
// node an element away, at an angle of a degree or two. Here, in rounds, each triangle below the
// angle gets a node near the middle perpendicular of its shortest side: tried at distances from
// as far in as an equilateral triangle on that side would reach (no nearer than the smallest
// size) doubling out to its circumcentre, on the perpendicular and turned off it, each put in by
// its Delaunay cavity (the triangles whose circumcircle holds it, within the face's boundary,
// replaced by the fan from it), the place whose fan's smallest angle is largest kept when that
// angle is larger than the cavity's. After each round the nodes put in move where their own
// triangles' smallest angle is largest, and the sides at them are swapped where that grows the
// two triangles' smaller angle. The boundary stays as it is: its sides are the seeds' chords,
// which are never split, swapped or crossed by a cavity, and its nodes never move. No node comes
// within half the smallest size of another, so a side far shorter than that keeps a needle, only
// less sharp.

#include <array>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_FaceGI;

// The planar face's mesh, nodes and elements (three corners and -1; a mesh with a quad, or a face
// of another kind, is left as it is), every triangle turned as its neighbours are; `seedChords`
// the face's seeds each with the next along its edge, whose sides stay (an edge inside the face
// has its chords among the triangles' inner sides). Triangles whose smallest angle is below
// `degrees` are eased while the nodes added stay fewer than `most`; `smallest` is the smallest
// size (a length, above 0). The nodes added.
int EasePlaneNeedles(const gml_FaceGI& face, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 4>>& elements,
                     const std::vector<std::array<gsl_Point, 2>>& seedChords, double smallest, double degrees, int most);

