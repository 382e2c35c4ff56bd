/*
 * Merges away edges or vertices of a body and searches sets of edges for closed loops. Both
 * deletions pass their change to RunDeletion, which decides by an entity count and the kernel
 * outcome whether the model keeps it. The loop search picks a first edge and a direction, then
 * leaves the rest to the walk, which fills the caller's list. The loop count repeats that search
 * on a shrinking copy of the candidates.
 */
#include "aci/impl/aci_EdgeRemoval.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_GeometricModelOld.h"
#include "aci/impl/aci_OlderForms.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Vertex.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

enum class Counted { Coedges, Vertices };

int CountOf(BODY* body, Counted what) {
    int vertices = 0;
    int coedges = 0;
    aci_CountEntities(body, &vertices, &coedges, nullptr, nullptr);
    return what == Counted::Coedges ? coedges : vertices;
}

// The deletion frame: commit, mark, run the change in a modifying bracket, then keep it or roll
// back to the mark. change answers whether the change is to be kept.
template <class Change>
bool RunDeletion(BODY* body, Counted counted, Change change) {
    aci_CleanDeltaState();
    aci_RollbackMarkStart();
    const int before = CountOf(body, counted);
    bool keep = false;
    const outcome r = aci_InModifyBracket([&](outcome&) { keep = change(); });
    keep = keep && r.ok();
    // Success is judged by the model, not by the change alone. If a body had 24 coedges and still
    // has 24, the change is rolled back although it answered true; 22 afterwards is kept.
    if (CountOf(body, counted) == before || !keep) {
        aci_RollbackToMarkStart();
        return false;
    }
    aci_CleanDeltaState();
    return true;
}

// For an edge closed at v this gives v again, so the walk stays at the same vertex.
VERTEX* OtherVertex(const EDGE* edge, const VERTEX* v) { return edge->start() == v ? edge->end() : edge->start(); }

// The flag is only raised here and never cleared, so the caller sets it to false before the first
// edge.
void AddToLoop(ENTITY_LIST& loop, EDGE* edge, bool& tolerant) {
    loop.add(edge);
    if (is_TEDGE(edge)) tolerant = true;
}

}  // namespace

aci_SplineVertexMerge::aci_SplineVertexMerge() { api_set_int_option("merge_spline_vertex", 1); }
aci_SplineVertexMerge::~aci_SplineVertexMerge() { api_set_int_option("merge_spline_vertex", 0); }

bool aci_DeleteEdges(ENTITY_LIST& coedges, bool mergeVertices) {
    if (aci_TakesOlderForm(aci_VersionedOperation::DeleteEdges)) return aci_DeleteEdgesOld(coedges, mergeVertices);
    if (coedges.iteration_count() == 0) return false;
    BODY* body = aci_GetOwningBody(coedges[0]);
    if (!body) return false;
    ENTITY_LIST edges;
    // identity(1) compares the type at the coedge level, so types derived from COEDGE, such as
    // tolerant coedges, pass as well.
    for (ENTITY* c : coedges)
        if (c && c->identity(1) == COEDGE_TYPE && static_cast<COEDGE*>(c)->edge())
            edges.add(static_cast<COEDGE*>(c)->edge());
    if (edges.iteration_count() == 0) return false;
    const bool collapse = cax_GetDebugFlag() == 2;
    return RunDeletion(body, Counted::Coedges, [&] {
        if (collapse) {
            // Collapsing one edge loses its other coedges too, and those may come later in the
            // list, hence the test for deleted entries.
            for (ENTITY* c : coedges)
                if (c && !c->is_deleted() && c->identity(1) == COEDGE_TYPE)
                    aci_Coedge::CollapseEdge(static_cast<COEDGE*>(c));
            return false;
        }
        ENTITY_LIST merged;
        aci_SplineVertexMerge merging;
        if (!aci_Edge::MergeEdges(edges, merged, mergeVertices)) aci_RaiseApiError();
        return true;
    });
}

