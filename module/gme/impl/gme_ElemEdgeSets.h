#pragma once
// Element-edge sets of a mesh used to relate a mesh to the boundary of a face: the edges around
// one node. The shortest edge of a set or around a node is measured by the geometric queries
// (gme_MeshGeomQueries.h), the free edges of a domain of element faces by the mesh sets
// (gme_MeshSets.h).

#include <cstdint>
#include <vector>

#include "gme/impl/gme_MeshGeomQueries.h"
#include "gme/impl/gme_MeshSets.h"

class bme_FEMEdgeList;
class bme_FEMFaceList;
class bme_Mesh;

// Every face edge of the elements at the node whose first or last node is the node, as element-edge
// numbers (element * 32 + face * 4 + edge) in ascending order; added to a list by the second form.
// None for a null mesh or a node outside it. The work is local to the node's elements.
std::vector<std::uint32_t> gme_ElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node);
void gme_SetElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node, bme_FEMEdgeList& out);
