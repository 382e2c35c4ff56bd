#pragma once
// One face meshed to the element size with its boundary nodes at the seeds of its edges, through
// the library's triangle mesh refiner (and, for quad-dominant meshes, the QMorph mesher, which is
// a refiner too). The start is the face's display facets, coarse: the seeds of every coedge of
// the face are inserted on the facets' boundary, the facets' own boundary nodes between the
// face's vertices are deleted, points are inserted inside to the element size and the mesh is
// swapped to Delaunay and smoothed. Two faces that share an edge so get the same nodes along it.

#include <string>
#include <vector>

#include "pmj/impl/pmj_FaceAngles.h"

class gml_CoedgeGI;
class gml_FaceGI;
class tri_MeshRefiner;

// Fits the refiner's mesh (initialized on the face's facets) to the seeds and the element size;
// on a cylinder, sphere or torus the size inside is held to the side whose sag against the face
// is `sag` times the element size (the curvature limit of the seeds), on other curved faces to
// the refiner's local curvature limit. The facets' edge nodes go before the inside is filled
// (from coarse facets, whose inside is thinned to the sizes), or with fillFirst after it (from
// facets about as fine as the sizes, which hold the shape of a face that closes round on
// itself). The seeds and the face's vertices end up as fixed boundary nodes. False, with the
// reason (kFailed), when a boundary chain of the facets cannot be matched to a coedge, a seed cannot be
// inserted, a facet node on an edge cannot be deleted, triangles cut across a curved face or the
// refinement grows past ten times the nodes the face needs by the estimate (FitMostNodes); the
// mesh is then unusable.
// `mostNodes`, when positive, is the bound in place of the estimate's (a caller fitting one face
// several times takes FitMostNodes once and bounds it further at will).
// With `outdo` at 0 or above, a fit that cannot come out with a smallest angle (JudgeFace) above
// it is not refined: on a plane, once the seeds are on the boundary, the boundary's corners
// bound every triangulation's smallest angle (PlaneCornerBound); at or below `outdo`, the fit
// ends kOutdone, its mesh unusable. Curved faces have no such bound (a fan of triangles round a
// boundary node can open wider than the chords of its boundary sides) and are always refined.
enum class FitEnd { kFitted, kFailed, kOutdone };
// `smallest` (0: none) is the smallest size: a cylinder, sphere or torus that turns round
// (tri_TurnsRound) is held inside to the seeds' side round its bend too (tri_RoundSide).
// Each coedge's chain of facet sides ends at the first node within a thousandth of the size of
// its vertex; `endOff` (when given) tells whether one of those could not be put on its vertex,
// the vertex's own node lying further along (an edge shorter than a few such tolerances whose
// facets have nodes inside it): the fit then has no node at the vertex, the faces beside it do.
// With `nearestEnds` the chains end at the nodes nearest their vertices instead; a caller fits
// the face so again where the first fit left an end off.
FitEnd FitFaceToSeeds(tri_MeshRefiner& refiner, const gml_FaceGI& face, double size, double sag, bool fillFirst,
                      std::string& why, int mostNodes = 0, double outdo = -1.0, double smallest = 0.0,
                      bool nearestEnds = false, bool* endOff = nullptr);

// Ten times the nodes the face's mesh takes by the part's estimate (its area at the size, a band
// along each seed span), and kFitFewestMostNodes more: the most a fit to its facets may make.
// Never below kFitFewestMostNodes, so a caller bounding it further to that or less need not
// measure the face's area for it.
constexpr int kFitFewestMostNodes = 2000;
int FitMostNodes(const gml_FaceGI& face, double size);

// The refiner's elements that stray from its curved face: their normal more than 60 degrees off
// the face's at one of their nodes (a triangle cutting across the face rather than lying on it).
int StrayElements(tri_MeshRefiner& refiner);

// The seeds of the coedge's edge, x y z each, from the end of the lowest curve parameter: the
// matched seeds when interval matching gave the edge some, else the user's (the part seed's).
// False when the edge has no seeds.
bool EdgeSeeds(const gml_CoedgeGI& coedge, std::vector<double>& xyz);
