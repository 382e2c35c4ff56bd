// The quadrilaterals of mid-point subdivision (members of acm_MPS): the faces covered from the
// combined wires, their back pointers to the original topology, and the merge of each new sheet
// into the result along shared edges.

#include "acm/impl/acm_MPS.h"

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_MPSInternal.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

using namespace acm_mps;

// --- quadrilaterals ------------------------------------------------------------------------------
bool acm_MPS::BuildQuadFaces(FACE* face, const SPAposition& centre, bool reversed) {
    // Starts at a corner r and visits the corners in walking direction. At each corner V it
    // searches ahead and back for the nearest edges with a mid-point, then covers the ring V, M1,
    // centre, M2 with a face on the source face's surface. Finished quads go into m_quads and stay
    // there when a later corner fails.
    aci_EntryHook();
    // Walking against the loop swaps next with previous and start with end, so the rest of the
    // method reads the same for both directions.
    auto step = [&](COEDGE* c) { return reversed ? c->previous() : c->next(); };
    auto back = [&](COEDGE* c) { return reversed ? c->next() : c->previous(); };
    auto cornerEnd = [&](COEDGE* c) { return reversed ? c->end() : c->start(); };
    const int loopLength = face->loop()->count_coedges();
    COEDGE* r = face->loop()->start();
    // The walk must begin at a corner, because r also serves as the stop mark below. The count
    // bounds the search on a loop where no vertex qualifies.
    for (int i = 0; IsNotCorner(cornerEnd(r)); ++i) {
        if (i > loopLength) {
            aci_StoreErrorMessage("Error - in acm_MPS::BuildQuadFaces face loop has no corner");
            return false;
        }
        r = step(r);
    }
    COEDGE* k = r;
    for (int guard = 0; guard <= loopLength; ++guard) {
        VERTEX* V = cornerEnd(k);
        COEDGE* c1 = k;
        for (int i = 0; !HasMidPoint(c1->edge()); ++i) {
            c1 = step(c1);
            // Getting back to r without meeting a mid-point means there is no further quad to
            // build, which counts as success.
            if (c1 == r || i > loopLength) return true;
        }
        // The search for M2 begins one coedge behind the corner, since k itself already belongs to
        // the half-side that leads to M1.
        COEDGE* c2 = back(k);
        for (int i = 0; !HasMidPoint(c2->edge()); ++i) {
            if (i > loopLength) return false;
            c2 = back(c2);
        }
        const SPAposition v = V->position();
        const SPAposition m1 = *RetEdgeMidPt(c1->edge());
        const SPAposition m2 = *RetEdgeMidPt(c2->edge());
        const SPAposition ends[4][2] = {{v, m1}, {m1, centre}, {centre, m2}, {m2, v}};
        BODY* copies[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int i = 0; i < 4; ++i) {
            BODY* stored = nullptr;
            if (!RetNewWire(ends[i][0], ends[i][1], stored)) return false;
            // A radial bounds two neighbouring quads, as M1 to centre here and as centre to M2 at
            // the next corner. Each quad therefore unites its own copies and leaves the stored
            // wire for the other one.
            if (!CopyBody(stored, copies[i], "Error - api_copy_body in")) {
                aci_StoreErrorMessage("acm_MPS::BuildQuadFaces ");
                return false;
            }
        }
        // These edges are picked out before the union, while each copy still holds just one piece
        // of the ring. Afterwards they identify the corner and both radials inside the united
        // wire.
        EDGE* cornerEdge = ChainFirst(WireOf(copies[0]))->edge();
        EDGE* radialOut = ChainFirst(WireOf(copies[1]))->edge();
        EDGE* radialIn = ChainFirst(WireOf(copies[2]))->edge();
        // The loop must run from V to M1.
        COEDGE* nc = UniteClosedWire(copies, cornerEdge, v, "Error - api_unite_wires in", "acm_MPS::BuildQuadFaces ");
        if (!nc) return false;
        BODY* closed = copies[3];
        // Exactly one of the two conditions has to hold for a reversed face: a forward face walked
        // backwards gives REVERSED, and a reversed face walked backwards gives FORWARD.
        const bool sense = (face->sense() == REVERSED) != reversed;
        if (!CoverClosedWire(closed, face->geometry(), sense)) return false;
        if (!SetQuadBackPointers(nc, k, CoedgeOnEdge(closed, radialOut), CoedgeOnEdge(closed, radialIn), reversed))
            return false;
        m_quads.push_back(Quad{V, face, closed});
        if (static_cast<int>(m_quads.size()) >= kMaxQuads) return false;
        // The next corner in walking direction.
        k = step(k);
        // A side may consist of several coedges, so the walk skips the vertices inside it until
        // the next corner is reached.
        for (int i = 0; IsNotCorner(cornerEnd(k)) && i <= loopLength; ++i) k = step(k);
        if (k == r) return true;
    }
    return true;
}

