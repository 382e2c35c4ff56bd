// Construction of points, edges and wires directly in the entity model.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/geom/tolerances.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/construct_parts.h"

using namespace construct_parts;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

}  // namespace

// ---------------------------------------------------------------------------------------------
outcome api_create_point(const SPAposition& p, APOINT*& point) {
    point = nullptr;
    API_BEGIN
        point = new APOINT(p);
    API_END
    if (!result.ok()) point = nullptr;
    return result;
}

outcome api_mk_ed_line(const SPAposition& start, const SPAposition& end, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (same_point(start, end)) sys_error(kernel_err::DEGENERATE);
        edge = line_edge(new_vertex(start), new_vertex(end));
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

outcome api_mk_ed_ellipse(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                          double radius_ratio, double start_angle, double end_angle, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (!(end_angle > start_angle) || end_angle - start_angle > kTwoPi + kernel_tol::angle) sys_error(kernel_err::BAD_ARGUMENT);
        ELLIPSE* el = new ELLIPSE(centre, normal, major_axis, radius_ratio);
        // A sweep within the angle tolerance of a whole turn is made exactly whole: one vertex
        // serves both ends and the range below ends at start_angle + 2 pi, so no sliver is left
        // between end and start.
        const bool full = end_angle - start_angle >= kTwoPi - kernel_tol::angle;
        VERTEX* a = new_vertex(el->equation().eval_position(start_angle));
        VERTEX* b = full ? a : new_vertex(el->equation().eval_position(end_angle));
        edge = new EDGE(a, b, el, FORWARD);
        SPAinterval r(start_angle, full ? start_angle + kTwoPi : end_angle);
        edge->set_param_range(&r);
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

namespace {
EDGE* edge_on_intcurve(INTCURVE* ic) {
    const curve& c = ic->equation();
    const SPAinterval r = c.param_range();
    const SPAposition a = c.eval_position(r.start_pt()), b = c.eval_position(r.end_pt());
    VERTEX* va = new_vertex(a);
    // A curve that comes back to its starting point gets one vertex for both ends, which makes the
    // edge closed.
    VERTEX* vb = same_point(a, b) ? va : new_vertex(b);
    EDGE* e = new EDGE(va, vb, ic, FORWARD);
    e->set_param_range(&r);
    return e;
}
}  // namespace

outcome api_mk_ed_cubic(int num_pts, const SPAposition pts[], const SPAvector& start_dir, const SPAvector& end_dir,
                        double fit_tol, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (num_pts < 2 || !pts) sys_error(kernel_err::BAD_ARGUMENT);
        SPAunit_vector sd, ed;
        // A direction of nearly no length means that end is free: the interpolation then gets a
        // null pointer for it instead of a unit vector.
        const bool has_s = start_dir.len() > SPAresnor, has_e = end_dir.len() > SPAresnor;
        if (has_s) sd = normalise(start_dir);
        if (has_e) ed = normalise(end_dir);
        bs3_curve bs = bs3_curve_interp(num_pts, pts, has_s ? &sd : nullptr, has_e ? &ed : nullptr);
        if (!bs) sys_error(kernel_err::DEGENERATE);
        INTCURVE* ic = nullptr;
        // bs belongs to this function and is deleted on both ways out. The rethrow hands the
        // exception on to API_END, which turns it into the failed outcome.
        try {
            ic = new INTCURVE(bs);
        } catch (...) {
            bs3_curve_delete(bs);
            throw;
        }
        bs3_curve_delete(bs);
        edge = edge_on_intcurve(ic);
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

// The caller keeps bs: unlike the interpolated curve above, it is not deleted here.
outcome api_mk_ed_bs3_curve(bs3_curve bs, EDGE*& edge) {
    edge = nullptr;
    API_BEGIN
        if (!bs) sys_error(kernel_err::BAD_ARGUMENT);
        edge = edge_on_intcurve(new INTCURVE(bs));
    API_END
    if (!result.ok()) edge = nullptr;
    return result;
}

// ---------------------------------------------------------------------------------------------
namespace {

// Puts a wire into the first shell of the body (made when missing).
void add_wire_to_body(BODY* b, WIRE* w) {
    if (!b->lump()) {
        LUMP* l = new LUMP(new SHELL());
        b->set_lump(l);
        l->set_body(b);
    }
    LUMP* l = b->lump();
    if (!l->shell()) {
        SHELL* s = new SHELL();
        l->set_shell(s);
        s->set_lump(l);
    }
    SHELL* s = l->shell();
    // The new wire goes to the end of the shell's list, so the wires already there keep their
    // places.
    WIRE* last = s->wire();
    while (last && last->next()) last = last->next();
    if (last)
        last->set_next(w);
    else
        s->set_wire(w);
    w->set_shell(s);
}

// The vertex of e at position p, or null.
VERTEX* end_at(EDGE* e, const SPAposition& p) {
    // The start is tried first, so an edge whose two ends coincide answers with its start and
    // chain_wire takes it as FORWARD.
    if (same_point(e->start_pos(), p)) return e->start();
    if (same_point(e->end_pos(), p)) return e->end();
    return nullptr;
}

// Replaces vertex gone by keep on the edge (coincident end vertices of a chain).
void merge_vertex(EDGE* e, VERTEX* gone, VERTEX* keep) {
    if (gone == keep) return;
    if (e->start() == gone) e->set_start(keep);
    if (e->end() == gone) e->set_end(keep);
    // The edge is entered at keep before it leaves gone. The old vertex is lost only when no edge
    // uses it any more, since edges outside the chain may still end there.
    keep->add_edge(e);
    gone->delete_edge(e);
    if (gone->count_edges() == 0) gone->lose();
}

// One wire of the edges in chain order.
WIRE* chain_wire(const std::vector<EDGE*>& edges) {
    const std::size_t n = edges.size();
    std::vector<REVBIT> sense(n, FORWARD);
    if (n > 1) {
        // Sense of the first edge: its end meets the second edge.
        EDGE* e0 = edges[0];
        EDGE* e1 = edges[1];
        // For a first edge from B to A and a second from B to C, the end A does not touch the
        // second edge but the start B does. The first is therefore REVERSED and the wire runs A,
        // B, C.
        if (end_at(e1, e0->end_pos()))
            sense[0] = FORWARD;
        else if (end_at(e1, e0->start_pos()))
            sense[0] = REVERSED;
        else
            sys_error(kernel_err::BAD_TOPOLOGY, e0, e1);
        for (std::size_t i = 1; i < n; ++i) {
            EDGE* prev = edges[i - 1];
            // The joint is where the walk leaves the previous edge, whichever way that edge
            // points. The next edge must have an end there, and merging makes both share one
            // vertex instead of two coincident ones. Only neighbours in the list are compared, so
            // the caller's order counts.
            VERTEX* joint = sense[i - 1] == FORWARD ? prev->end() : prev->start();
            EDGE* e = edges[i];
            VERTEX* here = end_at(e, joint->position());
            if (!here) sys_error(kernel_err::BAD_TOPOLOGY, prev, e);
            sense[i] = (here == e->start()) ? FORWARD : REVERSED;
            merge_vertex(e, here, joint);
        }
    }
    // A closed chain: the last end meets the first start. One edge closes when it is a closed
    // curve (its middle lies away from its ends: a copied circle has two vertices at one place);
    // two edges close unless they run out and back along one path.
    if (n > 0) {
        VERTEX* first = sense[0] == FORWARD ? edges[0]->start() : edges[0]->end();
        EDGE* last = edges[n - 1];
        VERTEX* last_end = sense[n - 1] == FORWARD ? last->end() : last->start();
        bool closes = n > 2;
        if (n == 1) closes = first && !same_point(last->mid_pos(), first->position());
        // Two halves of a circle have their middles a diameter apart and close; a line and its way
        // back share one middle and stay open.
        if (n == 2) closes = !same_point(edges[0]->mid_pos(), edges[1]->mid_pos());
        if (first && last_end && last_end != first && same_point(last_end->position(), first->position()) && closes)
            merge_vertex(last, last_end, first);
    }
    std::vector<COEDGE*> cs;
    for (std::size_t i = 0; i < n; ++i) {
        // The vertices may have been merged by now; the failed outcome makes the caller's bracket
        // roll that back.
        if (edges[i]->coedge()) sys_error(kernel_err::BAD_ARGUMENT, edges[i]);   // already used
        cs.push_back(new COEDGE(edges[i], sense[i]));
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        cs[i]->set_next(cs[i + 1]);
        cs[i + 1]->set_previous(cs[i]);
    }
    VERTEX* s = cs.front()->start();
    VERTEX* e = cs.back()->end();
    // Compares the vertices themselves, not their positions, so the merge above decides whether
    // the wire is a ring or stays open.
    if (s == e) {
        cs.back()->set_next(cs.front());
        cs.front()->set_previous(cs.back());
    } else {
        // Open ends point at themselves.
        cs.front()->set_previous(cs.front());
        cs.back()->set_next(cs.back());
    }
    return new WIRE(cs.front());
}

}  // namespace

// Lays straight edges through the points in order. If in_body has a wire, they carry on from the
// end of its first one; otherwise they form a new wire, put into in_body or, when that is null,
// into a new body.
outcome api_make_wire(BODY* in_body, int num_pts, const SPAposition pts[], BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (num_pts < 1 || !pts) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<VERTEX*> vs;
        WIRE* extend = nullptr;
        COEDGE* tail = nullptr;
        if (in_body) {
            ENTITY_LIST wires;
            api_get_wires(in_body, wires);
            if (wires.iteration_count() > 0) {
                extend = static_cast<WIRE*>(wires[0]);
                // The walk ends at a coedge that is its own next, the sign of an open end, or just
                // before it would come round to the first again.
                COEDGE* c = extend->coedge();
                while (c && c->next() && c->next() != c && c->next() != extend->coedge()) c = c->next();
                tail = c;
                // Starting the list with the existing end vertex makes the first new edge share
                // it, so a single new point is enough to extend a wire.
                if (tail) vs.push_back(tail->end());
            }
        }
        for (int i = 0; i < num_pts; ++i) {
            // A point that repeats the one before it is skipped, as line_edge would raise
            // DEGENERATE for it: A, A, B gives one edge. Only neighbours are compared, so A, B, C,
            // A gets a second vertex at A, which chain_wire merges when a new wire is made.
            if (!vs.empty() && same_point(vs.back()->position(), pts[i])) continue;
            vs.push_back(new_vertex(pts[i]));
        }
        if (vs.size() < 2) sys_error(kernel_err::DEGENERATE);
        std::vector<EDGE*> edges;
        for (std::size_t i = 0; i + 1 < vs.size(); ++i) edges.push_back(line_edge(vs[i], vs[i + 1]));
        if (extend && tail) {
            COEDGE* prev = tail;
            for (EDGE* e : edges) {
                COEDGE* c = new COEDGE(e, FORWARD);
                prev->set_next(c);
                c->set_previous(prev);
                c->set_wire(extend);
                prev = c;
            }
            // Restores the open end: the old tail now leads on, and the last new coedge points at
            // itself.
            prev->set_next(prev);
            body = in_body;
        } else {
            WIRE* w = chain_wire(edges);
            body = in_body ? in_body : new BODY();
            add_wire_to_body(body, w);
        }
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

// The edges must come in chain order, each touching the next; they may point either way.
// api_make_ewires finds the order itself.
outcome api_make_ewire(int num_edges, EDGE* edges[], BODY*& body) {
    body = nullptr;
    API_BEGIN
        if (num_edges < 1 || !edges) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> es(edges, edges + num_edges);
        // All edges are checked before chain_wire starts to change their vertices.
        for (EDGE* e : es) {
            if (!e) sys_error(kernel_err::NULL_ENTITY);
            if (e->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, e);
        }
        WIRE* w = chain_wire(es);
        body = new BODY();
        add_wire_to_body(body, w);
    API_END
    if (!result.ok()) body = nullptr;
    return result;
}

outcome api_make_ewires(int num_edges, EDGE* edges[], int& num_bodies, BODY**& bodies) {
    num_bodies = 0;
    bodies = nullptr;
    // Stands outside the bracket because the array is filled from it after API_END; on failure
    // num_bodies stays 0 and bodies null.
    std::vector<BODY*> made;
    API_BEGIN
        if (num_edges < 1 || !edges) sys_error(kernel_err::BAD_ARGUMENT);
        std::vector<EDGE*> left(edges, edges + num_edges);
        for (EDGE* e : left)
            if (!e || e->is_deleted()) sys_error(kernel_err::NULL_ENTITY);
        while (!left.empty()) {
            // Grow a chain from the first free edge at both ends.
            std::vector<EDGE*> chain = {left.front()};
            left.erase(left.begin());
            SPAposition head = chain.front()->start_pos(), tail = chain.front()->end_pos();
            bool grown = true;
            // Grows until the chain closes or a whole pass adds nothing. From B-C, C-D, A-B the
            // chain starts as B-C, takes C-D at the tail, then A-B at the head, and ends as A-B,
            // B-C, C-D, the order chain_wire needs.
            while (grown && !same_point(head, tail)) {
                grown = false;
                for (std::size_t i = 0; i < left.size(); ++i) {
                    EDGE* e = left[i];
                    if (same_point(e->start_pos(), tail) || same_point(e->end_pos(), tail)) {
                        // The edge's far end becomes the new tail, so an edge pointing against the
                        // walk fits as well.
                        tail = same_point(e->start_pos(), tail) ? e->end_pos() : e->start_pos();
                        chain.push_back(e);
                    } else if (same_point(e->start_pos(), head) || same_point(e->end_pos(), head)) {
                        head = same_point(e->start_pos(), head) ? e->end_pos() : e->start_pos();
                        chain.insert(chain.begin(), e);
                    } else {
                        continue;
                    }
                    // The scan starts again from the front after each find, since an edge passed
                    // over before may meet the new end.
                    left.erase(left.begin() + i);
                    grown = true;
                    break;
                }
            }
            BODY* b = new BODY();
            add_wire_to_body(b, chain_wire(chain));
            made.push_back(b);
        }
    API_END
    if (result.ok()) {
        num_bodies = static_cast<int>(made.size());
        // The array comes from new[] and passes to the caller, who releases it with delete[]; the
        // bodies in it are separate entities.
        bodies = new BODY*[made.size()];
        std::copy(made.begin(), made.end(), bodies);
    }
    return result;
}
