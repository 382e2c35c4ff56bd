// Copies, deletion, transformations, sheet bodies and bodies of faces.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/attrib.h"
#include "kernel/copy_hooks.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace {

// Copies entities with all they own, deletes them, moves them, and gathers loose faces into a
// body. A copy first gives each owned entity its own data copy, then redirects references through
// a source-to-copy map, and last rebuilds partner rings, use counts and attributes. Deletion
// unhooks an entity from its owner's chain before losing it. Transformations either change the
// body's stored transform or move the geometry below the entity, and the functions differ in which
// they do. Copy and transform each have one listener shared by the whole program.
class copy_map : public entity_copy_map {
public:
    // Null means that the source has no copy in this set, for instance because it lies outside the
    // copied entity.
    ENTITY* find(const ENTITY* source) const override {
        auto it = m_.find(source);
        return it == m_.end() ? nullptr : it->second;
    }
    void put(const ENTITY* s, ENTITY* c) { m_[s] = c; }

private:
    std::unordered_map<const ENTITY*, ENTITY*> m_;
};

// The entity and everything it owns, parents first.
void closure(ENTITY* root, ENTITY_LIST& all) {
    all.add(root);
    // The list serves as its own work queue: count() is read again on each turn, so entities added
    // by sub_entities are expanded as well.
    for (int i = 0; i < all.count(); ++i) {
        ENTITY* e = all[i];
        if (e && !e->is_deleted()) e->sub_entities(all);
    }
}

GEOMETRY_BASE* geometry_of(ENTITY* e) {
    if (is_FACE(e)) return static_cast<FACE*>(e)->geometry();
    if (is_EDGE(e)) return static_cast<EDGE*>(e)->geometry();
    if (is_VERTEX(e)) return static_cast<VERTEX*>(e)->geometry();
    if (is_COEDGE(e)) return static_cast<COEDGE*>(e)->geometry();
    return nullptr;
}

copy_listener g_copy_listener = nullptr;
transform_listener g_transform_listener = nullptr;

}  // namespace

// Returns the previous listener, so a caller can restore it later; null switches listening off.
transform_listener set_transform_listener(transform_listener l) {
    transform_listener old = g_transform_listener;
    g_transform_listener = l;
    return old;
}

copy_listener set_copy_listener(copy_listener l) {
    copy_listener old = g_copy_listener;
    g_copy_listener = l;
    return old;
}

