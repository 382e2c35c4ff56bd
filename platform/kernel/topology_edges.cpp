// Loops, coedges, edges, vertices and wires, and their tolerant forms (see topology.h).
#include "kernel/topology.h"
#include "kernel/topology_fields.h"

#include <algorithm>
#include <cmath>

#include "kernel/entity_list.h"
#include "kernel/geometry.h"

using namespace topo_fields;

// ---------------------------------------------------------------------------------------------
LOOP::LOOP(COEDGE* start, LOOP* next) : next_(next), start_(start) {
    // The owner of each coedge is set from the ring as it is linked now, so the coedges must be
    // joined before the loop is built. A coedge spliced in later needs its own set_loop call, and
    // a null start gives a loop with no coedges.
    std::vector<COEDGE*> ring;
    coedges(ring);
    for (COEDGE* c : ring) c->set_loop(this);
}

// Appends to out without clearing it; first marks where this ring begins, so entries the caller
// already had are not taken for repeats. The walk ends at a null next, at the start again, or at a
// coedge that points to itself. The linear search for a repeat begins only past 64 entries, which
// spares ordinary loops its cost.
void LOOP::coedges(std::vector<COEDGE*>& out) const {
    const std::size_t first = out.size();
    for (COEDGE* c = start_; c;) {
        out.push_back(c);
        COEDGE* n = c->next();
        if (n == start_ || n == c) break;
        c = n;
        // A ring that does not come back to its start: stop at the first repeat.
        if (out.size() - first > 64 && std::find(out.begin() + first, out.end(), c) != out.end()) break;
    }
}

ENTITY* LOOP::owner() const { return face_; }
// These setters change one link and nothing on the other side: set_start, for instance, does not
// make this loop the owner of the new ring. Setting the value already held makes no backup.
void LOOP::set_next(LOOP* l) { set_field(this, next_, l); }
void LOOP::set_start(COEDGE* c) { set_field(this, start_, c); }
void LOOP::set_face(FACE* f) { set_field(this, face_, f); }

int LOOP::count_coedges() const {
    std::vector<COEDGE*> ring;
    coedges(ring);
    return static_cast<int>(ring.size());
}

void LOOP::lose() {
    if (is_deleted()) return;
    std::vector<COEDGE*> ring;
    // The ring is gathered before the first coedge is lost, so the walk does not depend on links
    // of lost coedges. Other loops reached through next_ are left alone.
    coedges(ring);
    for (COEDGE* c : ring) c->lose();
    ENTITY::lose();
}

void LOOP::sub_entities(ENTITY_LIST& list) const {
    std::vector<COEDGE*> ring;
    coedges(ring);
    for (COEDGE* c : ring) list.add(c);
}

void LOOP::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    start_ = map.map(start_);
    face_ = map.map(face_);
}

// ---------------------------------------------------------------------------------------------
COEDGE::COEDGE(EDGE* edge, REVBIT sense, COEDGE* previous, COEDGE* next)
    : next_(next), previous_(previous), edge_(edge), sense_(sense) {
    // Only the neighbours' links to this coedge are written. To insert between two linked coedges,
    // pass both; with one null, that side stays open.
    if (previous) previous->set_next(this);
    if (next) next->set_previous(this);
    if (edge) {
        COEDGE* first = edge->coedge();
        if (!first) {
            edge->set_coedge(this);
        } else {
            // Join the partner ring after the edge's first coedge.
            COEDGE* after = first->partner() ? first->partner() : first;
            // The old partner was read into after before this call overwrites it. A lone first
            // coedge has no partner, so the two end up pointing at each other; a ring first, B
            // becomes first, this, B.
            first->set_partner(this);
            partner_ = after;
        }
    }
}

// Loop and wire share the single field owner_, so at most one of loop() and wire() is non-null.
LOOP* COEDGE::loop() const { return is_LOOP(owner_) ? static_cast<LOOP*>(owner_) : nullptr; }
WIRE* COEDGE::wire() const { return is_WIRE(owner_) ? static_cast<WIRE*>(owner_) : nullptr; }

VERTEX* COEDGE::start() const {
    if (!edge_) return nullptr;
    return sense_ == FORWARD ? edge_->start() : edge_->end();
}

VERTEX* COEDGE::end() const {
    if (!edge_) return nullptr;
    return sense_ == FORWARD ? edge_->end() : edge_->start();
}

