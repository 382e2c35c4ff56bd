/*
 * Deletes edges or vertices by merging across them, and searches for a closed loop among candidate
 * edges. Both deletions count the body's entities, merge inside a modify bracket, count again, and
 * then keep or undo the unit of change around the bracket. The loop search seeds the loop with the
 * first candidate and leaves the rest to aci_WalkLoop.
 */
#include "aci/impl/aci_GeometricModelOld.h"

#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Vertex.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// Starts at 0 because aci_CountEntities leaves its outputs untouched for a null entity.
int CoedgeCount(BODY* body) {
    int coedges = 0;
    aci_CountEntities(body, nullptr, &coedges, nullptr, nullptr);
    return coedges;
}

int VertexCount(BODY* body) {
    int vertices = 0;
    aci_CountEntities(body, &vertices, nullptr, nullptr, nullptr);
    return vertices;
}

// Identity level 1 also matches types derived from COEDGE, so tolerant coedges pass.
bool IsCoedge(const ENTITY* e) { return e && !e->is_deleted() && e->identity(1) == COEDGE_TYPE; }

}  // namespace

bool aci_DeleteEdgesOld(ENTITY_LIST& coedges, bool mergeVertices) {
    ENTITY_LIST edges;
    for (ENTITY* c : coedges)
        if (IsCoedge(c) && static_cast<COEDGE*>(c)->edge()) edges.add(static_cast<COEDGE*>(c)->edge());
    if (edges.iteration_count() == 0) return false;

    aci_UnitOfChange unit;
    bool result = false;
    aci_InModifyBracket([&](outcome& r) {
        if (cax_GetDebugFlag() == 2) {
            for (ENTITY* c : coedges)
                if (IsCoedge(c)) aci_Coedge::CollapseEdge(static_cast<COEDGE*>(c));
            return;   // never kept
        }
        BODY* body = aci_GetOwningBody(coedges[0]);
        if (!body) return;
        const int before = CoedgeCount(body);
        {
            // The inner block ends the option's lifetime right after the merge, before the coedges
            // are counted again.
            aci_SplineVertexMerge merging;
            ENTITY_LIST merged;
            if (!aci_Edge::MergeEdges(edges, merged, mergeVertices)) aci_RaiseApiError();
        }
        // An accepted merge may still have removed nothing: 24 coedges before and 24 after is a
        // failure.
        if (CoedgeCount(body) == before) aci_RaiseApiError();
        // Earlier exits leave result false, which is what undoes the debug collapse above.
        result = r.ok();
    });
    if (result) unit.Keep();
    else unit.Undo();
    return result;
}

bool aci_DeleteVerticesOld(ENTITY_LIST& vertices) {
    if (vertices.iteration_count() == 0) return false;
    // Looked up before the unit of change opens, so the early returns have nothing to undo.
    BODY* body = aci_GetOwningBody(vertices[0]);
    if (!body) return false;
    const int before = VertexCount(body);
    aci_UnitOfChange unit;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        {
            aci_SplineVertexMerge merging;
            if (!aci_Vertex::MergeVertices(vertices)) aci_RaiseApiError();
        }
        if (VertexCount(body) == before) aci_RaiseApiError();
    });
    if (r.ok()) unit.Keep();
    else unit.Undo();
    return r.ok();
}

bool aci_FindValidLoopOld(ENTITY_LIST& candidates, ENTITY_LIST& loop, bool& tolerant) {
    tolerant = false;
    ENTITY* e = candidates.first();
    if (!e || !is_EDGE(e)) return false;
    EDGE* first = static_cast<EDGE*>(e);
    loop.add(first);
    // The seed edge is already in the loop before the walk starts, so its tolerance is noted here.
    if (is_TEDGE(first)) tolerant = true;
    return aci_WalkLoop(candidates, loop, first->start(), first->end(), tolerant);
}
