#pragma once
// Element questions of the mesh tools: whether an element is inside out, the end nodes of an
// element edge, sorting of index lists.
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"

class bme_ElementClass;
class bme_Mesh;
class bme_NodeData;
class bme_FEMFaceList;
class gdy_CompositeHitSet;
class shp_Topology;

// The inside-out test of the element's shape on its nodes' coordinates (node ids in the shape's
// local node order). A node the node data cannot give counts the element as inverted.
bool gme_ElementIsInverted(const shp_Topology* shape, const bme_NodeData& nodes, const int* nodeIds);
// The same for a mesh element by global index; false for an index outside the mesh or an element
// whose class has no shape.
bool gme_ElementIsInverted(const bme_Mesh* mesh, int element);

// The first and last node of face edge (face, edge) of element elemInClass of the class, from the
// shape's edge connectivity; both 0 for an invalid slot.
void gme_GetElemEdgeEndNodes(const bme_ElementClass* cls, unsigned elemInClass, ElementFaceEdge edge, unsigned& first,
                             unsigned& last);

// The distinct nodes of the listed elements (global indices), ascending, in a new array of
// nodeCount entries from mem_Malloc (the caller frees it with mem_Free); null with a count of 0
// when there are none. A null mesh gives none; an element outside the mesh throws
// nex_AssertException before anything is allocated.
unsigned* gme_GetNodeIdsFromElem(const bme_Mesh* mesh, const unsigned* elements, unsigned count,
                                 unsigned& nodeCount);

// Sorts the list ascending in place.
void gme_SortIntList(cow_List<int>& list);

// Packed corner records of faces: from position `start` on, five ints per listed element (its
// face 0) or per listed element face (ascending): the face's corner count (3 or 4; 0 leaves the
// rest unwritten), then the element's nodes at the face corners. `records` holds 5 ints per entry.
void gme_SetConnectivityFromElem2D(const bme_Mesh* mesh, const cow_List<int>& elements, int* records, unsigned start);
void gme_SetConnectivityFromElemFaces(const bme_Mesh* mesh, const bme_FEMFaceList& faces, int* records,
                                      unsigned start);

// The picked elements (hits of kind 3) appended as global indices, and the picked element faces
// (hits of kind 4, face codes) set in the face list; hits of other kinds are passed over.
void gme_GetElementIdsFromHits(const gdy_CompositeHitSet* hits, cow_List<int>& out);
void gme_GetElemFacesFromHits(const gdy_CompositeHitSet* hits, bme_FEMFaceList& out);

// The better diagonal of a quadrilateral (the shorter one; (0, 2) on a tie): its corner nodes
// and their positions, (corner 1, corner 3, 1, 3) or (corner 0, corner 2, 0, 2).
void gme_GetOptimumQuadDiagonalNodes(const bme_NodeData& nodes, const int* quad, unsigned& first, unsigned& second,
                                     unsigned& firstPos, unsigned& secondPos);
