// Reversal of bodies and faces, clean-up of entities (merging what need not be apart), and the
// merging of edge and vertex lists.
#include "kernel/ops_local/local_api.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_pcurve.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"

namespace {

// Converts the body to an engine shape, lets the engine merge edges that share a curve and, with
// faces set, faces that share a surface, then writes the outcome back through the engine's
// history. A null only leaves the whole body open to merging; otherwise just the edges and
// vertices in it may go.
void unify(BODY* body, bool faces, const std::unordered_set<ENTITY*>* only) {
    occ_body_converter conv;
    const TopoDS_Shape s = conv.to_shape(body);
    ShapeUpgrade_UnifySameDomain u(s, Standard_True, faces ? Standard_True : Standard_False, Standard_False);
    if (only) {
        // Everything outside the entity's own edges and vertices stays. The map holds the body
        // shape's own sub-shapes (found through the converter's map back to entities): shapes
        // recorded during the conversion need not be the ones the finished shape holds.
        TopTools_MapOfShape keep;
        for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX}) {
            TopTools_IndexedMapOfShape subs;
            TopExp::MapShapes(s, kind, subs);
            for (int i = 1; i <= subs.Extent(); ++i) {
                ENTITY* ent = conv.entity_of(subs(i));
                // A sub-shape that maps back to no entity is kept as well, so nothing disappears
                // that the caller could not have named.
                if (!ent || !only->count(ent)) keep.Add(subs(i));
            }
        }
        u.KeepShapes(keep);
    }
    ops_occ::guarded([&] { u.Build(); });
    // This has to come before the result builder: up to here only the converted shape has been
    // worked on, and a null result must not be applied to the body.
    if (u.Shape().IsNull()) sys_error(kernel_err::API_FAILED, body);
    occ_result_builder rb(conv);
    rb.apply(body, u.Shape(), u.History());
}

// Turns a wire round by swapping next and previous on each coedge and flipping its sense. An open
// chain a, b, c then reads c, b, a.
void reverse_wire(WIRE* w) {
    COEDGE* first = w->coedge();
    if (!first) return;
    // The wire's coedge may lie in the middle of an open chain, so the walk goes back to its head
    // first. An end shows as a null link or as a coedge linked to itself.
    while (first->previous() && first->previous() != first) {
        first = first->previous();
        if (first == w->coedge()) break;   // a ring
    }
    std::vector<COEDGE*> cs;
    std::unordered_set<COEDGE*> seen;
    // The coedges are gathered before any link changes, since the swap below would turn the walk
    // back on itself. The seen set ends the walk on a ring.
    for (COEDGE* c = first; c && seen.insert(c).second; c = c->next() == c ? nullptr : c->next()) cs.push_back(c);
    const bool ring = cs.size() > 1 && cs.back()->next() == cs.front();
    for (COEDGE* c : cs) {
        COEDGE* n = c->next();
        COEDGE* p = c->previous();
        c->set_next(p);
        c->set_previous(n);
        c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
    }
    // The former last coedge now heads an open chain; on a ring the wire's coedge still reaches
    // all the others.
    if (!ring) w->set_coedge(cs.back());
}

}  // namespace

outcome api_reverse_body(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        for (FACE* f : topo_edit::body_faces(body)) topo_edit::reverse_face_entity(f);
        // Wires hang from shells as well as from the body itself, so both chains are walked.
        for (LUMP* l = body->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next())
                for (WIRE* w = s->wire(); w; w = w->next()) reverse_wire(w);
        for (WIRE* w = body->wire(); w; w = w->next()) reverse_wire(w);
    API_END
    return result;
}

outcome api_reverse_face(FACE* face, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        topo_edit::reverse_face_entity(face);
    API_END
    return result;
}

outcome api_clean_body(BODY* body, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(body);
        if (!topo_edit::body_faces(body).empty()) unify(body, true, nullptr);
        else {
            // Wire bodies: vertices that only split a straight run go.
            ENTITY_LIST vl;
            check_outcome(api_get_vertices(body, vl));
            merge_vertex_list(vl);
        }
    API_END
    return result;
}

