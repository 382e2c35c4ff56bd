// Tolerant replacements: edges collapsed into tolerant vertices, faces into tolerant edges, and
// the detection of sliver faces.
#include "kernel/ops_local/local_api.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include "kernel/api_bracket.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/ops_occ.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/occ_sew.h"

namespace {

// Removes a coedge from its loop ring (the loop's start moves on).
void unlink_from_loop(COEDGE* c) {
    // Both neighbours are read before any pointer changes, since the last lines clear the coedge's
    // own links. In a ring of one the coedge is its own neighbour, so the loop's start becomes
    // null and the caller has to deal with an empty loop.
    LOOP* l = c->loop();
    COEDGE* p = c->previous();
    COEDGE* n = c->next();
    if (p && p != c) p->set_next(n);
    if (n && n != c) n->set_previous(p);
    if (l && l->start() == c) l->set_start(n != c ? n : nullptr);
    c->set_next(nullptr);
    c->set_previous(nullptr);
}

// The area is returned and the boundary length goes to perimeter, both integrated on one converted
// copy of the face so that they belong to the same shape.
double face_area(FACE* f, double& perimeter) {
    occ_body_converter conv;
    TopoDS_Face fs = conv.to_face(f, false);
    GProp_GProps g;
    BRepGProp::SurfaceProperties(fs, g);
    GProp_GProps l;
    BRepGProp::LinearProperties(fs, l);
    perimeter = l.Mass();
    return g.Mass();
}

// Collapses the edge into a tolerant vertex at the middle of its chord. It returns null, with
// nothing changed yet, when a coedge is alone in its loop or belongs to a wire. On success the
// edge, its coedges and its old end vertices are lost, so callers must read what they need from
// the edge first.
TVERTEX* collapse_edge(EDGE* e) {
    std::vector<COEDGE*> cs;
    e->coedges(cs);
    for (COEDGE* c : cs) {
        if (c->loop() && c->next() == c) return nullptr;   // the loop would be left empty
        if (c->wire()) return nullptr;
    }
    VERTEX* a = e->start();
    VERTEX* b = e->end();
    const SPAposition pa = a->position(), pb = b->position();
    const SPAposition mid = pa + 0.5 * (pb - pa);
    double tol = std::max({0.5 * (pb - pa).len(), e->get_tolerance(), SPAresabs});
    // The new vertex must also cover the old vertices' tolerance spheres, whose centres lie half a
    // chord away. With ends 0.04 apart and a larger vertex tolerance of 0.01, this gives 0.01 +
    // 0.02 = 0.03.
    tol = std::max(tol, std::max(a->get_tolerance(), b->get_tolerance()) + 0.5 * (pb - pa).len());
    // The edge's length may exceed the chord: cover the curve too.
    tol = std::max(tol, 0.5 * e->length());
    TVERTEX* tv = new TVERTEX(new APOINT(mid), tol);
    for (COEDGE* c : cs) unlink_from_loop(c);
    // Edges at either end move onto the tolerant vertex (every edge of the body is looked at:
    // vertex edge lists hold one edge per fan only).
    std::vector<EDGE*> around;
    BODY* body = get_owning_body(e);
    std::vector<EDGE*> pool = body ? topo_edit::body_edges(body) : std::vector<EDGE*>();
    for (VERTEX* v : {a, b}) {
        ENTITY_LIST es;
        check_outcome(api_q_edges_around_vertex(v, &es));
        for (ENTITY* x : es) pool.push_back(static_cast<EDGE*>(x));
    }
    for (EDGE* x : pool)
        if (x != e && (x->start() == a || x->start() == b || x->end() == a || x->end() == b) &&
            std::find(around.begin(), around.end(), x) == around.end())
            around.push_back(x);
    // Start and end are tested separately because an edge that joined the same two vertices must
    // have both ends moved; it becomes closed at the new vertex.
    for (EDGE* x : around) {
        if (x->start() == a || x->start() == b) x->set_start(tv);
        if (x->end() == a || x->end() == b) x->set_end(tv);
        tv->add_edge(x);
        if (TEDGE* te = is_TEDGE(x) ? static_cast<TEDGE*>(x) : nullptr) te->set_update(TRUE);
    }
    for (COEDGE* c : cs) {
        c->set_edge(nullptr);
        c->set_partner(nullptr);
        c->lose();
    }
    e->set_coedge(nullptr);
    e->set_start(nullptr);
    e->set_end(nullptr);
    a->delete_edge(e);
    b->delete_edge(e);
    e->lose();
    a->lose();
    // A closed edge has one vertex for both ends, which must be lost only once.
    if (b != a) b->lose();
    return tv;
}

}  // namespace

