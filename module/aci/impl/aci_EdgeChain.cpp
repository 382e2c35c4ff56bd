// Edges as members of chains: wire bodies from lists of edges, the chain through two-edge vertices,
// ordering a set of edges into one chain, linking a replacing coedge over a chain in a face loop,
// and merging redundant edges.
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_TracingMark.h"
#include "aci/impl/aci_ValidMesh.h"
#include "aci/impl/aci_Vertex.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_query.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// The list's edges, or copies of them; false when a copy failed (no copy is left behind).
bool EdgeArray(ENTITY_LIST& list, bool copy, std::vector<EDGE*>& out) {
    // Null entries are skipped, so out can hold fewer edges than the list. Both callers therefore
    // take their count from the vector, not from the list.
    for (ENTITY* e : list) {
        if (!e) continue;
        EDGE* edge = static_cast<EDGE*>(e);
        if (!copy) {
            out.push_back(edge);
            continue;
        }
        EDGE* c = aci_Edge::Copy(edge, false);
        if (!c) {
            // The copy flag holds for the whole call and both callers pass an empty vector, so out
            // holds nothing but copies here and none of the caller's own edges is deleted.
            for (EDGE* made : out) aci_Edge::Delete(made);
            out.clear();
            return false;
        }
        out.push_back(c);
    }
    return true;
}

// An ok outcome stores nothing. MakeWire relies on this, as it also comes here when the kernel
// succeeded but gave more than one wire.
void StoreKernelError(const outcome& r) {
    if (!r.ok()) aci_StoreAcisError(r.error_number());
}

// Marks are gathered first and lost afterwards, because losing an attribute takes it off the
// entity's chain, and the walk could not go on from it. Marks that report to another trace list
// stay.
void LoseTracingMarks(ENTITY* entity, const aci_DynArray<void*>* trace) {
    std::vector<ATTRIB*> marks;
    for (ATTRIB* a = entity ? entity->attrib() : nullptr; a; a = a->next())
        if (aci_TracingMark::IsA(a) && !a->is_deleted() && static_cast<aci_TracingMark*>(a)->TraceList() == trace)
            marks.push_back(a);
    for (ATTRIB* a : marks) a->lose();
}

bool SameVertexPair(const EDGE* a, const EDGE* b) {
    return (a->start() == b->start() && a->end() == b->end()) || (a->start() == b->end() && a->end() == b->start());
}

bool ShareVertex(const EDGE* a, const EDGE* b) {
    return a->start() == b->start() || a->end() == b->end() || a->start() == b->end() || a->end() == b->start();
}

}  // namespace

// --- wire bodies --------------------------------------------------------------------------------

bool aci_Edge::MakeWire(ENTITY_LIST& edges, BODY*& body, bool single, bool copy) {
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome& result) {
        std::vector<EDGE*> array;
        if (!EdgeArray(edges, copy, array)) aci_RaiseApiError();
        const int n = static_cast<int>(array.size());
        // Stays 1 when single is set, so the later test for several wires bears only on the
        // api_make_ewires branch.
        int wires = 1;
        if (single) {
            result = api_make_ewire(n, array.data(), body);
        } else {
            BODY** bodies = nullptr;
            result = api_make_ewires(n, array.data(), wires, bodies);
            body = (bodies && wires > 0) ? bodies[0] : nullptr;
            // Only the array goes; the first wire lives on in body. Edges that form two separate
            // wires give wires = 2 and fail just below, although the kernel's outcome is ok.
            delete[] bodies;
        }
        if (!result.ok() || wires > 1) {
            StoreKernelError(result);
            aci_RaiseApiError();
        }
        result = api_clean_wire(body);
        if (!result.ok()) {
            StoreKernelError(result);
            aci_RaiseApiError();
        }
    });
    // Cleaning can fail after body was set, so the pointer is reset and no caller sees a wire from
    // a failed bracket.
    if (!r.ok()) body = nullptr;
    return r.ok();
}