SPAposition COEDGE::start_pos() const { return start() ? start()->position() : SPAposition(); }
SPAposition COEDGE::end_pos() const { return end() ? end()->position() : SPAposition(); }

SPAinterval COEDGE::param_range() const {
    if (!edge_) return SPAinterval();
    SPAinterval r = edge_->param_range();
    // Negating keeps the parameters increasing along the coedge: an edge range of 1 to 3 becomes
    // -3 to -1, and start_param() is then -3, the edge's end.
    if (sense_ == REVERSED) r.negate();
    return r;
}

double COEDGE::start_param() const { return param_range().start_pt(); }
double COEDGE::end_param() const { return param_range().end_pt(); }

void COEDGE::set_next(COEDGE* c) { set_field(this, next_, c); }
void COEDGE::set_previous(COEDGE* c) { set_field(this, previous_, c); }
void COEDGE::set_partner(COEDGE* c) { set_field(this, partner_, c); }
void COEDGE::set_edge(EDGE* e) { set_field(this, edge_, e); }
void COEDGE::set_sense(REVBIT s) { set_field(this, sense_, s); }
void COEDGE::set_owner(ENTITY* o) { set_field(this, owner_, o); }
// Writes the same owner_ field as set_wire, so giving a coedge a loop takes it out of its wire and
// the other way round.
void COEDGE::set_loop(LOOP* l) { set_owner(l); }
void COEDGE::set_wire(WIRE* w) { set_owner(w); }
void COEDGE::set_geometry(PCURVE* p) { swap_geometry(this, geometry_, p); }

// Partner ring, edge and pcurve use are settled here, but the neighbours along next and previous
// keep their links to this coedge.
void COEDGE::lose() {
    if (is_deleted()) return;
    if (geometry_) geometry_->lose_use();
    // Leave the partner ring; the edge goes with its last coedge.
    if (EDGE* e = edge_) {
        COEDGE* before = nullptr;
        int guard = 0;
        // Partners are linked one way, so the ring is walked to find the coedge before this one.
        // With A, B, C and A being lost, before ends as C. The guard bounds the walk on a ring
        // that never returns here.
        for (COEDGE* c = partner_; c && c != this && ++guard < 1000000; c = c->partner()) before = c;
        if (!partner_ || partner_ == this || before == nullptr) {
            // The only coedge of the edge.
            if (e->coedge() == this) e->set_coedge(nullptr);
            ENTITY::lose();
            e->lose();
            return;
        }
        // In a ring of two, partner_ and before are the same coedge; it is left with a null
        // partner, the form a lone coedge has, rather than pointing at itself. In the ring A, B, C
        // without A, C now points to B.
        before->set_partner(partner_ == before ? nullptr : partner_);
        // The edge must not keep a lost coedge as its entry to the ring, so the next partner takes
        // over.
        if (e->coedge() == this) e->set_coedge(partner_);
    }
    ENTITY::lose();
}

void COEDGE::sub_entities(ENTITY_LIST& list) const {
    if (edge_) list.add(edge_);
    if (geometry_) list.add(geometry_);
}

void COEDGE::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    previous_ = map.map(previous_);
    partner_ = map.map(partner_);
    edge_ = map.map(edge_);
    owner_ = map.map(owner_);
    geometry_ = map.map(geometry_);
}

// ---------------------------------------------------------------------------------------------
EDGE::EDGE(VERTEX* start, VERTEX* end, CURVE* geometry, REVBIT sense, EDGE_cvty convexity)
    : start_(start), end_(end), sense_(sense), convexity_(convexity) {
    if (geometry) {
        // The edge holds one counted use of the curve, given back by lose() or when set_geometry
        // swaps it.
        geometry->add_use();
        geometry_ = geometry;
    }
    if (start) start->add_edge(this);
    // A closed edge has one vertex at both ends and is listed there once.
    if (end && end != start) end->add_edge(this);
}

ENTITY* EDGE::owner() const { return nullptr; }

// Appends the partner ring in the manner of LOOP::coedges. A lone coedge has a null partner, which
// ends the walk after one entry; the search for repeats starts past 16.
void EDGE::coedges(std::vector<COEDGE*>& out) const {
    const std::size_t first = out.size();
    for (COEDGE* c = coedge_; c;) {
        out.push_back(c);
        COEDGE* n = c->partner();
        if (n == coedge_ || n == c) break;
        c = n;
        if (out.size() - first > 16 && std::find(out.begin() + first, out.end(), c) != out.end()) break;
    }
}

