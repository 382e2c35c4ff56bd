#include "acm/impl/acm_MPS.h"

#include <cmath>
#include <utility>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Workaround.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// Guard of every walk around a loop or along a chain (a broken ring never loops forever).
constexpr int kWalkGuard = 100000;

SPAposition Scaled(const SPAposition& p, double s) { return SPAposition(p.x() * s, p.y() * s, p.z() * s); }
SPAposition Sum(const SPAposition& a, const SPAposition& b) {
    return SPAposition(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}
SPAposition Diff(const SPAposition& a, const SPAposition& b) {
    return SPAposition(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
double Dist(const SPAposition& a, const SPAposition& b) { return (a - b).len(); }

const curve* CurveOf(const EDGE* e) { return e && e->geometry() ? &e->geometry()->equation() : nullptr; }

// The curve parameters a < b over the edge (the curve's own parameters).
bool CurveRange(const EDGE* e, double& a, double& b) {
    if (!CurveOf(e)) return false;
    const SPAinterval r = e->param_range();
    if (!r.finite()) return false;
    if (e->sense() == REVERSED) {
        a = -r.end_pt();
        b = -r.start_pt();
    } else {
        a = r.start_pt();
        b = r.end_pt();
    }
    return true;
}

double CoedgeLength(const COEDGE* c) { return aci_Edge::GetLength(c->edge()); }

COEDGE* ChainFirst(WIRE* w) {
    COEDGE* c = w ? w->coedge() : nullptr;
    for (int i = 0; c && i < kWalkGuard; ++i) {
        if (c->previous() == c || !c->previous() || c->previous() == w->coedge()) break;
        c = c->previous();
    }
    return c;
}
COEDGE* ChainLast(WIRE* w) {
    COEDGE* c = ChainFirst(w);
    for (int i = 0; c && i < kWalkGuard; ++i) {
        if (c->next() == c || !c->next() || c->next() == ChainFirst(w)) break;
        c = c->next();
    }
    return c;
}

void StoreOutcome(const char* message, const outcome& o) {
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(o.error_number());
}

// A copy of the body; false (message stored) on failure.
bool CopyBody(BODY* in, BODY*& out, const char* message) {
    out = nullptr;
    const outcome o = api_copy_body(in, out);
    if (!o.ok() || !out) {
        aci_StoreErrorMessage(message);
        return false;
    }
    return true;
}

bool UniteWires(BODY* tool, BODY* blank, const char* message) {
    const outcome o = api_unite_wires(tool, blank);
    if (!o.ok()) {
        aci_StoreErrorMessage(message);
        return false;
    }
    return true;
}

// The coedge of the wire body that lies on the edge.
COEDGE* CoedgeOnEdge(BODY* body, const EDGE* edge) {
    WIRE* w = acm_MPS::WireOf(body);
    COEDGE* c = ChainFirst(w);
    for (int i = 0; c && i < kWalkGuard; ++i) {
        if (c->edge() == edge) return c;
        if (c->next() == c || !c->next() || c->next() == ChainFirst(w)) break;
        c = c->next();
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
acm_MPS::acm_MPS(cax_CoedgeMpTable** records, int recordCount, VERTEX** corners, int cornerCount) {
    aci_DirectAccess access;
    for (int i = 0; records && i < recordCount; ++i) m_records.push_back(records[i]);
    for (int i = 0; corners && i < cornerCount; ++i) m_corners.push_back(corners[i]);
    m_valid = true;
}

acm_MPS::~acm_MPS() {
    aci_DirectAccess access;
    // A failed run leaves its wires to the kernel's undo of the driver's bracket.
    if (m_valid) {
        for (BODY* b : m_wires) {
            if (!b || b->is_deleted()) continue;
            const outcome o = api_del_entity(b);
            if (!o.ok()) StoreOutcome("failed to delete wire - error:", o);
        }
    }
    m_wires.clear();
    m_edgeMid.clear();
}

// --- lookups -----------------------------------------------------------------------------------
bool acm_MPS::HasMidPoint(const EDGE* edge) const {
    for (const cax_CoedgeMpTable* r : m_records)
        if (r && r->coedge && r->coedge->edge() == edge) return true;
    return false;
}

bool acm_MPS::IsNotCorner(const VERTEX* vertex) const {
    for (const VERTEX* v : m_corners)
        if (v == vertex) return false;
    return true;
}

int acm_MPS::CountCorners(const FACE* face) const {
    if (!face || !face->loop()) return 0;
    std::vector<COEDGE*> cs;
    face->loop()->coedges(cs);
    int n = 0;
    for (COEDGE* c : cs)
        if (!IsNotCorner(c->start())) ++n;
    return n;
}

const SPAposition* acm_MPS::RetEdgeMidPt(const EDGE* edge) const {
    for (const EdgeMid& e : m_edgeMid)
        if (e.edge == edge) return &e.mid;
    return nullptr;
}

const SPAposition* acm_MPS::RetEdgeSidePt(const EDGE* edge) const {
    for (const EdgeMid& e : m_edgeMid)
        if (e.edge == edge) return &e.side;
    return nullptr;
}

bool acm_MPS::RetRadialCount(const COEDGE* coedge, double& count) const {
    for (const cax_CoedgeMpTable* r : m_records) {
        if (!r || !r->coedge) continue;
        if (r->coedge == coedge) {
            count = r->radialCount;
            return true;
        }
        if (coedge && r->coedge->edge() == coedge->edge()) {
            count = r->partnerRadialCount;
            return true;
        }
    }
    return false;
}

double acm_MPS::RetSideFraction(const COEDGE* coedge) const {
    for (const cax_CoedgeMpTable* r : m_records) {
        if (!r || !r->coedge || !coedge || r->coedge->edge() != coedge->edge()) continue;
        return r->coedge->start() == coedge->start() ? r->sideFraction : 1.0 - r->sideFraction;
    }
    return 0.0;
}

bool acm_MPS::Coincident(const SPAposition& a, const SPAposition& b) { return Dist(a, b) < SPAresabs; }

bool acm_MPS::IsAgainstCurve(const COEDGE* coedge) {
    return (coedge->sense() == REVERSED) != (coedge->edge()->sense() == REVERSED);
}

bool acm_MPS::CoedgeStartParam(const COEDGE* coedge, double& t) {
    double a = 0, b = 0;
    if (!coedge || !CurveRange(coedge->edge(), a, b)) return false;
    t = IsAgainstCurve(coedge) ? b : a;
    return true;
}

bool acm_MPS::CoedgeEndParam(const COEDGE* coedge, double& t) {
    double a = 0, b = 0;
    if (!coedge || !CurveRange(coedge->edge(), a, b)) return false;
    t = IsAgainstCurve(coedge) ? a : b;
    return true;
}

bool acm_MPS::RetSG(const VERTEX* corner, const FACE* face, BODY*& sheet) const {
    for (const Quad& q : m_quads)
        if (q.corner == corner && q.face == face) {
            sheet = q.sheet;
            return true;
        }
    aci_StoreErrorMessage("Cannot find requested SG ");
    return false;
}

WIRE* acm_MPS::WireOf(const BODY* body) {
    if (!body) return nullptr;
    if (body->wire()) return body->wire();
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            if (s->wire()) return s->wire();
    return nullptr;
}

VERTEX* acm_MPS::WireStart(const WIRE* wire) {
    COEDGE* c = ChainFirst(const_cast<WIRE*>(wire));
    return c ? c->start() : nullptr;
}

VERTEX* acm_MPS::WireEnd(const WIRE* wire) {
    COEDGE* c = ChainLast(const_cast<WIRE*>(wire));
    return c ? c->end() : nullptr;
}

COEDGE* acm_MPS::FirstCornerCoedge(const FACE* face) const {
    if (!face || !face->loop()) return nullptr;
    std::vector<COEDGE*> cs;
    face->loop()->coedges(cs);
    for (COEDGE* c : cs)
        if (!IsNotCorner(c->start())) return c;
    return nullptr;
}

bool acm_MPS::AddWire(BODY* body, const char* message) {
    if (static_cast<int>(m_wires.size()) >= kMaxWires) {
        if (message) aci_StoreErrorMessage(message);
        return false;
    }
    m_wires.push_back(body);
    return true;
}

bool acm_MPS::DeleteEntity(void* entity, const char* message) {
    const outcome o = api_del_entity(static_cast<ENTITY*>(entity));
    if (!o.ok()) {
        StoreOutcome(message, o);
        return false;
    }
    return true;
}

COEDGE* acm_MPS::UniteClosedWire(BODY* copies[4], EDGE* firstEdge, const SPAposition& start,
                                  const char* uniteMessage, const char* context) {
    for (int i = 0; i < 3; ++i)
        if (!UniteWires(copies[i], copies[i + 1], uniteMessage)) {
            if (context) aci_StoreErrorMessage(context);
            return nullptr;
        }
    // The union chains the edges in an order of its own.
    COEDGE* c = CoedgeOnEdge(copies[3], firstEdge);
    if (!c || Coincident(c->start_pos(), start)) return c;
    if (!api_reverse_body(copies[3]).ok()) {
        aci_StoreErrorMessage("Error - failed to reverse wire ");
        return nullptr;
    }
    return CoedgeOnEdge(copies[3], firstEdge);
}

bool acm_MPS::BuildResult(BODY*& body) {
    body = nullptr;
    return false;
}

bool acm_MPS::GenerateInBracket(BODY*& body) {
    BODY* result = nullptr;
    bool worked = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        worked = BuildResult(result);
        if (!worked) RaiseFailure();
    });
    if (!worked || bracket.Failed()) {
        m_valid = false;
        return false;
    }
    body = result;
    return true;
}

void acm_MPS::RaiseFailure() {
    m_valid = false;
    aci_RaiseApiError();
}

// --- mid-points ----------------------------------------------------------------------------------
bool acm_MPS::SidePointAtFraction(COEDGE* c, double f, SPAposition& out) const {
    COEDGE* first = c;
    for (int i = 0; IsNotCorner(first->start()); ++i) {
        if (i > kWalkGuard || !first->previous() || (i > 0 && first == c)) return false;
        first = first->previous();
    }
    double total = 0.0;
    COEDGE* x = first;
    for (int i = 0; i < kWalkGuard; ++i) {
        total += CoedgeLength(x);
        x = x->next();
        if (!x || !IsNotCorner(x->start()) || x == first) break;
    }
    double remaining = f * total;
    x = first;
    for (int i = 0; i < kWalkGuard && CoedgeLength(x) < remaining; ++i) {
        remaining -= CoedgeLength(x);
        if (!x->next() || x->next() == first) break;
        x = x->next();
    }
    double a = 0, b = 0;
    if (!CurveRange(x->edge(), a, b)) return false;
    const bool against = IsAgainstCurve(x);
    double t = 0;
    if (remaining < SPAresabs) {
        t = against ? b : a;
    } else {
        const double len = CoedgeLength(x);
        double r = len > 0 ? remaining / len : 0.0;
        if (r > 1.0) r = 1.0;
        if (against) r = 1.0 - r;
        t = (1.0 - r) * a + r * b;
    }
    out = CurveOf(x->edge())->eval_position(t);
    return true;
}

bool acm_MPS::FillEdgeMidPoints() {
    aci_EntryHook();
    for (cax_CoedgeMpTable* r : m_records) {
        if (!r || !r->coedge || !CurveOf(r->coedge->edge())) {
            aci_StoreErrorMessage("Error - mid-point record without an edge curve");
            return false;
        }
        if (r->coedge->loop() && CountCorners(r->coedge->loop()->face()) == 0) {
            aci_StoreErrorMessage("Error - in acm_MPS::FillEdgeMidPoints face loop has no corner");
            return false;
        }
        EdgeMid e{r->coedge->edge(), SPAposition(), SPAposition()};
        e.mid = CurveOf(e.edge)->eval_position(r->parameter);
        if (!SidePointAtFraction(r->coedge, r->sideFraction, e.side)) {
            aci_StoreErrorMessage("Error - cannot place the side point of a mid-point record");
            return false;
        }
        m_edgeMid.push_back(e);
        if (static_cast<int>(m_edgeMid.size()) >= kMaxEdgeMidPoints) {
            aci_StoreErrorMessage("Error - edge array bound exceeded");
            return false;
        }
    }
    return true;
}

bool acm_MPS::ComputeFaceMidPt(FACE* face, SPAposition& centre) {
    aci_EntryHook();
    if (!face || !face->loop() || !face->loop()->start() || !face->geometry()) return false;
    COEDGE* first = face->loop()->start();
    const int n = CountCorners(face);
    if (n == 0) {
        aci_StoreErrorMessage("Error - in acm_MPS::ComputeFaceMidPt face loop has no corner");
        return false;
    }
    if (n == 1 && !IsNotCorner(first->start())) return false;
    const int loopLength = face->loop()->count_coedges();
    auto toMid = [&](COEDGE* c) -> COEDGE* {
        for (int i = 0; c && i <= loopLength; ++i, c = c->next())
            if (HasMidPoint(c->edge())) return c;
        return nullptr;
    };
    SPAposition sum(0, 0, 0);
    double weights = 0.0;
    COEDGE* cur = first;
    for (int i = 0; i < n; ++i) {
        COEDGE* ca = toMid(cur);
        double a = 0, b = 0;
        if (!ca || !RetRadialCount(ca, a)) return false;
        const SPAposition A = *RetEdgeSidePt(ca->edge());
        COEDGE* v = ca;
        for (int j = 0; IsNotCorner(v->end()); ++j) {
            if (j > loopLength) return false;
            v = v->next();
        }
        const SPAposition V = v->end()->position();
        cur = v->next();
        COEDGE* cb = toMid(cur);
        if (!cb || !RetRadialCount(cb, b)) return false;
        const SPAposition B = *RetEdgeSidePt(cb->edge());
        if (a * b == 0.0) {
            aci_StoreErrorMessage("Error - in acm_MPS::ComputeFaceMidPt zero radial count");
            return false;
        }
        const double w = 1.0 / (a * b);
        sum = Sum(sum, Scaled(Diff(Sum(A, B), V), w));
        weights += w;
    }
    if (!(std::fabs(weights) > 0.0) || !std::isfinite(weights)) {
        aci_StoreErrorMessage("Error - in acm_MPS::ComputeFaceMidPt zero weight sum");
        return false;
    }
    const SPAposition estimate = Scaled(sum, 1.0 / weights);
    SPAposition foot;
    face->geometry()->equation().point_perp(estimate, foot);
    centre = foot;
    return true;
}

// --- wires ---------------------------------------------------------------------------------------
bool acm_MPS::MkEdgePieceWire(EDGE* edge, const SPAposition& from, const SPAposition& to, bool freshCurve) {
    aci_EntryHook();
    SPAposition p = from, q = to;
    if (edge->sense() == REVERSED) std::swap(p, q);
    CURVE* crv = nullptr;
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
    if (api_create_point(p, pa).ok() && api_create_point(q, pb).ok()) {
        VERTEX* va = new VERTEX(pa);
        VERTEX* vb = new VERTEX(pb);
        EDGE* e = new EDGE(va, vb, crv, FORWARD, EDGE_cvty_unset);
        va->add_edge(e);
        vb->add_edge(e);
        COEDGE* c = new COEDGE(e, FORWARD);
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
        for (COEDGE* o : cs) {
            if (o == k) break;
            if (o->edge() == e) stored = true;
        }
        if (stored) continue;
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
    const int loopLength = face->loop()->count_coedges();
    // Grows G along whole coedges from c (walking forward or backward) up to the mid-edge and
    // stores it when it holds more than one stored piece.
    auto combine = [&](COEDGE* start, bool backward, const char* boundMessage) -> bool {
        BODY* stored = nullptr;
        BODY* g = nullptr;
        if (!RetNewWire(start->start_pos(), start->end_pos(), stored)) return false;
        if (!CopyBody(stored, g, "Error - api_copy_body in")) return false;
        bool united = false;
        COEDGE* c = backward ? start->previous() : start->next();
        for (int i = 0; !HasMidPoint(c->edge()); ++i) {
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
        if (!Coincident(M, near)) {
            BODY* piece = nullptr;
            if (!RetNewWire(near, M, stored)) return false;
            if (!CopyBody(stored, piece, "Error - api_copy_body in")) return false;
            if (!UniteWires(piece, g, "Error - api_unite_wires in")) return false;
            return AddWire(g, boundMessage);
        }
        if (!united) {
            const outcome o = api_del_entity(g);
            if (!o.ok()) StoreOutcome("failed to delete wire - error:", o);
            return o.ok();
        }
        return AddWire(g, boundMessage);
    };
    COEDGE* s = first;
    for (int guard = 0; guard <= loopLength; ++guard) {
        if (!HasMidPoint(s->edge()) && !combine(s, false, "Error - array bound exceeded")) return false;
        COEDGE* p = s->previous();
        if (!HasMidPoint(p->edge()) &&
            !combine(p, true, "Error - in acm_MPS::MkCombinedEdges array bound exceeded"))
            return false;
        s = s->next();
        for (int i = 0; IsNotCorner(s->start()) && i <= loopLength; ++i) s = s->next();
        if (s == first) return true;
    }
    return true;
}

// --- quadrilaterals ------------------------------------------------------------------------------
bool acm_MPS::BuildQuadFaces(FACE* face, const SPAposition& centre, bool reversed) {
    aci_EntryHook();
    auto step = [&](COEDGE* c) { return reversed ? c->previous() : c->next(); };
    auto back = [&](COEDGE* c) { return reversed ? c->next() : c->previous(); };
    auto cornerEnd = [&](COEDGE* c) { return reversed ? c->end() : c->start(); };
    const int loopLength = face->loop()->count_coedges();
    COEDGE* r = face->loop()->start();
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
            if (c1 == r || i > loopLength) return true;
        }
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
            if (!CopyBody(stored, copies[i], "Error - api_copy_body in")) {
                aci_StoreErrorMessage("acm_MPS::BuildQuadFaces ");
                return false;
            }
        }
        EDGE* cornerEdge = ChainFirst(WireOf(copies[0]))->edge();
        EDGE* radialOut = ChainFirst(WireOf(copies[1]))->edge();
        EDGE* radialIn = ChainFirst(WireOf(copies[2]))->edge();
        // The loop must run from V to M1.
        COEDGE* nc = UniteClosedWire(copies, cornerEdge, v, "Error - api_unite_wires in", "acm_MPS::BuildQuadFaces ");
        if (!nc) return false;
        BODY* closed = copies[3];
        const bool sense = (face->sense() == REVERSED) != reversed;
        if (!CoverClosedWire(closed, face->geometry(), sense)) return false;
        if (!SetQuadBackPointers(nc, k, CoedgeOnEdge(closed, radialOut), CoedgeOnEdge(closed, radialIn), reversed))
            return false;
        m_quads.push_back(Quad{V, face, closed});
        if (static_cast<int>(m_quads.size()) >= kMaxQuads) return false;
        // The next corner in walking direction.
        k = step(k);
        for (int i = 0; IsNotCorner(cornerEnd(k)) && i <= loopLength; ++i) k = step(k);
        if (k == r) return true;
    }
    return true;
}

bool acm_MPS::SetQuadBackPointers(COEDGE* newCorner, COEDGE* k, COEDGE* radialOut, COEDGE* radialIn,
                                  bool reversed) {
    aci_EntryHook();
    if (!newCorner || !k) return false;
    auto record = [](ENTITY* target, const ENTITY* source) -> bool {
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
        if (Coincident(n->end_pos(), srcEnd) && !record(n->end(), reversed ? s->start() : s->end())) return false;
        if (isRadial(n->next())) break;
        n = n->next();
        s = reversed ? s->previous() : s->next();
    }
    // Backward along the half-side arriving at the corner.
    n = newCorner->previous();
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

bool acm_MPS::ShareEdge(COEDGE* k, COEDGE* c) {
    aci_EntryHook();
    // Partners.
    COEDGE* p = k->partner();
    if (!p) {
        k->set_partner(c);
        c->set_partner(k);
    } else if (p->partner() == k) {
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
    const bool same = Coincident(c->start_pos(), E->start_pos());
    VERTEX* toStart = same ? E->start() : E->end();
    VERTEX* toEnd = same ? E->end() : E->start();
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