// A body is cleaned whole. For anything else the owning body is converted and unified, but with
// only the entity's own edges and vertices free to go; in a body without faces nothing is merged.
outcome api_clean_entity(ENTITY* ent, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(ent);
        if (is_BODY(ent)) {
            check_outcome(api_clean_body(static_cast<BODY*>(ent)));
        } else {
            BODY* body = get_owning_body(ent);
            if (!body) sys_error(kernel_err::BAD_ARGUMENT, ent);
            std::unordered_set<ENTITY*> mine;
            ENTITY_LIST el, vl;
            if (is_EDGE(ent)) el.add(ent);
            else check_outcome(api_get_edges(ent, el));
            if (is_VERTEX(ent)) vl.add(ent);
            else check_outcome(api_get_vertices(ent, vl));
            for (ENTITY* e : el) mine.insert(e);
            for (ENTITY* v : vl) mine.insert(v);
            if (!topo_edit::body_faces(body).empty()) unify(body, true, &mine);
        }
    API_END
    return result;
}

outcome api_minimize_entities(const ENTITY_LIST& ents, AcisOptions* ao) {
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        for (ENTITY* e : ents) {
            check_live(e);
            sg_rm_pcurves_from_entity(e, TRUE, TRUE);
        }
    API_END
    return result;
}

// Works in two passes: first the edges that qualify are picked and grouped by body, then each body
// is unified once with its group. Picking is finished before any topology changes, and a body with
// many edges is converted only once. The tolerance and the reserved value play no part.
void merge_edge_list(ENTITY_LIST& edges, ENTITY_LIST& merged, merge_face_compat_fn face_compat, double tol,
                     int max_merges, double reserved) {
    (void)reserved;
    (void)tol;
    std::unordered_map<BODY*, std::unordered_set<ENTITY*>> by_body;
    // Bodies are handled in the order their edges were first met; the map alone would give no
    // dependable order.
    std::vector<BODY*> order;
    int n = 0;
    for (ENTITY* e : edges) {
        if (!e || e->is_deleted() || !is_EDGE(e)) continue;
        EDGE* ed = static_cast<EDGE*>(e);
        std::vector<COEDGE*> cs;
        ed->coedges(cs);
        // Only an edge with exactly two coedges, both in loops, parts two face sides. Wire edges,
        // free edges and edges where three or more sides meet are passed over.
        if (cs.size() != 2 || !cs[0]->loop() || !cs[1]->loop()) continue;
        FACE* f1 = cs[0]->loop()->face();
        FACE* f2 = cs[1]->loop()->face();
        if (!f1 || !f2 || !f1->geometry() || !f2->geometry()) continue;
        if (face_compat && !face_compat(f1, f2)) continue;
        // A negative limit means no limit. The count is of edges picked, not of merges achieved:
        // with a limit of 2, the third edge to pass the tests above ends the picking.
        if (max_merges >= 0 && n >= max_merges) break;
        BODY* b = get_owning_body(ed);
        if (!b) continue;
        if (!by_body.count(b)) order.push_back(b);
        by_body[b].insert(ed);
        ++n;
    }
    for (BODY* b : order) {
        // The faces are noted before the merge, because afterwards the picked edges may no longer
        // lead to them. Those still alive are reported.
        std::vector<FACE*> around;
        for (ENTITY* e : by_body[b]) {
            std::vector<COEDGE*> cs;
            static_cast<EDGE*>(e)->coedges(cs);
            for (COEDGE* c : cs)
                if (c->loop() && c->loop()->face()) around.push_back(c->loop()->face());
        }
        // The group holds edges only, so unify keeps every vertex: faces merge across the picked
        // edges, but the edges left around them are not joined.
        unify(b, true, &by_body[b]);
        for (FACE* f : around)
            if (!f->is_deleted()) merged.add(f);
    }
}

