#pragma once
// Whether a triangle surface is closed: every element side shared by exactly two triangles. Of
// the sides that are not, some are no fault of the faces' meshes: where the part touches itself
// along a line (four of its faces meet along one edge, two corners of its solid against each
// other, or two curved faces touching along a line through both), the side there is shared by
// four triangles, two running along it each way, and the surface closes round each corner on
// its own. The tetrahedral bridges take such a
// surface (they pair the four round the edge), not an open one. Of one cell of several, the faces
// are turned here so that the triangles face out of it.

#include <functional>
#include <map>
#include <set>
#include <vector>

struct SurfaceSides {
    std::set<int> openFaces;     // faces with a side of one, three, or of unpaired triangles
    std::set<int> pinchedFaces;  // faces meeting where the part touches itself along a line
    bool Closed() const { return openFaces.empty(); }
};

// triangles: 3 node indices a triangle; faceOf: the face of each.
SurfaceSides CheckSurfaceSides(const std::vector<int>& triangles, const std::vector<int>& faceOf);

// Where a solid touches itself across an area (two of its faces lie on each other, its material
// on both sides), the two faces meet the same seeds on the same surface: their meshes stand on
// the same nodes and run the same boundary the opposite ways, though the diagonals inside may
// differ. Together they enclose nothing and bound no volume the tetrahedra could fill, so both
// faces' elements go; every side of their boundary loses one element running it each way, so a
// surface closed but for them is closed without them. Faces of other nodes (a dome and the disc
// under it share their boundary only) stay, and only two faces of one body go (together(face,
// face)). Elements: 3 or 4 node indices each, with the face of each; returns the faces whose
// elements went.
std::set<int> DropTwinFaces(std::vector<int>& triangles, std::vector<int>& faceOfTriangle, std::vector<int>& quads,
                            std::vector<int>& faceOfQuad, const std::function<bool(int, int)>& together);

// The signed volume of the tetrahedron of the triangle a b c (three coordinates each) and the
// origin: summed over a closed triangle surface, its volume (positive when turned outward).
double TetrahedronVolume(const float* a, const float* b, const float* c);

// How to turn each face of one cell's boundary so that its triangles face out of the cell.
struct FaceTurns {
    std::set<int> open;        // faces with a side neither joined nor pinched: nothing is turned
    std::set<int> bad;         // faces that cannot be turned to agree with their neighbours
    std::map<int, int> turn;   // face -> +1 kept, -1 flipped
    std::map<int, int> piece;  // face -> the first face of the piece of faces joined to it
};

// Faces are turned as a whole: across a side two faces share, one runs it against the other. A
// side of four or more triangles of as many faces, where the cell touches itself along a line,
// joins no two of them: the pieces meeting only there are corners of the cell closed each on its
// own, each turned to enclose a positive volume, and turned, half the triangles on such a side
// run along it each way (the tetrahedral bridges pair them round it). The turns leave the cell's
// surface as a whole to be turned outward by its volume. xyz: 3 coordinates per node.
FaceTurns TurnFacesOutward(const std::vector<int>& triangles, const std::vector<int>& faceOf,
                           const std::vector<float>& xyz);

// The faces of a closed surface whose elements run against their neighbours' (a face whose
// facets gave its mesh the wrong side out): turned over, they and their neighbours agree, and
// the surface encloses a positive volume (of one piece), or each piece keeps the way most of
// its area runs (of several, a cavity turned in among them). Empty when the surface is open or
// no turning makes its faces agree.
std::set<int> FacesTurnedAgainstTheirNeighbours(const std::vector<int>& triangles, const std::vector<int>& faceOf,
                                                const std::vector<float>& xyz);