// Copies root and what it owns, or returns null for a null or deleted root. The order of the
// passes matters: references can be fixed only once all copies exist, and the counts and
// attributes rely on fixed references.
ENTITY* kernel_copy_entity(ENTITY* root) {
    if (!root || root->is_deleted()) return nullptr;
    ENTITY_LIST all;
    closure(root, all);
    copy_map map;
    std::vector<std::pair<ENTITY*, ENTITY*>> pairs;
    for (ENTITY* e : all) {
        if (e->is_deleted()) continue;
        // An entity whose copy_data gives null is left out of the map and the later passes.
        ENTITY* c = e->copy_data();
        if (!c) continue;
        map.put(e, c);
        pairs.emplace_back(e, c);
    }
    // A reference may point to an entity later in the list, so this waits until the map is
    // complete.
    for (auto& p : pairs) p.second->fix_copy(map);

    // Partner rings and vertex edge lists among the copies only.
    std::unordered_map<EDGE*, std::vector<COEDGE*>> rings;
    // Edges are kept in list order as well, since walking the hash map would give no fixed order.
    std::vector<EDGE*> edge_order;
    for (auto& p : pairs) {
        if (is_COEDGE(p.second)) {
            COEDGE* c = static_cast<COEDGE*>(p.second);
            if (c->edge()) {
                auto& r = rings[c->edge()];
                r.push_back(c);
            }
        } else if (is_EDGE(p.second)) {
            edge_order.push_back(static_cast<EDGE*>(p.second));
        }
    }
    for (EDGE* e : edge_order) {
        auto it = rings.find(e);
        // No copied coedge uses this edge, as when an edge is copied on its own, so it must not
        // keep a coedge.
        if (it == rings.end()) {
            e->set_coedge(nullptr);
            continue;
        }
        // Keep the source ring's order: start from the copy of the source edge's first coedge.
        auto& r = it->second;
        e->set_coedge(r.front());
        // Three coedges a, b, c become the ring a to b to c to a. A lone one gets a null partner.
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i]->set_partner(r.size() > 1 ? r[(i + 1) % r.size()] : nullptr);
    }
    for (auto& p : pairs) {
        if (!is_VERTEX(p.second)) continue;
        VERTEX* v = static_cast<VERTEX*>(p.second);
        // Vertices that got their edges in fix_copy are left alone; the others take the first
        // copied edge that ends at them.
        if (v->count_edges() > 0) continue;
        for (EDGE* e : edge_order)
            if (e->start() == v || e->end() == v) {
                v->add_edge(e);
                break;
            }
    }
    // Use counts of copied geometry: its users among the copies.
    std::unordered_map<GEOMETRY_BASE*, int> uses;
    // Counts are made afresh because the copies start with different users than the sources: a
    // curve used by five edges, two of them copied, must have a count of 2. Geometry that no copy
    // uses gets 0.
    for (auto& p : pairs)
        if (GEOMETRY_BASE* g = geometry_of(p.second)) ++uses[g];
    for (auto& p : pairs) {
        GEOMETRY_BASE* g = dynamic_cast<GEOMETRY_BASE*>(p.second);
        if (g) g->set_use_count(uses.count(g) ? uses[g] : 0);
    }

    // Attributes: copyable ones by data copy, then every attribute hears copy_owner.
    for (auto& p : pairs) {
        std::vector<ATTRIB*> chain;
        // The chain is gathered first, so that copying and moving attributes can't disturb the
        // walk.
        for (ATTRIB* a = p.first->attrib(); a; a = a->next()) chain.push_back(a);
        for (ATTRIB* a : chain) {
            if (a->is_deleted() || !a->copyable()) continue;
            ATTRIB* c = static_cast<ATTRIB*>(a->copy_data());
            if (c) c->move(p.second);
        }
        // Called for the source even when none of its attributes is copyable, and after the copies
        // are attached.
        p.first->copy_attrib(p.second);
    }
    // Last, once the copies are whole: derived data keyed on their state is checked against it.
    if (g_copy_listener) g_copy_listener(pairs);
    return map.find(root);
}

