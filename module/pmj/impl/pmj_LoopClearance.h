#pragma once
// Seeds that leave a planar face's boundary crossing itself. A face's boundary nodes are its
// edges' seeds, so its mesh has the chords between them for sides; where a loop runs closer to
// another loop (or to another stretch of its own) than a curved edge's chords sag, the chords
// cross and no road can mesh the face: a shoulder a hundredth of a radius proud of a pin leaves
// an annulus whose two circles, seeded at different counts, cross each other. Such edges take
// more seeds, before the counts are matched across faces, until the chords clear. On a curved
// face the chords need not cross to leave no room: a strip narrower than its curved edges'
// chords sag (a rounded lip a hundredth of a radius high, seeded at the coarse size) has every
// triangle between a chord and the seeds across the strip standing on edge, which the roads
// refuse as cutting across the face.

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "ips/impl/ips_FaceMatch.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;

// The polylines (x y z each point, in order along each) lying in the plane of the given normal:
// the indices of those a segment of which crosses or touches a segment of another polyline, or
// of its own, that shares no end point with it (ascending, each once). Segments meeting only at
// an end they share (two edges at their vertex, neighbours along one edge) do not count.
std::vector<int> CrossingPolylines(const std::vector<std::vector<double>>& polylines, const double normal[3]);

// The curved edges of a planar face whose seeds cross as above (edges whose count the user
// fixed left out): those to seed finer.
std::vector<const gml_CoedgeGI*> CrossingLoopEdges(const gml_FaceGI& face);

// Each planar face of the model whose edges' seeds cross as above has its curved edges among
// them seeded at twice their elements, again until they clear or a few rounds are done (edges
// whose count the user fixed keep it). The number of edges seeded finer. With `floors` each edge
// seeded finer has its new count there, for the interval matching to keep (a mapped face
// beside it, its other side coarser, would otherwise match the count back down and the chords
// would cross again); an edge already there keeps its count, its rounds had.
int SeparateCrossingLoops(gml_GeometricModel& model, ips_CountFloors* floors = nullptr);

// The point of a surface nearest a point.
using SurfaceFoot = std::function<std::array<double, 3>(const std::array<double, 3>&)>;

// The polylines (x y z each point) among those marked curved a chord of which stands further off
// the surface than half its gap to a chord of another stretch of the boundary (one sharing none of
// its ends), measured at its middle and its quarters from their feet on the surface: the indices
// of those polylines, ascending, each once.
std::vector<int> SaggingPolylines(const std::vector<std::vector<double>>& polylines, const std::vector<char>& curved,
                                  const SurfaceFoot& onSurface);

// Each curved face of the model (not a virtual face of several) whose seeds sag as above has
// those curved edges seeded at twice their elements, again until they clear or a few rounds are
// done (edges whose count the user fixed keep it). Run after the matching, which may take such
// an edge back down. The number of edges seeded finer.
int SeparateSaggingChords(gml_GeometricModel& model);

// The polylines among those marked curved a chord of which, longer than `shortest`, stands
// further off the surface than `limit`, measured at its middle and its quarters from their feet
// on it: the indices of those polylines, ascending, each once.
std::vector<int> PolylinesSaggingPast(const std::vector<std::vector<double>>& polylines, const std::vector<char>& curved,
                                      const SurfaceFoot& onSurface, double limit, double shortest = 0.0);

// The sag a face's chords may take and the side its own triangles take (lengths).
struct ChordLimit {
    double sag = 0.0;
    double side = 0.0;
};

// Each curved face of `limits` (by face, 1-based; not a virtual face of several) has its curved
// edges whose chords longer than the face's side sag past its limit seeded at twice their
// elements, again until they clear or a few rounds are done: a thin wall's face held to a share
// of its gap inside keeps its edges' chords to it too, or the triangles on them cut across the
// gap into the face beyond. A chord no longer than the face's own side goes no finer: the face's
// triangles sag as much, and where its surface is found poorly (a swept spline's) the edge
// would go finer every round. The number of edges seeded finer.
int HoldWallChordsToSag(gml_GeometricModel& model, const std::map<int, ChordLimit>& limits);
