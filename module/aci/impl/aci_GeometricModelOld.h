#pragma once
// The edge and vertex deletions and the loop search as kernel versions up to 14.0.5 ran them
// (the current operations of aci_EdgeRemoval.h hand over to these below their thresholds, see
// aci_OlderForms.h). Each stands alone and never asks the version itself.

class ENTITY_LIST;

// Merges the faces across the edges of the coedges (each edge once; mergeVertices passed on to
// the edge merge) with "merge_spline_vertex" at 1 around the merge. All or nothing: false, the
// body restored, when there is no edge, no owning body, the kernel refused or the body's coedge
// count did not change. At the detailed debug level (exactly 2) the edges are collapsed instead,
// and the answer is always false with the body unchanged.
bool aci_DeleteEdgesOld(ENTITY_LIST& coedges, bool mergeVertices);
// Merges the edges across the vertices; false, the body restored, for an empty list, a first
// vertex without body, a refused merge or an unchanged vertex count.
bool aci_DeleteVerticesOld(ENTITY_LIST& vertices);
// One closed loop from the first candidate edge: the walk starts at its end vertex and must come
// back to its start vertex (a closed edge is a loop by itself); the loop is appended in the order
// of the walk. At each vertex the one candidate not yet taken goes on, or, without one, the only
// other edge there. False at a branch, a dead end or a failed kernel query; the edges gathered
// stay in loop. tolerant tells whether any loop edge is tolerant.
bool aci_FindValidLoopOld(ENTITY_LIST& candidates, ENTITY_LIST& loop, bool& tolerant);
