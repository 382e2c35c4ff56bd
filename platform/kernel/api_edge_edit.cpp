// Edge split and merge, tolerant edges and vertices in place of exact ones, and the debug
// print of an entity.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

// Cuts an edge in two at a vertex, joins two edges back into one, and swaps edges or vertices for
// tolerant versions while keeping the surrounding topology linked. Split and merge first check the
// geometry and then rework the coedge links of loops and wires, the vertex edge lists and the
// parameter ranges. The tolerant replacements build the new entity, point its users at it, pass
// the attributes on and only then lose the old one. Vertex replacement first gathers the edges
// that end at the vertex, and a batch shares one edge index per owning body. The api functions
// clear their output on failure.
void sg_split_edge_at_vertex(EDGE* e, VERTEX* v, ENTITY_LIST* new_coedges) {
    if (!e || !v) sys_error(kernel_err::NULL_ENTITY);
    if (!e->coedge()) sys_error(kernel_err::BAD_TOPOLOGY, e);
    CURVE* cu = e->geometry();
    double t = 0.0;
    if (cu) {
        SPAposition foot;
        double param = 0.0;
        cu->equation().point_perp(v->position(), foot, nullptr, &param);
        if (!same_point(foot, v->position(), 10 * SPAresabs)) sys_error(kernel_err::BAD_ARGUMENT, e);
        // A reversed edge runs against its curve, so its parameters are the negated curve
        // parameters: a foot at curve parameter 3 is -3 on the edge.
        t = e->sense() == REVERSED ? -param : param;
    }
    const SPAinterval full = e->param_range();
    const double s = full.start_pt(), en = full.end_pt();
    if (cu) {
        const curve& c = cu->equation();
        // On a periodic curve the foot may be reported in another period than the edge uses. With
        // period 6.28, an edge over [5, 7] and a foot at 0.2, one step up gives 6.48, which lies
        // inside the range.
        if (c.periodic()) {
            const double p = c.param_period();
            while (t < s) t += p;
            while (t > en) t -= p;
        }
        // The margin grows with the length of the range but never falls below SPAresnor. A split
        // at or beyond an end is refused, as it would leave a piece with no extent.
        const double tol = SPAresnor * std::max(1.0, std::fabs(en - s));
        if (t <= s + tol || t >= en - tol) sys_error(kernel_err::BAD_ARGUMENT, e);   // at an end
    }
    const bool open = e->start() != e->end();
    const bool tolerant = is_TEDGE(e);
    VERTEX* old_end = e->end();
    EDGE* e2 = tolerant ? new TEDGE(v, old_end, cu, e->sense(), e->get_convexity(), e->get_tolerance())
                        : new EDGE(v, old_end, cu, e->sense());
    // Attributes hear of the split while e still has its old end and full range.
    e->split_attrib(e2);
    // The far vertex now bounds e2 and no longer e, so its list entry moves to e2. If it did not
    // list e, its list is left as it is.
    if (old_end && old_end->edge_linked(e)) {
        old_end->delete_edge(e);
        old_end->add_edge(e2);
    }
    e->set_end(v);
    if (cu) {
        // Both pieces meet at t: [0, 10] cut at 4 becomes [0, 4] and [4, 10].
        SPAinterval r1(s, t), r2(t, en);
        e->set_param_range(&r1);
        e2->set_param_range(&r2);
    }
    std::vector<COEDGE*> ring;
    // The ring is collected before new coedges are linked in, so the loop below meets just the old
    // ones.
    e->coedges(ring);
    std::vector<COEDGE*> made;
    for (COEDGE* k : ring) {
        COEDGE* n = is_TCOEDGE(k) ? new TCOEDGE(nullptr, k->sense()) : new COEDGE(nullptr, k->sense());
        n->set_edge(e2);
        // A reversed coedge runs from the edge's end to its start, so it meets the e2 part first.
        // For an edge A to B cut at V, the order is B to V on n, then V to A on k.
        if (k->sense() == REVERSED) {
            // N comes before K.
            COEDGE* kp = k->previous();
            n->set_next(k);
            // A coedge linked to itself on an open edge marks the end of a wire, and that mark
            // moves to n. On a closed edge the same self-link means a full circuit, so n and k are
            // linked into a ring of two instead.
            if (open && kp == k) {
                n->set_previous(n);
            } else {
                n->set_previous(kp);
                if (kp) kp->set_next(n);
            }
            k->set_previous(n);
        } else {
            COEDGE* kn = k->next();
            n->set_previous(k);
            if (open && kn == k) {
                n->set_next(n);
            } else {
                n->set_next(kn);
                if (kn) kn->set_previous(n);
            }
            k->set_next(n);
        }
        if (k->geometry()) n->set_geometry(k->geometry());
        n->set_owner(k->owner());
        if (new_coedges) new_coedges->add(n);
        k->split_attrib(n);
        made.push_back(n);
    }
    e2->set_coedge(made.empty() ? nullptr : made.front());
    // Partners form a ring in the order of the old coedges; a lone coedge gets a null partner
    // rather than itself.
    for (std::size_t i = 0; i < made.size(); ++i)
        made[i]->set_partner(made.size() > 1 ? made[(i + 1) % made.size()] : nullptr);
    // e2 is put in first because api_split_edge_at_vertex reads the new edge back as the vertex's
    // edge(0).
    v->set_edge(e2);
    v->add_edge(e);
}

