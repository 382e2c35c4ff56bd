#pragma once
// The parts of one element, as the mesh tools name them: its faces, the edges of each face, the
// end and mid-side nodes of an edge, the corners of a face, and the search for an element edge by
// its end nodes.
//
// An element face or edge is named by an ElementFaceEdge (element, local face, local edge of that
// face, mark bit). In the functions below `cls` and `row` are an element class and the element's
// row in it; node arguments and results are mesh node ids. Searches try the faces in ascending
// order and, within a face, the edges in ascending order; the first hit wins. An out-reference
// gets the element of the input reference (or the given element), the face and edge found, and
// keeps its mark bit, except where a function says otherwise.
//
// Face and edge numbers outside the element's shape are not guarded: callers pass valid ones.
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"

class bme_ElementClass;
class bme_ElementData;
class bme_FEMFaceList;
class bme_FEMNodeList;
class bme_Mesh;
class shp_Topology;

// Position tolerance of the searches by position: coordinates equal within it count as the same
// place.
inline constexpr double gme_kSamePositionTol = 1e-6;

// --- Element edge and face parts -------------------------------------------------------------

// First and last node of the edge (both 0 for an edge slot the shape does not have).
void gme_GetElemEdgeEndNodes(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned& first,
                             unsigned& last);
// The edge's first node, or its last node when the first is the given node.
unsigned gme_GetOtherEdgeEndNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node);
// True and the middle node when the edge has exactly three nodes.
bool gme_GetMidNodeOnEdge(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned& mid);
// Number of nodes on the edge (2, or 3 with a mid-side node).
unsigned gme_GetNumNodesOnElemEdge(const bme_ElementClass* cls, ElementFaceEdge edge);
unsigned gme_GetNumNodesOnElemEdge(const bme_Mesh* mesh, ElementFaceEdge edge);
// True when the node is any node of the edge.
bool gme_NodeIsOnElemEdge(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node);
// True when both nodes lie on the edge.
bool gme_ElemEdgeHasNodes(const bme_Mesh* mesh, ElementFaceEdge edge, unsigned a, unsigned b);
// Sets every node of the edge in the list.
void gme_AddElemEdgeNodes(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, bme_FEMNodeList& nodes);
// True and the face's ninth node when the face has nine nodes.
bool gme_GetFaceCentreNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge face, unsigned& node);
// On a face of four edges: true and edge (e + 2) mod 4 of the same element and face, with the
// mark bit cleared. False on other faces (out unchanged).
bool gme_GetOppositeQuadEdge(const bme_ElementClass* cls, ElementFaceEdge edge, ElementFaceEdge& out);
bool gme_GetOppositeQuadEdge(const bme_Mesh* mesh, ElementFaceEdge edge, ElementFaceEdge& out);
// Corner count of the class's shape, from its face-edge tables.
int gme_GetNumCornerNodes(const bme_ElementClass& cls);
// False for the line primitives; otherwise appends the node ids of face `face` (counted from 1)
// in face order (corners first) and gives true.
bool gme_GetNodesOnElemFace(const shp_Topology* shape, const int* row, unsigned char face, cow_List<int>& nodes);
// True when the first count entries agree pairwise (true for count <= 0).
bool gme_ConnectivitiesMatch(const int* a, const int* b, int count);

// Face-corner records: five ints [n, c1 .. cn], n the face's corner count (3 or 4) and c its
// corner node ids in corner-table order; with n = 3 the fifth int is left as it was. A face the
// element does not have writes n = 0 and nothing else.
// The record of one face; returns the corner count.
int gme_GetElemFaceCorners(const bme_Mesh* mesh, unsigned element, unsigned face, int* record);
// The record of the k-th listed face (ascending) at records[5 * (start + k)].
void gme_SetConnectivityFromElemFaces(const bme_Mesh* mesh, const bme_FEMFaceList& faces, int* records,
                                      unsigned start);
// The record of face 0 of the k-th listed element at records[5 * (start + k)].
void gme_SetConnectivityFromElem2D(const bme_Mesh* mesh, const cow_List<int>& elements, int* records, unsigned start);

// --- Searches within one element -----------------------------------------------------------

// Another edge of the reference's face with the node as an end.
bool gme_FindOtherFaceEdgeAtNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node,
                                 ElementFaceEdge& out);
// Another edge of the reference's face with the node at one end and not `avoid` at the other.
bool gme_FindAdjacentEdgeOnFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node,
                                unsigned avoid, ElementFaceEdge& out);
