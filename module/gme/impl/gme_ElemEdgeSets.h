#pragma once
// Element-edge sets of a mesh used to relate a mesh to the boundary of a face: the edges around
// one node, the free edges of a set of element faces, and the length of the shortest edge of a
// set (the straight distance between the edge's end nodes; mid-side nodes are ignored).

#include <cstdint>
#include <vector>

class bme_FEMEdgeList;
class bme_FEMFaceList;
class bme_Mesh;

// Every face edge of the elements at the node whose first or last node is the node, as element-edge
// numbers (element * 32 + face * 4 + edge) in ascending order; added to a list by the second form.
// None for a null mesh or a node outside it. The work is local to the node's elements.
std::vector<std::uint32_t> gme_ElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node);
void gme_SetElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node, bme_FEMEdgeList& out);

// The shortest listed edge, the shortest edge of the listed faces, and the shortest edge at a
// node. 0 when there is no edge to measure.
double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMEdgeList& edges);
double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMFaceList& faces);
double gme_GetShortestElemEdgeAroundNode(const bme_Mesh* mesh, unsigned node);

// Adds the edges of the domain's faces that exactly one face of the domain holds (edges are the
// same when their end nodes are): the boundary of the patch of element faces.
void gme_BuildFreeEdgeListWrtDomain(const bme_Mesh* mesh, const bme_FEMFaceList& domain, bme_FEMEdgeList& out);