outcome api_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, EDGE*& new_edge) {
    new_edge = nullptr;
    API_BEGIN
        ENTITY_LIST made;
        sg_split_edge_at_vertex(edge, vertex, &made);
        // The new edge is not returned by the split, so it is found through the vertex. Getting
        // the original edge back here counts as a failure.
        new_edge = edge->end() == vertex && vertex->edge(0) != edge ? vertex->edge(0) : nullptr;
        if (!new_edge) sys_error(kernel_err::BAD_TOPOLOGY, edge);
    API_END
    if (!result.ok()) new_edge = nullptr;
    return result;
}

// Joins e2 onto the end of e1: e1 survives and takes e2's far end, while e2 and the vertex between
// them are lost. The checks come before the first change.
outcome api_merge_edges(EDGE* e1, EDGE* e2) {
    API_BEGIN
        if (!e1 || !e2) sys_error(kernel_err::NULL_ENTITY);
        if (e1 == e2 || e1->is_deleted() || e2->is_deleted()) sys_error(kernel_err::BAD_ARGUMENT);
        VERTEX* v = e1->end();
        // e1 must end where e2 starts, and neither may be closed at that vertex. The far ends may
        // coincide, in which case the result is a closed edge.
        if (!v || e2->start() != v || e1->start() == v || e2->end() == v) sys_error(kernel_err::BAD_TOPOLOGY, e1, e2);
        if (e1->sense() != e2->sense()) sys_error(kernel_err::BAD_ARGUMENT, e1, e2);
        CURVE* c1 = e1->geometry();
        CURVE* c2 = e2->geometry();
        if ((c1 == nullptr) != (c2 == nullptr)) sys_error(kernel_err::BAD_ARGUMENT, e1, e2);
        if (c1 && c1 != c2 && !c1->equation().same_curve(c2->equation())) sys_error(kernel_err::BAD_ARGUMENT, e1, e2);
        if (e1->count_coedges() != e2->count_coedges()) sys_error(kernel_err::BAD_TOPOLOGY, e1, e2);

        std::vector<COEDGE*> ring2;
        e2->coedges(ring2);
        // Each coedge of e2 must continue a coedge of e1 in its loop or wire.
        std::vector<COEDGE*> ring1;
        for (COEDGE* k2 : ring2) {
            // Forward coedges pass e1 before e2, reversed ones e2 before e1, so the matching
            // coedge is looked for on the side where e1 lies.
            COEDGE* k1 = k2->sense() == FORWARD ? k2->previous() : k2->next();
            if (!k1 || k1->edge() != e1 || k1->sense() != k2->sense()) sys_error(kernel_err::BAD_TOPOLOGY, e1, e2);
            ring1.push_back(k1);
        }
        // Both ranges are read while the edges still have their own ends.
        const SPAinterval r1 = e1->param_range(), r2 = e2->param_range();
        merge_attrib(e1, e2, TRUE);
        for (std::size_t i = 0; i < ring2.size(); ++i) {
            COEDGE* k1 = ring1[i];
            COEDGE* k2 = ring2[i];
            if (k2->sense() == FORWARD) {
                COEDGE* n = k2->next();
                // A self-link on k2 marks a wire end and becomes a self-link on k1. In a closed
                // ring of just k1 and k2, the next of k2 is k1, so k1 ends up linked to itself
                // both ways.
                k1->set_next(n == k2 ? k1 : n);
                if (n && n != k2) n->set_previous(k1);
            } else {
                COEDGE* p = k2->previous();
                k1->set_previous(p == k2 ? k1 : p);
                if (p && p != k2) p->set_next(k1);
            }
            // A loop or wire that starts at k2 would otherwise keep pointing at a coedge that has
            // left the ring.
            if (LOOP* l = k2->loop())
                if (l->start() == k2) l->set_start(k1);
            if (WIRE* w = k2->wire())
                if (w->coedge() == k2) w->set_coedge(k1);
            merge_attrib(k1, k2, TRUE);
            k2->set_next(nullptr);
            k2->set_previous(nullptr);
        }
        VERTEX* far = e2->end();
        e1->set_end(far);
        if (far) {
            far->delete_edge(e2);
            far->add_edge(e1);
        }
        v->delete_edge(e1);
        if (c1 && !r1.empty() && !r2.empty()) {
            // The length of e2's range is added instead of taking its end, since the two ranges
            // need not join up: [0, 2] and [5, 8] give [0, 5].
            SPAinterval r(r1.start_pt(), r1.end_pt() + (r2.end_pt() - r2.start_pt()));
            e1->set_param_range(&r);
        }
        e2->lose();
        if (!v->is_deleted()) v->lose();
    API_END
    return result;
}