int EDGE::count_coedges() const {
    std::vector<COEDGE*> ring;
    coedges(ring);
    return static_cast<int>(ring.size());
}

SPAposition EDGE::start_pos() const { return start_ ? start_->position() : SPAposition(); }
SPAposition EDGE::end_pos() const { return end_ ? end_->position() : SPAposition(); }

SPAinterval EDGE::param_range() const {
    // A range stored by set_param_range wins over the one computed from the vertices; an empty
    // range_ means none is stored.
    if (!range_.empty()) return range_;
    if (!geometry_ || !start_ || !end_) return SPAinterval();
    const curve& c = geometry_->equation();
    // Curve parameters of the ends, turned into the edge's sense.
    double t0 = c.param(start_->position());
    double t1 = c.param(end_->position());
    // On a reversed edge the curve runs from end to start, so negation makes the values rise along
    // the edge: curve parameters 5 at the start and 2 at the end give -5 to -2.
    if (sense_ == REVERSED) {
        t0 = -t0;
        t1 = -t1;
    }
    // On a periodic curve a point's parameter is known only up to whole periods, so the end is
    // shifted to lie past the start by at most one period. With period 6.28, ends at 6 and 1 give
    // 6 to 7.28. An end within tol of the start counts as not past it and gains a period.
    if (c.periodic()) {
        const double period = c.param_period();
        const double tol = SPAresnor * std::max(1.0, period);
        // Coincident ends have the same curve parameter, which would give a zero range; the edge
        // is taken to run once around instead.
        if (start_ == end_ || same_point(start_->position(), end_->position())) {
            t1 = t0 + period;
        } else {
            while (t1 <= t0 + tol) t1 += period;
            while (t1 > t0 + period + tol) t1 -= period;
        }
    }
    return SPAinterval(t0, t1);
}

double EDGE::length() const {
    if (!geometry_) return 0.0;
    SPAinterval r = param_range();
    if (r.empty()) return 0.0;
    double a = r.start_pt(), b = r.end_pt();
    // The range is in the edge's sense, while the curve wants its own parameters: -5 to -2 turns
    // back into 2 to 5, with the ends swapped to stay in rising order.
    if (sense_ == REVERSED) {
        a = -r.end_pt();
        b = -r.start_pt();
    }
    return std::fabs(geometry_->equation().length(a, b));
}

SPAposition EDGE::mid_pos() const {
    // Without a curve the midpoint of the straight line between the ends is used.
    if (!geometry_) return interpolate(0.5, start_pos(), end_pos());
    const double t = param_range().mid_pt();
    return geometry_->equation().eval_position(sense_ == REVERSED ? -t : t);
}

// The vertices' edge lists are not touched here, unlike in the constructor. A caller that moves an
// edge to another vertex must also call delete_edge and add_edge.
void EDGE::set_start(VERTEX* v) { set_field(this, start_, v); }
void EDGE::set_end(VERTEX* v) { set_field(this, end_, v); }
void EDGE::set_coedge(COEDGE* c) { set_field(this, coedge_, c); }
void EDGE::set_geometry(CURVE* c) { swap_geometry(this, geometry_, c); }
void EDGE::set_sense(REVBIT s) { set_field(this, sense_, s); }
void EDGE::set_convexity(EDGE_cvty c) { set_field(this, convexity_, c); }

// A null range clears the stored one, so param_range() computes from the curve and vertices again.
void EDGE::set_param_range(const SPAinterval* range) {
    backup();
    range_ = range ? *range : SPAinterval();
}

namespace {
// After an edge leaves a vertex's list: when the list is empty, another edge at the vertex (a
// neighbour along the edge's coedges) takes its place; without one the vertex goes.
void release_vertex(EDGE* e, VERTEX* v) {
    if (!v || v->is_deleted()) return;
    v->delete_edge(e);
    if (v->count_edges() > 0) return;
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    for (COEDGE* c : ring) {
        for (COEDGE* n : {c->next(), c->previous()}) {
            EDGE* ne = n ? n->edge() : nullptr;
            if (ne && ne != e && !ne->is_deleted() && (ne->start() == v || ne->end() == v)) {
                // A vertex that stays needs a listed edge, since get_owning_body climbs from it
                // through edge(0). The candidate must be a live edge that still has v at one of
                // its ends.
                v->add_edge(ne);
                return;
            }
        }
    }
    v->lose();
}
}  // namespace

