#pragma once
// Flat interface of the clean-up of part bodies (small edges, edge chains, small faces and
// slivers), of blends and chamfers, and of the splitting of a body's edges by a tool sheet.
//
// Functions over a list ("list rebuilt") convert the caller's list into a kernel list and hand
// it to the worker; on success the caller's list is released and rebuilt from the kernel list as
// the worker left it, on failure it is untouched. Status 0 means success, 1 failure. None of
// these throws across the interface, except that a kernel interrupt noticed inside a modifying
// bracket is raised again.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// Short edges among the distinct edges of the coedges become tolerant vertices. *count receives
// the edges that remain, *size the largest tolerance around the removals. List rebuilt (with the
// edges the worker left).
int cax_Modeling_RemoveSmallEdges(cax_ENTITY_LIST* coedges, int* count, double* size);
// Chains of the distinct edges of the coedges become one tolerant cubic edge each; with chain
// set every edge grows its own chain, else the whole list is one chain. List rebuilt.
int cax_Modeling_MergeEdges(cax_ENTITY_LIST* coedges, int chain);
// Small faces among the faces are removed; *count receives the faces that remain, *size the
// largest tolerance around the removals. List rebuilt.
int cax_Modeling_RemoveSmallFaces(cax_ENTITY_LIST* faces, int* count, double* size);
// Of a pair of faces the smaller is removed as a small face; *tolerance receives the largest
// tolerance around the removal. On success the list is rebuilt from the picked sliver.
int cax_Modeling_RemoveSlivers(cax_ENTITY_LIST* faces, double* tolerance);

// Rounds (chamfer 0) or chamfers the edges of the coedges with the size. A chamfer is first
// tried as constant chamfers fixed on the edges; when that fails the edges are chamfered with an
// equal right range and *fallbackUsed is 1 (the chamfer was made by the approximate route). A
// failure records the kernel's error number and text as the current error. The kernel option
// "merge" is 1 during the call and 0 afterwards.
int cax_Modeling_BlendEdges(cax_ENTITY_LIST* coedges, double size, int chamfer, int* fallbackUsed);

// In one modifying bracket: the tool sheet placed by its transform and the body by its own
// (identity or null: not moved); the edge of each listed coedge of the body is intersected with
// the tool's first face and split at the points found, in the body's own coordinates (the body's
// transform is removed again; the tool keeps its transform). 0 when at least one point was
// found, 1 otherwise (an empty list included).
int cax_Modeling_SplitEdgeByShell(cax_BODY* tool, cax_Transform* toolTransform, cax_BODY* body,
                                  cax_ENTITY_LIST* coedges, cax_Transform* bodyTransform);
