#pragma once
// Interval matching of a geometric model's mapped faces: the element counts of opposite sides of
// every face come to agree, through the integer program of ips_IntervalMatch.
//
// A face's sides are those mut_GetFaceSides gives (corner and reflex limits in degrees; the
// seeding passes 30 and 36); each coedge's count is the intpro count of its edge's density
// (dns_GetDensity), one unknown per model edge however many coedges see it. A face that has not
// four sides, or an edge without a density, throws mut_MesException before anything changes.
//
// On success the densities whose count changed get it through SetIntproNumElem; the others are
// left exactly as they were. When the sides cannot be matched nothing is changed but this:
// `conflictFaces` receives the component indices of the faces whose sides cannot agree, the
// densities of those faces' edges are marked InConflict, mut_MeshOutcome records a solver failure,
// and mut_MesException "ERROR*** FAILED TO FIND A SOLUTION TO SEEDING CONSTRAINTS" is thrown. A
// user interrupt throws uti_InterruptedException (kind 2) and changes nothing.
//
// `floors`, when given, holds the fewest elements an edge's count may come to (beside a curved
// edge's own floor): counts raised for a reason the faces' sides do not see (chords that would
// cross a face's other loop) are not matched back down.

#include <unordered_map>
#include <vector>

class dns_EdgeDensity;
class gml_FaceGI;

using ips_CountFloors = std::unordered_map<const dns_EdgeDensity*, int>;

void ips_MatchFaceIntervals(const gml_FaceGI* const* faces, int count, std::vector<int>& conflictFaces,
                            double cornerTolerance = 30.0, double reflexTolerance = 36.0,
                            const ips_CountFloors* floors = nullptr);