// On failure code tells the step: 1 for copying the edges, 2 for building the wires, 3 for the
// self-intersection check. It is not written on success, so a caller that reads it regardless must
// set it first. On success the bodies array passes to the caller.
bool aci_Edge::SortAndMakeWires(ENTITY_LIST& edges, int& count, BODY**& bodies, bool copy, bool check, int* code) {
    int failure = 0;
    const outcome r = aci_InLoggedInnerBracket([&](outcome& result) {
        std::vector<EDGE*> array;
        if (!EdgeArray(edges, copy, array)) {
            failure = 1;
            aci_RaiseApiError();
        }
        result = api_make_ewires(static_cast<int>(array.size()), array.data(), count, bodies);
        if (!result.ok()) {
            failure = 2;
            StoreKernelError(result);
            aci_RaiseApiError();
        }
        if (!check) return;
        for (int i = 0; i < count; ++i) {
            // One wire that fails the check fails the whole call, including the wires that passed
            // before it.
            result = api_check_wire_self_inters(bodies[i]);
            if (result.ok()) continue;
            failure = 3;
            StoreKernelError(result);
            count = 0;
            aci_RaiseApiError();
        }
    });
    if (!r.ok()) {
        // The bracket took the wires back: the array holds nothing usable any more.
        delete[] bodies;
        bodies = nullptr;
        count = 0;
        if (code) *code = failure;
    }
    return r.ok();
}

bool aci_Edge::MakeWireAndGetEdges(ENTITY_LIST& edges, BODY*& body, ENTITY_LIST& out, bool single) {
    if (!MakeWire(edges, body, single, true)) return false;
    return api_get_edges(body, out).ok();
}

// --- chains -------------------------------------------------------------------------------------

bool aci_Edge::CollectChain(EDGE* edge, ENTITY_LIST& list) {
    if (!edge || edge->closed()) return false;
    list.init();
    list.add(edge);
    list.init();
    // The list is both result and work queue: edges added in the loop are visited later, and add
    // ignores those already listed, which ends the walk. The result is in order of discovery, not
    // chain order: from B in A-B-C, with C at B's end, it is B, C, A. OrderChain sorts it
    // afterwards.
    for (ENTITY* e = list.next(); e; e = list.next()) {
        EDGE* at = static_cast<EDGE*>(e);
        for (VERTEX* v : {at->end(), at->start()}) {
            ENTITY_LIST around;
            const outcome r = aci_InCallFrame([&] { return api_q_edges_around_vertex(v, &around); });
            if (!r.ok()) return false;
            // Two edges mean this one and a single continuation. A free end (one edge) or a
            // junction (three or more) stops the growth on that side.
            if (around.iteration_count() != 2) continue;
            for (ENTITY* x : around)
                if (x && !static_cast<EDGE*>(x)->closed()) list.add(x);
        }
    }
    return true;
}

// Steps vertex across the edge to its other end, and leaves it alone when the edge does not touch
// it. metAtEnd refers to the direction of the parameter range: an edge met at its end vertex gives
// true for the range 0 to 1, but false for 1 to 0.
bool aci_Edge::ContinueChain(VERTEX*& vertex, EDGE* edge, bool& metAtEnd) {
    if (!edge || !vertex) return false;
    double lo = 0.0, hi = 0.0;
    GetParamRange(edge, &lo, &hi);
    if (edge->start() == vertex) {
        vertex = edge->end();
        metAtEnd = hi < lo;
        return true;
    }
    if (edge->end() == vertex) {
        vertex = edge->start();
        metAtEnd = lo < hi;
        return true;
    }
    return false;
}