// Walks the new loop and the source loop in step from the corner, once towards each radial, and
// gives every new entity it passes the interface object of its source. The radial coedges and the
// centre vertex get nothing here, since the walks stop before them.
bool acm_MPS::SetQuadBackPointers(COEDGE* newCorner, COEDGE* k, COEDGE* radialOut, COEDGE* radialIn,
                                  bool reversed) {
    aci_EntryHook();
    if (!newCorner || !k) return false;
    auto record = [](ENTITY* target, const ENTITY* source) -> bool {
        // A source without an interface object stops the whole method, while pointers already set
        // on earlier entities remain.
        void* gc = aci_BackPointer::GetGC(source, false);
        if (!gc) {
            aci_StoreErrorMessage("Error - in acm_MPS::SetQuadBackPointers source entity has no interface object");
            return false;
        }
        aci_BackPointer::SetOnEntity(target, nullptr, gc);
        return true;
    };
    auto isRadial = [&](const COEDGE* c) { return c == radialOut || c == radialIn; };
    FACE* face = k->loop()->face();
    // The face must already have been covered, because the loop and the face are reached through
    // the new corner coedge.
    FACE* newFace = newCorner->loop() ? newCorner->loop()->face() : nullptr;
    if (!newFace || !record(newFace, face)) return false;
    if (!record(newCorner->start(), reversed ? k->end() : k->start())) return false;
    const int guard = k->loop()->count_coedges() + 4;
    // Forward along the half-side leaving the corner.
    COEDGE* n = newCorner;
    COEDGE* s = k;
    for (int i = 0; i < guard; ++i) {
        if (!record(n, s)) return false;
        const SPAposition srcEnd = reversed ? s->start_pos() : s->end_pos();
        // The half-side ends at the mid-point, which may lie inside the source edge. The source
        // vertex is passed on only where the positions agree, so a mid-point that splits an edge
        // does not inherit a corner's pointer.
        if (Coincident(n->end_pos(), srcEnd) && !record(n->end(), reversed ? s->start() : s->end())) return false;
        if (isRadial(n->next())) break;
        n = n->next();
        s = reversed ? s->previous() : s->next();
    }
    // Backward along the half-side arriving at the corner.
    n = newCorner->previous();
    // The new loop is followed through previous, whereas the source is followed against its
    // walking direction, which is next when reversed is set.
    s = reversed ? k->next() : k->previous();
    for (int i = 0; i < guard; ++i) {
        if (!record(n, s)) return false;
        const SPAposition srcStart = reversed ? s->end_pos() : s->start_pos();
        if (Coincident(n->start_pos(), srcStart) && !record(n->start(), reversed ? s->end() : s->start()))
            return false;
        if (isRadial(n->previous())) break;
        n = n->previous();
        s = reversed ? s->next() : s->previous();
    }
    return true;
}

// Turns a body holding one closed wire into a sheet with one face, reusing the wire's coedges as
// the loop. The surface is attached as given, without a copy being made here.
bool acm_MPS::CoverClosedWire(BODY* wireBody, SURFACE* surface, bool reversedSense) {
    aci_EntryHook();
    logical closed = FALSE;
    const outcome o = api_closed_wire(wireBody, closed);
    if (!o.ok() || !closed) {
        aci_StoreErrorMessage("ERROR*** cannot cover open wire  ");
        if (!o.ok()) aci_StoreAcisError(o.error_number());
        return false;
    }
    WIRE* wire = WireOf(wireBody);
    if (!wire) return false;
    if (wire->next()) {
        aci_StoreErrorMessage("ERROR*** cannot cover multiple wires");
        return false;
    }
    // A body with only a wire may have no lump or shell, but the face needs a shell to hang from,
    // so both are made on demand.
    SHELL* shell = wireBody->lump() ? wireBody->lump()->shell() : nullptr;
    if (!shell) {
        shell = new SHELL();
        LUMP* lump = new LUMP(shell);
        shell->set_lump(lump);
        lump->set_next(wireBody->lump());
        wireBody->set_lump(lump);
        lump->set_body(wireBody);
    }
    COEDGE* start = wire->coedge();
    // The coedges are collected first because the wire, the way to reach them, is deleted before
    // they are all assigned to the loop.
    std::vector<COEDGE*> ring;
    for (COEDGE* c = start; c && static_cast<int>(ring.size()) < kWalkGuard;) {
        ring.push_back(c);
        c = c->next();
        if (c == start) break;
    }
    // Detach and delete the wire; its coedges stay and form the face's loop.
    if (wireBody->wire() == wire) wireBody->set_wire(nullptr);
    for (SHELL* s = shell; s; s = s->next())
        if (s->wire() == wire) s->set_wire(nullptr);
    // Links are cut in both directions before the deletion, so that the wire no longer leads to
    // the coedges that are kept.
    wire->set_owner(nullptr);
    wire->set_coedge(nullptr);
    for (COEDGE* c : ring) c->set_owner(nullptr);
    api_del_entity(wire);
    LOOP* loop = new LOOP(start);
    for (COEDGE* c : ring) c->set_loop(loop);
    FACE* f = new FACE(loop, nullptr, nullptr, reversedSense ? REVERSED : FORWARD);
    loop->set_face(f);
    f->set_shell(shell);
    f->set_next(shell->face());
    shell->set_face(f);
    f->set_geometry(surface);
    return true;
}

