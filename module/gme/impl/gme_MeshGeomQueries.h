#pragma once
// Questions answered from node positions: coincident nodes around a node (the copies of
// zero-thickness or collapsed elements, followed from element to element), shared positions,
// planar face sets, nodes on one side of an axis, and the shortest element edge. Positions are
// the mesh's single-precision node coordinates; geometry on them is done in doubles.
#include "app/cow/cow_List.h"

class bme_FEMEdgeList;
class bme_FEMFaceList;
class bme_FEMNodeList;
class bme_Mesh;
class gsl_Point;
class gsl_Vector;

// Adds the node and, transitively, every node coincident with it within the elements around it.
// The tolerance never exceeds a tenth of the size of any element met around the flood (at least
// 1e-12), so the nodes of one small element are not merged. A node already listed stops the
// flood; a node without elements is just added.
void gme_AddCoincidentNodes(bme_FEMNodeList& nodes, unsigned node, float tolerance);
// The first form for every listed node, in list order, each starting from the given tolerance.
void gme_AddCoincidentNodes(const bme_FEMNodeList& from, bme_FEMNodeList& out, float tolerance);

// Shared positions: two nodes share one when x, y and z are each equal within the tolerance.
// Every listed node shares the first listed node's position (true for one or no node).
bool gme_NodesSamePosition(const bme_Mesh* mesh, const bme_FEMNodeList& nodes, double tolerance);
// Some listed node shares the node's position (true for a list of exactly one node, false for an
// empty list).
bool gme_NodesSamePosition(const bme_Mesh* mesh, const bme_FEMNodeList& nodes, unsigned node, double tolerance);
bool gme_NodesSamePosition(const bme_Mesh* mesh, unsigned a, unsigned b, double tolerance);
// Every listed node shares the first's position (true for one entry); an empty list raises the
// list's out-of-range error.
bool gme_NodesSamePosition(const bme_Mesh* mesh, const cow_List<int>& nodes, double tolerance);

// True when the listed faces lie in one plane (tolerance from the mesh's size); normal and point
// become the first usable face's normal and first node. True for an empty list.
bool gme_AreElementFacesCoPlanar(const bme_FEMFaceList& faces, gsl_Vector& normal, gsl_Point& point);
// The same over every element of a mesh of single-face element classes (fixed tolerance 1e-8);
// false at once when some class's shape has another face count.
bool gme_AreAllElementsCoPlanar(const bme_Mesh* mesh, gsl_Vector& normal, gsl_Point& point);
// True when the corner nodes of the listed faces' elements lie on one side: with d a node's
// offset from the axis point, nodes whose d is at right angles to the axis direction (within
// 1e-8) are passed over, the first other node gives the reference offset, and every later one
// must not point against it (d . reference >= 0).
bool gme_AreNodesOnSameSideOfAxis(const bme_FEMFaceList& faces, const gsl_Vector& axis, const gsl_Point& axisPoint);

// Shortest straight distance between the first and last node of the listed edges (mid-side
// nodes ignored). An empty list gives 0.
double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMEdgeList& edges);
// The same over the edges of the listed faces.
double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMFaceList& faces);
// The same over the element edges at the node (0 for a node without elements).
double gme_GetShortestElemEdgeAroundNode(const bme_Mesh* mesh, unsigned node);
