/*
 * Keeps the links of a triangulation edge: its two ends, its place in the ring of edges around
 * each end, and the triangles beside it. Each ring is stored in the edges themselves, so every
 * walk or change names the point whose ring is meant, and that point selects the origin or the
 * destination pair of pointers. New edges enter a ring through radial_attach, and the destructor
 * closes the gap again. The queries at the end classify an edge by its triangles or by the
 * boundary elements under its ends.
 */
#include "dtr/impl/dtr_DelEdge.h"

#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
const char kSource[] = "dtr/impl/dtr_DelEdge";
// Does not return, which lets the lookups below end in a call to it without a return value. The
// caller passes its own __LINE__ so that the message points at the check that failed.
[[noreturn]] void Fail(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }

bool ReadsOutsideOrUnknown(const dtr_DelTri* t) {
    const dtr_TriType type = t->type();
    return type == dtr_OUTSIDE_TYPE || type == dtr_UNKNOWN_TYPE;
}
}  // namespace

dtr_DelEdge::dtr_DelEdge() = default;

dtr_DelEdge::dtr_DelEdge(dtr_DelPoint* origin, dtr_DelPoint* destination) {
    if (!origin || !destination) Fail("dtr_DelEdge: NULL dtr_DelPoint passed to dtr_DelEdge constructor ", __LINE__);
    m_Origin = origin;
    m_Dest = destination;
    // An end that already has an entry edge keeps it, and this edge is not linked into that end's
    // ring here; radial_attach does that.
    if (!origin->GetDelEdge()) origin->SetDelEdge(this);
    if (!destination->GetDelEdge()) destination->SetDelEdge(this);
}

dtr_DelEdge::dtr_DelEdge(dtr_DelEdge* originRef, dtr_DelPoint* origin, dtr_DelEdge* destRef,
                         dtr_DelPoint* destination, bool reversed) {
    if (!originRef || !origin || !destRef || !destination)
        Fail("dtr_DelEdge*** NULL argument passed to constructor", __LINE__);
    m_Origin = origin;
    m_Dest = destination;
    if (!reversed) {
        originRef->radial_attach(this);
        // radial_attach only inserts after an edge, so going in before destRef means attaching to
        // its predecessor. With P before destRef around the destination, the ring becomes P, this,
        // destRef.
        destRef->prev_around_pt(destination)->radial_attach(this);
    } else {
        destRef->radial_attach(this);
        originRef->prev_around_pt(origin)->radial_attach(this);
    }
}

dtr_DelEdge::dtr_DelEdge(const dtr_DelEdge& o)
    : m_Origin(o.m_Origin), m_Dest(o.m_Dest), m_NextDest(o.m_NextDest), m_NextOrig(o.m_NextOrig),
      m_PrevDest(o.m_PrevDest), m_PrevOrig(o.m_PrevOrig) {}

dtr_DelEdge::~dtr_DelEdge() {
    // Never throws: the ring pointers are read directly.
    for (dtr_DelPoint* p : {m_Origin, m_Dest}) {
        // A point must not keep a dying edge as its entry into the ring. The next edge takes over,
        // or null when this edge was alone and its next pointer leads back to itself.
        if (p && p->GetDelEdge() == this) {
            dtr_DelEdge* next = (p == m_Origin) ? m_NextOrig : m_NextDest;
            p->SetDelEdge(next == this ? nullptr : next);
        }
    }
    if (m_Origin) {
        // Joins the two neighbours to each other. In a ring of this edge and B, B is both next and
        // previous, so both of its pointers end up on B itself and it rings alone.
        if (m_NextOrig != this) m_NextOrig->LinkPrev(m_Origin, m_PrevOrig);
        if (m_PrevOrig != this) m_PrevOrig->LinkNext(m_Origin, m_NextOrig);
    }
    // When both ends are the same point, LinkNext and LinkPrev use only the origin pair, so the
    // destination pair has nothing to unlink.
    if (m_Dest && m_Dest != m_Origin) {
        if (m_NextDest != this) m_NextDest->LinkPrev(m_Dest, m_PrevDest);
        if (m_PrevDest != this) m_PrevDest->LinkNext(m_Dest, m_NextDest);
    }
}

// The origin is tested first, and a point that is neither end is ignored without notice; the
// public setters check for that before calling.
void dtr_DelEdge::LinkNext(const dtr_DelPoint* p, dtr_DelEdge* e) noexcept {
    if (p == m_Origin) m_NextOrig = e;
    else if (p == m_Dest) m_NextDest = e;
}

void dtr_DelEdge::LinkPrev(const dtr_DelPoint* p, dtr_DelEdge* e) noexcept {
    if (p == m_Origin) m_PrevOrig = e;
    else if (p == m_Dest) m_PrevDest = e;
}

// Changes the end pointer only. Ring pointers and the entry edges of the old and new point stay as
// they are, so the caller must relink them.
void dtr_DelEdge::set_origin(dtr_DelPoint* p) {
    if (!p) Fail("dtr_DelEdge: Null dtr_DelPoint detected", __LINE__);
    m_Origin = p;
}

void dtr_DelEdge::set_dest(dtr_DelPoint* p) {
    if (!p) Fail("dtr_DelEdge: Null dtr_DelPoint detected", __LINE__);
    m_Dest = p;
}

dtr_DelPoint* dtr_DelEdge::other_end(const dtr_DelPoint* p) const {
    if (!p) Fail("dtr_DelEdge: Null dtr_DelPoint detected", __LINE__);
    if (p == m_Origin) return m_Dest;
    if (p == m_Dest) return m_Origin;
    Fail("dtr_DelEdge: data corruption detected", __LINE__);
}