void EDGE::lose() {
    if (is_deleted()) return;
    // The edge is marked lost before anything else, because losing its last coedge calls lose() on
    // the edge again; that call then returns at the is_deleted test.
    ENTITY::lose();
    // Coedges still on the edge go with it.
    std::vector<COEDGE*> ring;
    // The ring is copied first because each lost coedge rewrites the partner links and coedge_.
    coedges(ring);
    // The vertices are released while the coedges are still linked, as release_vertex looks for
    // neighbours through them. A closed edge releases its single vertex once.
    release_vertex(this, start_);
    if (end_ != start_) release_vertex(this, end_);
    for (COEDGE* c : ring)
        if (!c->is_deleted()) c->lose();
    if (geometry_) geometry_->lose_use();
}

void EDGE::sub_entities(ENTITY_LIST& list) const {
    if (start_) list.add(start_);
    if (end_) list.add(end_);
    if (geometry_) list.add(geometry_);
}

void EDGE::fix_copy(const entity_copy_map& map) {
    start_ = map.map(start_);
    end_ = map.map(end_);
    coedge_ = map.map(coedge_);
    geometry_ = map.map(geometry_);
}

// ---------------------------------------------------------------------------------------------
VERTEX::VERTEX(APOINT* point) {
    if (point) {
        point->add_use();
        geometry_ = point;
    }
}

SPAposition VERTEX::position() const { return geometry_ ? geometry_->coords() : SPAposition(); }

// An index out of range gives null, so edge(0) can be asked of a vertex with no edges.
EDGE* VERTEX::edge(int i) const {
    return (i >= 0 && i < static_cast<int>(edges_.size())) ? edges_[i] : nullptr;
}

logical VERTEX::edge_linked(const EDGE* e) const {
    return std::find(edges_.begin(), edges_.end(), e) != edges_.end();
}

// A null edge or one already listed is ignored without a backup, so the list holds no duplicates.
void VERTEX::add_edge(EDGE* e) {
    if (!e || edge_linked(e)) return;
    backup();
    edges_.push_back(e);
}

void VERTEX::delete_edge(EDGE* e) {
    auto it = std::find(edges_.begin(), edges_.end(), e);
    if (it == edges_.end()) return;
    backup();
    // The edge is looked up again after backup(), so nothing here relies on the earlier iterator
    // still being valid.
    edges_.erase(std::find(edges_.begin(), edges_.end(), e));
}

// Replaces the whole list, dropping the other edges; null leaves it empty.
void VERTEX::set_edge(EDGE* e) {
    if (edges_.size() == 1 && edges_[0] == e) return;
    backup();
    edges_.clear();
    if (e) edges_.push_back(e);
}

void VERTEX::set_geometry(APOINT* p) { swap_geometry(this, geometry_, p); }

void VERTEX::lose() {
    if (is_deleted()) return;
    if (geometry_) geometry_->lose_use();
    ENTITY::lose();
}

void VERTEX::sub_entities(ENTITY_LIST& list) const {
    if (geometry_) list.add(geometry_);
}

void VERTEX::fix_copy(const entity_copy_map& map) {
    geometry_ = map.map(geometry_);
    std::vector<EDGE*> kept;
    // Edges the map has no copy for are dropped, so a vertex with three edges of which two were
    // copied keeps two.
    for (EDGE* e : edges_)
        if (EDGE* m = map.map(e)) kept.push_back(m);
    edges_ = kept;
}

// ---------------------------------------------------------------------------------------------
WIRE::WIRE(COEDGE* coedge, WIRE* next) : next_(next), coedge_(coedge) {
    // Every coedge reached from the first along next and previous belongs to the wire.
    ENTITY_LIST seen;
    // A work list follows both links from each coedge, and seen stops the walk from handling one
    // twice, which also covers rings and open ends that point at themselves.
    std::vector<COEDGE*> todo;
    if (coedge) todo.push_back(coedge);
    while (!todo.empty()) {
        COEDGE* c = todo.back();
        todo.pop_back();
        if (!c || seen.lookup(c) >= 0) continue;
        seen.add(c);
        c->set_wire(this);
        todo.push_back(c->next());
        todo.push_back(c->previous());
    }
}

BODY* WIRE::body() const {
    if (is_BODY(owner_)) return static_cast<BODY*>(owner_);
    // An owner that is not a body is climbed through step by step.
    return get_owning_body(this);
}

