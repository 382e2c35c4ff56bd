#pragma once
// Where a surface crosses itself because the part's own faces touch: a face lying on another
// along a line or at a point, away from any edge or vertex they share (a round pin laid in a slot
// exactly its width, its sides touching the slot's walls). The touching points are points of
// both faces, but of only one face's mesh: whatever sizes the faces are meshed at, a node of the
// one lies on the other's triangles, so meshing them again only repeats the crossing.

#include <set>
#include <utility>
#include <vector>

class gml_GeometricModel;

// xyz: 3 coordinates a node; triangles: 3 node indices a triangle, faceOf its face (the model's
// face number); crossing: the triangles a self-intersection check named. Two faces (the lower
// number first) such that a corner of a crossing triangle of the one, not a node of the other's
// mesh, lies on the other face within `gap`, next to a crossing triangle of it; {0, 0} when no
// two faces do.
std::pair<int, int> FacesTouchingAtCrossings(gml_GeometricModel& model, const std::vector<float>& xyz,
                                             const std::vector<int>& triangles, const std::vector<int>& faceOf,
                                             const std::vector<int>& crossing, double gap);

// The pairs of faces (the lesser first) two of whose crossing triangles (0-based indices into
// `triangles`, as the crossing check names them) have meeting boxes: the faces whose meshes cross
// each other there, into `pairs`.
void FacePairsAtCrossings(const std::vector<double>& xyz, const std::vector<int>& triangles,
                          const std::vector<int>& faceOf, const std::vector<int>& crossing,
                          std::set<std::pair<int, int>>& pairs);
