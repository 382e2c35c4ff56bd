#pragma once
// Flat interface of vertices: position, tolerance, the edges round a vertex, the face hosting
// it, the angle of two edges at it and its one-node display mesh.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

struct cax_DisplayMesh;

int cax_Vertex_GetPoint(cax_VERTEX* vertex, cax_Point* out);
int cax_Vertex_Get_Toleranace(cax_VERTEX* vertex, double* out);
// The status carries the answer: 0 for a tolerant vertex, 1 otherwise.
int cax_Vertex_IsTolerant(cax_VERTEX* vertex);
int cax_Vertex_CountCircuits(cax_VERTEX* vertex, int* out);
// 1 (output untouched) when there is no n-th (from 1) edge carrying a curve.
int cax_Vertex_GetCoedgeOnCircuit(cax_VERTEX* vertex, int n, cax_COEDGE* out);
int cax_Vertex_GetFaceHostingVertex(cax_VERTEX* vertex, cax_FACE* out);   // 1 when none
int cax_Vertex_GetEdges(cax_VERTEX* vertex, cax_ENTITY_LIST* out);
// Radians; 1 (angle 0) for a null coedge, one edge, or a vertex not ending both edges.
int cax_Vertex_GetAngleBetweenEdges(cax_VERTEX* vertex, cax_COEDGE* c1, cax_COEDGE* c2, double* out);
int cax_Vertex_GetVertexFacets(cax_VERTEX* vertex, cax_DisplayMesh** out);