bool aci_Edge::OrderChain(ENTITY_LIST& edges, aci_DynArray<int>& directions) {
    const int n = edges.iteration_count();
    if (n == 0) return false;
    edges.init();
    EDGE* first = static_cast<EDGE*>(edges.next());
    std::vector<EDGE*> sequence{first};
    double lo = 0.0, hi = 0.0;
    GetParamRange(first, &lo, &hi);
    directions.Append(lo < hi ? 1 : -1);
    VERTEX* front = first->start();
    VERTEX* back = first->end();
    edges.remove(first);

    bool placed = true;
    // The chain grows at both ends, one edge per pass. A pass that places nothing means the edges
    // left over do not touch the chain, and the count check below then fails.
    while (placed && !edges.empty()) {
        placed = false;
        edges.init();
        for (ENTITY* e = edges.next(); e; e = edges.next()) {
            EDGE* edge = static_cast<EDGE*>(e);
            bool atEnd = false;
            VERTEX* v = front;
            // The front is tried first, so an edge that fits both ends goes to the front. There an
            // edge must finish where the chain begins to count as 1.
            if (ContinueChain(v, edge, atEnd)) {
                front = v;
                sequence.insert(sequence.begin(), edge);
                directions.InsertAt(0, atEnd ? 1 : -1);
            } else if (v = back, ContinueChain(v, edge, atEnd)) {
                // At the back the sign is the other way round: with the chain P to Q and an edge
                // from R to Q, the edge is met at its end, gets -1, and R becomes the new back.
                back = v;
                sequence.push_back(edge);
                directions.Append(atEnd ? -1 : 1);
            } else {
                continue;
            }
            // The scan stops right after the removal and starts again from init, so the list is
            // not walked on after it was changed.
            edges.remove(edge);
            placed = true;
            break;
        }
    }
    // From here the list is refilled in chain order. If edges were left over it stays empty, so a
    // caller that needs them after false must keep its own list.
    edges.clear();
    if (static_cast<int>(sequence.size()) != n) return false;
    for (EDGE* e : sequence) edges.add(e);

    for (int i = 0; i < n; ++i) {
        EDGE* e = sequence[static_cast<std::size_t>(i)];
        ENTITY_LIST around;
        if (i > 0 && aci_Vertex::GetEdges(e->start(), around) > 2) return false;
        around.clear();
        if (i < n - 1 && aci_Vertex::GetEdges(e->end(), around) > 2) return false;
    }
    const EDGE* f = sequence.front();
    const EDGE* l = sequence.back();
    // Two chained edges share their joint anyway, so they form a ring only when both vertices
    // match; from three edges on, one vertex shared by first and last is enough. A single edge
    // counts as closed and gives false.
    const bool closed = n == 1 || (n == 2 ? SameVertexPair(f, l) : ShareVertex(f, l));
    return !closed;
}

// Looks at the edge's own coedge and that coedge's partner, no further round the partner ring.
// Null means neither lies in the loop.
COEDGE* aci_Edge::GetCoedgeInLoop(EDGE* edge, LOOP* loop) {
    COEDGE* c = edge ? edge->coedge() : nullptr;
    if (!c) return nullptr;
    if (c->loop() == loop) return c;
    COEDGE* p = c->partner();
    return (p && p->loop() == loop) ? p : nullptr;
}

bool aci_Edge::FindChainNeighbours(const ENTITY_LIST& chain, LOOP* loop, COEDGE*& after, COEDGE*& before,
                                   bool& holdsStart) {
    const int n = chain.iteration_count();
    if (n < 2 || !loop) return false;
    std::vector<EDGE*> edges;
    for (ENTITY* e : chain)
        if (e) edges.push_back(static_cast<EDGE*>(e));
    COEDGE* c0 = GetCoedgeInLoop(edges.front(), loop);
    COEDGE* c1 = GetCoedgeInLoop(edges[1], loop);
    COEDGE* cN = GetCoedgeInLoop(edges.back(), loop);
    // holdsStart is only ever set to true here, so the caller must pass it in as false.
    for (EDGE* e : edges)
        if (GetCoedgeInLoop(e, loop) == loop->start()) {
            holdsStart = true;
            break;
        }
    if (!c0 || !c1 || !cN) return false;
    // The first two edges decide whether the chain runs with the loop or against it. In a loop a,
    // b, c, d, e the chain b, c, d gives after = e and before = a. The chain must be listed in
    // order.
    if (c1 == c0->next()) {
        after = cN->next();
        before = c0->previous();
        return true;
    }
    // Against the loop the chain's ends swap roles: d, c, b in the same loop again gives after = e
    // and before = a.
    if (c1 == c0->previous()) {
        after = c0->next();
        before = cN->previous();
        return true;
    }
    return false;
}