dtr_DelEdge* dtr_DelEdge::next_around_pt(const dtr_DelPoint* p) const {
    if (!p) Fail("dtr_DelEdge: NULL argument detected", __LINE__);
    if (p == m_Origin) return m_NextOrig;
    if (p == m_Dest) return m_NextDest;
    Fail("dtr_DelEdge: corrrupted data detected - dtr_DelEdge, dtr_DelPoint mismatch", __LINE__);
}

dtr_DelEdge* dtr_DelEdge::prev_around_pt(const dtr_DelPoint* p) const {
    if (!p) Fail("dtr_DelEdge: NULL argument detected", __LINE__);
    if (p == m_Origin) return m_PrevOrig;
    if (p == m_Dest) return m_PrevDest;
    Fail("dtr_DelEdge: corrrupted data detected - dtr_DelEdge, dtr_DelPoint mismatch", __LINE__);
}

// Sets one direction only. To keep the ring consistent the caller must also set the previous
// pointer of e around the same point.
void dtr_DelEdge::set_next_around_pt(const dtr_DelPoint* p, dtr_DelEdge* e) {
    if (!p || !e) Fail("dtr_DelEdge: NULL pointer passed as argument", __LINE__);
    if (p != m_Origin && p != m_Dest) Fail("dtr_DelEdge: corrrupted data detected", __LINE__);
    LinkNext(p, e);
}

void dtr_DelEdge::set_prev_around_pt(const dtr_DelPoint* p, dtr_DelEdge* e) {
    if (!p || !e) Fail("dtr_DelEdge: NULL argument detected", __LINE__);
    if (p != m_Origin && p != m_Dest) Fail("dtr_DelEdge: corrupted data detected", __LINE__);
    LinkPrev(p, e);
}

// Finds the shared point by testing the origin of e first, then its destination, and changes the
// ring of that point alone. An edge that joins two rings therefore needs one call for each.
void dtr_DelEdge::radial_attach(dtr_DelEdge* e) {
    if (!e) Fail("dtr_DelEdge*** Null dtr_DelEdge detected", __LINE__);
    const dtr_DelPoint* p = nullptr;
    if (e->m_Origin && (e->m_Origin == m_Origin || e->m_Origin == m_Dest)) p = e->m_Origin;
    else if (e->m_Dest && (e->m_Dest == m_Origin || e->m_Dest == m_Dest)) p = e->m_Dest;
    else Fail("dtr_DelEdge*** Data corruption detected in radial_attach", __LINE__);
    // The old successor must be read before LinkNext overwrites it. With the ring A, B and a call
    // on A, n is B and the ring becomes A, e, B. If A was alone, n is A itself and the same four
    // links give the ring A, e.
    dtr_DelEdge* n = next_around_pt(p);
    LinkNext(p, e);
    n->LinkPrev(p, e);
    e->LinkNext(p, n);
    e->LinkPrev(p, this);
}

dtr_DelTri* dtr_DelEdge::AdjTri(int i) const {
    if (i < 0 || i > 1) Fail("dtr_DelEdge*** Array bound exceeded", __LINE__);
    return m_Tri[i];
}

// A null triangle is accepted and empties the slot, which attach_adj_tri can then fill again.
void dtr_DelEdge::set_adj_tri(int i, dtr_DelTri* t) {
    if (i < 0 || i > 1) Fail("dtr_DelEdge*** Array bound exceeded", __LINE__);
    m_Tri[i] = t;
}

void dtr_DelEdge::attach_adj_tri(dtr_DelTri* t) {
    if (!m_Tri[0]) m_Tri[0] = t;
    else if (!m_Tri[1]) m_Tri[1] = t;
    else Fail("dtr_DelEdge: data corruption detected", __LINE__);
}

bool dtr_DelEdge::DInternal() const {
    for (const dtr_DelTri* t : m_Tri)
        if (t && ReadsOutsideOrUnknown(t)) return false;
    return true;
}

bool dtr_DelEdge::IsDomainEdge() const {
    for (const dtr_DelTri* t : m_Tri)
        if (t && !ReadsOutsideOrUnknown(t)) return true;
    return false;
}

namespace {
// The owner is an untyped pointer, so this cast holds only for a point of type dtr_DPOnEdge; the
// callers test the type first.
const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) { return static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()); }
bool Ends(const gml_CoedgeGI* c, const void* v) {
    return c && v &&
           (static_cast<const void*>(c->StartVertex()) == v || static_cast<const void*>(c->EndVertex()) == v);
}
}  // namespace

// Vertices are compared by address. Two points on coedges V1-V2 and V2-V3 touch through V2, and
// two points on the same coedge touch as well, since it shares its vertices with itself. Any other
// pair of types, two vertices included, answers false.
bool dtr_DelEdge::BdyElementsTouch() const {
    if (!m_Origin || !m_Dest) return false;
    const dtr_DPType a = m_Origin->BdyElementType();
    const dtr_DPType b = m_Dest->BdyElementType();
    if (a == dtr_DPOnVertex && b == dtr_DPOnEdge) return Ends(CoedgeOf(m_Dest), m_Origin->BdyElementOwner());
    if (a == dtr_DPOnEdge && b == dtr_DPOnVertex) return Ends(CoedgeOf(m_Origin), m_Dest->BdyElementOwner());
    if (a == dtr_DPOnEdge && b == dtr_DPOnEdge) {
        const gml_CoedgeGI* c1 = CoedgeOf(m_Origin);
        const gml_CoedgeGI* c2 = CoedgeOf(m_Dest);
        if (!c1 || !c2) return false;
        return Ends(c2, c1->StartVertex()) || Ends(c2, c1->EndVertex());
    }
    return false;
}