// ---------------------------------------------------------------------------------------------
outcome api_replace_edge_with_tedge(EDGE* edge, TEDGE*& tedge, double tolerance) {
    tedge = nullptr;
    API_BEGIN
        if (!edge) sys_error(kernel_err::NULL_ENTITY);
        if (edge->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, edge);
        if (is_TEDGE(edge)) sys_error(kernel_err::WRONG_TYPE, edge);
        // A zero or negative tolerance means the default, SPAresabs.
        const double tol = tolerance > 0.0 ? tolerance : SPAresabs;
        TEDGE* t = new TEDGE(edge->start(), edge->end(), edge->geometry(), edge->sense(), edge->get_convexity(), tol);
        const SPAinterval r = edge->param_range();
        if (!r.empty()) t->set_param_range(&r);
        std::vector<COEDGE*> ring;
        edge->coedges(ring);
        // The coedges themselves are kept, with their loop links and partners; just their edge
        // changes.
        for (COEDGE* c : ring) c->set_edge(t);
        t->set_coedge(edge->coedge());
        edge->set_coedge(nullptr);
        // On a closed edge both entries are the same vertex, and the edge_linked test stops a
        // second removal.
        for (VERTEX* v : {edge->start(), edge->end()})
            if (v && v->edge_linked(edge)) v->delete_edge(edge);
        edge->to_tolerant_attrib(t);
        // The old edge goes without its coedges (they now belong to the tolerant edge).
        edge->set_start(nullptr);
        edge->set_end(nullptr);
        edge->lose();
        tedge = t;
    API_END
    if (!result.ok()) tedge = nullptr;
    return result;
}

namespace {

// The edges of a body by the vertices they end at, from one walk of its edges: where many vertices
// are made tolerant at once, a walk for each would cost the body's edges for every vertex.
using EdgeEnds = std::unordered_map<const VERTEX*, std::vector<EDGE*>>;

// Adds the edges below top to the index. A closed edge is entered once under its single vertex,
// and if the edges can't be fetched nothing is added.
void add_edge_ends(ENTITY* top, EdgeEnds& ends) {
    ENTITY_LIST all;
    if (!api_get_edges(top, all).ok()) return;
    for (ENTITY* e : all) {
        EDGE* ed = static_cast<EDGE*>(e);
        if (ed->start()) ends[ed->start()].push_back(ed);
        if (ed->end() && ed->end() != ed->start()) ends[ed->end()].push_back(ed);
    }
}

// The body (or other top entity) v's edges belong to; null for a vertex without edges.
ENTITY* owner_of(VERTEX* v) {
    ENTITY* top = nullptr;
    // An edge that belongs to nothing is its own owner, which gives no body to walk and so counts
    // as null.
    if (v->count_edges() > 0 && api_get_owner(v->edge(0), top).ok() && top && top != v->edge(0)) return top;
    return nullptr;
}

// Every edge that ends at v: those its listed fans reach and, as a vertex where cells or lumps
// meet can end edges of fans it does not list, every edge of its body that ends there (from
// `body_ends` when given, else from a walk of the body's edges). A vertex replaced while an edge
// missed here still ends at it would leave that edge on freed memory once the change is made final.
std::vector<EDGE*> edges_ending_at(VERTEX* v, const EdgeEnds* body_ends = nullptr) {
    std::vector<EDGE*> out;
    std::unordered_set<EDGE*> seen;
    // Filters what the sources offer: null edges, edges that don't end at v and repeats are
    // dropped, so the sources may overlap freely.
    auto take = [&](EDGE* e) {
        if (e && (e->start() == v || e->end() == v) && seen.insert(e).second) out.push_back(e);
    };
    ENTITY_LIST around;
    api_q_edges_around_vertex(v, &around);
    for (ENTITY* e : around) take(static_cast<EDGE*>(e));
    for (int i = 0; i < v->count_edges(); ++i) take(v->edge(i));
    // A given index is trusted to be complete: if v is not in it, no walk is made.
    if (body_ends) {
        const auto it = body_ends->find(v);
        if (it != body_ends->end())
            for (EDGE* e : it->second) take(e);
    } else if (ENTITY* top = owner_of(v)) {
        EdgeEnds ends;
        add_edge_ends(top, ends);
        const auto it = ends.find(v);
        if (it != ends.end())
            for (EDGE* e : it->second) take(e);
    }
    return out;
}

// A new TVERTEX on v's point in place of the plain vertex v: the edges that end at v end at it,
// and it takes v's edges and attributes; v is lost.
TVERTEX* tolerant_in_place_of(VERTEX* v, double tolerance, const std::vector<EDGE*>& ending) {
    TVERTEX* t = new TVERTEX(v->geometry(), tolerance > 0.0 ? tolerance : SPAresabs);
    // Both ends are tested separately, because a closed edge has v at its start and its end.
    for (EDGE* ed : ending) {
        if (ed->start() == v) ed->set_start(t);
        if (ed->end() == v) ed->set_end(t);
    }
    // The list is copied before set_edge(nullptr) empties it, so v is lost without holding on to
    // the edges.
    for (int i = 0; i < v->count_edges(); ++i) t->add_edge(v->edge(i));
    v->to_tolerant_attrib(t);
    v->set_edge(nullptr);
    v->lose();
    return t;
}

}  // namespace