// The coedge only names the loop. The edge must already carry the chain's outer vertices, since
// the sense is found by comparing vertex pointers. The replaced coedges are bypassed, not deleted.
bool aci_Edge::SpliceIntoLoop(EDGE* edge, const ENTITY_LIST& replaced, COEDGE* coedge) {
    LOOP* loop = coedge ? coedge->loop() : nullptr;
    if (!edge || !loop) return false;
    std::vector<COEDGE*> run;
    for (ENTITY* e : replaced) {
        COEDGE* c = e ? GetCoedgeInLoop(static_cast<EDGE*>(e), loop) : nullptr;
        if (!c) return false;
        run.push_back(c);
    }
    if (run.empty()) return false;
    COEDGE* after = nullptr;
    COEDGE* before = nullptr;
    bool holdsStart = false;
    if (run.size() == 1) {
        after = run.front()->next();
        before = run.front()->previous();
        holdsStart = run.front() == loop->start();
    } else if (!FindChainNeighbours(replaced, loop, after, before, holdsStart)) {
        return false;
    }
    // A run that is the whole loop (or closes on itself) has no neighbours to link to.
    for (COEDGE* c : run)
        if (!after || !before || c == after || c == before) return false;
    // The new coedge has to begin where the previous one ends. If the edge's end vertex lies
    // there, the loop runs along the edge backwards.
    const REVBIT sense = edge->end() == before->end() ? REVERSED : FORWARD;
    // The constructor links previous and next and joins the edge's partner ring (or becomes the
    // edge's coedge when it has none).
    COEDGE* made = new COEDGE(edge, sense, before, after);
    made->set_loop(loop);
    // Otherwise the loop would still start at a replaced coedge, which goes away when the caller
    // deletes the chain.
    if (holdsStart) loop->set_start(made);
    return true;
}

// --- merging ------------------------------------------------------------------------------------

const outcome& aci_Edge::MergeEdgeList(outcome& result, ENTITY_LIST& edges, ENTITY_LIST& merged, bool mergeVertices) {
    std::vector<EDGE*> list;
    for (ENTITY* e : edges)
        if (e) list.push_back(static_cast<EDGE*>(e));
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        ENTITY_LIST vertices;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EDGE* e = list[i];
            // Merging an earlier entry can have deleted this one.
            if (e->is_deleted()) continue;
            COEDGE* c = e->coedge();
            COEDGE* p = c ? c->partner() : nullptr;
            aci_ValidMesh* mark = nullptr;
            aci_DynArray<void*> trace;
            bool tracing = false;
            // Holds for an edge with exactly two coedges, both in loops of the same face. Only for
            // such an edge is the face's valid-mesh mark at stake.
            if (p && p->partner() == c && c->loop() && p->loop() && c->loop()->face() &&
                c->loop()->face() == p->loop()->face()) {
                mark = aci_ValidMesh::Find(c->loop()->face());
                if (mark && mark->Valid()) tracing = new aci_TracingMark(e, &trace, static_cast<int>(i)) != nullptr;
                else mark = nullptr;
            }
            if (mergeVertices) {
                vertices.add(e->start());
                vertices.add(e->end());
            }
            // A list of one edge per call keeps the trace tied to this edge alone.
            ENTITY_LIST one;
            one.add(e);
            merge_edge_list(one, merged, nullptr, SPAresnor, -1, 0.0);
            if (!tracing) continue;
            // Nothing traced means the edge did not survive the merge, so the mesh mark of its
            // face no longer holds.
            if (trace.IsEmpty()) {
                mark->SetValid(false);
                continue;
            }
            // The edge (or the pieces it was split into) keeps its marks: they go, so that no
            // mark is left pointing at this call's list.
            const std::vector<void*> traced(trace.Items(), trace.Items() + trace.Count());
            // The walk goes over the copy, so a change to trace while marks are lost cannot
            // disturb it.
            for (void* item : traced) LoseTracingMarks(static_cast<ENTITY*>(item), &trace);
        }
        // Vertices wait until the edges are done; they were noted before each merge, while the
        // edge was still there to ask.
        if (mergeVertices) aci_Vertex::MergeVertices(vertices);
    });
    return result;
}

bool aci_Edge::MergeEdges(ENTITY_LIST& edges, ENTITY_LIST& merged, bool mergeVertices) {
    outcome result;
    return MergeEdgeList(result, edges, merged, mergeVertices).ok();
}
