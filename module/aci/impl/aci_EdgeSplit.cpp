// Splitting edges at points and fractions, the relinking of wire coedges after a split, and the
// collapse of an edge onto its start vertex.
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "aci/impl/aci_Workaround.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/topology.h"

namespace {

// Upper bound for walks along coedge links, so that a chain which never comes back to its start
// cannot hang the program.
constexpr int kMaxWalk = 1000000;

// The end vertex of the coedge that the point sits on (within get_resabs), else null.
VERTEX* EndVertexAt(const COEDGE* coedge, const cax_Point& point) {
    // The start is tested first, so on a closed or very short edge, where both tests can hold, the
    // start vertex is returned.
    if (aci_Coedge::IsAtStartVertex(coedge, point)) return coedge->start();
    if (aci_Coedge::IsAtEndVertex(coedge, point)) return coedge->end();
    return nullptr;
}

// Loses the soft virtual-topology mark of the vertex; false (nothing done) without one.
bool RevealSoftVertex(VERTEX* vertex) {
    if (!aci_IsSoftVirtTopo(vertex)) return false;
    ENTITY_LIST one;
    one.add(vertex);
    // The attribute removal takes the flat list form, so the single vertex is wrapped in one,
    // which is cleared again afterwards.
    cax_ENTITY_LIST flat{nullptr, 0};
    Cax(one, &flat);
    aci_DeleteVirtualTopoAttribs(&flat);
    cax_ClearEntityList(&flat);
    return true;
}

// The first piece that earlier splits cut off the coedge (forward up to the former next coedge,
// then backward up to the former previous one) on which the point lies inside.
COEDGE* FindPieceHolding(COEDGE* coedge, COEDGE* formerNext, COEDGE* formerPrevious, const cax_Point& point) {
    // The two step functions and their stops are paired by index, so one loop serves both
    // directions: side 0 goes forward to formerNext, side 1 backward to formerPrevious.
    COEDGE* (COEDGE::*steps[2])() const = {&COEDGE::next, &COEDGE::previous};
    COEDGE* stops[2] = {formerNext, formerPrevious};
    for (int side = 0; side < 2; ++side) {
        COEDGE* c = (coedge->*steps[side])();
        // Besides the former neighbour, the walk stops at a null link and at the coedge itself,
        // which it meets when the coedge was alone in a closed loop.
        for (int guard = 0; c && c != stops[side] && c != coedge && guard < kMaxWalk; ++guard) {
            if (aci_Coedge::ClassifyPoint(c, point) == 0) return c;
            COEDGE* following = (c->*steps[side])();
            if (following == c) break;   // the open end of a wire
            c = following;
        }
    }
    return nullptr;
}

// Null edges and vertices count as no match, so callers can pass a neighbour's edge untested.
bool IsEndOf(const EDGE* edge, const VERTEX* v) { return edge && v && (edge->start() == v || edge->end() == v); }

}  // namespace

// --- wires --------------------------------------------------------------------------------------

WIRE* aci_Edge::CollectWireCoedges(EDGE* edge, ENTITY_LIST& coedges) {
    COEDGE* c = edge ? edge->coedge() : nullptr;
    // A coedge in a loop, or in no wire, gives null, which tells SplitAtNewVertex that there is
    // nothing to relink.
    if (!c || c->loop() || !c->wire()) return nullptr;
    coedges.add(c);
    // The list grows while it is walked. ENTITY_LIST holds an entity only once, so the walk ends
    // when the links lead to no new coedge.
    for (int i = 0; i < coedges.iteration_count() && i < kMaxWalk; ++i) {
        const COEDGE* k = static_cast<const COEDGE*>(coedges[i]);
        if (k->next()) coedges.add(k->next());
        if (k->previous()) coedges.add(k->previous());
    }
    return c->wire();
}