namespace {
// Two edges on one curve (same sense) that together close the curve, v -> w and w -> v: the
// one ending at v takes the whole curve from w round to w, the other one's coedges leave their
// loops, and v goes. False (nothing changed) for any other pair or tolerant edges.
bool join_closed_pair(VERTEX* v, EDGE* e1, EDGE* e2) {
    if (e1->geometry() != e2->geometry() || e1->sense() != e2->sense() || is_TEDGE(e1) || is_TEDGE(e2)) return false;
    // Only the local pointers swap, so the caller cannot tell from its own order which edge
    // survives.
    if (e1->end() != v) std::swap(e1, e2);
    VERTEX* w = e1->start();
    if (!w || w == v || e1->end() != v || e2->start() != v || e2->end() != w) return false;
    std::vector<COEDGE*> ring;
    e2->coedges(ring);
    // A coedge alone in its loop cannot be taken out without emptying the loop. This is the last
    // test; from here on the topology is changed.
    for (COEDGE* c : ring)
        if (!c->loop() || c->next() == c || c->previous() == c) return false;
    // Each coedge of e2 is bridged over, and a loop that started at it starts at the next one. In
    // a loop of just two coedges, the one left ends up linked to itself.
    for (COEDGE* c : ring) {
        COEDGE* p = c->previous();
        COEDGE* n = c->next();
        p->set_next(n);
        n->set_previous(p);
        if (c->loop()->start() == c) c->loop()->set_start(n);
    }
    // w is tied to e1 before it gives up e2, so that it is not left without an edge in between.
    if (!w->edge_linked(e1)) w->add_edge(e1);
    w->delete_edge(e2);
    v->delete_edge(e1);
    v->delete_edge(e2);
    // The whole curve from w: e1's parameter span followed by e2's (on a periodic curve e2's own
    // range may lie a period below e1's).
    const SPAinterval r1 = e1->param_range(), r2 = e2->param_range();
    // With a period of 10, e1 over 6 to 9 and e2 over -1 to 6 give 6 to 9 + 7 = 16, one full turn.
    // Only e2's length is used, so the period it lies in does not matter.
    const SPAinterval whole(r1.start_pt(), r1.end_pt() + (r2.end_pt() - r2.start_pt()));
    e1->set_end(w);
    e1->set_param_range(&whole);
    e2->set_start(nullptr);
    e2->set_end(nullptr);
    e2->lose();
    v->lose();
    return true;
}
}  // namespace

