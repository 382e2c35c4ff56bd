#pragma once
// The boundary points of a face meshed off its parameter plane (round a singular point, round
// its turn): each point once, and for each edge its points in order along it. An edge with seeds
// has its nodes at them; one without at equal arcs about the size apart, closer where a chord of
// the size would sag past the limit. Seams and degenerate edges (a singular point's) have none:
// such faces have them inside their meshes. The chains of one loop meet end to end, so that the
// loops follow from them (tri_FaceLoops).
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;
class tri_MeshRefiner;

using tri_SeedMap = std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>>;

// Whether the coedge's edge bounds the face on both sides (a seam): another of the face's
// coedges runs on it.
bool tri_IsSeam(const gml_CoedgeGI* coedge, gml_CoedgeGI* const* coedges, int count);

// False with the reason when the face has fewer than three such points.
bool tri_FaceBoundaryPoints(const gml_FaceGI* face, double size, double sag, const tri_SeedMap& seeds,
                            std::vector<gsl_Point>& points, std::vector<std::vector<int>>& chains, std::string& why);

// The closed loops the chains make (each chain's last point the next one's first, in either
// sense), each loop's last point not its first again. Empty when some chains do not close.
std::vector<std::vector<int>> tri_FaceLoops(const std::vector<std::vector<int>>& chains);

// The reason a road refuses its mesh: "N triangles have an angle below A degrees on the surface".
std::string tri_ThinTriangles(int thin, double angle);

// The element size inside a face meshed off its parameter plane: the size, held on a curved face
// to the side whose chord sags `sag` times the size where the surface bends most at the points,
// and never below the smallest size (0: no bound).
double tri_InsideSize(const gml_FaceGI* face, const std::vector<gsl_Point>& points, double size, double sag,
                      double smallest = 0.0);
// The same, but a point whose bend is over a thousand times both what the surface keeps a
// quarter of the way to its neighbours along the chains (tri_FaceBoundaryPoints') and one over
// the size counts with what it keeps there: where a patch's parameterisation collapses at a
// corner (a corner blend of three rounds) its curvature evaluates at 1e14 and over, which no
// chord beside it feels, and which would facet the face at a hundred millionth of the size.
// Any other face gets tri_InsideSize's. `collapsed`, when given, gets those points, where the
// surface's normal means no more than its curvature.
double tri_InsideSizeAlongChains(const gml_FaceGI* face, const std::vector<gsl_Point>& points,
                                 const std::vector<std::vector<int>>& chains, double size, double sag,
                                 double smallest = 0.0, std::vector<int>* collapsed = nullptr);
// The same from the largest curvature `bend` (1 / length): the side whose chord sags `sag` times
// the size, at most the size and at least the smallest size (itself at most the size). A tight
// fillet would otherwise take elements far below the size the part's seeds are bounded by.
double tri_SagLimitedSize(double bend, double size, double sag, double smallest = 0.0);

// The roads' fill of a start mesh whose boundary nodes are fixed: Delaunay swaps, the inside
// nodes' sizes (smoothed unless told), refinement to them and smoothing. False when the
// refinement does not end.
bool tri_FillStartMesh(tri_MeshRefiner& refiner, double inside, bool noSizeSmoothing);

// The smallest angle (degrees) of the triangle abc, and of the triangles on the surface.
double tri_SmallestAngle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c);
double tri_SmallestAngle(const std::vector<gsl_Point>& nodes, const std::vector<std::array<int, 3>>& triangles);

// How many equilateral triangles of the side cover the area (what a face of that area comes to
// meshed at that size); infinite for a side of no length.
inline double tri_TrianglesInArea(double area, double side) { return area / (0.4330127018922193 * side * side); }
