#pragma once
// Whether a face is fit for a structured (mapped) quadrilateral mesh or for mid-point
// subdivision, and if so its four corners and four sides; the face-geometry acceptance test built
// on the turning of its edges; sides of coedges on one curve.
//
// Stateless and read-only. Arrays are new arrays (mem_Malloc; free them with mem_Free); lists are
// new coedge lists (free a side array with mut_DeleteSides). A face or edge the tests cannot
// measure is judged not fit. Turning limits are degrees.

class gml_CellGI;
class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_VertexGI;

// The concave turning of every loop, summed along runs of coedges between changes of curve,
// stays within limit (2/3 of it past an unreliable spline in spline mode). The cell form keeps
// summing across vertices of valency 2 in the cell; the third form names the first coedge that
// failed (null when none, or when only a loop without coedges failed).
bool mut_FaceGeometryAcceptable(const gml_FaceGI& face, double limit, bool splineMode);
bool mut_FaceGeometryAcceptable(const gml_FaceGI& face, const gml_CellGI& cell, double limit, bool splineMode);
bool mut_FaceGeometryAcceptable(const gml_FaceGI& face, const gml_CoedgeGI** failing, double limit,
                                bool splineMode);

// The face can be meshed by mapping; corners receives a new array of its 4 corners on success.
bool mut_QuadMappable(const gml_FaceGI& face, const gml_VertexGI*** corners, bool checkGeometry, bool byVertexClass,
                      bool checkSmoothJoints, double cornerTolerance, double reflexTolerance, double limit,
                      bool splineMode);

// The 4 corners of the face's first loop: its vertices when it has four coedges, else the start
// vertices where the boundary does not run straight on; false unless there are exactly 4.
bool mut_GetQuadVertices(const gml_FaceGI& face, const gml_VertexGI*** corners);
// The 4 sides between the corners of mut_GetQuadVertices; false (no lists) when that fails.
bool mut_GetQuadSides(const gml_FaceGI& face, gml_CoedgeList*** sides);

// The 4 corners of a face made by mid-point subdivision, into the caller's array of 4. Throws
// mut_MesException for a face of fewer than 4 coedges, and for one of more than 4 without the
// coedge the subdivision leaves at a corner.
void mut_GetMPSQuadVertices(const gml_FaceGI& face, const gml_VertexGI** corners);
// The 4 sides between those corners: a new array of 4 new lists.
gml_CoedgeList** mut_GetMPSQuadSides(const gml_FaceGI& face);

// The sides of a one-loop face as runs of coedges on one curve (count receives their number);
// throws mut_MesException for a face of another number of loops.
gml_CoedgeList** mut_GetFaceSidesSameCurve(const gml_FaceGI* face, int& count);
// The coedges of each loop of a two-loop face, as 2 lists; throws for any other face.
gml_CoedgeList** mut_GetFaceSidesSameCurveTwoLoops(const gml_FaceGI* face);

// Fitness for mapping of a one-loop face by its corners' angles, side lengths and side turning.
bool mut_GeomAppropAsMappable(const gml_FaceGI* face, bool splineMode);
// The same, also false when an edge runs twice round the loop.
bool mut_FaceAppropAsMappable(const gml_FaceGI* face, bool splineMode);