outcome api_copy_entity(ENTITY* in, ENTITY*& out) {
    out = nullptr;
    API_BEGIN
        if (!in) sys_error(kernel_err::NULL_ENTITY);
        if (in->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        out = kernel_copy_entity(in);
        // Null here means that the entity itself could not be copied.
        if (!out) sys_error(kernel_err::API_FAILED);
    API_END
    if (!result.ok()) out = nullptr;
    return result;
}

// The cast holds because copying a body gives a body; on failure out stays null.
outcome api_copy_body(BODY* in, BODY*& out) {
    out = nullptr;
    ENTITY* c = nullptr;
    outcome r = api_copy_entity(in, c);
    if (r.ok()) out = static_cast<BODY*>(c);
    return r;
}

outcome api_copy_entity_contents(ENTITY* in, ENTITY*& out, const SPAtransf& tr, AcisOptions*) {
    out = nullptr;
    API_BEGIN
        ENTITY* copy = nullptr;
        // check_outcome passes a failed inner call on to this bracket, so out is set just when
        // both the copy and the move succeeded.
        check_outcome(api_copy_entity(in, copy));
        if (!tr.identity()) check_outcome(api_transform_entity(copy, tr));
        out = copy;
    API_END
    if (!result.ok()) out = nullptr;
    return result;
}

outcome api_edge(EDGE* in, EDGE*& out) {
    out = nullptr;
    ENTITY* c = nullptr;
    outcome r = api_copy_entity(in, c);
    if (r.ok()) out = static_cast<EDGE*>(c);
    return r;
}

// ---------------------------------------------------------------------------------------------
namespace {

// Takes item out of a singly linked chain, with the accessors passed in so that one routine serves
// faces, loops, shells, lumps and wires. The first item is replaced through the owner; a later one
// by bridging from its predecessor. An item not in the chain changes nothing.
template <class T, class NEXT, class SETNEXT, class SETFIRST>
void unlink_from_chain(T* first, T* item, NEXT next, SETNEXT set_next, SETFIRST set_first) {
    if (first == item) {
        set_first(next(item));
        return;
    }
    for (T* p = first; p; p = next(p)) {
        if (next(p) == item) {
            set_next(p, next(item));
            return;
        }
    }
}

// Detaches ent from its owner's list and clears its own links, so neither side still points to the
// other. Types without a branch here are left as they are.
void unhook(ENTITY* ent) {
    if (is_FACE(ent)) {
        FACE* f = static_cast<FACE*>(ent);
        auto nx = [](FACE* x) { return x->next(); };
        auto sn = [](FACE* p, FACE* n) { p->set_next(n); };
        // A face in a subshell hangs on that subshell's list, so it is tried before the shell.
        if (SUBSHELL* s = f->subshell())
            unlink_from_chain<FACE>(s->face(), f, nx, sn, [s](FACE* n) { s->set_face(n); });
        else if (SHELL* s = f->shell())
            unlink_from_chain<FACE>(s->face(), f, nx, sn, [s](FACE* n) { s->set_face(n); });
        f->set_next(nullptr);
        f->set_shell(nullptr);
        f->set_subshell(nullptr);
    } else if (is_LOOP(ent)) {
        LOOP* l = static_cast<LOOP*>(ent);
        if (FACE* f = l->face())
            unlink_from_chain<LOOP>(f->loop(), l, [](LOOP* x) { return x->next(); },
                                    [](LOOP* p, LOOP* n) { p->set_next(n); }, [f](LOOP* n) { f->set_loop(n); });
        l->set_next(nullptr);
        l->set_face(nullptr);
    } else if (is_SHELL(ent)) {
        SHELL* s = static_cast<SHELL*>(ent);
        if (LUMP* l = s->lump())
            unlink_from_chain<SHELL>(l->shell(), s, [](SHELL* x) { return x->next(); },
                                     [](SHELL* p, SHELL* n) { p->set_next(n); }, [l](SHELL* n) { l->set_shell(n); });
        s->set_next(nullptr);
        s->set_lump(nullptr);
    } else if (is_LUMP(ent)) {
        LUMP* l = static_cast<LUMP*>(ent);
        if (BODY* b = l->body())
            unlink_from_chain<LUMP>(b->lump(), l, [](LUMP* x) { return x->next(); },
                                    [](LUMP* p, LUMP* n) { p->set_next(n); }, [b](LUMP* n) { b->set_lump(n); });
        l->set_next(nullptr);
        l->set_body(nullptr);
    } else if (is_WIRE(ent)) {
        WIRE* w = static_cast<WIRE*>(ent);
        auto nx = [](WIRE* x) { return x->next(); };
        auto sn = [](WIRE* p, WIRE* n) { p->set_next(n); };
        // A wire can belong to a body, a shell or a subshell, and each keeps its own first-wire
        // pointer.
        ENTITY* o = w->owner();
        if (is_BODY(o)) {
            BODY* b = static_cast<BODY*>(o);
            unlink_from_chain<WIRE>(b->wire(), w, nx, sn, [b](WIRE* n) { b->set_wire(n); });
        } else if (is_SHELL(o)) {
            SHELL* s = static_cast<SHELL*>(o);
            unlink_from_chain<WIRE>(s->wire(), w, nx, sn, [s](WIRE* n) { s->set_wire(n); });
        } else if (is_SUBSHELL(o)) {
            SUBSHELL* s = static_cast<SUBSHELL*>(o);
            unlink_from_chain<WIRE>(s->wire(), w, nx, sn, [s](WIRE* n) { s->set_wire(n); });
        }
        w->set_next(nullptr);
        w->set_owner(nullptr);
    }
}

}  // namespace

outcome api_del_entity(ENTITY* ent) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        // Geometry with users is refused, since its users would be left pointing at a lost entity.
        if (GEOMETRY_BASE* g = dynamic_cast<GEOMETRY_BASE*>(ent))
            if (g->use_count() > 0) sys_error(kernel_err::BAD_ARGUMENT, ent);   // still in use
        // This must come before lose(), or the owner's chain would still run through the lost
        // entity.
        unhook(ent);
        ent->lose();
    API_END
    return result;
}

outcome api_delent(ENTITY* ent) { return api_del_entity(ent); }