void aci_Coedge::RelinkWireAtVertex(WIRE* wire, VERTEX* vertex, COEDGE* const* coedges, int k) {
    if (!wire || !vertex || !coedges || k < 1) return;
    // Edges are gathered first and unlinked afterwards, because deleting them during the indexed
    // pass would shift the entries still to be visited.
    std::vector<EDGE*> unlink;
    for (int i = 0; i < vertex->count_edges(); ++i) {
        EDGE* e = vertex->edge(i);
        COEDGE* c = e ? e->coedge() : nullptr;
        if (c && !c->loop() && c->wire() == wire) unlink.push_back(e);
    }
    for (EDGE* e : unlink) vertex->delete_edge(e);
    // One edge is enough to lead from the vertex to this wire; the others are reached through the
    // ring built below.
    vertex->add_edge(coedges[0]->edge());
    for (int i = 0; i < k; ++i) {
        COEDGE* c = coedges[i];
        // Each coedge is linked to its successor in the array and the last one to the first. With
        // a, b, c, where a ends here and b and c start here, a's next becomes b, b's previous c
        // and c's previous a. A single coedge is linked to itself, which marks the open end of a
        // wire.
        COEDGE* m = coedges[i + 1 < k ? i + 1 : 0];
        if (c->start() == vertex) c->set_previous(m);
        if (c->end() == vertex) c->set_next(m);
    }
}

// --- splitting ----------------------------------------------------------------------------------

bool aci_Edge::SplitAtNewVertex(EDGE* edge, const cax_Point& point) {
    if (!edge) return false;
    ENTITY_LIST wireCoedges;
    // The wire's coedges are collected before the split, while the old links are still intact. For
    // an edge in a loop wire is null and the relinking is skipped.
    WIRE* wire = CollectWireCoedges(edge, wireCoedges);
    bool split = false;
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome& result) {
        APOINT* apoint = nullptr;
        result = api_create_point(SPAposition(point.x, point.y, point.z), apoint);
        if (!result.ok()) return;
        VERTEX* vertex = nullptr;
        // A tolerant edge gets a tolerant vertex that starts with the edge's own tolerance.
        if (is_TEDGE(edge)) {
            TVERTEX* tv = new TVERTEX(apoint, edge->get_tolerance());
            tv->set_update(TRUE);
            vertex = tv;
        } else {
            vertex = new VERTEX(apoint);
        }
        ENTITY_LIST made;
        if (!aci_Workaround::SplitEdgeAtVertex(edge, vertex, &made)) aci_RaiseApiError();
        split = true;
        if (!wire || made.iteration_count() == 0) return;
        // The wire's coedges (the new piece included) are linked again at each of their vertices.
        wireCoedges.add(made[0]);
        ENTITY_LIST vertices;
        for (int i = 0; i < wireCoedges.iteration_count(); ++i) {
            const COEDGE* c = static_cast<const COEDGE*>(wireCoedges[i]);
            vertices.add(c->start());
            vertices.add(c->end());
        }
        for (int v = 0; v < vertices.iteration_count(); ++v) {
            VERTEX* at = static_cast<VERTEX*>(vertices[v]);
            std::vector<COEDGE*> meeting;
            for (int i = 0; i < wireCoedges.iteration_count(); ++i) {
                COEDGE* c = static_cast<COEDGE*>(wireCoedges[i]);
                // A coedge that starts and ends at this vertex is entered twice, once for each
                // end, so that both ends take part in the ring.
                if (c->start() == at) meeting.push_back(c);
                if (c->end() == at) meeting.push_back(c);
            }
            aci_Coedge::RelinkWireAtVertex(wire, at, meeting.data(), static_cast<int>(meeting.size()));
        }
    });
    // Both are needed: the outcome tells of kernel errors, split that the edge was really divided.
    return r.ok() && split;
}

bool aci_Edge::SplitAtPoint(COEDGE* coedge, const cax_Point& point) {
    if (!coedge || !coedge->edge()) return false;
    // At an end vertex there is nothing to divide. The answer is then whether a soft mark was
    // removed, so a point on an ordinary end vertex gives false.
    if (VERTEX* v = EndVertexAt(coedge, point)) return RevealSoftVertex(v);
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome&) {
        if (aci_Coedge::ClassifyPoint(coedge, point) == 1) aci_RaiseApiError();
        if (!SplitAtNewVertex(coedge->edge(), point)) aci_RaiseApiError();
    });
    return r.ok();
}

