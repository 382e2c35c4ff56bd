/*
 * Lists the topology connected to an entity. collect picks the walk by the entity's class: the
 * _down functions follow parts towards vertices, the _up functions follow owners towards the body.
 * Each step adds what it meets to one shared walk_lists, and api_get_entities then appends the
 * wanted lists to the caller's list. An upward step lists owners without coming down into their
 * other parts, so asking a face for edges gives its own edges, not those of its neighbours.
 * api_get_faces and its like are thin calls on this walk.
 */
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"

namespace {

// The lists of one walk. Only the kinds asked for are listed (a list's add is a hashed insert,
// and a walk for the faces of a body need not list its coedges, edges and vertices); the walk
// goes the same way whatever is asked, so each list comes out the same. Subshells are always
// listed: the walk goes on from them.
struct walk_lists {
    explicit walk_lists(int kinds) : want(kinds) {}
    int want;
    struct kind_list {
        ENTITY_LIST list;
        bool on = true;
        void add(ENTITY* e) {
            if (on) list.add(e);
        }
    };
    kind_list lumps, shells, subshells, faces, loops, wires, coedges, edges, vertices, bodies;
    // Must run before the walk, since add looks at the switch at the moment of the call. Subshells
    // have no line here on purpose: add_shell_down loops over that list to find their wires, so
    // switching it off would lose wires, edges and vertices.
    void only_wanted() {
        bodies.on = (want & topo_filter::BODY) != 0;
        lumps.on = (want & topo_filter::LUMP) != 0;
        shells.on = (want & topo_filter::SHELL) != 0;
        faces.on = (want & topo_filter::FACE) != 0;
        loops.on = (want & topo_filter::LOOP) != 0;
        wires.on = (want & topo_filter::WIRE) != 0;
        coedges.on = (want & topo_filter::COEDGE) != 0;
        edges.on = (want & topo_filter::EDGE) != 0;
        vertices.on = (want & topo_filter::VERTEX) != 0;
    }
};

// A coedge without an edge is still listed, but the walk ends there. The edge's ends are tested
// one by one, so an edge with one vertex lists just that one.
void add_coedge_down(COEDGE* c, walk_lists& w) {
    w.coedges.add(c);
    if (EDGE* e = c->edge()) {
        w.edges.add(e);
        if (e->start()) w.vertices.add(e->start());
        if (e->end()) w.vertices.add(e->end());
    }
}

void add_wire_down(WIRE* wire, walk_lists& w) {
    w.wires.add(wire);
    // Everything sub_entities returns is cast to COEDGE unchecked, so a wire must have nothing
    // else among its sub-entities.
    ENTITY_LIST cs;
    wire->sub_entities(cs);
    for (ENTITY* c : cs) add_coedge_down(static_cast<COEDGE*>(c), w);
}

void add_loop_down(LOOP* l, walk_lists& w) {
    w.loops.add(l);
    std::vector<COEDGE*> ring;
    l->coedges(ring);
    for (COEDGE* c : ring) add_coedge_down(c, w);
}

void add_face_down(FACE* f, walk_lists& w) {
    w.faces.add(f);
    for (LOOP* l = f->loop(); l; l = l->next()) add_loop_down(l, w);
}

// Lists the subshell and its nested subshells, depth first. Faces and wires are left to the
// caller, which reaches them in its own way.
void add_subshell_down(SUBSHELL* s, walk_lists& w) {
    w.subshells.add(s);
    for (SUBSHELL* c = s->child(); c; c = c->sibling()) add_subshell_down(c, w);
}

void add_shell_down(SHELL* s, walk_lists& w) {
    w.shells.add(s);
    // first_face and next_face step over the faces of the whole shell, while the subshell case of
    // collect uses face and next for the faces of one subshell. Mixing the two pairs would change
    // which faces are listed.
    for (FACE* f = s->first_face(); f; f = f->next_face()) add_face_down(f, w);
    for (SUBSHELL* sub = s->subshell(); sub; sub = sub->sibling()) add_subshell_down(sub, w);
    for (WIRE* wi = s->wire(); wi; wi = wi->next()) add_wire_down(wi, w);
    // Wires of subshells.
    for (ENTITY* e : w.subshells.list)
        for (WIRE* wi = static_cast<SUBSHELL*>(e)->wire(); wi; wi = wi->next()) add_wire_down(wi, w);
}

void add_lump_down(LUMP* l, walk_lists& w) {
    w.lumps.add(l);
    for (SHELL* s = l->shell(); s; s = s->next()) add_shell_down(s, w);
}

void add_body_down(BODY* b, walk_lists& w) {
    w.bodies.add(b);
    for (LUMP* l = b->lump(); l; l = l->next()) add_lump_down(l, w);
    for (WIRE* wi = b->wire(); wi; wi = wi->next()) add_wire_down(wi, w);
}

// Up from a coedge: its loop or wire and what holds them.
void add_coedge_up(COEDGE* c, walk_lists& w);

// Up from a shell: its lump and that lump's body.
void add_lump_and_body_up(SHELL* s, walk_lists& w) {
    if (LUMP* l = s->lump()) {
        w.lumps.add(l);
        if (l->body()) w.bodies.add(l->body());
    }
}

// Up from the owner of a face or wire: the subshells above it, then the shell with its lump and
// body, or the body that owns a wire directly.
void add_owner_up(ENTITY* o, walk_lists& w) {
    // Climbs through nested subshells, innermost first. For a face in subshell B inside subshell A
    // of shell S, the loop lists B and then A, leaves with S, and the shell branch lists S, its
    // lump and its body.
    while (is_SUBSHELL(o)) {
        w.subshells.add(o);
        o = static_cast<SUBSHELL*>(o)->parent();
    }
    if (is_SHELL(o)) {
        SHELL* s = static_cast<SHELL*>(o);
        w.shells.add(s);
        add_lump_and_body_up(s, w);
    } else if (is_BODY(o)) {
        w.bodies.add(o);
    }
}

void add_face_up(FACE* f, walk_lists& w) {
    w.faces.add(f);
    add_owner_up(f->owner(), w);
}

void add_wire_up(WIRE* wi, walk_lists& w) {
    w.wires.add(wi);
    add_owner_up(wi->owner(), w);
}

void add_coedge_up(COEDGE* c, walk_lists& w) {
    w.coedges.add(c);
    // A coedge belongs to a loop or to a wire; the wire is asked for only when there is no loop.
    if (LOOP* l = c->loop()) {
        w.loops.add(l);
        if (l->face()) add_face_up(l->face(), w);
    } else if (WIRE* wi = c->wire()) {
        add_wire_up(wi, w);
    }
}

void add_edge_up(EDGE* e, walk_lists& w) {
    w.edges.add(e);
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    // An edge shared by two faces has coedges in both, so the upward walk lists both faces and
    // reaches their common owners twice.
    for (COEDGE* c : ring) add_coedge_up(c, w);
}

// An entity of a class not named here leaves all the lists empty, and api_get_entities still
// reports success.
void collect(ENTITY* ent, walk_lists& w) {
    if (is_BODY(ent)) {
        add_body_down(static_cast<BODY*>(ent), w);
    } else if (is_LUMP(ent)) {
        add_lump_down(static_cast<LUMP*>(ent), w);
        if (static_cast<LUMP*>(ent)->body()) w.bodies.add(static_cast<LUMP*>(ent)->body());
    } else if (is_SHELL(ent)) {
        SHELL* s = static_cast<SHELL*>(ent);
        add_shell_down(s, w);
        add_lump_and_body_up(s, w);
    } else if (is_SUBSHELL(ent)) {
        SUBSHELL* s = static_cast<SUBSHELL*>(ent);
        add_subshell_down(s, w);
        for (FACE* f = s->face(); f; f = f->next()) add_face_down(f, w);
        for (WIRE* wi = s->wire(); wi; wi = wi->next()) add_wire_down(wi, w);
    } else if (is_FACE(ent)) {
        add_face_down(static_cast<FACE*>(ent), w);
        add_face_up(static_cast<FACE*>(ent), w);
    } else if (is_LOOP(ent)) {
        LOOP* l = static_cast<LOOP*>(ent);
        add_loop_down(l, w);
        if (l->face()) add_face_up(l->face(), w);
    } else if (is_WIRE(ent)) {
        add_wire_down(static_cast<WIRE*>(ent), w);
        add_wire_up(static_cast<WIRE*>(ent), w);
    } else if (is_COEDGE(ent)) {
        COEDGE* c = static_cast<COEDGE*>(ent);
        add_coedge_down(c, w);
        add_coedge_up(c, w);
    } else if (is_EDGE(ent)) {
        EDGE* e = static_cast<EDGE*>(ent);
        add_edge_up(e, w);
        // add_edge_up lists the edge and what is above it but no vertices, so the edge's own ends
        // are added here.
        if (e->start()) w.vertices.add(e->start());
        if (e->end()) w.vertices.add(e->end());
    } else if (is_VERTEX(ent)) {
        ENTITY_LIST around;
        api_q_edges_around_vertex(static_cast<VERTEX*>(ent), &around);
        w.vertices.add(ent);
        // Only the starting vertex is listed as a vertex; the far ends of the edges around it are
        // not.
        for (ENTITY* e : around) add_edge_up(static_cast<EDGE*>(e), w);
    }
}

// Lost entities are dropped here and not during the walk, so the walk can still pass through them.
// Without a test, each remaining entity is taken.
void append(ENTITY_LIST& out, const ENTITY_LIST& in, bool (*test)(const ENTITY*) = nullptr) {
    for (ENTITY* e : in)
        if (!e->is_deleted() && (!test || test(e))) out.add(e);
}

}  // namespace

