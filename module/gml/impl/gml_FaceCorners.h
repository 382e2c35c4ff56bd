#pragma once
// Free functions over faces for the meshers: the material angle measured in the face's parameter
// space, the four corners of a face, the valency of a vertex in a cell and the map-region mesh
// control of a component. Arrays are new arrays (mem_Malloc; the caller frees them with mem_Free);
// the objects belong to their model.

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_VertexGI;

// The angle of the face's material at the vertex between the coedge before `coedge` in its loop
// and `coedge`, measured between their directions in the face's (u, v) space, radians in
// [0, 2 pi). 0 when the coedge has no previous coedge; pi when the previous coedge is the coedge
// itself. Throws gml_NotFoundException when the face has no normal at or near the vertex.
double gml_GetMaterialAngleInParamSpace(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge,
                                        const gml_FaceGI& face);

// Four corners of the face on its last loop: the first four start vertices (in loop order) whose
// 3-D material angle is below 180 - tolerance degrees, topped up with the unpicked vertices of
// smallest angle (the earlier first on ties). corners receives the four in loop order as a new
// array. False (corners null) when the loop has fewer than four vertices.
bool gml_GetFourFaceCorners(const gml_FaceGI* face, const gml_VertexGI**& corners, double tolerance);

// The number of distinct edges of the cell met walking round the vertex from the coedge (which
// starts or ends at the vertex), stepping across each edge to the partner coedge on the cell.
// 0 when the walk finds no next coedge on the cell.
int gml_ValencyOfVertex(const gml_VertexGI& vertex, const gml_CoedgeGI& coedge, const gml_CellGI& cell);

// The component carries a map-region mesh control.
bool gml_GcHasAMapRegionProp(const gml_GeometricComponent* component);
// The corner vertices of the component's map-region control as a new array (null, count 0 when it
// has none); an entry is null where the corner has no interface object.
const gml_VertexGI** gml_GetMapRgnCorners(const gml_GeometricComponent* component, int& count);