bool aci_Edge::SplitAtPoints(COEDGE* coedge, const cax_Point* points, int n) {
    if (n < 1 || !points || !coedge || !coedge->edge()) return false;
    bool done = false;
    for (int i = 0; i < n; ++i)
        if (VERTEX* v = EndVertexAt(coedge, points[i])) done = RevealSoftVertex(v) || done;
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome&) {
        // The neighbours are noted before the first split, since the new pieces are inserted
        // between them and the coedge. They bound the later search to pieces of this edge.
        COEDGE* formerPrevious = coedge->previous();
        COEDGE* formerNext = coedge->next();
        for (int i = 0; i < n; ++i) {
            // After a split the coedge covers only part of its former length, so a later point may
            // lie on a piece cut off earlier.
            COEDGE* target = aci_Coedge::ClassifyPoint(coedge, points[i]) == 0
                                 ? coedge
                                 : FindPieceHolding(coedge, formerNext, formerPrevious, points[i]);
            // A point that finds no piece, or whose split fails, is passed over. One split or one
            // revealed vertex is enough for the call to succeed.
            if (target && SplitAtNewVertex(target->edge(), points[i])) done = true;
        }
        if (!done) aci_RaiseApiError();
    });
    return r.ok();
}

// Returns an array of separately allocated points, so the caller has to free each point and then
// the array, and needs count for its length. Null with a count of 0 stands both for no
// intersection and for failure; only failure stores an error message.
cax_Point** aci_Edge::IntersectWithFace(COEDGE* coedge, FACE* face, int* count) {
    if (count) *count = 0;
    std::vector<SPAposition> found;
    // The kernel's intersection entities are read and then rolled back with the query bracket.
    const outcome r = aci_InQueryBracket([&](outcome& result) {
        ENTITY_LIST* inters = nullptr;
        result = api_edfa_int(coedge ? coedge->edge() : nullptr, face, inters);
        // Positions are copied out as plain values here, because the vertices do not outlive the
        // bracket.
        if (inters) {
            for (ENTITY* e : *inters)
                if (e && e->identity(1) == VERTEX_TYPE) found.push_back(static_cast<VERTEX*>(e)->position());
            delete inters;
        }
    });
    if (!r.ok()) {
        aci_StoreErrorMessage("Error: failed to intersect edge with face");
        return nullptr;
    }
    if (found.empty()) return nullptr;
    auto** out = static_cast<cax_Point**>(mem_Malloc(found.size() * sizeof(cax_Point*)));
    for (std::size_t i = 0; i < found.size(); ++i) {
        out[i] = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
        *out[i] = cax_Point{found[i].x(), found[i].y(), found[i].z()};
    }
    if (count) *count = static_cast<int>(found.size());
    return out;
}

// The fractions run parallel to the coedges, one split for each pair. With n of 0 or less nothing
// is done and the answer is true.
bool aci_Edge::SplitAtParams(COEDGE* const* coedges, int n, const double* fractions) {
    if (n > 0 && (!coedges || !fractions)) return false;
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome&) {
        for (int i = 0; i < n; ++i) {
            const double f = fractions[i];
            if (f < 0.0 || f > 1.0) {
                aci_StoreErrorMessage("Error: attempt to split edge at invalid parameter");
                aci_RaiseApiError();
            }
            cax_Point q{};
            double t = 0.0;
            aci_Coedge::EvalPoint(coedges[i], f, &q, &t);
            // A fraction whose point falls on an end vertex without a soft mark makes SplitAtPoint
            // answer false, and that fails the whole call.
            if (!SplitAtPoint(coedges[i], q)) aci_RaiseApiError();
        }
    });
    return r.ok();
}

