#include "aci/impl/aci_EdgeMerge.h"

#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_Vertex.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

constexpr int kDivisions = 100;
constexpr double kFitTolerance = 0.001;

// The vertex of `edge` that it does not share with `neighbour` (the edge's own start when it
// shares both or neither).
VERTEX* OuterVertex(const EDGE* edge, const EDGE* neighbour) {
    if (!neighbour) return nullptr;
    const bool startShared = edge->start() == neighbour->start() || edge->start() == neighbour->end();
    const bool endShared = edge->end() == neighbour->start() || edge->end() == neighbour->end();
    if (startShared && !endShared) return edge->end();
    return edge->start();
}

void FreePoints(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

// Loops, coedges, edges and vertices of the faces at the edge's end vertices lose their back
// pointers and then their valid-mesh marks.
void InvalidateAround(EDGE* edge) {
    ENTITY_LIST faces, subs;
    aci_GetAdjacentEntities(edge, faces);
    if (!aci_GetFaceSubEntities(faces, subs)) return;
    aci_DeleteWPJAttribsOfList(subs, aci_BackPointer::TypeNumber(), false);
    aci_DeleteWPJAttribsOfList(subs, aci_ValidMesh::TypeNumber(), false);
}

// One work chain merged into a tolerant cubic edge; raises the kernel's API error on failure.
bool IsLiveEdge(const ENTITY* e) { return e && is_EDGE(e) && !e->is_deleted(); }

void MergeChain(ENTITY_LIST& work) {
    if (work.iteration_count() == 1) aci_RaiseApiError();
    for (ENTITY* e : work)
        if (!IsLiveEdge(e)) aci_RaiseApiError();
    aci_DynArray<int> directions;
    if (!aci_Edge::OrderChain(work, directions)) aci_RaiseApiError();
    aci_DynArray<void*> points;
    if (!aci_Edge::DivideChain(work, kDivisions, points, false) || points.Count() == 0) aci_RaiseApiError();
    std::vector<SPAposition> positions;
    positions.reserve(static_cast<std::size_t>(points.Count()));
    for (int i = 0; i < points.Count(); ++i) {
        const double* p = static_cast<const double*>(points[i]);
        positions.emplace_back(p[0], p[1], p[2]);
    }
    FreePoints(points);
    EDGE* made = nullptr;
    const outcome cubic = api_mk_ed_cubic(static_cast<int>(positions.size()), positions.data(), SPAvector(0, 0, 0),
                                          SPAvector(0, 0, 0), kFitTolerance, made);
    if (!cubic.ok() || !made) aci_RaiseApiError();
    if (!aci_ReplaceEdgeChain(made, work)) aci_RaiseApiError();
    for (ENTITY* e : work)
        if (e && !e->is_deleted() && !api_delent(e).ok()) aci_RaiseApiError();
    TEDGE* tolerant = nullptr;
    if (!api_replace_edge_with_tedge(made, tolerant).ok() || !tolerant) aci_RaiseApiError();
    InvalidateAround(tolerant);
    aci_PollInterrupt();
}

// The entry after `entry` in the list (null at the end or when the entry is not listed). The
// entries are whatever the caller selected, edges or not: they are taken as edges only once
// IsLiveEdge said so.
ENTITY* NextInList(ENTITY_LIST& list, const ENTITY* entry) {
    bool found = false;
    for (ENTITY* e : list) {
        if (found) return e;
        if (e == entry) found = true;
    }
    return nullptr;
}

ENTITY* FirstInList(const ENTITY_LIST& list) {
    for (ENTITY* e : list) return e;
    return nullptr;
}

}  // namespace

bool aci_ReplaceEdgeChain(EDGE* newEdge, const ENTITY_LIST& chain) {
    std::vector<EDGE*> edges;
    for (ENTITY* e : chain)
        if (e) edges.push_back(static_cast<EDGE*>(e));
    if (edges.empty() || !newEdge) return true;
    EDGE* first = edges.front();
    EDGE* last = edges.back();
    VERTEX* firstStart = first->start();
    VERTEX* lastEnd = last->end();
    if (edges.size() > 1) {
        firstStart = OuterVertex(first, edges[1]);
        lastEnd = OuterVertex(last, edges[edges.size() - 2]);
    }
    VERTEX* oldStart = newEdge->start();
    VERTEX* oldEnd = newEdge->end();
    const bool forward = same_point(newEdge->start_pos(), firstStart->position(), 0.001);
    if (oldStart) aci_Vertex::ReplaceEdgeLink(oldStart, newEdge, nullptr);
    if (oldEnd) aci_Vertex::ReplaceEdgeLink(oldEnd, newEdge, nullptr);
    newEdge->set_start(forward ? firstStart : lastEnd);
    newEdge->set_end(forward ? lastEnd : firstStart);
    aci_Vertex::ReplaceEdgeLink(firstStart, first, newEdge);
    // The last end vertex drops its link to the chain's last edge too, which the caller deletes.
    aci_Vertex::ReplaceEdgeLink(lastEnd, last, newEdge);
    for (VERTEX* v : {oldStart, oldEnd})
        if (v && v != firstStart && v != lastEnd && !v->is_deleted()) api_delent(v);
    COEDGE* c = first->coedge();
    COEDGE* partner = c ? c->partner() : nullptr;
    bool spliced = true;
    if (c && c->loop()) spliced = aci_Edge::SpliceIntoLoop(newEdge, chain, c);
    if (spliced && partner && partner != c && partner->loop())
        spliced = aci_Edge::SpliceIntoLoop(newEdge, chain, partner);
    if (spliced) sg_add_pcurves_to_entity(newEdge);
    return spliced;
}

bool aci_MergeEdgeChains(ENTITY_LIST& edges, bool chain) {
    if (edges.iteration_count() == 0) return false;
    bool merged = false;
    aci_EnableInterruptState();
    ENTITY* current = FirstInList(edges);
    while (current) {
        ENTITY_LIST work;
        aci_CleanDeltaState();
        aci_RollbackMarkStart();
        const outcome result = aci_InModifyBracket([&](outcome&) {
            if (chain) {
                if (!IsLiveEdge(current) || !aci_Edge::CollectChain(static_cast<EDGE*>(current), work)) {
                    // A closed edge (or anything but a live edge) has no chain: it leaves the
                    // list and the next edge goes on.
                    ENTITY* next = NextInList(edges, current);
                    edges.remove(current);
                    current = next;
                    aci_RaiseApiError();
                }
                for (ENTITY* e : work) edges.remove(e);
                current = FirstInList(edges);
            } else {
                current = nullptr;
                for (ENTITY* e : edges) work.add(e);
            }
            MergeChain(work);
        });
        if (aci_GetInterruptedState()) {
            aci_RollbackToMarkStart();
            break;
        }
        if (result.ok()) {
            aci_CleanDeltaState();
            merged = true;
        } else {
            aci_RollbackToMarkStart();
        }
    }
    aci_DisableInterruptState();
    return merged;
}
