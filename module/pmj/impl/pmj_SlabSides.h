#pragma once
// The sides of faces toward a thin slab of the body: two faces that stand close through the body,
// facing each other (a screw terminal's clamp, its walls a twentieth of the size thick between
// the clamp's box and its cage). The tetrahedra that fill a slab t thick have t for height
// whatever their sides: on faces at the element size they stand on sides thirty times that, and
// come out flat. Such faces take sides a few times the slab's thickness where they face each
// other, growing at the gaps' rate (kGapGrowth) to the element size away from it, and so do
// their edges there: a face's triangles grade from its boundary, and a boundary at the size
// would leave coarse triangles along the slab's rim.

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "pmj/impl/pmj_ThinWalls.h"

class FacetGaps;
class gml_GeometricModel;
struct cax_DisplayMesh;

// The side a slab asks of its faces, in slab thicknesses: the tetrahedra between sides three
// times the thickness apart keep a scaled Jacobian of about a third at worst, where sides of the
// thickness itself would ask nine times the triangles.
constexpr double kSlabSideShare = 3.0;
// A slab whose faces would ask sides of this share of the size or more (a slab thicker than a
// fifteenth of it) keeps the size: between sides of the size its tetrahedra stand near a scaled
// Jacobian of 0.2 already. On the leads, sockets and pins of small parts, slabs of a tenth to a
// sixth of the size, the finer sides moved the poor share either way and took up to a sixth
// more tetrahedra.
constexpr double kSlabLargestSide = 0.2;
// The two faces of a slab stand near parallel: across one side it asks (kSlabSideShare times
// its thickness) its thickness changes by no more than this share of itself, so that their
// normals stand within atan(kSlabTaper / kSlabSideShare), 9.5 degrees, of opposite. Faces
// further apart in angle bound a wedge thinning to a sharp edge, as the corners of a capacitor's
// base do between its flat sides and the round it takes the can in (12 to 30 degrees): near its
// edge a wedge looks the same at every scale, so sides graded to its thickness leave its
// tetrahedra as flat as before and only make more of them. Graded, those corners took five
// times the poor tetrahedra, and the narrow faces atop them, their straight edges seeded finer
// and their curved ones not, triangles of 2 degrees.
constexpr double kSlabTaper = 0.5;
// The spacing of the points whose thickness is measured on a face, in sizes (wider on a face
// too large for a few tens of thousands). Each point bounds the sides near it as a wall's do.
constexpr double kSlabRaySpacing = 0.125;

// By face (1-based): points of the faces of thin slabs, each with the side it asks there (at
// least `smallest`, below kSlabLargestSide times the size): both faces of a slab, measured along
// the facets' normals into the body to the facets of the other faces within the gaps' reach.
// Faces in `skip` (thin walls' curved sides, held at their own sides; virtual faces of several)
// take none. The points of a face stand no closer than half their sides.
std::map<int, std::vector<WallPoint>> FindSlabPoints(const cax_DisplayMesh& facets,
                                                     const std::vector<std::vector<std::pair<int, int>>>& ranges,
                                                     const FacetGaps& gaps, double size, double smallest,
                                                     const std::set<int>& skip);

// The seeds of an edge along the given points (x y z each, from the low-parameter end to the
// other, the curve sampled finely) at the sides `side` asks at each sample, no longer than those
// of the edge's current seeds there (`current`: the sample's side now): the samples' arc
// positions where the seeds fall, ends included. Empty when the current count (`elements`)
// already meets them (the count asked no more than a tenth above it, or one more).
std::vector<double> GradedSeedPlaces(const std::vector<double>& arc, const std::vector<double>& side,
                                     const std::vector<double>& current, int elements);

// Each straight edge of a face in `points` (edges whose count the user fixed, or the system did,
// left out) seeded at the sides the points of its faces bound (GapLimit), no coarser than it is
// seeded now. The number of edges seeded finer; with `faces`, every face on them added there.
int GradeEdgesToSlabs(gml_GeometricModel& model, const std::map<int, std::vector<WallPoint>>& points, double size,
                      std::set<int>* faces = nullptr);
