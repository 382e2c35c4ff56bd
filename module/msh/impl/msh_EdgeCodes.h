#pragma once
// Edge codes of elements: the 1-based number of an edge within its element, as discrete coedges
// store it, and its translation into element-face-edge words and into the nodes of the edge.
//
// Edges by local corner pairs: triangle 1: 0-1, 2: 1-2, 3: 2-0; quadrilateral adds 3: 2-3,
// 4: 3-0; tetrahedron 1: 0-1, 2: 1-2, 3: 2-0, 4: 0-3, 5: 1-3, 6: 2-3; wedge 1-3 the bottom
// triangle, 4: 3-4, 5: 4-5, 6: 5-3, 7: 0-3, 8: 1-4, 9: 2-5; hexahedron 1-4 the bottom
// quadrilateral, 5: 4-5, 6: 5-6, 7: 6-7, 8: 7-4, 9: 0-4, 10: 1-5, 11: 2-6, 12: 3-7.
// A solid's code resolves to a (face, edge in face) slot of its shape; a 2-D element's code
// resolves to the edge within the face only, so the functions below report no edge for it.
#include "app/bme/bme_Types.h"
#include "app/shp/shp_Topology.h"

class bme_ElementData;
class bme_Mesh;

// The code of the hexahedron edge from local corner `first` towards `second` (0 for a first
// corner above 7); always true, the pair is not checked beyond the table.
bool msh_GetEdgeCodeHex(unsigned first, unsigned second, signed char& code);
// The same for a wedge (0 for a first corner above 5).
bool msh_GetEdgeCodeWedge(unsigned first, unsigned second, signed char& code);
// The same for a tetrahedron (0 for a first corner above 3).
bool msh_GetEdgeCodeTet(unsigned first, unsigned second, signed char& code);

// The 0-based face and edge within the face of an edge code; both start at -1. True only when
// both resolve (tetrahedra, wedges, hexahedra and codes of their tables).
bool msh_GetElemEdgeFaceAndEdge(const shp_Shape* shape, signed char code, int& face, int& edge);
// The element-face-edge word of an element's edge code (the mark bit of `out` is kept); false
// for an element outside the data or a code that does not resolve.
bool msh_GetElemEdge(const bme_ElementData& elements, unsigned element, signed char code, ElementFaceEdge& out);
// The end nodes of an element's edge, its mid-side node (all ones when the edge is linear) and
// whether it is linear; false for an element outside the mesh, a code outside 1..12 or one that
// does not resolve, or an edge position beyond the element's nodes.
bool msh_GetElemEdgeNodes(const bme_Mesh& mesh, unsigned element, signed char code, unsigned& first,
                          unsigned& last, unsigned& mid, bool& linear);