outcome api_get_entities(ENTITY* ent, ENTITY_LIST& list, int filter) {
    if (!ent) return outcome(kernel_err::NULL_ENTITY);
    walk_lists w(filter);
    w.only_wanted();
    collect(ent, w);
    using namespace topo_filter;
    // The results are added to what the caller's list already holds, grouped by kind in this fixed
    // order and not in walk order. With FACE and EDGE asked for, all faces come before all edges,
    // and the coedges passed on the way are not returned.
    if (filter & topo_filter::BODY) append(list, w.bodies.list);
    if (filter & topo_filter::LUMP) append(list, w.lumps.list);
    if (filter & topo_filter::SHELL) append(list, w.shells.list);
    if (filter & topo_filter::SUBSHELL) append(list, w.subshells.list);
    if (filter & topo_filter::FACE) append(list, w.faces.list);
    if (filter & topo_filter::LOOP) append(list, w.loops.list);
    if (filter & topo_filter::WIRE) append(list, w.wires.list);
    if (filter & topo_filter::COEDGE) append(list, w.coedges.list);
    if (filter & topo_filter::EDGE) append(list, w.edges.list);
    if (filter & topo_filter::VERTEX) append(list, w.vertices.list);
    return outcome(0);
}

outcome api_get_faces(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::FACE); }
outcome api_get_edges(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::EDGE); }
outcome api_get_vertices(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::VERTEX); }
outcome api_get_coedges(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::COEDGE); }
outcome api_get_loops(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::LOOP); }
outcome api_get_wires(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::WIRE); }
outcome api_get_shells(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::SHELL); }
outcome api_get_lumps(ENTITY* ent, ENTITY_LIST& list) { return api_get_entities(ent, list, topo_filter::LUMP); }