// ---------------------------------------------------------------------------------------------
namespace {
// Distinct geometry entities and topological entities below ent (ent included).
void geometry_and_topology(ENTITY* ent, std::vector<ENTITY*>& geometry, std::vector<ENTITY*>& topology) {
    ENTITY_LIST all;
    closure(ent, all);
    for (ENTITY* e : all) {
        // Transforms are left out, so moving the geometry of a body doesn't also alter its stored
        // transform.
        if (e->is_deleted() || is_TRANSFORM(e)) continue;
        if (dynamic_cast<GEOMETRY_BASE*>(e))
            geometry.push_back(e);
        else
            topology.push_back(e);
    }
}

// A reflection keeps each surface's outward normal (the surfaces see to that) but turns the
// loops round it: every loop is run the other way, so that the material stays on the left. The
// p-curves belong to the old parameterisation and go.
void reverse_loops(FACE* face) {
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        std::vector<COEDGE*> ring;
        // Coedges are collected before the links change. The empty test lets the first coedge
        // through, and the walk stops on coming back to it or at a null link.
        for (COEDGE* c = loop->start(); c && (ring.empty() || c != loop->start()); c = c->next()) ring.push_back(c);
        for (COEDGE* c : ring) {
            // The old next is saved because set_next overwrites it. A ring A, B, C then runs A, C,
            // B, with each sense flipped.
            COEDGE* next = c->next();
            c->set_next(c->previous());
            c->set_previous(next);
            c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
            if (c->geometry()) c->set_geometry(nullptr);
        }
    }
}

// Moves the geometry below ent itself, leaving any stored body transform as it is. With
// tell_attributes false the attributes hear nothing, which api_change_body_trans needs because it
// leaves the body in place.
void transform_geometry(ENTITY* ent, const SPAtransf& t, bool tell_attributes) {
    std::vector<ENTITY*> geometry, topology;
    geometry_and_topology(ent, geometry, topology);
    // The geometry is listed without repeats, so a surface shared by several faces is moved once.
    for (ENTITY* g : geometry) g->apply_transform(t);
    if (t.reflect())
        for (ENTITY* e : topology)
            if (is_FACE(e)) reverse_loops(static_cast<FACE*>(e));
    // Stored parameter ranges stay valid for rigid motions and uniform scaling of lines only
    // when the parameterisation follows; derive them again from the moved vertices.
    if (t.scaling() != 1.0 || t.shear())
        for (ENTITY* e : topology)
            if (is_EDGE(e) && static_cast<EDGE*>(e)->geometry() &&
                static_cast<EDGE*>(e)->geometry()->identity() == STRAIGHT_TYPE)
                static_cast<EDGE*>(e)->set_param_range(nullptr);
    if (tell_attributes) {
        for (ENTITY* e : topology) e->trans_attrib(t);
        for (ENTITY* g : geometry) g->trans_attrib(t);
    }
}
}  // namespace

// For a body just the stored transform changes and the geometry stays where it is; any other
// entity has its geometry moved.
outcome api_apply_transf(ENTITY* ent, const SPAtransf& t) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        if (ent->is_deleted()) sys_error(kernel_err::DELETED_ENTITY);
        if (is_BODY(ent)) {
            BODY* b = static_cast<BODY*>(ent);
            // t stands on the right, so it acts after the transform the body already has.
            const SPAtransf now = b->transform() ? b->transform()->transform() * t : t;
            if (b->transform())
                b->transform()->set_transform(now);
            else
                b->set_transform(new TRANSFORM(now));
            std::vector<ENTITY*> geometry, topology;
            geometry_and_topology(ent, geometry, topology);
            // The geometry was not touched, but the body has moved, so attributes are still told
            // of t.
            for (ENTITY* e : topology) e->trans_attrib(t);
            for (ENTITY* g : geometry) g->trans_attrib(t);
        } else {
            transform_geometry(ent, t, true);
        }
    API_END
    return result;
}

