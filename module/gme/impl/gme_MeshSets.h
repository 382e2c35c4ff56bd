#pragma once
// Sets of mesh entities and the conversions between them: the nodes used only by a set of
// elements; whether a set of nodes is exactly the nodes of whole elements, element faces or
// element edges; free and non-manifold edges; the free boundary of a domain of faces; mid-side
// nodes; picked hits into lists; small list utilities and predicates.
//
// The lists are the mesh record's bit sets (bme_FEMNodeList and the others), traversed in
// ascending number.
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"

class bme_ElementClass;
class bme_FEMEdgeList;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_FEMNodeList;
class bme_Mesh;
class gdy_CompositeHitSet;

// The distinct nodes of the listed elements (global indices), ascending, in a new array of
// nodeCount entries from mem_Malloc (the caller frees it with mem_Free); null with a count of 0
// when there are none. A null mesh gives none; an element outside the mesh throws
// nex_AssertException before anything is allocated.
unsigned* gme_GetNodeIdsFromElem(const bme_Mesh* mesh, const unsigned* elements, unsigned count,
                                 unsigned& nodeCount);

// The nodes used only by the listed elements and by at least one element (replaces out).
void gme_GetNodesFromElemUnshared(const bme_FEMElemList& elements, bme_FEMNodeList& out);

// Whether the node set is exactly the node set of some whole elements / element faces /
// element edges, all of one dimension kind (out kind: 0 point, 1 line, 2 surface, 3 solid). On
// success a new list (the caller deletes it); on failure out is null.
bool gme_NodesRepresentElements(const bme_FEMNodeList& nodes, bme_FEMElemList*& out, unsigned& kind);
bool gme_NodesRepresentElemFaces(const bme_FEMNodeList& nodes, bme_FEMFaceList*& out, unsigned& kind);
bool gme_NodesRepresentElemEdges(const bme_FEMNodeList& nodes, bme_FEMEdgeList*& out, unsigned& kind);
// The faces the node set represents, of any kind, added to out. By edges, a face is taken when
// the end nodes of each of its edges are listed, and listed mid-side nodes of those edges need
// not be matched; otherwise all its nodes must be listed. On failure out is cleared.
bool gme_NodesRepresentElemFaces(const bme_FEMNodeList& nodes, bme_FEMFaceList& out, bool byEdges);
// Adds every element edge all of whose nodes are listed.
void gme_GetElemEdgesFromNodes(const bme_FEMNodeList& nodes, bme_FEMEdgeList& out);

// Adds the free and non-manifold edges of the mesh (one reference each) and the edges of its
// one-dimensional elements; true when out is not empty. False at once for a null mesh.
bool gme_FreeNonManifoldEdges(const bme_Mesh* mesh, bme_FEMEdgeList& out);
// Whether exactly one face of the domain holds the edge.
bool gme_EdgeIsFreeWrtDomain(ElementFaceEdge edge, const bme_ElementClass* cls, const bme_Mesh* mesh,
                             const bme_FEMFaceList& domain);
// Adds the nodes / the edges of the domain's faces' edges that are free with respect to it.
void gme_BuildFreeNodeListWrtDomain(const bme_Mesh* mesh, const bme_FEMFaceList& domain, bme_FEMNodeList& out);
void gme_BuildFreeEdgeListWrtDomain(const bme_Mesh* mesh, const bme_FEMFaceList& domain, bme_FEMEdgeList& out);

// Whether some listed node is the middle node of a three-node edge of the first element at it.
bool gme_HasMidSideNodes(const bme_FEMNodeList& nodes);
// Adds the mid-side nodes of the edges that leave the pivots (the pivots with their coincident
// nodes within 1e-6): one per far node, from the first such edge that has one.
void gme_GetMidSideNodesAroundPivots(const bme_FEMNodeList& pivots, bme_FEMNodeList& out);

// Picked nodes (hit code 1) and elements (code 3) appended to a list; picked element faces
// (code 4, face codes) set in a face list, picked element edges (code 5, edge codes) in an edge
// list; codes beyond the list are passed over. Hits of other codes are passed over.
void gme_GetNodeIdsFromHits(const gdy_CompositeHitSet* hits, cow_List<int>& out);
void gme_GetElementIdsFromHits(const gdy_CompositeHitSet* hits, cow_List<int>& out);
void gme_GetElemFacesFromHits(const gdy_CompositeHitSet* hits, bme_FEMFaceList& out);
void gme_GetElemEdgesFromHits(const gdy_CompositeHitSet* hits, bme_FEMEdgeList& out);

// Unset every entry.
void gme_ClearEdgeList(bme_FEMEdgeList& list);
void gme_ClearFaceList(bme_FEMFaceList& list);
void gme_ClearElemList(bme_FEMElemList& list);
// Sorts the list ascending in place (an empty list is left alone).
void gme_SortIntList(cow_List<int>& list);
// Comparison of two ints for qsort: negative, 0 or positive.
int gme_CompareInts(const void* a, const void* b);

// The first listed edge (ascending) with the node as its first or last node: its reference,
// class and row. The second form skips the edges of the excluded reference's element.
bool gme_FindEdgeInListAtNode(const bme_FEMEdgeList& edges, unsigned node, ElementFaceEdge& out,
                              const bme_ElementClass*& cls, unsigned& row);
bool gme_FindOtherElemEdgeInListAtNode(const bme_FEMEdgeList& edges, unsigned node, ElementFaceEdge exclude,
                                       ElementFaceEdge& out, const bme_ElementClass*& cls, unsigned& row);

// List predicates, each true for an empty list.
bool gme_AllFacesAreQuads(const bme_FEMFaceList& faces);
bool gme_AllElemsHaveSixFaces(const bme_FEMElemList& elements);
bool gme_AllFacesHaveSameNodeCount(const bme_FEMFaceList& faces);
bool gme_ElemsAreUniformSolids(const bme_FEMElemList& elements);