// Returns the first coedge whose two end positions match those of c, in either direction, or null.
// Only the ends are compared, not the curves between them.
COEDGE* acm_MPS::FindCoincidentCoedge(BODY* target, COEDGE* c) const {
    const SPAposition s = c->start_pos(), e = c->end_pos();
    for (LUMP* l = target->lump(); l; l = l->next())
        for (SHELL* sh = l->shell(); sh; sh = sh->next())
            for (FACE* f = sh->first_face(); f; f = f->next_face())
                for (LOOP* lp = f->loop(); lp; lp = lp->next()) {
                    std::vector<COEDGE*> cs;
                    lp->coedges(cs);
                    for (COEDGE* k : cs) {
                        const SPAposition ks = k->start_pos(), ke = k->end_pos();
                        if ((Coincident(ks, s) && Coincident(ke, e)) || (Coincident(ks, e) && Coincident(ke, s)))
                            return k;
                    }
                }
    return nullptr;
}

// Makes c use the edge E of k in place of its own edge, moves c's neighbours onto E's vertices and
// deletes the edge and vertices that are left over.
bool acm_MPS::ShareEdge(COEDGE* k, COEDGE* c) {
    aci_EntryHook();
    // Partners.
    COEDGE* p = k->partner();
    if (!p) {
        k->set_partner(c);
        c->set_partner(k);
    } else if (p->partner() == k) {
        // A pair becomes a ring of three, and the sense of p decides where c goes: k, p, c when p
        // is reversed, otherwise k, c, p.
        if (p->sense() == REVERSED) {
            p->set_partner(c);
            c->set_partner(k);
        } else {
            k->set_partner(c);
            c->set_partner(p);
        }
    }
    EDGE* E = k->edge();
    EDGE* old = c->edge();
    VERTEX* cs = c->start();
    VERTEX* ce = c->end();
    VERTEX* oldStart = old->start();
    VERTEX* oldEnd = old->end();
    // If c starts where E starts it runs along E and becomes FORWARD; otherwise it is REVERSED and
    // its start maps to E's end vertex.
    const bool same = Coincident(c->start_pos(), E->start_pos());
    VERTEX* toStart = same ? E->start() : E->end();
    VERTEX* toEnd = same ? E->end() : E->start();
    // The neighbouring edges still refer to c's old vertices. They must be moved to E's vertices
    // before the old ones are deleted, or the loop would come apart at the joints.
    if (COEDGE* before = c->previous(); before && before != c) {
        EDGE* be = before->edge();
        if (be->start() == cs)
            be->set_start(toStart);
        else
            be->set_end(toStart);
    }
    if (COEDGE* after = c->next(); after && after != c) {
        EDGE* ae = after->edge();
        if (ae->start() == ce)
            ae->set_start(toEnd);
        else
            ae->set_end(toEnd);
    }
    c->set_edge(E);
    c->set_sense(same ? FORWARD : REVERSED);
    old->set_coedge(nullptr);
    old->set_start(nullptr);
    old->set_end(nullptr);
    if (!DeleteEntity(old, "Error trying to delete edge")) return false;
    for (VERTEX* v : {oldStart, oldEnd}) {
        // An old vertex can already be one of E's when a neighbour was shared earlier, and must
        // then survive. The deleted test covers a closed edge, whose start and end are the same
        // vertex.
        if (!v || v == E->start() || v == E->end() || v->is_deleted()) continue;
        v->delete_edge(old);
        const outcome o = api_delent(v);
        if (!o.ok()) {
            StoreOutcome("Error trying to delete vertex", o);
            return false;
        }
    }
    return true;
}

// Moves the first face of the sheet into the target and deletes the emptied sheet body. Edges are
// shared before the face is attached, so the coincidence search sees the faces already in the
// target and not the new face itself.
bool acm_MPS::MergeSheet(BODY* target, BODY* sheet) {
    aci_EntryHook();
    SHELL* sheetShell = sheet->lump() ? sheet->lump()->shell() : nullptr;
    FACE* face = sheetShell ? sheetShell->face() : nullptr;
    if (!face || !face->loop()) return false;
    std::vector<COEDGE*> cs;
    face->loop()->coedges(cs);
    for (COEDGE* c : cs) {
        COEDGE* k = FindCoincidentCoedge(target, c);
        if (k && !ShareEdge(k, c)) return false;
    }
    FACE* last = nullptr;
    SHELL* home = target->lump() ? target->lump()->shell() : nullptr;
    if (!home) return false;
    for (LUMP* l = target->lump(); l; l = l->next())
        for (SHELL* sh = l->shell(); sh; sh = sh->next())
            for (FACE* f = sh->face(); f; f = f->next()) last = f;
    // The face is taken out of its old shell before the sheet is deleted, so that it does not go
    // with it.
    sheetShell->set_face(nullptr);
    face->set_next(nullptr);
    face->set_shell(home);
    if (last)
        last->set_next(face);
    else
        home->set_face(face);
    const outcome o = api_delent(sheet);
    if (!o.ok()) {
        StoreOutcome("Error trying to delete body", o);
        return false;
    }
    return true;
}
