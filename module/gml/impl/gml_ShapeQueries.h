#pragma once
// Shape queries over the interface objects of a geometric model, for the automatic choice of
// entities to hide behind virtual topology: short edges and small faces, the sides and aspect
// ratio of a long thin face, blend data, corner angles, the seams of a face's loop, and the loop
// neighbours of a coedge at a vertex.
//
// Side chains are new gml_CoedgeList objects owned by the caller (delete). Failed geometric
// evaluations make a query answer false; nothing is thrown.

#include <cstdint>
#include <vector>

template <class T>
class cow_List;
template <class T>
class omu_ObjVarray;
class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_InstanceGC;
class gml_VertexGI;
class gsl_Point;

// Appends one coedge per edge (the first coedge met of each partner ring) whose EdgeLength is
// below `length`: the model's coedges in index order, or the coedges of the loops of the listed
// faces (other components of the list are passed over).
void gml_GetShortEdges(const gml_GeometricModel& model, const double& length,
                       omu_ObjVarray<gml_GeometricComponent>& list);
void gml_GetShortEdges(const omu_ObjVarray<gml_GeometricComponent>& faces, const double& length,
                       omu_ObjVarray<gml_GeometricComponent>& list);

// Appends (face, instance) for every face (the model's in index order, or the listed ones) whose
// display-mesh area is not greater than `area` minus the geometric tolerance. A face without a
// display mesh counts as large (gml_FaceGI::AreaGreaterThan).
void gml_GetSmallFaces(const gml_GeometricModel& model, std::uint32_t instance, double area,
                       cow_List<gml_InstanceGC>& list);
void gml_GetSmallFaces(const omu_ObjVarray<gml_GeometricComponent>& faces, std::uint32_t instance, double area,
                       cow_List<gml_InstanceGC>& list);

// The sides of a face whose topology is rectangular and how long and thin it is. A corner is a
// start vertex of a loop coedge where the face's material angle differs from pi by more than
// 20 degrees.
// - open (no seam), one loop with four corners: sides 4, the side chains between the corners in
//   loop order from the first corner; ratio = mean length of the longer opposite pair over the
//   mean of the shorter; longPair when sides 0 and 2 are the longer pair;
// - open, one loop with two corners: sides 2; ratio = mean side length over the distance between
//   the sides' mid-points (inverted when below 1); longPair when the sides are the long ones;
// - open, one loop with three corners: sides 3; ratio = longest side squared over twice the
//   face's area (the longest side over the height onto it); longPair false;
// - closed, one loop holding a seam edge (both its coedges): sides 3 = the chain after a seam
//   coedge, that seam coedge's partner, the chain after it; ratio = mean of sides 0 and 2 over
//   the seam's length (inverted when below 1, longPair then false);
// - closed, two loops on a closed surface: sides 2 = the two loops; ratio = their mean length over
//   the distance between them (inverted when below 1, longPair then false).
// Anything else answers false (sides 0, every slot null). sideChains receives up to four new
// chains; the slots after the side count are set to null.
bool gml_GetAspectRatio(const gml_FaceGI* face, double& ratio, int& sides, gml_CoedgeList** sideChains,
                        bool& closed, bool& longPair);

// The blend data of a face: true when the face is a blend, that is a curved four-sided face (see
// gml_GetAspectRatio) whose pair of opposite sides across which the face's normal turns most are
// its spring sides. radius: 1 / the largest principal curvature at the point (projected onto the
// face's surface); subtendedAngle: the angle between the face's normals at the mid-points of
// the two spring sides. With tangentSprings, each spring side must also meet its neighbouring
// face smoothly (within 5 degrees).
bool gml_GetBlendData(const gml_FaceGI* face, const gsl_Point& point, bool tangentSprings, double& radius,
                      double& subtendedAngle);

// Whether the faces of c1 and of c2 bend the same way across c1's edge at its mid-point (the
// normal curvature across the edge of each face, taken from the turning of its normal a small
// step into the face). False when either face is missing or flat there, or an evaluation fails.
bool gml_SameCurvatureSense(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, bool& same);

// The face's corner angle at the vertex, radians: 2 pi when the coedge is a seam, pi for an
// ellipse coedge alone in its loop, else the material angle where the coedge (or, when the
// coedge ends at the vertex, the coedge after it) leaves the vertex. False when the vertex is
// neither end of the coedge or no normal is found.
bool gml_GetCornerAngle(const gml_VertexGI* vertex, const gml_CoedgeGI* coedge, const gml_FaceGI* face,
                        double& angle);

// False when the face's first loop has fewer coedges than `minCoedges` (or there is none).
// Otherwise true, with ok telling whether the loop's seams (edges met twice in the loop) are no
// more than the directions in which the face's surface closes; with oneLoopOnly a face of more
// than one loop is not ok either.
bool gml_VerifyFaceTopologyOneLoop(const gml_FaceGI* face, int minCoedges, bool oneLoopOnly, bool& ok);

// The coedge has a face and a partner, and every coedge of its partner ring lies on that face.
bool gml_IsScratch(const gml_CoedgeGI* coedge);

// The loop neighbour of the coedge that touches the vertex: Next when it starts or ends there,
// else Previous when it does; null otherwise.
const gml_CoedgeGI* gml_GetNextPrevCoedge(const gml_CoedgeGI* coedge, const gml_VertexGI* vertex);

// The coedges of the loop that starts at `first`, in loop order (Next), each once; empty for null.
std::vector<const gml_CoedgeGI*> gml_LoopCoedges(const gml_CoedgeGI* first);

// The coedge's end vertex when `vertex` is its start vertex, else its start vertex.
const gml_VertexGI* gml_GetOtherEndVertex(const gml_CoedgeGI* coedge, const gml_VertexGI* vertex);