SHELL* WIRE::shell() const {
    if (is_SHELL(owner_)) return static_cast<SHELL*>(owner_);
    if (is_SUBSHELL(owner_)) return static_cast<SUBSHELL*>(owner_)->shell();
    return nullptr;
}

void WIRE::set_next(WIRE* w) { set_field(this, next_, w); }
void WIRE::set_coedge(COEDGE* c) { set_field(this, coedge_, c); }
void WIRE::set_owner(ENTITY* o) { set_field(this, owner_, o); }
void WIRE::set_body(BODY* b) { set_owner(b); }
void WIRE::set_shell(SHELL* s) { set_owner(s); }

namespace {
void wire_coedges(const WIRE* w, std::vector<COEDGE*>& out) {
    ENTITY_LIST seen;
    std::vector<COEDGE*> todo;
    if (w->coedge()) todo.push_back(w->coedge());
    while (!todo.empty()) {
        COEDGE* c = todo.back();
        todo.pop_back();
        if (!c || seen.lookup(c) >= 0) continue;
        seen.add(c);
        out.push_back(c);
        // Next is pushed last and so taken first: for an open chain A, B, C entered at B the order
        // is B, C, A.
        todo.push_back(c->previous());
        todo.push_back(c->next());
    }
}
}  // namespace

void WIRE::lose() {
    if (is_deleted()) return;
    std::vector<COEDGE*> all;
    // The coedges are collected before any is lost; wires linked through next_ are not affected.
    wire_coedges(this, all);
    for (COEDGE* c : all) c->lose();
    ENTITY::lose();
}

void WIRE::sub_entities(ENTITY_LIST& list) const {
    // Chain order from the first coedge: forward along next, then backward along previous.
    COEDGE* first = coedge_;
    if (!first) return;
    // (The ends of an open wire point at themselves.)
    for (COEDGE* c = first; c && list.lookup(c) < 0; c = c->next()) list.add(c);
    // The list itself marks what was visited. In a closed ring the forward walk has already listed
    // previous(), so nothing is added here; an open chain A, B, C entered at B gives B, C and then
    // A.
    for (COEDGE* c = first->previous(); c && list.lookup(c) < 0; c = c->previous()) list.add(c);
}

void WIRE::fix_copy(const entity_copy_map& map) {
    next_ = map.map(next_);
    coedge_ = map.map(coedge_);
    owner_ = map.map(owner_);
}

// ---------------------------------------------------------------------------------------------
TEDGE::TEDGE(VERTEX* start, VERTEX* end, CURVE* geometry, REVBIT sense, EDGE_cvty convexity, double tolerance)
    : EDGE(start, end, geometry, sense, convexity), tolerance_(tolerance) {}

// Unlike the link setters, this backs up even when the value does not change.
void TEDGE::set_tolerance(double tol) {
    backup();
    tolerance_ = tol;
}

void TEDGE::set_update(logical update) {
    backup();
    update_ = update;
}

TCOEDGE::TCOEDGE(EDGE* edge, REVBIT sense, COEDGE* previous, COEDGE* next) : COEDGE(edge, sense, previous, next) {}

void TCOEDGE::set_param_range(const SPAinterval& range) {
    backup();
    range_ = range;
}

TVERTEX::TVERTEX(APOINT* point, double tolerance) : VERTEX(point), tolerance_(tolerance) {}

void TVERTEX::set_tolerance(double tol) {
    backup();
    tolerance_ = tol;
}

void TVERTEX::set_update(logical update) {
    backup();
    update_ = update;
}

// ---------------------------------------------------------------------------------------------
BODY* get_owning_body(const ENTITY* e) {
    // Edges and vertices have no owner link: go up through a coedge or an edge.
    for (int guard = 0; e && guard < 64; ++guard) {
        if (is_BODY(e)) return const_cast<BODY*>(static_cast<const BODY*>(e));
        if (is_VERTEX(e)) {
            const VERTEX* v = static_cast<const VERTEX*>(e);
            // A vertex without edges gives null here, which ends the loop with no body found; an
            // edge without coedges does the same below.
            e = v->edge(0);
            continue;
        }
        if (is_EDGE(e)) {
            e = static_cast<const EDGE*>(e)->coedge();
            continue;
        }
        // Other entities climb by their owner link, as a loop does to its face. Every step counts
        // towards the limit of 64, so a cycle of owners ends in null instead of looping.
        e = e->owner();
    }
    return nullptr;
}
