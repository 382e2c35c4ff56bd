/*
 * Explores the topology round a vertex and maintains the vertex's links to its edges. The walks go
 * from edge to coedge and then along partners, which form a ring or end in null, and step to
 * previous or next coedges within a loop. PruneEdgeLinks rests on the fan test, which in turn
 * rests on the search for a coedge pair in one face. Kernel queries run inside a bracket or call
 * frame.
 */
#include "aci/impl/aci_Vertex.h"

#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_local/local_api.h"

#include "kernel/entity_list.h"
#include "kernel/topology.h"

// Uses the list as its own work queue: it is seeded with the linked edges, and each neighbour
// found is appended and visited later by the same loop. ENTITY_LIST ignores an entity it already
// holds, which is what ends the loop. Entries that the caller had put in the list are examined as
// well.
int aci_Vertex::GetEdges(VERTEX* vertex, ENTITY_LIST& list) {
    if (!vertex) return list.count();
    for (int i = 0; i < vertex->count_edges(); ++i) list.add(vertex->edge(i));
    for (int i = 0; i < list.count(); ++i) {
        ENTITY* e = list[i];
        if (!is_EDGE(e)) continue;
        EDGE* edge = static_cast<EDGE*>(e);
        if (edge->start() != vertex && edge->end() != vertex) continue;   // not round this vertex
        COEDGE* first = edge->coedge();
        COEDGE* c = first;
        while (c) {
            // The neighbouring coedge at the vertex: the previous one where the coedge starts
            // there, the next one otherwise.
            COEDGE* neighbour = c->start() == vertex ? c->previous() : c->next();
            if (neighbour && neighbour->edge()) list.add(neighbour->edge());
            c = c->partner();
            // Partners form a closed ring round the edge; a lone coedge has a null partner and
            // ends the walk through the loop condition.
            if (c == first) break;
        }
    }
    return list.count();
}

// --- internal operations -----------------------------------------------------------------------

bool aci_Vertex::IsOnEntity(const VERTEX* vertex, ENTITY* entity, cax_Point* out) {
    if (!vertex || !entity) return false;
    bool on = false;
    const outcome r = aci_InQueryBracket([&](outcome& result) {
        APOINT* point = vertex->geometry();
        if (!point) aci_RaiseApiError();
        point_entity_rel rel = point_outside_entity;
        result = api_ptent_rel(point, entity, rel);
        if (!result.ok()) aci_RaiseApiError();
        if (rel == point_inside_entity || rel == point_boundary_entity) {
            const SPAposition p = vertex->position();
            // Written just for a hit, so the caller's point stays untouched otherwise.
            if (out) *out = cax_Point{p.x(), p.y(), p.z()};
            on = true;
        }
    });
    // A hit counts only when the bracket as a whole ended well.
    return on && r.ok();
}

void aci_Vertex::MergeVertexList(outcome& result, ENTITY_LIST& vertices) {
    result = aci_InModifyBracketNoUpdate(
        [&](outcome&) { merge_vertex_list(vertices, nullptr, nullptr, SPAresnor, TRUE); });
}

bool aci_Vertex::MergeVertices(ENTITY_LIST& vertices) {
    outcome result;
    MergeVertexList(result, vertices);
    return result.ok();
}

// Handles a vertex whose one surrounding edge is closed, such as the circle at the end of a
// cylinder. It visits the faces along that edge and collects the loops that the kernel classes as
// separating a periodic surface in u or v.
bool aci_Vertex::GetSeparationLoops(VERTEX* vertex, ENTITY_LIST& loops, aci_DynArray<int>& kinds) {
    if (!vertex || !aci_Entity::HasNoInterfaceObject(vertex)) return false;
    ENTITY_LIST around;
    {
        aci_CallFrame frame;
        api_q_edges_around_vertex(vertex, &around);
    }
    if (around.count() != 1) return false;
    const EDGE* edge = vertex->edge(0);
    if (!edge || edge->start() != edge->end() || !edge->geometry()) return false;
    const curve& c = edge->geometry()->equation();
    const SPAinterval range = c.param_range();
    // Equal end vertices are not enough: the curve itself must close too. same_vector compares
    // vectors, hence the subtraction of the origin.
    if (range.empty() || !same_vector(c.eval_position(range.start_pt()) - SPAposition(0, 0, 0),
                                      c.eval_position(range.end_pt()) - SPAposition(0, 0, 0), SPAresabs))
        return false;
    const COEDGE* first = edge->coedge();
    const COEDGE* k = first;
    // The guard bounds the walk should the partner chain never come back to its first coedge.
    for (int guard = 0; k && guard < 1000000; ++guard) {
        LOOP* loop = k->loop();
        const FACE* face = loop ? loop->face() : nullptr;
        // A separation loop needs a periodic surface, so other faces are skipped without asking
        // the kernel.
        if (face && face->geometry() &&
            (face->geometry()->equation().periodic_u() || face->geometry()->equation().periodic_v())) {
            loop_type type = loop_unknown;
            outcome r;
            {
                aci_CallFrame frame;
                r = api_loop_type(loop, type);
            }
            if (r.ok() && (type == loop_u_separation || type == loop_v_separation)) {
                loops.add(loop);
                kinds.Append(static_cast<int>(type));
            }
        }
        k = k->partner();
        if (k == first) break;
    }
    return loops.count() > 0;
}