// Edges that cannot be collapsed are skipped without an error, so fewer vertices than edges may
// come back. The caller's list is filled only when the whole call succeeds.
outcome api_replace_edge_with_tvertex(const ENTITY_LIST& edges, ENTITY_LIST& tvertices, AcisOptions* ao) {
    ENTITY_LIST made;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        std::vector<EDGE*> es;
        for (ENTITY* e : edges) {
            check_live(e);
            if (!is_EDGE(e)) sys_error(kernel_err::WRONG_TYPE, e);
            es.push_back(static_cast<EDGE*>(e));
        }
        BODY* body = nullptr;
        for (EDGE* e : es) {
            if (e->is_deleted()) continue;   // gone with an earlier collapse
            // The body is looked up before the collapse, because the edge is lost by it.
            // Tolerances are then settled once, after the last collapse.
            if (!body) body = get_owning_body(e);
            if (TVERTEX* tv = collapse_edge(e)) made.add(tv);
        }
        if (body && made.iteration_count() > 0) settle_tolerances(body);

    API_END
    if (result.ok()) tvertices.add(made);
    return result;
}

// Unlike the list form, this one fails with BAD_TOPOLOGY when the edge cannot be collapsed, and
// tvertex is null after any failure.
outcome api_replace_edge_with_tvertex(EDGE* edge, TVERTEX*& tvertex, AcisOptions* ao) {
    TVERTEX* tv = nullptr;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(edge);
        BODY* body = get_owning_body(edge);
        tv = collapse_edge(edge);
        if (!tv) sys_error(kernel_err::BAD_TOPOLOGY, edge);
        if (body) settle_tolerances(body);
    API_END
    tvertex = result.ok() ? tv : nullptr;
    return result;
}

namespace {

// The largest distance from the gone edge's curve to the kept one's: the new edge's tolerance.
double curve_gap(EDGE* keep, EDGE* gone) {
    double gap = 0.0;
    // Nine samples, both ends included: a range of 0 to 4 is measured every 0.5. A reversed edge
    // runs against its curve, so its parameter 2 is evaluated on the curve at -2.
    for (int i = 0; i <= 8; ++i) {
        const double t = gone->start_param() + (gone->end_param() - gone->start_param()) * i / 8.0;
        SPAposition p = gone->geometry()->equation().eval_position(gone->sense() == REVERSED ? -t : t);
        SPAposition foot;
        keep->geometry()->equation().point_perp(p, foot);
        gap = std::max(gap, (foot - p).len());
    }
    return gap;
}

// The coedges of the gone edge move onto the kept one (same vertices: the sense follows; on a
// ring the curves' directions tell it, and the gone circle's vertex joins the kept one's); the
// kept edge becomes tolerant over the gap.
TEDGE* join_pair(EDGE* keep, EDGE* gone, bool ring) {
    // Measured first, while both edges still have their curves and ends.
    const double gap = curve_gap(keep, gone);
    std::vector<COEDGE*> cs;
    gone->coedges(cs);
    bool same_dir = gone->start() == keep->start();
    if (ring) {
        const SPAposition at = gone->start_pos();
        const curve& kc = keep->geometry()->equation();
        // Closed edges have no distinct start and end to compare, so the two tangents are taken
        // near the same place, turned to the edges' own directions, and a positive dot product
        // means that both run the same way.
        const double tk = kc.param(at);
        const double tg = gone->geometry()->equation().param(at);
        SPAvector dk = kc.eval_deriv(tk), dg = gone->geometry()->equation().eval_deriv(tg);
        if (keep->sense() == REVERSED) dk = -dk;
        if (gone->sense() == REVERSED) dg = -dg;
        same_dir = (dk % dg) > 0.0;
        VERTEX* vg = gone->start();
        if (vg && vg->edge_linked(gone)) vg->delete_edge(gone);
        gone->set_start(keep->start());
        gone->set_end(keep->start());
        topo_edit::merge_vertex_into(vg, keep->start());
    }
    // The coedges were collected beforehand because detaching changes what the edge lists. Where
    // the edges run opposite ways, each sense is flipped so that the coedge still runs round its
    // loop in the same direction. Its own geometry belonged to the gone edge and is dropped.
    for (COEDGE* c : cs) {
        topo_edit::detach_from_edge(c);
        topo_edit::attach_to_edge(c, keep);
        if (!same_dir) c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
        if (c->geometry()) c->set_geometry(nullptr);
    }
    for (VERTEX* v : {gone->start(), gone->end()})
        if (v && v->edge_linked(gone)) v->delete_edge(gone);
    gone->set_start(nullptr);
    gone->set_end(nullptr);
    gone->lose();
    const double tol = std::max({gap, keep->get_tolerance(), gone->get_tolerance(), SPAresabs});
    // An edge that is already tolerant is kept and only given the new tolerance; any other is
    // replaced by a new tolerant edge, which then has to be entered at its vertices.
    if (is_TEDGE(keep)) {
        TEDGE* te = static_cast<TEDGE*>(keep);
        te->set_tolerance(tol);
        return te;
    }
    TEDGE* te = nullptr;
    check_outcome(api_replace_edge_with_tedge(keep, te, tol));
    if (te->start()) te->start()->add_edge(te);
    if (te->end()) te->end()->add_edge(te);
    return te;
}

// Either order counts, since the two sides of a strip may run in opposite directions.
bool same_ends(const EDGE* a, const EDGE* b) {
    return (a->start() == b->start() && a->end() == b->end()) || (a->start() == b->end() && a->end() == b->start());
}

// The face's edges as pairs that run between the same two vertices, each edge in one pair; none
// when some edge has no partner or more than one.
std::vector<std::pair<EDGE*, EDGE*>> pair_by_ends(const std::vector<EDGE*>& es) {
    std::vector<std::pair<EDGE*, EDGE*>> pairs;
    if (es.size() % 2 != 0) return pairs;
    std::vector<bool> used(es.size(), false);
    // For a strip pinched at B with edges A-B, B-C, C-B, B-A, the first edge pairs with the fourth
    // and the second with the third. A third edge between the same two vertices makes the choice
    // ambiguous, and the whole result is then empty.
    for (std::size_t i = 0; i < es.size(); ++i) {
        if (used[i]) continue;
        std::size_t partner = es.size();
        for (std::size_t j = 0; j < es.size(); ++j) {
            if (j == i || !same_ends(es[i], es[j])) continue;
            if (partner != es.size()) return {};
            partner = j;
        }
        if (partner == es.size() || used[partner]) return {};
        used[i] = used[partner] = true;
        pairs.emplace_back(es[i], es[partner]);
    }
    return pairs;
}

}  // namespace