bool aci_Edge::SplitAtParam(COEDGE* const* coedges, int n, double fraction) {
    // With n = 3 and fraction 0.5 this holds 0.5 three times. For n of 0 or less it is empty and
    // its data may be null, which SplitAtParams accepts because it checks the pointers only for n
    // above 0.
    std::vector<double> fractions(n > 0 ? static_cast<std::size_t>(n) : 0u, fraction);
    return SplitAtParams(coedges, n, fractions.data());
}

// --- collapse -----------------------------------------------------------------------------------

bool aci_Coedge::CollapseEdge(COEDGE* coedge) {
    // Takes the edge out of the loops around it and moves the neighbouring edges from its end
    // vertex t to its start vertex s. All refusals come before the bracket, so a refused edge
    // leaves the model untouched. A closed edge is refused because it has no second vertex to give
    // up.
    EDGE* edge = coedge ? coedge->edge() : nullptr;
    VERTEX* s = edge ? edge->start() : nullptr;
    VERTEX* t = edge ? edge->end() : nullptr;
    if (!s || !t || s == t) return false;
    std::vector<COEDGE*> ring;
    {
        aci_CallFrame frame;
        ENTITY_LIST list;
        api_get_coedges(edge, list);
        for (ENTITY* e : list) ring.push_back(static_cast<COEDGE*>(e));
    }
    // Only loop coedges are collapsed: a wire edge has no neighbours on both sides to take over.
    for (COEDGE* k : ring)
        if (!k->loop() || !k->next() || !k->previous() || k->next() == k || k->previous() == k) return false;
    // Measured now, because the edge is lost before the value is used.
    const double length = edge->length();

    const outcome r = aci_InModifyBracketNoUpdate([&](outcome&) {
        EDGE* keepS = nullptr;
        EDGE* keepT = nullptr;
        // Edges that leave t are only noted during the pass and changed after it. Moving them at
        // once would hide them from the later tests against t.
        std::vector<EDGE*> newStart, newEnd;
        for (COEDGE* k : ring) {
            // Neighbours are read afresh in each pass, which matters when two coedges of the edge
            // follow each other. In a, k1, k2, b the first pass links a with k2, and the second
            // then finds a as previous and links a with b.
            COEDGE* n = k->next();
            COEDGE* p = k->previous();
            EDGE* ne = n->edge();
            EDGE* pe = p->edge();
            if (IsEndOf(pe, s)) keepS = pe;
            if (IsEndOf(ne, s)) keepS = ne;
            if (IsEndOf(pe, t)) {
                keepT = pe;
                (pe->start() == t ? newStart : newEnd).push_back(pe);
            }
            if (IsEndOf(ne, t)) {
                if (ne->start() == t) newStart.push_back(ne);
                if (ne->end() == t) newEnd.push_back(ne);
                keepT = ne;
            }
            p->set_next(n);
            n->set_previous(p);
            LOOP* loop = k->loop();
            // A loop that started at the removed coedge must start at one that remains.
            if (loop && loop->start() == k) loop->set_start(n);
        }
        for (EDGE* e : newStart) e->set_start(s);
        for (EDGE* e : newEnd) e->set_end(s);
        if (s->edge_linked(edge)) {
            s->delete_edge(edge);
            // If the collapsed edge was the only one s pointed to, a neighbour takes its place, so
            // that the vertex still leads into the model.
            if (s->count_edges() == 0 && keepS) s->set_edge(keepS);
        }
        if (t->edge_linked(edge)) {
            t->delete_edge(edge);
            if (t->count_edges() == 0 && keepT) t->set_edge(keepT);
        }
        t->lose();
        // The edge goes with its coedges; its vertices are detached first so that losing it
        // leaves S alone.
        edge->set_start(nullptr);
        edge->set_end(nullptr);
        edge->lose();
        // The neighbours' curves are not changed and may still end where t was. That point is at
        // most the edge's length from s, so a tolerance of this size covers the gap: 0.02 for an
        // edge 0.02 long.
        s->make_tolerant(length);
    });
    return r.ok();
}