// Finds the two coedges that meet at the vertex, looking through the loops in order and stopping
// at the first match. A coedge starting there is paired with its previous one, a coedge ending
// there with its next. Without a match pair is not written, so callers must set it to null first.
void aci_Vertex::FindCoedgePairInFace(const FACE* face, const VERTEX* vertex, COEDGE* pair[2]) {
    if (!face) return;
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        COEDGE* first = loop->start();
        COEDGE* c = first;
        for (int guard = 0; c && guard < 1000000; ++guard) {
            if (c->start() == vertex) {
                pair[0] = c;
                pair[1] = c->previous();
                return;
            }
            if (c->end() == vertex) {
                pair[0] = c;
                pair[1] = c->next();
                return;
            }
            c = c->next();
            if (c == first) break;
        }
    }
}

// Spreads from the face of a to the faces across the coedges at the vertex until b turns up in a
// pair. The face list grows while it is read, and since it ignores repeats, a closed fan ends once
// each face has been seen.
bool aci_Vertex::AreCoedgesFanConnected(const VERTEX* vertex, const COEDGE* a, const COEDGE* b) {
    const FACE* start = aci_Coedge::GetLoopFace(a);
    if (!start) return false;
    ENTITY_LIST faces;
    faces.add(const_cast<FACE*>(start));
    for (int i = 0; i < faces.count(); ++i) {
        COEDGE* pair[2] = {nullptr, nullptr};
        FindCoedgePairInFace(static_cast<FACE*>(faces[i]), vertex, pair);
        if (pair[0] == b || pair[1] == b) return true;
        for (COEDGE* c : pair) {
            const COEDGE* p = c ? c->partner() : nullptr;
            // Partners without a loop lead to no face and are not crossed.
            if (p && p->loop()) faces.add(p->loop()->face());
        }
    }
    return false;
}

// Leaves one edge link per fan of faces. With links e0, e1 and e2, where e0 and e1 share a fan and
// e2 lies in another, e1 is removed while e0 and e2 stay.
void aci_Vertex::PruneEdgeLinks(VERTEX* vertex) {
    if (!vertex || vertex->count_edges() == 1) return;
    std::vector<COEDGE*> coedges;
    for (int i = 0; i < vertex->count_edges(); ++i) {
        EDGE* e = vertex->edge(i);
        COEDGE* c = e ? e->coedge() : nullptr;
        // Links whose coedge has no loop, as on a wire, take no part and are kept.
        if (c && c->loop()) coedges.push_back(c);
    }
    std::vector<COEDGE*> removal;
    for (std::size_t i = 0; i < coedges.size(); ++i)
        for (std::size_t j = i + 1; j < coedges.size(); ++j)
            if (AreCoedgesFanConnected(vertex, coedges[i], coedges[j])) removal.push_back(coedges[j]);
    // Links are deleted after the comparison, so the set being compared does not change under the
    // loops.
    for (COEDGE* c : removal) vertex->delete_edge(c->edge());
}

bool aci_Vertex::ReplaceEdgeLink(VERTEX* vertex, EDGE* edge, EDGE* newEdge) {
    // An edge that is not linked changes nothing and gives false; with a null newEdge the old link
    // is just removed.
    if (!vertex || !vertex->edge_linked(edge)) return false;
    vertex->delete_edge(edge);
    if (newEdge) vertex->add_edge(newEdge);
    return true;
}

// GetSeparationLoops turns away a vertex for which this is false.
bool aci_Entity::HasNoInterfaceObject(const ENTITY* entity) { return aci_BackPointer::GetGC(entity, false) == nullptr; }
