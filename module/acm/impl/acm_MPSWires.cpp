// The wires of mid-point subdivision (members of acm_MPS): the pieces of an edge between its
// end and mid-points, the radial edges of a face, and the combined wire of a face's sides and
// radials.

#include "acm/impl/acm_MPS.h"

#include <utility>

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_MPSInternal.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

using namespace acm_mps;

// --- wires ---------------------------------------------------------------------------------------
bool acm_MPS::MkEdgePieceWire(EDGE* edge, const SPAposition& from, const SPAposition& to, bool freshCurve) {
    aci_EntryHook();
    SPAposition p = from, q = to;
    // The copied curve keeps its own direction and the new edge is FORWARD on it, so for a
    // REVERSED edge the ends are swapped. The wire may therefore run from `to` to `from`;
    // RetNewWire copes by matching both directions.
    if (edge->sense() == REVERSED) std::swap(p, q);
    CURVE* crv = nullptr;
    // Only an intcurve is rebuilt from its equation when a fresh curve is wanted; every other
    // curve type takes the copy path even with freshCurve set.
    if (freshCurve && edge->geometry()->equation().type() == intcurve_type) {
        crv = make_curve(edge->geometry()->equation());
    } else {
        ENTITY* copy = nullptr;
        if (!api_copy_entity(edge->geometry(), copy).ok() || !copy) {
            aci_StoreErrorMessage("Failed to copy CURVE");
            return false;
        }
        crv = static_cast<CURVE*>(copy);
    }
    APOINT* pa = nullptr;
    APOINT* pb = nullptr;
    BODY* body = nullptr;
    // If either point fails, body stays null and the check below reports it. Otherwise the
    // topology is linked by hand from vertices up to body, with both downward and back pointers
    // set.
    if (api_create_point(p, pa).ok() && api_create_point(q, pb).ok()) {
        VERTEX* va = new VERTEX(pa);
        VERTEX* vb = new VERTEX(pb);
        EDGE* e = new EDGE(va, vb, crv, FORWARD, EDGE_cvty_unset);
        va->add_edge(e);
        vb->add_edge(e);
        COEDGE* c = new COEDGE(e, FORWARD);
        // The wire has a single coedge, so it is its own next and previous.
        c->set_next(c);
        c->set_previous(c);
        e->set_coedge(c);
        WIRE* w = new WIRE(c);
        c->set_wire(w);
        SHELL* s = new SHELL();
        s->set_wire(w);
        w->set_shell(s);
        LUMP* l = new LUMP(s);
        s->set_lump(l);
        body = new BODY(l);
        l->set_body(body);
    }
    if (!body) {
        aci_StoreErrorMessage("failed to make wire ");
        return false;
    }
    // A piece fails once the store is full, also when it took the last slot itself.
    if (!AddWire(body, "Error - edge array bound exceeded")) return false;
    if (WireCount() >= kMaxWires) {
        aci_StoreErrorMessage("Error - edge array bound exceeded");
        return false;
    }
    return true;
}

// Works on the face's first loop in two stages: radials and edge pieces are stored while the
// coedges are walked, then MkCombinedEdges joins them. That order matters, because the joining
// step finds its pieces by searching the store.
bool acm_MPS::MkFaceRadialEdges(FACE* face, const SPAposition& centre) {
    aci_EntryHook();
    std::vector<COEDGE*> cs;
    face->loop()->coedges(cs);
    for (COEDGE* k : cs) {
        EDGE* e = k->edge();
        const SPAposition S = e->start_pos(), T = e->end_pos();
        const SPAposition* M = RetEdgeMidPt(e);
        if (M) {
            if (!MkFaceRadialEdge(k, centre)) return false;
        }
        // Each piece of an edge is stored once, also when two coedges of the face lie on it.
        bool stored = false;
        // The scan stops at k itself, so only earlier coedges count and the first use of an edge
        // is the one that stores its pieces. The radial above is made before this test, once per
        // coedge.
        for (COEDGE* o : cs) {
            if (o == k) break;
            if (o->edge() == e) stored = true;
        }
        if (stored) continue;
        // A mid-point lying on an end would leave a piece of no length, so such an edge is stored
        // whole, as is an edge without a mid-point.
        if (M && !Coincident(*M, S) && !Coincident(*M, T)) {
            const SPAposition mid = *M;
            if (!MkEdgePieceWire(e, S, mid, true) || !MkEdgePieceWire(e, mid, T, true)) return false;
        } else {
            if (!MkEdgePieceWire(e, S, T, false)) return false;
        }
        if (WireCount() >= kMaxWires) {
            aci_StoreErrorMessage("Error - array bound exceeded");
            return false;
        }
    }
    return MkCombinedEdges(face);
}

