// Small topology edits shared by the modelling operations (see topo_edit.h).
#include "kernel/helpers/topo_edit.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/helpers/coedge_walk.h"
#include "kernel/kernel_api.h"

namespace topo_edit {

// Walks and relinks the entity model's linked lists: lumps, shells, faces, loops, coedges and
// wires. The walks return plain vectors, so a caller can relink or lose entities while going
// through the result. The edits keep the links in step by hand: a face leaves its list before it
// is lost, a coedge's edge and partner ring change together, and a vertex is lost after its edges
// have moved. Emptied shells and lumps stay until drop_empty_containers is called.
std::vector<FACE*> body_faces(BODY* body) {
    std::vector<FACE*> out;
    if (!body) return out;
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
    return out;
}

std::vector<COEDGE*> face_coedges(FACE* face) {
    std::vector<COEDGE*> out;
    for (LOOP* l = face->loop(); l; l = l->next())
        for (COEDGE* c : coedge_ring(l->start())) out.push_back(c);
    return out;
}

// An edge the face uses twice, such as a seam, comes once, at its first coedge; coedges without an
// edge are passed over.
std::vector<EDGE*> face_edges(FACE* face) {
    std::vector<EDGE*> out;
    std::unordered_set<EDGE*> seen;
    for (COEDGE* c : face_coedges(face))
        if (c->edge() && seen.insert(c->edge()).second) out.push_back(c->edge());
    return out;
}

std::vector<FACE*> lump_faces(const LUMP* lump) {
    std::vector<FACE*> out;
    for (SHELL* s = lump ? lump->shell() : nullptr; s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
    return out;
}

// Face edges come first, then those of the shells' wires, then those of the body's own wires. One
// seen set serves all three, so an edge on both a face and a wire is listed once.
std::vector<EDGE*> body_edges(BODY* body) {
    std::vector<EDGE*> out;
    std::unordered_set<EDGE*> seen;
    for (FACE* f : body_faces(body))
        for (EDGE* e : face_edges(f))
            if (seen.insert(e).second) out.push_back(e);
    auto add_wire_edges = [&](WIRE* w) {
        for (; w; w = w->next())
            for (COEDGE* c : wire_coedges(w))
                if (c->edge() && seen.insert(c->edge()).second) out.push_back(c->edge());
    };
    if (body) {
        for (LUMP* l = body->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next()) add_wire_edges(s->wire());
        add_wire_edges(body->wire());
    }
    return out;
}

// Counts coedges, not faces: a seam used twice by one face has two uses and is not free. The
// separate order list makes the result follow the walk, which the hash map would not keep.
std::vector<EDGE*> free_edges(BODY* body) {
    std::unordered_map<EDGE*, int> uses;
    std::vector<EDGE*> order;
    for (FACE* f : body_faces(body))
        for (COEDGE* c : face_coedges(f))
            if (EDGE* e = c->edge()) {
                if (!uses.count(e)) order.push_back(e);
                ++uses[e];
            }
    std::vector<EDGE*> out;
    // An edge without geometry is left out even when it has a single use.
    for (EDGE* e : order)
        if (uses[e] == 1 && e->geometry()) out.push_back(e);
    return out;
}

// The subshell is asked first, since a face in one hangs on that list and not on the shell's own.
// A face with neither is left untouched.
void unhook_face(FACE* face) {
    FACE* head = nullptr;
    ENTITY* holder = nullptr;
    if (SUBSHELL* ss = face->subshell()) {
        head = ss->face();
        holder = ss;
    } else if (SHELL* sh = face->shell()) {
        head = sh->face();
        holder = sh;
    }
    if (!holder) return;
    if (head == face) {
        if (is_SUBSHELL(holder)) static_cast<SUBSHELL*>(holder)->set_face(face->next());
        else static_cast<SHELL*>(holder)->set_face(face->next());
    } else {
        for (FACE* f = head; f; f = f->next())
            if (f->next() == face) {
                f->set_next(face->next());
                break;
            }
    }
    // The links are cleared only now, because the relinking above still reads the face's next.
    face->set_next(nullptr);
    face->set_shell(nullptr);
    face->set_subshell(nullptr);
}

void remove_face(FACE* face) {
    unhook_face(face);
    face->lose();
}

// Shells are dropped before their lump is tested, so a lump whose last shell goes is dropped in
// the same pass. A shell holding only a wire is kept.
void drop_empty_containers(BODY* body) {
    LUMP* prev_l = nullptr;
    for (LUMP* l = body->lump(); l;) {
        // Read ahead, because the lump may be unlinked and lost before the loop steps on.
        LUMP* next_l = l->next();
        SHELL* prev_s = nullptr;
        for (SHELL* s = l->shell(); s;) {
            SHELL* next_s = s->next();
            if (!s->first_face() && !s->wire()) {
                if (prev_s) prev_s->set_next(next_s);
                else l->set_shell(next_s);
                s->set_next(nullptr);
                s->lose();
            } else {
                prev_s = s;
            }
            s = next_s;
        }
        if (!l->shell()) {
            if (prev_l) prev_l->set_next(next_l);
            else body->set_lump(next_l);
            l->set_next(nullptr);
            l->lose();
        } else {
            prev_l = l;
        }
        l = next_l;
    }
}

void move_contents(BODY* from, BODY* to) {
    if (from == to) return;
    SPAtransf tt;
    if (to->transform()) tt = to->transform()->transform();
    SPAtransf ft;
    if (from->transform()) ft = from->transform()->transform();
    // Done while the lumps and wires still hang on `from`, as the call works on that body. Equal
    // transforms need no change, and a target without one is passed as null.
    if (!(ft == tt)) check_outcome(api_change_body_trans(from, to->transform() ? &tt : nullptr));
    // Lumps go after the target's lumps.
    LUMP* last = to->lump();
    while (last && last->next()) last = last->next();
    for (LUMP* l = from->lump(); l;) {
        LUMP* n = l->next();
        l->set_body(to);
        l->set_next(nullptr);
        if (last) last->set_next(l);
        else to->set_lump(l);
        last = l;
        l = n;
    }
    from->set_lump(nullptr);
    for (WIRE* w = from->wire(); w;) {
        WIRE* n = w->next();
        // Cut from its old list first; otherwise the rest of that list would follow it into the
        // target and add_wire would then walk through wires not yet moved.
        w->set_next(nullptr);
        add_wire(to, w);
        w = n;
    }
    from->set_wire(nullptr);
}

void add_wire(BODY* body, WIRE* w) {
    w->set_body(body);
    WIRE* last = body->wire();
    while (last && last->next()) last = last->next();
    if (last) last->set_next(w);
    else body->set_wire(w);
}

// Does nothing when either vertex is null or both are the same, so callers need not test for ends
// that are already shared.
void merge_vertex_into(VERTEX* gone, VERTEX* keep) {
    if (gone == keep || !gone || !keep) return;
    std::vector<EDGE*> es;
    // The list is also the work queue: edges found through neighbouring coedges are appended and
    // searched in turn, until a whole fan around the vertex is gathered. Hence the loop by index,
    // which stays valid as the vector grows.
    for (int i = 0; i < gone->count_edges(); ++i) es.push_back(gone->edge(i));
    // Edges reached through coedges (fans the vertex does not list).
    for (std::size_t i = 0; i < es.size(); ++i) {
        std::vector<COEDGE*> cs;
        es[i]->coedges(cs);
        for (COEDGE* c : cs)
            for (COEDGE* n : {c->next(), c->previous()})
                if (n && n->edge() && (n->edge()->start() == gone || n->edge()->end() == gone) &&
                    std::find(es.begin(), es.end(), n->edge()) == es.end())
                    es.push_back(n->edge());
    }
    for (EDGE* e : es) {
        // Both ends are tested, since a closed edge may have the vertex at its start and its end.
        if (e->start() == gone) e->set_start(keep);
        if (e->end() == gone) e->set_end(keep);
        keep->add_edge(e);
    }
    gone->lose();
}

// Grows each chain greedily at either end. With edges 0 to 1, 2 to 1 and 2 to 3, the first is
// taken forward, the second meets the tail by its end and is reversed, which moves the tail to 2,
// and the third follows forward. Edges that meet nothing start chains of their own.
std::vector<WIRE*> chain_edges(const std::vector<EDGE*>& edges_in, double tol) {
    std::vector<EDGE*> left = edges_in;
    auto near = [tol](const SPAposition& a, const SPAposition& b) { return (a - b).len() <= tol; };
    std::vector<WIRE*> wires;
    while (!left.empty()) {
        std::vector<EDGE*> chain = {left.front()};
        std::vector<REVBIT> sense = {FORWARD};
        left.erase(left.begin());
        auto head = [&]() { return sense.front() == FORWARD ? chain.front()->start() : chain.front()->end(); };
        auto tail = [&]() { return sense.back() == FORWARD ? chain.back()->end() : chain.back()->start(); };
        bool grown = true;
        // Stops once the ends are one vertex, so a closed chain takes no further edges; a single
        // closed edge never enters the loop.
        while (grown && !(head() == tail() && chain.size() > 1) && head() != tail()) {
            grown = false;
            for (std::size_t i = 0; i < left.size(); ++i) {
                EDGE* e = left[i];
                VERTEX* t = tail();
                VERTEX* h = head();
                // The tail is tried before the head. Merging makes the touching ends one vertex,
                // which the closing test below relies on.
                if (near(e->start_pos(), t->position())) {
                    merge_vertex_into(e->start(), t);
                    chain.push_back(e);
                    sense.push_back(FORWARD);
                } else if (near(e->end_pos(), t->position())) {
                    merge_vertex_into(e->end(), t);
                    chain.push_back(e);
                    sense.push_back(REVERSED);
                } else if (near(e->end_pos(), h->position())) {
                    merge_vertex_into(e->end(), h);
                    chain.insert(chain.begin(), e);
                    sense.insert(sense.begin(), FORWARD);
                } else if (near(e->start_pos(), h->position())) {
                    merge_vertex_into(e->start(), h);
                    chain.insert(chain.begin(), e);
                    sense.insert(sense.begin(), REVERSED);
                } else {
                    continue;
                }
                left.erase(left.begin() + static_cast<long>(i));
                grown = true;
                // The scan starts again from the first edge left, because the chain's ends have
                // changed and an edge passed over before may now fit.
                break;
            }
            // A chain whose ends meet closes.
            if (chain.size() > 1 && head() != tail() && near(head()->position(), tail()->position())) {
                // The tail vertex belongs to the last edge even when the chain has just grown at
                // its head, so that edge alone is re-pointed. The old tail vertex is lost only if
                // it lists no other edge.
                EDGE* last = chain.back();
                VERTEX* t = tail();
                VERTEX* h = head();
                if (last->start() == t) last->set_start(h);
                if (last->end() == t) last->set_end(h);
                h->add_edge(last);
                t->delete_edge(last);
                if (t->count_edges() == 0) t->lose();
            }
        }
        std::vector<COEDGE*> cs;
        for (std::size_t i = 0; i < chain.size(); ++i) cs.push_back(new COEDGE(chain[i], sense[i]));
        for (std::size_t i = 0; i + 1 < cs.size(); ++i) {
            cs[i]->set_next(cs[i + 1]);
            cs[i + 1]->set_previous(cs[i]);
        }
        // Compares vertices, not positions: ends within the tolerance have been made one by now.
        // In an open wire the first and last coedges point to themselves, which marks its ends.
        if (cs.front()->start() == cs.back()->end()) {
            cs.back()->set_next(cs.front());
            cs.front()->set_previous(cs.back());
        } else {
            cs.front()->set_previous(cs.front());
            cs.back()->set_next(cs.back());
        }
        WIRE* w = new WIRE(cs.front());
        for (COEDGE* c : cs) c->set_wire(w);
        for (std::size_t i = 0; i < chain.size(); ++i) chain[i]->set_coedge(cs[i]);
        wires.push_back(w);
    }
    return wires;
}

// Rebuilds the ring from the coedges that stay: of a, b, c, removing b leaves a and c as each
// other's partners, and a lone survivor gets none.
void detach_from_edge(COEDGE* c) {
    EDGE* e = c->edge();
    if (!e) return;
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    std::vector<COEDGE*> rest;
    for (COEDGE* x : ring)
        if (x != c) rest.push_back(x);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        COEDGE* p = rest.size() > 1 ? rest[(i + 1) % rest.size()] : nullptr;
        // Set only when it differs, which spares needless changes to coedges already linked right.
        if (rest[i]->partner() != p) rest[i]->set_partner(p);
    }
    // The edge must not go on naming the coedge that leaves it.
    if (e->coedge() == c) e->set_coedge(rest.empty() ? nullptr : rest.front());
    c->set_partner(nullptr);
    c->set_edge(nullptr);
}

// The ring is read before the coedge gets its edge, so the newcomer is added once, at the end. The
// first coedge on an edge has no partner.
void attach_to_edge(COEDGE* c, EDGE* e) {
    std::vector<COEDGE*> ring;
    e->coedges(ring);
    c->set_edge(e);
    ring.push_back(c);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        COEDGE* p = ring.size() > 1 ? ring[(i + 1) % ring.size()] : nullptr;
        if (ring[i]->partner() != p) ring[i]->set_partner(p);
    }
    if (!e->coedge()) e->set_coedge(c);
}

void reverse_face_entity(FACE* f, bool keep_pcurves) {
    f->set_sense(f->sense() == FORWARD ? REVERSED : FORWARD);
    for (LOOP* l = f->loop(); l; l = l->next()) {
        // The ring is collected before any link is swapped, since walking it while next and
        // previous change places would go astray.
        std::vector<COEDGE*> cs = coedge_ring(l->start());
        for (COEDGE* c : cs) {
            COEDGE* n = c->next();
            c->set_next(c->previous());
            c->set_previous(n);
            // Order and sense must turn together: only then does each coedge still end where its
            // new next one starts.
            c->set_sense(c->sense() == FORWARD ? REVERSED : FORWARD);
            if (!keep_pcurves && c->geometry()) c->set_geometry(nullptr);
        }
    }
    f->reverse_attrib();
}

}  // namespace topo_edit
