/*
 * Holds the tables and geometry that mid-point subdivision builds on: lookups over records,
 * corners, quads and wires, plus the edge and face points the new edges start from.
 * FillEdgeMidPoints must run first, because it turns the records into the points that
 * ComputeFaceMidPt and the lookups RetEdgeMidPt and RetEdgeSidePt read. GenerateInBracket runs a
 * driver's BuildResult inside a kernel bracket and hands out a body only when both succeed.
 * m_valid records the result, and the destructor uses it to decide who cleans up the stored wires.
 * Positions along a side are measured by length in coedge direction, then converted to curve
 * parameters.
 */
#include "acm/impl/acm_MPS.h"

#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_MPSInternal.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

using namespace acm_mps;

namespace {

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
    // A reversed edge runs its curve backwards, so its parameters are the curve's negated. An edge
    // range of [-5, -2] gives a = 2 and b = 5, which keeps a below b.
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

COEDGE* ChainLast(WIRE* w) {
    COEDGE* c = ChainFirst(w);
    for (int i = 0; c && i < kWalkGuard; ++i) {
        // A chain ends at a coedge linked to itself, at a null link, or where a closed ring comes
        // back to ChainFirst.
        if (c->next() == c || !c->next() || c->next() == ChainFirst(w)) break;
        c = c->next();
    }
    return c;
}

}  // namespace

namespace acm_mps {

// Walks back to the head of an open wire. In a closed ring the walk stops just before it returns
// to the wire's own coedge: with w0, w1, w2, w3 and the wire pointing at w0, the first is w1 and
// ChainLast gives w0. The two therefore still agree on one full turn.
COEDGE* ChainFirst(WIRE* w) {
    COEDGE* c = w ? w->coedge() : nullptr;
    for (int i = 0; c && i < kWalkGuard; ++i) {
        if (c->previous() == c || !c->previous() || c->previous() == w->coedge()) break;
        c = c->previous();
    }
    return c;
}

void StoreOutcome(const char* message, const outcome& o) {
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(o.error_number());
}

bool CopyBody(BODY* in, BODY*& out, const char* message) {
    out = nullptr;
    const outcome o = api_copy_body(in, out);
    // A success without a body counts as a failure, so a caller that gets true can use out
    // unchecked.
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

// Finds a coedge by its edge rather than by position in the chain, since uniting wires may reorder
// them. Null when the body has no wire or the wire does not use the edge.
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

}  // namespace acm_mps

// ---------------------------------------------------------------------------------------------
acm_MPS::acm_MPS(cax_CoedgeMpTable** records, int recordCount, VERTEX** corners, int cornerCount) {
    aci_DirectAccess access;
    // Keeps the pointers only: records and vertices stay the caller's and must outlive the object.
    // Null records are accepted here and skipped by the lookups.
    for (int i = 0; records && i < recordCount; ++i) m_records.push_back(records[i]);
    for (int i = 0; corners && i < cornerCount; ++i) m_corners.push_back(corners[i]);
    m_valid = true;
}

acm_MPS::~acm_MPS() {
    aci_DirectAccess access;
    // A failed run leaves its wires to the kernel's undo of the driver's bracket.
    if (m_valid) {
        for (BODY* b : m_wires) {
            // A stored body may already have been deleted elsewhere in the run, and deleting it
            // again must be avoided.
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
    // Counting coedge starts means a corner the loop passes twice counts twice, which matches the
    // one quadrilateral per corner passage that ComputeFaceMidPt weighs.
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

// The record's own coedge gets radialCount and any other coedge on the same edge gets
// partnerRadialCount, so the two sides of an edge can differ. On false, count is left as it was.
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
        // The fraction is stored in the direction of the record's coedge. A coedge starting at the
        // other end sees the complement: 0.3 becomes 0.7.
        return r->coedge->start() == coedge->start() ? r->sideFraction : 1.0 - r->sideFraction;
    }
    return 0.0;
}

bool acm_MPS::Coincident(const SPAposition& a, const SPAposition& b) { return Dist(a, b) < SPAresabs; }

// Coedge and edge can each be reversed, and two reversals cancel out, so the coedge runs against
// the curve only when exactly one of them is set.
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
    // Searches every shell of every lump and takes the first wire met, because a wire body may
    // hold its wire below a lump instead of directly.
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
    // A refused body does not enter the store, so the destructor will not delete it.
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
    // After the reversal the coedge is looked up again, since the one found before may no longer
    // be the right one.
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
    // A kernel error raised inside BuildResult skips RaiseFailure, and the bracket can also fail
    // after the work succeeded. Both cases are caught here, and m_valid is cleared so that the
    // destructor leaves the undone wires alone.
    if (!worked || bracket.Failed()) {
        m_valid = false;
        return false;
    }
    body = result;
    return true;
}

void acm_MPS::RaiseFailure() {
    // Must come before the raise, which does not return.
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
        // The side ends at the next corner, or on returning to first when the loop has a single
        // corner.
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
        // r is measured along the coedge, while a and b follow the curve. A quarter of the way
        // along a coedge running against the curve is therefore r = 0.75. Interpolation is linear
        // in the parameter, so the point is at the exact length only where the curve's speed is
        // constant.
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
        // The record's parameter goes to the curve unchanged, so it must be the curve's own
        // parameter and not that of a reversed edge.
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

// For each corner V with side points A and B on its two sides, takes the fourth parallelogram
// point A + B - V with weight 1/(a*b), where a and b are the radial counts. Corner (0,0) with A
// (2,0) and B (0,2) gives (2,2); counts 2 and 4 weigh it 1/8. The mean is then dropped
// perpendicularly onto the surface. Needs the table from FillEdgeMidPoints, as the side points are
// dereferenced unchecked.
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
        // The next round starts on the side just entered, so this corner's B becomes the next
        // corner's A and n rounds cover n successive corners.
        cur = v->next();
        COEDGE* cb = toMid(cur);
        if (!cb || !RetRadialCount(cb, b)) return false;
        const SPAposition B = *RetEdgeSidePt(cb->edge());
        // Tested before the division, as a zero count would make the weight infinite.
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
