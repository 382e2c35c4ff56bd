#pragma once
// Orientation consistency of layered and shell meshes: hexahedra and wedges stacked bottom face
// 0 to top face 1, quadrilaterals in layers bottom edge 0 to top edge 2, shells whose normals
// follow the node order. Finds where a layer or a shell normal flips, colours top and bottom
// faces for display, and tells whether two element edges along a seam lie on the same side.
#include "app/bme/bme_Types.h"

class bme_FEMEdgeList;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_Mesh;
class bmg_ElemColorTable;
class shp_Topology;

// The four corner node ids of a face in stacking order: hexahedron faces 0 to 5 and the
// quadrilateral faces 2 to 4 of wedges; for a second-order gasket element the corner numbers are
// moved to its node numbering. False, out untouched, for other shapes and faces.
bool gme_GetStackFaceCorners(const int* row, unsigned face, int out[4], const shp_Topology* shape, bool gasket);

// Whether two element edges that follow each other along a seam lie on the same side of it.
bool gme_ConsistentOrientationWithNgbr(const bme_Mesh* mesh, ElementFaceEdge a, ElementFaceEdge b);
// The neighbouring face in the list across the face's edges: false (flipped false) when there is
// none; else true, flipped telling whether the two faces' normals point apart (dot product below
// 0 in single precision).
bool gme_ConsistentOrientationWithNgbr(const bme_Mesh* mesh, const bme_FEMFaceList& faces, ElementFaceEdge face,
                                       bool& flipped);

// Splits the faces for the orientation display: top (face 1) and bottom (face 0) of hexahedra
// and wedges, and the faces of two-dimensional elements of classes on a boundary face. Faces of
// other shapes that coincide with a top or bottom face (a shell on a solid) are not taken as top
// or bottom faces.
void gme_SplitOrientationFaceLists(const bme_Mesh* mesh, bme_FEMFaceList& top, bme_FEMFaceList& bottom,
                                   bme_FEMFaceList& shell);
// A new colour table (the caller owns it): shell faces in preset colour 7, bottom faces
// (0.625, 0.125, 0.9375), top faces (0.96, 0.64, 0.38). Null for a null mesh.
bmg_ElemColorTable* gme_CompColorCodedElementOrientations(const bme_Mesh* mesh);

// Reduces the element list to its solids and adds to `out` the faces where the stacking
// orientation changes (out is not cleared; it is made unique at the end).
void gme_GetTopFacesWhereOrientationFlips(const bme_Mesh* mesh, bme_FEMElemList& elements, bme_FEMFaceList& out);
void gme_GetTopFacesWhereOrientationFlips(const bme_Mesh* mesh, bme_FEMFaceList& out);
// The same for layers of quadrilaterals: edges where a neighbour meets a top edge 2 with
// something else than its bottom edge 0 and so on (out cleared first, made unique).
void gme_GetTopEdgesWhereOrientationFlips(const bme_Mesh* mesh, bme_FEMEdgeList& out);
// The edges where neighbouring two-dimensional elements run a shared edge the same way, so that
// their normals disagree (out cleared first).
void gme_GetEdgesWhereNormalsFlip(const bme_Mesh* mesh, bme_FEMEdgeList& out);