// Removes vertices that merely split one curve. A vertex qualifies when exactly two edges meet
// there, both lie on one curve and both border the same faces. In a body with faces the closed
// pair is tried first, then the engine's merge; wire edges are joined by hand, straights only.
// Neither the tolerance nor the check flag is used; distances are held to SPAresabs.
void merge_vertex_list(ENTITY_LIST& vertices, merge_edge_cb_fn edge_cb, ENTITY_LIST* merged, double tol, logical check) {
    (void)tol;
    (void)check;
    for (ENTITY* v : vertices) {
        if (!v || v->is_deleted() || !is_VERTEX(v)) continue;
        ENTITY_LIST es;
        check_outcome(api_q_edges_around_vertex(static_cast<VERTEX*>(v), &es));
        if (es.iteration_count() != 2) continue;
        EDGE* e1 = static_cast<EDGE*>(es[0]);
        EDGE* e2 = static_cast<EDGE*>(es[1]);
        if (!e1 || !e2 || !e1->geometry() || !e2->geometry() || e1 == e2) continue;
        // One curve: the same curve entity, or equal equations (same sense).
        const curve& c1 = e1->geometry()->equation();
        const curve& c2 = e2->geometry()->equation();
        bool one_curve = e1->geometry() == e2->geometry() || c1.same_curve(c2);
        if (!one_curve) {
            // Two straights along one line.
            if (is_STRAIGHT(e1->geometry()) && is_STRAIGHT(e2->geometry())) {
                const SPAposition a = e1->start_pos(), b = e1->end_pos(), c = e2->start_pos(), d = e2->end_pos();
                const SPAvector u = b - a;
                const double len = u.len();
                // Distance of a point from the line through a and b: the cross product's length
                // over the length of u. For a at the origin, b at (2,0,0) and p at (5,0.3,0) it is
                // 0.6 / 2 = 0.3. The length is tested first below, so a degenerate edge never
                // divides by zero.
                auto off = [&](const SPAposition& p) { return (u * (p - a)).len() / len; };
                one_curve = len > SPAresabs && off(c) <= SPAresabs && off(d) <= SPAresabs;
            }
        }
        if (!one_curve) continue;
        // Same faces on both sides.
        auto faces_of = [](EDGE* e) {
            std::vector<COEDGE*> cs;
            e->coedges(cs);
            std::vector<FACE*> fs;
            for (COEDGE* c : cs) fs.push_back(c->loop() ? c->loop()->face() : nullptr);
            // Sorting makes the comparison independent of coedge order: F, G and G, F match. Wire
            // coedges count as null, so two wire edges match as well.
            std::sort(fs.begin(), fs.end());
            return fs;
        };
        if (faces_of(e1) != faces_of(e2)) continue;
        // The callback runs before anything changes, while both edges still have their own ends
        // and geometry.
        if (edge_cb) edge_cb(e1, e2);
        BODY* b = get_owning_body(e1);
        if (b && !topo_edit::body_faces(b).empty() && join_closed_pair(static_cast<VERTEX*>(v), e1, e2)) {
            // The join may have kept either edge, whichever ended at v, so the survivor is found
            // by its state.
            if (merged) merged->add(e1->is_deleted() ? e2 : e1);
        } else if (b && !topo_edit::body_faces(b).empty()) {
            // Of the body's vertices only v is left out of the kept ones, and face merging is off,
            // so no other vertex can go.
            std::unordered_set<ENTITY*> only = {v};
            unify(b, false, &only);
            if (merged) {
                for (EDGE* e : {e1, e2})
                    if (!e->is_deleted()) merged->add(e);
            }
        } else {
            // Wire edges: two straights joined into one.
            if (is_STRAIGHT(e1->geometry()) && is_STRAIGHT(e2->geometry()) && e1->count_coedges() == 1 &&
                e2->count_coedges() == 1 && e1->coedge()->wire()) {
                COEDGE* c1 = e1->coedge();
                COEDGE* c2 = e2->coedge();
                // Puts the pair in wire order, c1 before c2, with each edge following its coedge.
                // If neither arrangement holds, the edges stay apart.
                if (c2->next() == c1) {
                    std::swap(c1, c2);
                    std::swap(e1, e2);
                }
                if (c1->next() != c2) continue;
                VERTEX* vs = c1->start();
                VERTEX* ve = c2->end();
                WIRE* w = c1->wire();
                const SPAposition ps = vs->position(), pe = ve->position();
                VERTEX* vx = static_cast<VERTEX*>(v);
                vx->delete_edge(e1);
                const SPAvector dir = pe - ps;
                // The line is built anew from the outer ends in the wire's direction, which is why
                // edge and coedge both become forward. The old parameter range belonged to the old
                // line and is dropped.
                e1->set_geometry(new STRAIGHT(ps, SPAunit_vector(dir.x(), dir.y(), dir.z())));
                e1->set_start(vs);
                e1->set_end(ve);
                e1->set_sense(FORWARD);
                e1->set_param_range(nullptr);
                c1->set_sense(FORWARD);
                ve->delete_edge(e2);
                ve->add_edge(e1);
                // If c2 ended the wire by linking to itself, c1 now does so; otherwise the coedge
                // after c2 is linked back to c1.
                COEDGE* after = c2->next() == c2 ? c1 : c2->next();
                c1->set_next(after);
                if (after != c1) after->set_previous(c1);
                // The wire must not go on pointing at c2, which is unlinked and lost next.
                if (w->coedge() == c2) w->set_coedge(c1);
                c2->set_next(nullptr);
                c2->set_previous(nullptr);
                c2->lose();
                if (!vx->is_deleted() && vx->count_edges() == 0) vx->lose();
                if (merged) merged->add(e1);
            }
        }
    }
}