// Swaps the stored transform without moving the body in space. The old transform is worked into
// the geometry, then the inverse of the new one. With old shift 5 and new shift 2, a point stored
// at 1 goes to 6, then to 4, and 4 plus 2 is still 6. A null new transform leaves the body with
// none.
outcome api_change_body_trans(BODY* body, const SPAtransf* new_transf, logical negate) {
    API_BEGIN
        if (!body) sys_error(kernel_err::NULL_ENTITY);
        if (body->transform() && !body->transform()->transform().identity())
            transform_geometry(body, body->transform()->transform(), false);
        if (new_transf) {
            const SPAtransf nt = negate ? new_transf->inverse() : *new_transf;
            transform_geometry(body, nt.inverse(), false);
            if (body->transform())
                body->transform()->set_transform(nt);
            else
                body->set_transform(new TRANSFORM(nt));
        } else {
            body->set_transform(nullptr);
        }
    API_END
    return result;
}

// Replaces the transform and leaves the geometry alone, so the body does move, unlike in
// api_change_body_trans. Null and identity both mean no transform. There is no bracket here, so
// errors go straight to the caller.
void change_body_trans(BODY* body, const SPAtransf* t) {
    if (!body) sys_error(kernel_err::NULL_ENTITY);
    if (!t || t->identity())
        body->set_transform(nullptr);
    else if (body->transform())
        body->transform()->set_transform(*t);
    else
        body->set_transform(new TRANSFORM(*t));
}

// Drops the transform without working it into the geometry, so the body returns to its stored
// coordinates.
outcome api_remove_transf(BODY* body) {
    API_BEGIN
        if (!body) sys_error(kernel_err::NULL_ENTITY);
        body->set_transform(nullptr);
    API_END
    return result;
}

outcome api_transform_entity(ENTITY* ent, const SPAtransf& t) {
    API_BEGIN
        if (!ent) sys_error(kernel_err::NULL_ENTITY);
        // The listener receives the move as a callable and decides when to run it; without a
        // listener it runs at once.
        if (g_transform_listener) g_transform_listener(ent, t, [&] { transform_geometry(ent, t, true); });
        else transform_geometry(ent, t, true);
    API_END
    return result;
}

// ---------------------------------------------------------------------------------------------
outcome api_body_to_2d(BODY* body) {
    API_BEGIN
        if (!body) sys_error(kernel_err::NULL_ENTITY);
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        // Each face becomes double-sided with outside on both sides, so the body is a sheet that
        // encloses no material.
        for (ENTITY* f : faces) {
            static_cast<FACE*>(f)->set_sides(DOUBLE_SIDED);
            static_cast<FACE*>(f)->set_cont(BOTH_OUTSIDE);
        }
    API_END
    return result;
}

// Appends loose faces to the first shell of body, or of a new body when it is null. Zero faces are
// allowed and give a body with an empty shell.
outcome api_mk_by_faces(BODY* body, int num_faces, FACE* faces[], BODY*& out) {
    out = nullptr;
    API_BEGIN
        if (num_faces < 0 || (num_faces > 0 && !faces)) sys_error(kernel_err::BAD_ARGUMENT);
        // All faces are checked before anything is built or linked.
        for (int i = 0; i < num_faces; ++i) {
            if (!faces[i]) sys_error(kernel_err::NULL_ENTITY);
            if (faces[i]->is_deleted()) sys_error(kernel_err::DELETED_ENTITY, faces[i]);
            if (faces[i]->owner()) sys_error(kernel_err::BAD_ARGUMENT, faces[i]);   // already in a shell
            // A face given twice would be linked into the same chain twice and break it.
            for (int j = 0; j < i; ++j)
                if (faces[j] == faces[i]) sys_error(kernel_err::BAD_ARGUMENT, faces[i]);
        }
        BODY* b = body ? body : new BODY();
        if (!b->lump()) {
            LUMP* l = new LUMP(new SHELL());
            b->set_lump(l);
            l->set_body(b);
        }
        LUMP* lump = b->lump();
        if (!lump->shell()) {
            SHELL* s = new SHELL();
            lump->set_shell(s);
            s->set_lump(lump);
        }
        SHELL* shell = lump->shell();
        // New faces go behind those already in the shell, whose order is kept.
        FACE* last = shell->face();
        while (last && last->next()) last = last->next();
        for (int i = 0; i < num_faces; ++i) {
            if (last)
                last->set_next(faces[i]);
            else
                shell->set_face(faces[i]);
            faces[i]->set_shell(shell);
            // Clears any old link, so the chain ends at the face added last.
            faces[i]->set_next(nullptr);
            last = faces[i];
        }
        out = b;
    API_END
    if (!result.ok()) out = nullptr;
    return result;
}
