#pragma once
// Vertex services of the kernel layer.

class VERTEX;
class ENTITY_LIST;

class aci_Vertex {
public:
    // Adds to the list (which may already hold entities), each once, every edge the vertex lists
    // and, walking the list, the edges next to them round the vertex through the coedges of
    // their partner rings, so that every edge round the vertex is reached. Answers the count of
    // entities in the list afterwards.
    static int GetEdges(VERTEX* vertex, ENTITY_LIST& list);
};