outcome api_get_tedges(ENTITY* ent, ENTITY_LIST& list) {
    if (!ent) return outcome(kernel_err::NULL_ENTITY);
    ENTITY_LIST all;
    // The outcome can be ignored: the only failure of the walk is a null entity, which was refused
    // above.
    api_get_edges(ent, all);
    append(list, all, [](const ENTITY* e) { return is_TEDGE(e); });
    return outcome(0);
}

outcome api_get_tvertices(ENTITY* ent, ENTITY_LIST& list) {
    if (!ent) return outcome(kernel_err::NULL_ENTITY);
    ENTITY_LIST all;
    api_get_vertices(ent, all);
    append(list, all, [](const ENTITY* e) { return is_TVERTEX(e); });
    return outcome(0);
}

outcome api_get_owner(ENTITY* ent, ENTITY*& owner) {
    owner = nullptr;
    if (!ent) return outcome(kernel_err::NULL_ENTITY);
    if (BODY* b = get_owning_body(ent)) {
        owner = b;
        return outcome(0);
    }
    ENTITY* top = ent;
    // Without an owning body the result is the topmost owner, or the entity itself when it has no
    // owner. The guard ends the climb after 64 steps, so owner links that form a ring cannot hang
    // the call.
    for (int guard = 0; top->owner() && guard < 64; ++guard) top = top->owner();
    owner = top;
    return outcome(0);
}

outcome api_q_edges_around_vertex(VERTEX* v, ENTITY_LIST* edges) {
    if (!v) return outcome(kernel_err::NULL_ENTITY);
    if (!edges) return outcome(kernel_err::BAD_ARGUMENT);
    // Start from the listed edges; step to the neighbouring coedges at the vertex.
    ENTITY_LIST found;
    std::vector<EDGE*> todo;
    for (int i = 0; i < v->count_edges(); ++i) todo.push_back(v->edge(i));
    std::size_t k = 0;
    while (k < todo.size()) {
        EDGE* e = todo[k++];
        if (!e || e->is_deleted() || found.lookup(e) >= 0) continue;
        // Drops an edge that does not touch the vertex, which keeps the search from spreading over
        // the body.
        if (e->start() != v && e->end() != v) continue;
        found.add(e);
        std::vector<COEDGE*> ring;
        e->coedges(ring);
        for (COEDGE* c : ring) {
            // If the vertex lists only edge a of a corner where a, b and c meet, a's two coedges
            // lead through previous and next to b and c. Those push a and each other again, and
            // the lookup in found skips the repeats.
            if (c->start() == v && c->previous()) todo.push_back(c->previous()->edge());
            if (c->end() == v && c->next()) todo.push_back(c->next()->edge());
        }
    }
    // The search uses its own list, so edges already in the caller's list do not cut it short.
    edges->add(found);
    return outcome(0);
}
