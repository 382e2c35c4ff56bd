#pragma once
// Element questions of the mesh tools: whether an element is inside out, the end nodes of an
// element edge, sorting of index lists.
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"

class bme_ElementClass;
class bme_Mesh;
class bme_NodeData;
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

// Sorts the list ascending in place.
void gme_SortIntList(cow_List<int>& list);
