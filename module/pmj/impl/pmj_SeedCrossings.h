#pragma once
// Which edges' seeds make a surface cross itself. The faces on either side of an edge put their
// boundary nodes at its seeds, so the segment between two seeds is a side of both faces'
// triangles; where such a segment passes through a triangle of another face, meshing the faces
// again on the same seeds crosses again, whatever the road or the size inside. Those edges are
// the ones to seed again.

#include <vector>

// xyz: 3 coordinates a node; triangles: 3 node indices a triangle, faceOf its face; crossing:
// the triangles a self-intersection check named. edgeSeeds: for each edge its seeds, x y z
// each, in order along it (their points are looked up among the nodes as the surface holds
// them, in single precision). The edges (indices into edgeSeeds, ascending, each once) a segment
// of whose seeds, a side of a crossing triangle, passes through a crossing triangle of another
// face not sharing a node with it.
std::vector<int> SeedSegmentsThroughFaces(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                          const std::vector<int>& faceOf, const std::vector<int>& crossing,
                                          const std::vector<std::vector<double>>& edgeSeeds);
