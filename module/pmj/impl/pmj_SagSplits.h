#pragma once
// A curved face's triangles brought to the sag its edges' seeds allow. The roads size a face's
// inside to the side whose chord sags the limit, but the refiner takes sides up to half as long
// again as its sizes, and a strip narrower than that (a round across a body's end, a quarter of
// a torus's tube between two circles) gets no node inside at all: its triangles span the strip
// from one edge to the other and stand off the surface by a fifth of the element size. Here
// every side inside the face whose middle stands further off the surface than the limit is split
// there, at its foot on the face, and the new nodes' sides swapped where that makes the smaller
// angle larger; the face's boundary (its edges' seed chords, on both sides of a seam) stays.

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_FaceGI;

// The face's mesh, nodes and elements (three corners and -1, or four: a mesh with a quad is left
// as it is), each element turned as its neighbours are. Sides inside the face standing off its
// surface by more than `sag` (a length) at their middles are split, in rounds while some are
// and the splits added fewer than `most` nodes; sides shorter than `shortest` are not. `seedChords`
// holds the face's boundary chords as pairs of points (the seeds of its edges, each next to the
// one after it): a side between nodes at such a pair is never split. The nodes added.
int SplitSaggingSides(const gml_FaceGI& face, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 4>>& elements,
                      const std::vector<std::array<gsl_Point, 2>>& seedChords, double sag, double shortest, int most);

// The sides between nodes at the two ends of a chord (each end matched within `tol`), as node
// pairs, the smaller first: the seeds' chords a face's mesh must keep where they lie inside it.
std::set<std::pair<int, int>> SidesAtChords(const std::vector<gsl_Point>& nodes,
                                            const std::vector<std::array<gsl_Point, 2>>& chords, double tol);