// Returns a wire that runs from p to q and stays in the store, so callers copy it before uniting.
// The match uses end positions only, and the first live wire that fits wins.
bool acm_MPS::RetNewWire(const SPAposition& p, const SPAposition& q, BODY*& body) {
    aci_EntryHook();
    for (BODY* b : m_wires) {
        if (!b || b->is_deleted()) continue;
        WIRE* w = WireOf(b);
        VERTEX* s = WireStart(w);
        VERTEX* e = WireEnd(w);
        if (!s || !e) continue;
        if (Coincident(s->position(), p) && Coincident(e->position(), q)) {
            body = b;
            return true;
        }
        // A wire stored from A to B and asked for as B to A is reversed in place, so the stored
        // body itself changes direction.
        if (Coincident(s->position(), q) && Coincident(e->position(), p)) {
            const outcome o = api_reverse_body(b);
            if (!o.ok()) {
                aci_StoreErrorMessage("Error - failed to reverse wire ");
                return false;
            }
            body = b;
            return true;
        }
    }
    aci_StoreErrorMessage("Error - in acm_MPS::RetNewWire Cannot find required wire");
    return false;
}

bool acm_MPS::MkCombinedEdges(FACE* face) {
    aci_EntryHook();
    COEDGE* first = FirstCornerCoedge(face);
    if (!first) {
        aci_StoreErrorMessage("Error - in acm_MPS::MkCombinedEdges face loop has no corner");
        return false;
    }
    // Bounds the walks below, so that a loop without the expected mid-point or corner cannot keep
    // them running.
    const int loopLength = face->loop()->count_coedges();
    // Grows G along whole coedges from c (walking forward or backward) up to the mid-edge and
    // stores it when it holds more than one stored piece.
    auto combine = [&](COEDGE* start, bool backward, const char* boundMessage) -> bool {
        BODY* stored = nullptr;
        BODY* g = nullptr;
        // g starts as a copy of the whole first edge, since uniting must not alter the stored
        // piece.
        if (!RetNewWire(start->start_pos(), start->end_pos(), stored)) return false;
        if (!CopyBody(stored, g, "Error - api_copy_body in")) return false;
        bool united = false;
        COEDGE* c = backward ? start->previous() : start->next();
        // For a side of edges E1, E2, E3 with the mid-point on E3, g starts as E1, takes E2 here,
        // and takes the near half of E3 after the loop.
        for (int i = 0; !HasMidPoint(c->edge()); ++i) {
            // Reaching another corner means the walk has left the side without meeting its
            // mid-point.
            if (i > loopLength || !IsNotCorner(backward ? c->end() : c->start())) {
                aci_StoreErrorMessage("Error - in acm_MPS::MkCombinedEdges side without mid-point");
                return false;
            }
            BODY* piece = nullptr;
            if (!RetNewWire(c->start_pos(), c->end_pos(), stored)) return false;
            if (!CopyBody(stored, piece, "Error - api_copy_body in")) return false;
            if (!UniteWires(piece, g, "Error - api_unite_wires in")) return false;
            united = true;
            c = backward ? c->previous() : c->next();
        }
        const SPAposition M = *RetEdgeMidPt(c->edge());
        const SPAposition near = backward ? c->end_pos() : c->start_pos();
        // When the mid-point sits on the near vertex there is no half piece to add, and g already
        // ends at it.
        if (!Coincident(M, near)) {
            BODY* piece = nullptr;
            if (!RetNewWire(near, M, stored)) return false;
            if (!CopyBody(stored, piece, "Error - api_copy_body in")) return false;
            if (!UniteWires(piece, g, "Error - api_unite_wires in")) return false;
            return AddWire(g, boundMessage);
        }
        // g is then just a copy of one stored piece, so it is deleted instead of being stored a
        // second time.
        if (!united) {
            const outcome o = api_del_entity(g);
            if (!o.ok()) StoreOutcome("failed to delete wire - error:", o);
            return o.ok();
        }
        return AddWire(g, boundMessage);
    };
    COEDGE* s = first;
    // Each pass handles one corner: forward along the side that starts there, then backward along
    // the side that ends there. A side whose corner edge already holds the mid-point needs no
    // joining.
    for (int guard = 0; guard <= loopLength; ++guard) {
        if (!HasMidPoint(s->edge()) && !combine(s, false, "Error - array bound exceeded")) return false;
        COEDGE* p = s->previous();
        if (!HasMidPoint(p->edge()) &&
            !combine(p, true, "Error - in acm_MPS::MkCombinedEdges array bound exceeded"))
            return false;
        s = s->next();
        // Skips to the next coedge that starts at a corner; arriving back at the first one ends
        // the work.
        for (int i = 0; IsNotCorner(s->start()) && i <= loopLength; ++i) s = s->next();
        if (s == first) return true;
    }
    return true;
}
