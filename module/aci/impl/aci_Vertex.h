#pragma once
// Vertex services of the kernel layer.

#include "aci/impl/aci_Entity.h"

class ENTITY;
class VERTEX;
class COEDGE;
class EDGE;
class FACE;
class ENTITY_LIST;
class outcome;
template <class T>
class aci_DynArray;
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

    // Internal operations.
    // Whether the vertex's point lies in or on the entity (query bracket); the position is
    // written then.
    static bool IsOnEntity(const VERTEX* vertex, ENTITY* entity, cax_Point* out);
    // The kernel's merge of the listed vertices (modifying bracket without update).
    static void MergeVertexList(outcome& result, ENTITY_LIST& vertices);
    // True when the merge succeeded; a failed merge is undone.
    static bool MergeVertices(ENTITY_LIST& vertices);
    // At a vertex alone on a closed curve-bearing edge (and without an interface object): the
    // separation loops (kernel loop kinds 4 and 5) of the periodic faces about that edge, with
    // their kinds. True when one was found.
    static bool GetSeparationLoops(VERTEX* vertex, ENTITY_LIST& loops, aci_DynArray<int>& kinds);
    // The first coedge of the face that starts (with its previous coedge) or ends (with its next
    // coedge) at the vertex; the pair is left as it was when none does.
    static void FindCoedgePairInFace(const FACE* face, const VERTEX* vertex, COEDGE* pair[2]);
    // Whether b is reached from a's face by walking the faces about the vertex across the
    // coedges that meet there.
    static bool AreCoedgesFanConnected(const VERTEX* vertex, const COEDGE* a, const COEDGE* b);
    // Keeps the first edge of each fan in the vertex's own edge list.
    static void PruneEdgeLinks(VERTEX* vertex);
    // Replaces the edge by the new edge (or removes it, for null) in the vertex's edge list;
    // false when it is not listed.
    static bool ReplaceEdgeLink(VERTEX* vertex, EDGE* edge, EDGE* newEdge);
};
