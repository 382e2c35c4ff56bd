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

// False with the reason when the face has fewer than three such points. `between`, when given,
// gets for each chain its curve's points a quarter, a half and three quarters of the way (by
// parameter) between each two consecutive points of it: how the chord between them lies off the
// boundary.
bool tri_FaceBoundaryPoints(const gml_FaceGI* face, double size, double sag, const tri_SeedMap& seeds,
                            std::vector<gsl_Point>& points, std::vector<std::vector<int>>& chains, std::string& why,
                            std::vector<std::vector<std::array<gsl_Point, 3>>>* between = nullptr);

// The closed loops the chains make (each chain's last point the next one's first, in either
// sense; a chain in its own sense first where several meet), each loop's last point not its first
// again. Empty when some chains do not close.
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
// With `round` (a face that turns round, tri_TurnsRound) and a smallest size, the side is held
// as well to the one the edges' curvature seeds take round the same bend (tri_RoundSide): a
// ball or a pin whose turn no edge carries (its edges a seam, poles or lines along it) is
// otherwise faceted at a sag that is a share of the size, and loses most of its volume.
double tri_SagLimitedSize(double bend, double size, double sag, double smallest = 0.0, bool round = false);

// The relative sag of the curvature seeds along the edges (a chord's sag over its length, the
// part seed's): round a bend of radius R their elements are 8 times it times R long.
constexpr double tri_kSeedRelativeSag = 0.1;
// That side round the bend (1 / length), never below the smallest size; none (infinite) where
// the smallest size leaves fewer than tri_kRoundSides sides round a whole turn: a pin that thin
// keeps no shape at any side the smallest size allows, and its faces would only multiply.
constexpr double tri_kRoundSides = 6.0;
double tri_RoundSide(double bend, double smallest);
// Whether the face turns round at the points: a sphere, or a cone, cylinder or torus two of
// whose normals there (a torus's in the plane through its axis, round its tube) are more than
// a third of a turn past square: a pin, a half of one, a ring; not a fillet's quarter turn,
// whose chords lose the cell next to nothing.
bool tri_TurnsRound(const gml_FaceGI* face, const std::vector<gsl_Point>& points);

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

// The face's area as counts of elements are estimated from it: integrated to a relative accuracy
// of a hundredth (the kernel's integration takes a relative accuracy, not a length).
double tri_FaceAreaForCounts(const gml_FaceGI& face);
