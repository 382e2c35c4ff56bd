#pragma once
// Removal of edges and vertices that split faces or edges without need, the search for one
// closed loop in a set of free edges, and the merge of the seam edges a Boolean tagged (the
// latter is in aci_BodyServices.h).
//
// A deletion is all or nothing: the model state is committed first, a rollback mark set, and the
// deletion either kept (the state committed again) or rolled back to the mark when it failed or
// left the body's coedge (vertex) count unchanged. "merge_spline_vertex" is 1 only while the
// kernel merges.

class ENTITY_LIST;
class VERTEX;

// "merge_spline_vertex" at 1 for the life of the object, 0 afterwards (also when the kernel
// raised an error meanwhile). Only inside a bracket.
class aci_SplineVertexMerge {
public:
    aci_SplineVertexMerge();
    ~aci_SplineVertexMerge();
    aci_SplineVertexMerge(const aci_SplineVertexMerge&) = delete;
    aci_SplineVertexMerge& operator=(const aci_SplineVertexMerge&) = delete;
};

// Kernel versions up to 14.0.5 take the older deletions, versions before 14.0.5 the older loop
// search (aci_GeometricModelOld.h).

// Merges the faces across the edges of the listed coedges (each edge once; mergeVertices passed
// on to the edge merge). At the detailed debug level (exactly 2) the edges are collapsed instead
// and the answer is always false (nothing kept).
bool aci_DeleteEdges(ENTITY_LIST& coedges, bool mergeVertices);
// Merges the edges across the listed vertices.
bool aci_DeleteVertices(ENTITY_LIST& vertices);
// One closed loop of edges starting at the first candidate: at each vertex the one candidate not
// yet taken continues the loop, or, without one, the only other edge there. A branch (two
// candidates at a vertex), a dead end or a failed kernel query gives false; the edges gathered
// so far stay in loop. faces (may be empty) choose the side of a manifold first edge to walk.
// tolerant tells whether any loop edge is tolerant.
bool FindValidLoop(ENTITY_LIST& candidates, ENTITY_LIST& loop, ENTITY_LIST& faces, bool& tolerant);
// The walk of the loop search: the loop holds its first edge; from the vertex end the walk goes
// on until it comes back to start (true), taking at each vertex the one candidate not yet in the
// loop or, without one, the only other edge there. False at a branch, a dead end or a failed
// kernel query, the edges gathered so far staying in loop. Edges added set tolerant when they
// are tolerant.
bool aci_WalkLoop(ENTITY_LIST& candidates, ENTITY_LIST& loop, VERTEX* start, VERTEX* end, bool& tolerant);
// Counts the loops among the candidates: loops are found and their edges taken out until none is
// left. False (count as far as it got) at the first candidate that closes no loop.
bool aci_FindNumLoops(const ENTITY_LIST& candidates, int& count);