// All shape checks come before the face is removed. The first edge of each pair survives as the
// tolerant edge and the second gives up its coedges to it.
outcome api_replace_face_with_tedge(FACE* face, ENTITY_LIST& new_tedges, AcisOptions* ao) {
    ENTITY_LIST made;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(face);
        std::vector<EDGE*> es = topo_edit::face_edges(face);
        LOOP* first = face->loop();
        // One loop of two edges, or a ring: two loops of one closed edge each.
        const bool ring = first && first->next() && !first->next()->next() && es.size() == 2 && es[0]->closed() &&
                          es[1]->closed();
        if (es.size() < 2 || first == nullptr || (first->next() != nullptr && !ring))
            sys_error(kernel_err::BAD_TOPOLOGY, face);
        // The gap between paired edges is measured on their curves, so an edge without one cannot
        // be joined.
        for (EDGE* e : es)
            if (!e->geometry()) sys_error(kernel_err::BAD_TOPOLOGY, face);
        // One loop of more edges: pairs across the strip, each between the same two vertices.
        const std::vector<std::pair<EDGE*, EDGE*>> pairs =
            es.size() == 2 ? std::vector<std::pair<EDGE*, EDGE*>>{{es[0], es[1]}} : pair_by_ends(es);
        if (pairs.empty()) sys_error(kernel_err::BAD_TOPOLOGY, face);
        BODY* body = get_owning_body(face);
        // The edges were gathered and paired above because they can no longer be read from the
        // face after this.
        topo_edit::remove_face(face);
        for (const auto& [keep, gone] : pairs) made.add(join_pair(keep, gone, ring));
        if (body) topo_edit::drop_empty_containers(body);
        if (body) settle_tolerances(body);
    API_END
    if (result.ok()) new_tedges.add(made);
    return result;
}

// Faces are measured first and collapsed afterwards, so no measurement sees a model already
// altered by a collapse. A collapse that fails makes the whole call fail, and slivers then
// receives nothing.
outcome api_detect_sliver_faces(ENTITY* ent, ENTITY_LIST& slivers, double tol, logical collapse, AcisOptions* ao) {
    ENTITY_LIST found;
    API_BEGIN
        acis_version_span vs(ao ? ao->get_version() : nullptr);
        check_live(ent);
        // Written as a negation so that a NaN tolerance is rejected along with zero and negative
        // ones.
        if (!(tol > 0.0)) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<FACE*> faces;
        if (is_FACE(ent)) {
            faces.push_back(static_cast<FACE*>(ent));
        } else {
            ENTITY_LIST fl;
            check_outcome(api_get_faces(ent, fl));
            for (ENTITY* f : fl) faces.push_back(static_cast<FACE*>(f));
        }
        for (FACE* f : faces) {
            double perimeter = 0.0;
            const double area = ops_occ::guarded([&] { return face_area(f, perimeter); });
            if (perimeter <= 0.0) continue;
            // A long strip of length L and width w has area L*w and perimeter near 2*L, so this
            // gives about w. A 10 by 0.01 rectangle has area 0.1 and perimeter 20.02, which gives
            // 0.00999.
            const double width = 2.0 * std::fabs(area) / perimeter;
            if (width < tol) found.add(f);
        }
        if (collapse) {
            for (ENTITY* f : found) {
                // The edges are counted afresh here because an earlier collapse may have changed
                // this face's boundary. Slivers with another number of edges are reported but left
                // in place.
                if (topo_edit::face_edges(static_cast<FACE*>(f)).size() != 2) continue;
                ENTITY_LIST te;
                check_outcome(api_replace_face_with_tedge(static_cast<FACE*>(f), te));
            }
        }
    API_END
    if (result.ok()) slivers.add(found);
    return result;
}