bool aci_DeleteVertices(ENTITY_LIST& vertices) {
    if (aci_TakesOlderForm(aci_VersionedOperation::DeleteVertices)) return aci_DeleteVerticesOld(vertices);
    if (vertices.iteration_count() == 0) return false;
    BODY* body = aci_GetOwningBody(vertices[0]);
    if (!body) return false;
    return RunDeletion(body, Counted::Vertices, [&] {
        aci_SplineVertexMerge merging;
        if (!aci_Vertex::MergeVertices(vertices)) aci_RaiseApiError();
        return true;
    });
}

// Every further pass adds an edge not yet in the loop, so the walk ends. A first edge that is
// closed returns true before the kernel is queried.
bool aci_WalkLoop(ENTITY_LIST& candidates, ENTITY_LIST& loop, VERTEX* start, VERTEX* end, bool& tolerant) {
    for (;;) {
        if (end == start) return true;
        if (!end) return false;
        ENTITY_LIST around;
        const outcome r = aci_InCallFrame([&] { return api_q_edges_around_vertex(end, &around); });
        if (!r.ok()) return false;
        // The vertex is kept apart because end moves on as soon as a candidate is taken, while the
        // remaining edges here are still checked for a branch.
        VERTEX* at = end;
        bool taken = false;
        int others = 0;
        EDGE* lastOther = nullptr;
        for (ENTITY* e : around) {
            if (!e || loop.contains(e)) continue;
            EDGE* edge = static_cast<EDGE*>(e);
            if (candidates.contains(edge)) {
                if (taken) return false;   // a branch
                taken = true;
                AddToLoop(loop, edge, tolerant);
                end = OtherVertex(edge, at);
                // Closing the loop wins at once: edges not yet looked at around this vertex can no
                // longer count as a branch.
                if (end == start) return true;
            } else {
                ++others;
                lastOther = edge;
            }
        }
        if (taken) continue;
        // Zero other edges is a dead end, and two or more leave no single way on.
        if (others != 1) return false;
        AddToLoop(loop, lastOther, tolerant);
        end = OtherVertex(lastOther, at);
    }
}

bool FindValidLoop(ENTITY_LIST& candidates, ENTITY_LIST& loop, ENTITY_LIST& faces, bool& tolerant) {
    if (aci_TakesOlderForm(aci_VersionedOperation::FindValidLoop)) {
        aci_DebugPrint("FindValidLoop() ACIS VERSION < 14");
        return aci_FindValidLoopOld(candidates, loop, tolerant);
    }
    tolerant = false;
    EDGE* first = nullptr;
    for (ENTITY* e : candidates)
        if (e && is_EDGE(e)) {
            first = static_cast<EDGE*>(e);
            break;
        }
    if (!first || !first->coedge()) return false;
    COEDGE* k = first->coedge();
    COEDGE* p = k->partner();
    // True for a coedge without partner or with a partner ring of two; an edge shared by three
    // faces is not manifold.
    const bool manifold = !p || p->partner() == k;
    VERTEX* start = k->start();
    VERTEX* end = k->end();
    if (manifold) {
        if (faces.iteration_count() > 0 && p) {
            ENTITY_LIST faceCoedges;
            for (ENTITY* f : faces)
                if (f) api_get_coedges(f, faceCoedges);
            if (!faceCoedges.contains(k)) {
                start = p->start();
                end = p->end();
            }
        } else if (faces.iteration_count() == 0) {
            // Without faces a manifold edge is walked against its coedge. If k runs from A to B,
            // the walk sets out from A and must come back to B.
            start = k->end();
            end = k->start();
        }
    }
    AddToLoop(loop, first, tolerant);
    return aci_WalkLoop(candidates, loop, start, end, tolerant);
}

bool aci_FindNumLoops(const ENTITY_LIST& candidates, int& count) {
    count = 0;
    ENTITY_LIST left;
    left.add(candidates);
    ENTITY_LIST noFaces;
    while (left.iteration_count() > 0) {
        ENTITY_LIST loop;
        bool tolerant = false;
        if (!FindValidLoop(left, loop, noFaces, tolerant)) return false;
        // The loop can hold connecting edges that were never candidates; removing those changes
        // nothing. With two separate squares, left goes from 8 edges to 4 to 0 and count ends at
        // 2.
        for (ENTITY* e : loop) left.remove(e);
        ++count;
    }
    return true;
}
