#pragma once
// Vertex services of the kernel layer.

class VERTEX;
class COEDGE;
class FACE;
class ENTITY_LIST;
struct cax_Point;
struct cax_DisplayMesh;

class aci_Vertex {
public:
    // Adds to the list (which may already hold entities), each once, every edge the vertex lists
    // and, walking the list, the edges next to them round the vertex through the coedges of
    // their partner rings, so that every edge round the vertex is reached. Answers the count of
    // entities in the list afterwards.
    static int GetEdges(VERTEX* vertex, ENTITY_LIST& list);

    // Queries of the flat interface (aci_VertexQueries.cpp).
    static void GetPoint(const VERTEX* vertex, cax_Point* out);
    // The edges round the vertex (kernel query, in a call frame) that carry a curve.
    static int CountCircuits(VERTEX* vertex);
    // The coedge of the n-th (from 1) of those edges; null when n < 1 or there are fewer.
    static COEDGE* GetCoedgeOnCircuit(VERTEX* vertex, int n);
    // The face of the loop of the first coedge of the vertex's first edge; null for none or a
    // wire edge.
    static FACE* GetFaceHostingVertex(const VERTEX* vertex);
    // The angle between c1's edge leaving the vertex and c2's edge arriving at it (0: straight
    // continuation); false, angle 0, for a null coedge, one edge, or a vertex not ending both.
    static bool GetAngleBetweenEdges(const VERTEX* vertex, const COEDGE* c1, const COEDGE* c2, double* angle);
    // A new one-node display mesh at the vertex (null for a null vertex).
    static cax_DisplayMesh* GetVertexFacets(const VERTEX* vertex);
};