// The same rule over the faces other than the reference's face.
bool gme_FindEdgeAtNodeOnOtherFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node,
                                   unsigned avoid, ElementFaceEdge& out);
// An edge on another face whose ends are a and b, in either order.
bool gme_FindElemEdgeOnOtherFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned a,
                                 unsigned b, ElementFaceEdge& out);
// The second reference of a solid's edge: the same edge on the other face that holds it.
bool gme_FindSameEdgeOnOtherFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge,
                                 ElementFaceEdge& out);
// The first face of which three face nodes are among a, b and c; out gets element (row + the
// class's first element index) and face, and keeps its edge and mark.
bool gme_FindElemFaceWithThreeNodes(const bme_ElementClass* cls, unsigned row, unsigned a, unsigned b, unsigned c,
                                    ElementFaceEdge& out);
// The first edge of the element with the node as an end, and that edge's far end.
bool gme_FindElemEdgeAtNode(const bme_Mesh* mesh, unsigned node, unsigned element, ElementFaceEdge& out,
                            unsigned& farNode);
// On the reference's face: the far ends of the first and second edges that end at the node;
// false when fewer than two do.
bool gme_GetFaceEdgeNbrsAtNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge face, unsigned node,
                               unsigned& first, unsigned& second);
// The same over all faces of the element (the first two such edges).
bool gme_GetElemEdgeNbrsAtNode(const bme_Mesh* mesh, unsigned node, unsigned element, unsigned& first,
                               unsigned& second);
// Every edge with the node as an end whose far end was not met before in this call goes to the
// next slot of `out` (the slot's mark kept). `out` must hold three entries: a corner of the
// supported shapes has at most three distinct edges, and no more than three are written.
void gme_CollectElemEdgesAtNode(const bme_ElementClass* cls, unsigned row, unsigned element, unsigned node,
                                ElementFaceEdge* out);
// The first face with enough of its face nodes listed: three, or four when the element's shape
// has more than eight nodes. out gets element and face and keeps its edge and mark.
bool gme_SetElementFace(const bme_Mesh* mesh, unsigned element, const bme_FEMNodeList& nodes, ElementFaceEdge& out);

// --- Pairs of elements -----------------------------------------------------------------------

// The first two shared nodes, scanning a's nodes in order and for each b's nodes in order;
// false when fewer than two are shared.
bool gme_GetTwoSharedNodes(const bme_Mesh* mesh, unsigned a, unsigned b, unsigned& first, unsigned& second);
// True when at least three of a's nodes (each counted once) occur among b's nodes.
bool gme_ElemsShareThreeNodes(const bme_ElementClass* clsA, const bme_ElementClass* clsB, unsigned rowA,
                              unsigned rowB);
bool gme_ElemsShareThreeNodes(const bme_Mesh* mesh, unsigned a, unsigned b);

// --- Element edge from its end nodes ----------------------------------------------------------
// An edge matches by id when its ends are a and b in either order. The search by position (run
// after the search by id failed) also takes a node whose x, y and z equal a's (b's) within
// gme_kSamePositionTol: it finds the edge of a neighbour whose nodes are coincident copies of a
// and b, as across a seam of duplicated nodes.

// All faces, by id only.
bool gme_FindElemEdgeFromEndNodes(const bme_ElementClass* cls, unsigned row, unsigned element, unsigned a,
                                  unsigned b, ElementFaceEdge& out);
// The reference's face only: by id, then by position.
bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, const bme_ElementClass* cls, unsigned row,
                                  ElementFaceEdge face, unsigned a, unsigned b, ElementFaceEdge& out);
// All faces by id, then all faces by position.
bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, const bme_ElementClass* cls, unsigned row, unsigned element,
                                  unsigned a, unsigned b, ElementFaceEdge& out);
// One face of a mesh element: by id, then by position.
bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, unsigned element, unsigned a, unsigned b, unsigned face,
                                  ElementFaceEdge& out);
// A mesh element: all faces by id, and by position as well when byPosition is set.
bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, unsigned element, unsigned a, unsigned b,
                                  ElementFaceEdge& out, bool byPosition);

// The nodes of an element face (corners first, as the shape's face connectivity gives them) into
// nodes[kMaxNodes] and the face's class; the node count, or 0 when the element or the face is not
// one of the data's.
int gme_GetElemFaceNodes(const bme_ElementData& data, ElementFaceEdge face, int* nodes,
                         const bme_ElementClass** cls = nullptr);