// For a plain vertex this object is lost, so callers must go on with the returned pointer. An
// already tolerant vertex is kept, and its tolerance can only grow: 0.01 asked of 0.001 raises it,
// 0.001 asked of 0.01 changes nothing.
TVERTEX* VERTEX::make_tolerant(double tolerance) {
    if (is_TVERTEX(this)) {
        auto* t = static_cast<TVERTEX*>(this);
        if (t->get_tolerance() < tolerance) t->set_tolerance(tolerance);
        return t;
    }
    return tolerant_in_place_of(this, tolerance, edges_ending_at(this));
}

// Batch form of make_tolerant. A body's edges are indexed when its first plain vertex comes up,
// and the index stays usable because replacing one vertex leaves the edges and the entries of the
// other vertices in place.
void make_vertices_tolerant(const std::vector<std::pair<VERTEX*, double>>& vertices) {
    std::unordered_map<ENTITY*, EdgeEnds> by_owner;
    for (const auto& [v, tolerance] : vertices) {
        // A vertex listed twice is skipped the second time, since the first replacement lost it.
        if (!v || v->is_deleted()) continue;
        if (is_TVERTEX(v)) {
            v->make_tolerant(tolerance);
            continue;
        }
        ENTITY* top = owner_of(v);
        const EdgeEnds* ends = nullptr;
        if (top) {
            auto [it, fresh] = by_owner.try_emplace(top);
            if (fresh) add_edge_ends(top, it->second);
            ends = &it->second;
        }
        tolerant_in_place_of(v, tolerance, edges_ending_at(v, ends));
    }
}

// Unlike make_tolerant, this refuses a vertex that is already tolerant instead of raising its
// tolerance.
outcome api_replace_vertex_with_tvertex(VERTEX* vertex, TVERTEX*& tvertex, double tolerance) {
    tvertex = nullptr;
    API_BEGIN
        if (!vertex) sys_error(kernel_err::NULL_ENTITY);
        if (vertex->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, vertex);
        if (is_TVERTEX(vertex)) sys_error(kernel_err::WRONG_TYPE, vertex);
        tvertex = tolerant_in_place_of(vertex, tolerance, edges_ending_at(vertex));
    API_END
    if (!result.ok()) tvertex = nullptr;
    return result;
}

// Accepts a null or deleted entity and says so in the output; a null file means stdout.
void debug_entity(const ENTITY* ent, FILE* fp) {
    if (!fp) fp = stdout;
    if (!ent) {
        std::fprintf(fp, "null entity\n");
        return;
    }
    std::fprintf(fp, "%s #%llu%s\n", ent->type_name(), static_cast<unsigned long long>(ent->serial()),
                 ent->is_deleted() ? " (deleted)" : "");
    for (ATTRIB* a = ent->attrib(); a; a = a->next())
        std::fprintf(fp, "  attribute %s #%llu\n", a->type_name(), static_cast<unsigned long long>(a->serial()));
}
