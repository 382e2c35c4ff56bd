/*
 * Keeps the advancing fronts of the quad mesher: rings of directed edges, tied to the triangles
 * beside them by slots in the element records. An edge runs from its own node to the node of its
 * Prev, so links give the geometry, and cached lengths and angles hold only while links stand.
 * AddEdge builds an open chain, Close makes it a ring, and Advance then selects a base edge, tries
 * the special cases and falls back to a quad. UpdateAfterQuad rewires the ring, splitting or
 * merging fronts where the quad touches one. Links, slots and m_Count must change together, since
 * the walks rely on them.
 */
#include "tri/impl/tri_QMorphFront.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_QMorphMesher.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Degrees per radian, for the debug output; the angles themselves are kept in radians.
constexpr double kDeg = 180.0 / 3.14159265;
}  // namespace

// --- element records

tri_QMorphElemInfo::~tri_QMorphElemInfo() = default;

// Null stands for a boundary side as well as for a record without a mesh. The cast is unchecked,
// so the mesh must hold records of this type for its elements.
tri_QMorphElemInfo* tri_QMorphElemInfo::NeighbourInfo(int side) const {
    const int adj = AdjElem(side);
    if (adj < 0 || !m_Mesh) return nullptr;
    return static_cast<tri_QMorphElemInfo*>(m_Mesh->ElemInfo(adj));
}

// Finds the neighbour's side that leads back here before writing anything, so both records change
// or neither does. Each keeps its own local number for the shared side: it may be 2 here and 0
// there.
bool tri_QMorphElemInfo::Pair(int side) {
    if (Paired()) return false;
    tri_QMorphElemInfo* other = NeighbourInfo(side);
    // A neighbour already in a quad cannot take a second partner.
    if (!other || other->Paired()) return false;
    for (int j = 0; j < 3; ++j) {
        if (other->NeighbourInfo(j) != this) continue;
        m_PartnerSide = side;
        other->m_PartnerSide = j;
        return true;
    }
    return false;
}

// Both records are reset together, and on failure both keep what they had.
bool tri_QMorphElemInfo::Unpair() {
    if (m_PartnerSide < 0) return false;
    tri_QMorphElemInfo* other = NeighbourInfo(m_PartnerSide);
    if (!other || other->m_PartnerSide < 0) return false;
    m_PartnerSide = -1;
    other->m_PartnerSide = -1;
    return true;
}

void tri_QMorphElemInfo::DebugPrint() const {
    pnt_debugPrint << static_cast<const void*>(this) << ": Adj = ";
    for (int k = 0; k < 3; ++k)
        pnt_debugPrint << AdjElem(k) << "\t (" << static_cast<const void*>(NeighbourInfo(k)) << "); ";
    pnt_debugPrint << std::endl;
}

// --- front edges

void tri_QMorphFrontEdge::SetNext(tri_QMorphFrontEdge* edge) {
    // A null edge is ignored, so a link can be replaced here but not cut. The angle lies at m_Node
    // between this edge and Next, so it goes stale, while the length does not depend on Next.
    if (!edge) return;
    m_Next = edge;
    m_Angle = -1.0;
    m_Flags = 0;
}

// Prev supplies the end node, so a new Prev changes the direction and the length of this edge, and
// with them the angle.
void tri_QMorphFrontEdge::SetPrev(tri_QMorphFrontEdge* edge) {
    if (!edge) return;
    m_Prev = edge;
    m_Angle = -1.0;
    m_Length = -1.0;
    m_Flags = 0;
}

void tri_QMorphFrontEdge::SetNode(int node) {
    if (node < 0) return;
    m_Node = node;
    m_Angle = -1.0;
    m_Length = -1.0;
    // Prev's angle lies at the far end of this edge and is measured against it, so it turns when
    // this node changes.
    if (m_Prev) m_Prev->m_Angle = -1.0;
    m_Flags = 0;
}

bool tri_QMorphFrontEdge::Nodes(int& start, int& end) const {
    if (m_Node < 0 || !m_Prev) return false;
    start = m_Node;
    end = m_Prev->m_Node;
    return end >= 0;
}

int tri_QMorphFrontEdge::FrontElement(int& side) const {
    side = -1;
    int a, b;
    if (!Nodes(a, b)) return -1;
    int e = -1, ia = -1;
    if (!m_Mesher->QMesh()->ElementContainingTwoNodes(a, b, e, ia)) return -1;
    side = ia;
    return e;
}

int tri_QMorphFrontEdge::FrontAndBackElements(int& side, int& back, int& backSide) const {
    side = back = backSide = -1;
    int a, b;
    if (!Nodes(a, b)) return -1;
    const tri_QMorphMesh* mesh = m_Mesher->QMesh();
    int e = -1, ia = -1, ib = -1;
    if (!mesh->ElementContainingTwoNodes(a, b, e, ia, ib)) return -1;
    int front;
    // The lookup may give the triangle on either side. Sides run from local node i to i + 1, so a
    // triangle with a at 1 and b at 2 holds the edge in its own direction and is the front. With a
    // at 2 and b at 1 it is the back, and the front is its neighbour.
    if (ib == (ia + 1) % 3) {
        front = e;
        side = ia;
        const int adj = mesh->AdjElem(e, ia);
        if (adj >= 0) {
            back = adj;
            backSide = mesh->NodeIndexInElem(b, adj);
        }
    } else {
        back = e;
        backSide = ib;
        const int adj = mesh->AdjElem(e, ib);
        front = adj >= 0 ? adj : -1;
        if (front >= 0) side = mesh->NodeIndexInElem(a, front);
    }
    // A segment cuts the edge off from the triangle behind it, so Register leaves that triangle's
    // slot alone.
    if (mesh->Segment(a, b)) back = backSide = -1;
    return front;
}

// The triangles are looked up from the present nodes, so an edge must be taken off before its node
// or its Prev changes; otherwise the old slots keep pointing to it.
bool tri_QMorphFrontEdge::Register(bool on) {
    int side, back, backSide;
    const int front = FrontAndBackElements(side, back, backSide);
    if (front < 0) return false;
    const tri_QMorphMesh* mesh = m_Mesher->QMesh();
    tri_QMorphElemInfo* info = mesh->QElemInfo(front);
    if (!info) return false;
    info->SetFrontEdge(side, on ? this : nullptr);
    if (back >= 0) {
        tri_QMorphElemInfo* backInfo = mesh->QElemInfo(back);
        // The slot at the back may belong to another edge, which is then neither overwritten nor
        // cleared.
        if (backInfo && (!backInfo->FrontEdge(backSide) || backInfo->FrontEdge(backSide) == this))
            backInfo->SetFrontEdge(backSide, on ? this : nullptr);
    }
    return true;
}

// A negative m_Length means not known yet; SetPrev and SetNode set it back to that.
double tri_QMorphFrontEdge::Length() {
    if (m_Length >= 0.0) return m_Length;
    int a = -1, b = -1;
    m_Mesher->QMorphAssert(Nodes(a, b));
    m_Length = m_Mesher->NodeCoord(a).GetDistance(m_Mesher->NodeCoord(b));
    return m_Length;
}

// Adds up the triangle angles round m_Node, from the front triangle across each side ending at the
// node, until a side holds a front edge. That edge must be Next, so the neighbours' slots have to
// agree with the links before an angle is asked for.
double tri_QMorphFrontEdge::Angle() {
    if (m_Angle >= 0.0) return m_Angle;
    int side;
    const int first = FrontElement(side);
    m_Mesher->QMorphAssert(first >= 0);
    const tri_QMorphMesh* mesh = m_Mesher->QMesh();
    const btr_Mesh* tri = mesh->Mesh();
    double sum = 0.0;
    int cur = first;
    const tri_QMorphFrontEdge* slot = nullptr;
    for (int steps = 0;; ++steps) {
        m_Mesher->QMorphAssert(steps <= tri->ElementArrayLength());
        const int i = mesh->NodeIndexInElem(m_Node, cur);
        sum += tri->ElementAngle(cur, i);
        const int s = (i + 2) % 3;
        slot = mesh->QElemInfo(cur)->FrontEdge(s);
        const int nb = mesh->AdjElem(cur, s);
        if (slot || nb < 0 || nb == first) break;
        cur = nb;
    }
    m_Mesher->QMorphAssert(slot == m_Next);
    m_Angle = sum;
    return m_Angle;
}

// The length used for ranking: a shorter neighbour of a higher layer pulls it down, the more so
// the sharper the corner between them. From 135 degrees (2.3562) on, the neighbour has no effect.
// The result is never above the edge's own length.
double tri_QMorphFrontEdge::BlendedLength() {
    const double own = Length();
    double r[2] = {own, own};
    tri_QMorphFrontEdge* nbr[2] = {m_Next, m_Prev};
    for (int k = 0; k < 2; ++k) {
        tri_QMorphFrontEdge* n = nbr[k];
        if (!n || n->m_Layer <= m_Layer) continue;
        const double theta = k == 0 ? Angle() : m_Prev->Angle();
        const double ln = n->Length();
        if (!(ln < own) || theta >= 2.3562) continue;
        // The weights meet at 1 and 1 at 45 degrees (0.7854). Below that the own weight falls to 0
        // with the angle; above it the neighbour's falls to 0 at 135 degrees. At 90 degrees, own
        // length 2 and neighbour 1 give (2 + 0.5) / 1.5 = 1.67.
        double wOwn, wN;
        if (theta < 0.7854) {
            wOwn = theta * 1.2732;
            wN = 1.0;
        } else {
            wOwn = 1.0;
            wN = 1.5 - theta * 0.6366;
        }
        r[k] = (wOwn * own + wN * ln) / (wOwn + wN);
    }
    return std::min(r[0], r[1]);
}

bool tri_QMorphFrontEdge::LongEnough() {
    if (Seamed() || !m_Prev) return false;
    const double mean = tri_MeshRefiner::MeanSize(m_Mesher->ElemSize(m_Node), m_Mesher->ElemSize(m_Prev->m_Node));
    // With a mean size of 3.0 the edge must be at least 0.999 long.
    return Length() >= 0.333 * mean;
}

// Whether this edge should be advanced before b. The lower layer wins outright; within a layer the
// smaller of the two end angles is weighed against the blended length, small and short going
// first. ta and tl are the relative differences below which angles or lengths count as equal.
bool tri_QMorphFrontEdge::Precedes(tri_QMorphFrontEdge* b, double ta, double tl) {
    if (m_Layer < b->m_Layer) return true;
    if (m_Layer > b->m_Layer) return false;
    const double aA = std::min(Angle(), m_Prev->Angle());
    const double aB = std::min(b->Angle(), b->m_Prev->Angle());
    const double lA = BlendedLength();
    const double lB = b->BlendedLength();
    if (aA == 0.0 || lA == 0.0) return true;
    if (aB == 0.0 || lB == 0.0) return false;
    const bool anglesAlike = ta * aA > std::fabs(aA - aB);
    const bool lengthsAlike = tl * lA > std::fabs(lA - lB);
    // A tie is no precedence, so SelectEdge keeps the edge it met first.
    if (anglesAlike && lengthsAlike) return false;
    if (anglesAlike) return lA < lB;
    if (lengthsAlike) return aA < aB;
    if (aA < aB && lA < lB) return true;
    if (aA >= aB && lA > lB) return false;
    // Angle and length disagree here, and the angle counts 2.5 times as much. With half the angle
    // (ra 0.5) and twice the length (rl 0.5), 0.5 < 1.25 and this edge wins; at six times the
    // length, 2.5 * 0.167 = 0.42 and it loses.
    const double ra = aA / aB, rl = lB / lA;
    return ra < 1.0 ? ra < 2.5 * rl : 2.5 * ra < rl;
}

void tri_QMorphFrontEdge::Dump() {
    // The cached values are set aside so that Angle and Length compute afresh and stale ones show
    // up in the comparison. They are put back afterwards, so that dumping leaves the front as it
    // was.
    const double keptAngle = m_Angle, keptLength = m_Length;
    m_Angle = m_Length = -1.0;
    const bool linked = m_Prev && m_Node >= 0;
    int side;
    const bool hasFront = linked && FrontElement(side) >= 0;
    const double angle = hasFront ? Angle() : -1.0;
    const double length = linked ? Length() : -1.0;
    pnt_debugPrint << "Front: node=" << m_Node << ";\t layer=" << m_Layer << ";\t len=" << length
                   << ";\t angle=" << angle * kDeg << ";\t failed=" << (Failed() ? "T" : "F") << std::endl;
    if (!m_Next) pnt_debugPrint << " -- Warning: Next == NULL" << std::endl;
    if (!m_Prev) pnt_debugPrint << " -- Warning: Prev == NULL" << std::endl;
    if (m_Next && m_Next->m_Prev != this) pnt_debugPrint << " -- Warning: Prev is wrong!" << std::endl;
    if (keptAngle >= 0.0 && std::fabs(keptAngle - angle) > 0.0001)
        pnt_debugPrint << " -- Warning: Angle was stored as " << keptAngle * kDeg << std::endl;
    if (keptLength >= 0.0 && std::fabs(keptLength - length) > 0.0001)
        pnt_debugPrint << " -- Warning: Length was stored as " << keptLength << std::endl;
    m_Angle = keptAngle;
    m_Length = keptLength;
    int back, backSide;
    const int front = FrontAndBackElements(side, back, backSide);
    const tri_QMorphMesh* mesh = m_Mesher->QMesh();
    if (front < 0) {
        pnt_debugPrint << " -- Error: No front element found!" << std::endl;
    } else if (mesh->QElemInfo(front)->FrontEdge(side) != this) {
        pnt_debugPrint << " -- Error: Elem Info on front element is wrong!" << std::endl;
    }
    if (back >= 0 && mesh->QElemInfo(back)->FrontEdge(backSide) != this)
        pnt_debugPrint << " -- Error: Elem Info on back element is wrong!" << std::endl;
}

// --- fronts

tri_QMorphFront::~tri_QMorphFront() { FreeEdges(); }

tri_QMorphMesh* tri_QMorphFront::Mesh() const { return m_Mesher->QMesh(); }

tri_QMorphFrontEdge* tri_QMorphFront::NewEdge() { return new tri_QMorphFrontEdge(m_Mesher, m_Id); }

// Clears the pointers that would dangle. Advance relies on m_Watch becoming null to learn that its
// base edge is gone. Unlinking, the element slots and m_Count are left to the caller.
void tri_QMorphFront::FreeEdge(tri_QMorphFrontEdge* edge) {
    if (!edge) return;
    if (m_Selected == edge) m_Selected = nullptr;
    if (m_Watch == edge) m_Watch = nullptr;
    delete edge;
}

// Sides must come in order along the ring, each starting where the last one ended, because the new
// edge becomes the Prev of the last and so gives it its end node. A side whose slot is taken is
// refused.
bool tri_QMorphFront::AddEdge(int elem, int side) {
    tri_QMorphElemInfo* info = Mesh()->QElemInfo(elem);
    if (!info || side < 0 || side > 2 || info->FrontEdge(side)) return false;
    tri_QMorphFrontEdge* edge = NewEdge();
    edge->SetNode(m_Mesher->ElemNode(elem, side));
    if (m_Current) {
        m_Current->SetPrev(edge);
        edge->SetNext(m_Current);
    }
    info->SetFrontEdge(side, edge);
    ++m_Count;
    m_Current = edge;
    return true;
}

// Links the two ends of the chain and registers each edge, which also fills the slots at the back
// that AddEdge does not set. The newest edge has no end node until it gets its Prev, so it is
// registered last. The walk covers all but the two end edges, hence n + 2; a ring of three gives n
// = 1.
bool tri_QMorphFront::Close() {
    if (!m_Current || m_Current->Prev() || !m_Current->Next()) return false;
    tri_QMorphFrontEdge* newest = m_Current;
    tri_QMorphFrontEdge* oldest = newest->Next();
    int n = 0;
    while (oldest->Next()) {
        m_Mesher->QMorphAssert(n <= m_Count);
        oldest->Register(true);
        ++n;
        oldest = oldest->Next();
    }
    oldest->SetNext(newest);
    newest->SetPrev(oldest);
    oldest->Register(true);
    newest->Register(true);
    m_Current = oldest;
    m_Mesher->QMorphAssert(n + 2 == m_Count);
    m_Mode = -1;
    return true;
}

// The choice is kept in m_Selected, so asking again before Advance gives the same edge. When all
// edges have failed the front is exhausted and returns null until ClearFailures.
tri_QMorphFrontEdge* tri_QMorphFront::SelectEdge() {
    if (m_Exhausted) return nullptr;
    if (m_Selected) return m_Selected;
    if (m_Count < 1 || !m_Current) return nullptr;
    int skipped = 0;
    while (skipped < m_Count && m_Current->Failed()) {
        m_Current = m_Current->Prev();
        ++skipped;
    }
    if (skipped == m_Count) {
        m_Exhausted = true;
        return nullptr;
    }
    tri_QMorphFrontEdge* best = m_Current;
    tri_QMorphFrontEdge* e = m_Current->Prev();
    for (int k = 0; k < m_Count - skipped - 1; ++k, e = e->Prev()) {
        // Mode 0 follows a successful Advance, which has cleared the failures, so the flags are
        // not tested. In the other modes a failed edge must not be picked again.
        if (m_Mode != 0) {
            if (!e->Failed() && e->Precedes(best, tri_QMorphFrontEdge::kTightAngle, tri_QMorphFrontEdge::kTightLength))
                best = e;
        } else if (e->Precedes(best, tri_QMorphFrontEdge::kLooseAngle, tri_QMorphFrontEdge::kLooseLength)) {
            best = e;
        }
    }
    m_Selected = m_Current = best;
    return best;
}

bool tri_QMorphFront::Advance() {
    // Three edges round a single triangle leave nothing to fill, so the front just dissolves.
    // Three edges round a larger region go on as usual.
    if (m_Count == 3 && CloseTriangle()) return true;
    tri_QMorphFrontEdge* p = m_Selected ? m_Selected : SelectEdge();
    if (!p) return false;
    m_Selected = nullptr;
    // On layer 0 the base may move to the neighbour across its sharper corner when that one is
    // clearly shorter and the other corner is wide. With length 1.0, corners of 1.5 and 2.6 and a
    // neighbour 0.6 long, 0.7 > 0.6 holds and the length test passes.
    if (p->Layer() == 0) {
        const double a0 = p->Angle(), a1 = p->Prev()->Angle();
        tri_QMorphFrontEdge* q;
        double c, d;
        if (a1 < a0) {
            q = p->Prev();
            c = a1;
            d = a0;
        } else {
            q = p->Next();
            c = a0;
            d = a1;
        }
        if (!q->Failed() && q->Layer() - p->Layer() <= 1 && 0.7 * p->Length() > q->Length() && c < 2.0 && d > 2.4 &&
            q->Prev()->Angle() >= c)
            p = q;
    }
    // A failed quad formation may use the edge up; the watch tells whether it still exists.
    m_Watch = p;
    bool done = TrySpecialCase(p);
    if (!done) done = FormQuad(p);
    tri_QMorphFrontEdge* still = m_Watch;
    m_Watch = nullptr;
    if (!done) {
        // Mode 1 makes SelectEdge skip failed edges and ClearFailures reset them later. The raised
        // layer also puts this edge behind the others of its old layer, since Precedes compares
        // layers first.
        m_Mode = 1;
        if (still) {
            still->SetFailed(true);
            still->SetLayer(still->Layer() + 1);
        }
        return false;
    }
    ClearFailures();
    m_Mode = 0;
    return true;
}

// Handles corners unfit for a plain quad, at whichever end of p is sharper unless the edge there
// has failed. False sends Advance on to FormQuad.
bool tri_QMorphFront::TrySpecialCase(tri_QMorphFrontEdge* p) {
    double a = p->Angle();
    if (p->Prev()->Angle() < a && !p->Prev()->Failed()) {
        p = p->Prev();
        a = p->Angle();
    }
    const int desperation = m_Mesher->DesperationLevel();
    // Above 120 degrees nothing special is tried until the mesher's desperation level rises.
    if (a > 2.0943951023931953 && desperation == 0) return false;
    if (m_Mesher->TrianglesAllowed() && TriangleWanted(p) && MakeTriangle(p)) return true;
    m_Mesher->QMorphAssert(p->Length() > 0.0 && p->Next()->Length() > 0.0);
    // The ratio of the longer to the shorter side of the corner, so at least 1 whichever comes
    // first.
    double g = p->Length() / p->Next()->Length();
    if (g < 1.0) g = 1.0 / g;
    // Up to 20 degrees the corner is closed: alike sides are seamed, unlike ones are split first
    // or instead. Sides 1 and 2 give g = 2, so Seam is tried and TransitionSplit only if it fails;
    // at g = 3 a free node goes straight to the split.
    if (a <= 0.3490658503988659) {
        if (g < 1.5) return Seam(p);
        if (g < 2.5) return Seam(p) || TransitionSplit(p);
        if (!m_Mesher->QMesh()->FixedNode(p->Node())) return TransitionSplit(p);
        return TransitionSeam(p) || TransitionSplit(p);
    }
    if (a <= 0.5235987755982988 && g >= 2.0) return TransitionSplit(p);
    if ((g >= 2.5 && m_Count > 4 && p->Layer() > 0 && p->Next()->Layer() > 0) || (desperation > 0 && AllNodesFixed()))
        return TransitionSeam(p);
    return false;
}

// Rewires the ring for one side of a new quad. The call with otherTop set turns the base b into
// the diagonal to s.top, with the quad's side in front of it; the call with otherTop negative then
// makes b the opposite side, with the quad's top in front of it. s.edge is the front edge starting
// at s.top, or null. b comes back null when it is used up.
bool tri_QMorphFront::UpdateAfterQuad(tri_QMorphFrontEdge*& b, tri_QMorphSide& s, int otherTop) {
    if (m_Count < 1) return false;
    const bool first = otherTop >= 0;
    // Taken off while b still has its old end node; the call with otherTop negative registers it
    // again in its new place.
    if (first) m_Mesher->QMorphAssert(b->Register(false));
    tri_QMorphFrontEdge* e = s.edge;
    const int t = s.top;
    if (e && e->Next() == b->Prev()) {
        // The quad side is the front edge after the base: it goes.
        tri_QMorphFrontEdge* old = b->Prev();
        b->SetPrev(e);
        e->SetNext(b);
        m_Mesher->QMorphAssert(old->Register(false));
        // Only two edges are left, the same side run both ways. With the old edge they made a ring
        // of three, so all three go and m_Count falls to 0.
        if (e->Prev() == b) {
            m_Mesher->QMorphAssert(e->Register(false));
            if (m_Current == e || m_Current == b || m_Current == old) m_Current = nullptr;
            FreeEdge(e);
            FreeEdge(b);
            b = nullptr;
            s.edge = nullptr;
            m_Count -= 2;
        } else {
            m_Current = e;
        }
        s.edge = nullptr;
        if (m_Current == old) m_Current = nullptr;
        FreeEdge(old);
        --m_Count;
        if (!first && b) {
            m_Mesher->QMorphAssert(b->Register(true));
            b->SetLayer(b->Layer() + 1);
        }
        return true;
    }
    // The new edge runs from the top node to the old end of b. When a front already passes through
    // the top node, the links are crossed over there: one ring becomes two, or two fronts become
    // one ring.
    tri_QMorphFrontEdge* q = NewEdge();
    q->SetNode(t);
    ++m_Count;
    tri_QMorphFrontEdge* bp = b->Prev();
    q->SetPrev(bp);
    bp->SetNext(q);
    if (e) {
        tri_QMorphFrontEdge* en = e->Next();
        q->SetNext(en);
        en->SetPrev(q);
        b->SetPrev(e);
        e->SetNext(b);
    } else {
        q->SetNext(b);
        b->SetPrev(q);
    }
    const int layer = first ? b->Layer() : std::min(q->Next()->Layer(), q->Prev()->Layer());
    q->SetLayer(std::max(q->Layer(), layer + 1));
    m_Current = q->Prev();
    m_Mesher->QMorphAssert(q->Register(true));
    // A ring of three closing at otherTop stays counted in this front and makes no new one: the
    // call for the other side finds it in the first branch above and dissolves it.
    if (!e || (b->Prev()->Prev()->Prev() == b && otherTop == b->Next()->Node())) {
        s.edge = q;
    } else if (e->Prev() == b) {
        // The base and the front edge at the top node cancel.
        m_Mesher->QMorphAssert(e->Register(false));
        FreeEdge(e);
        FreeEdge(b);
        s.edge = q;
        b = nullptr;
        m_Count -= 2;
        return true;
    }
    if (!first && b) m_Mesher->QMorphAssert(b->Register(true));
    if (s.edge == q) return true;
    m_Current = s.edge;
    tri_QMorphFrontEdge* stop = nullptr;
    if (s.edge->Front() == m_Id) {
        // The quad touches this front: the ring through q becomes a new front.
        const int index = m_Mesher->NewFront();
        tri_QMorphFront* other = m_Mesher->Front(index);
        int n = 0;
        tri_QMorphFrontEdge* x = q;
        // Only the ring through q changes front; the one through s.edge stays here. If 5 of 12
        // edges lie on the ring through q, this front keeps 7.
        do {
            x->SetFront(other->Id());
            x->SetFailed(false);
            ++n;
            x = x->Prev();
        } while (x != q && n <= m_Count);
        other->SetCount(n);
        m_Count -= n;
        m_Mesher->QMorphAssert(m_Count >= 1 && n >= 2);
        other->SetCurrent(q);
        stop = x;
    } else {
        // The quad touches another front: its edges join this one.
        const int otherId = s.edge->Front();
        int n = 0;
        tri_QMorphFrontEdge* x = s.edge;
        // The joined ring leads from the other front's edges back to q, which already carries this
        // id, so the walk ends there.
        while (x->Front() != m_Id) {
            x->SetFront(m_Id);
            x->SetFailed(false);
            ++n;
            x = x->Prev();
        }
        m_Count += n;
        m_Mesher->DeleteFront(otherId);
        stop = x;
    }
    s.edge = stop;
    return true;
}

// Succeeds only when the three edges bound one triangle: Prev must sit in the next slot of the
// current edge's front element.
bool tri_QMorphFront::CloseTriangle() {
    if (m_Count != 3) return false;
    m_Mesher->QMorphAssert(m_Current->Prev()->Prev()->Prev() == m_Current);
    int side;
    const int elem = m_Current->FrontElement(side);
    if (elem < 0) return false;
    if (Mesh()->QElemInfo(elem)->FrontEdge((side + 1) % 3) != m_Current->Prev()) return false;
    tri_QMorphFrontEdge* e[3] = {m_Current, m_Current->Prev(), m_Current->Prev()->Prev()};
    // All three are taken off before the first is freed, because Register reads the end node from
    // Prev.
    for (tri_QMorphFrontEdge* x : e)
        if (!x->Register(false)) return false;
    for (tri_QMorphFrontEdge* x : e) FreeEdge(x);
    m_Count = 0;
    m_Current = nullptr;
    return true;
}

// Turns about the node across the sides that start at it, the opposite way to Angle, and returns
// the first edge found in a slot. Null when the turn meets the boundary or comes full circle.
tri_QMorphFrontEdge* tri_QMorphFront::FrontEdgeAtNode(int a, int b) const {
    const tri_QMorphMesh* mesh = Mesh();
    if (!mesh->QElemInfo(a) || b < 0 || b > 2) return nullptr;
    const int c = m_Mesher->ElemNode(a, b);
    int cur = a;
    for (int steps = 0; steps <= mesh->Mesh()->ElementArrayLength(); ++steps) {
        const int k = mesh->NodeIndexInElem(c, cur);
        if (tri_QMorphFrontEdge* slot = mesh->QElemInfo(cur)->FrontEdge(k)) return slot;
        const int nb = mesh->AdjElem(cur, k);
        if (nb < 0 || nb == a) return nullptr;
        cur = nb;
    }
    return nullptr;
}

// Counts steps along Prev only, so the distance from a to b generally differs from that from b to
// a. It is -1 for null or for edges on different fronts.
int tri_QMorphFront::StepsTo(const tri_QMorphFrontEdge* a, const tri_QMorphFrontEdge* b) const {
    if (a == b) return 0;
    if (!a || !b || a->Front() != b->Front()) return -1;
    const tri_QMorphFront* front = m_Mesher->Front(a->Front());
    const int limit = front ? front->Count() : m_Count;
    int n = 0;
    for (const tri_QMorphFrontEdge* x = a; x && n <= limit; x = x->Prev(), ++n)
        if (x == b) return n;
    return -1;
}

bool tri_QMorphFront::AllNodesFixed() const {
    if (m_Count < 1) return false;
    m_Mesher->QMorphAssert(m_Current != nullptr);
    const tri_QMorphFrontEdge* e = m_Current;
    // Each edge contributes its start node, so one round covers both ends of every edge.
    for (int k = 0; k < m_Count; ++k, e = e->Prev())
        if (!Mesh()->FixedNode(e->Node())) return false;
    return true;
}

// The exhausted state is lifted in any case; the walk over the flags is needed only after a failed
// Advance, which sets a positive mode.
void tri_QMorphFront::ClearFailures() {
    m_Exhausted = false;
    if (m_Mode <= 0) return;
    tri_QMorphFrontEdge* e = m_Current;
    for (int k = 0; k < m_Count && e; ++k, e = e->Prev()) e->SetFailed(false);
    m_Mode = -1;
}

// The front's edges from the current one, at most its count of them and each once: where a
// front's count has run past its ring's length, a walk by the count alone came round to edges
// it had freed already.
std::vector<tri_QMorphFrontEdge*> tri_QMorphFront::RingEdges() const {
    std::vector<tri_QMorphFrontEdge*> ring;
    std::unordered_set<const tri_QMorphFrontEdge*> seen;
    tri_QMorphFrontEdge* e = m_Current;
    for (int k = 0; k < m_Count && e && seen.insert(e).second; ++k, e = e->Prev()) ring.push_back(e);
    return ring;
}

// Clears the element slots first, while the links that Register needs are whole. FreeEdges alone
// leaves the slots untouched.
void tri_QMorphFront::DeleteEdges() {
    for (tri_QMorphFrontEdge* e : RingEdges()) e->Register(false);
    FreeEdges();
}

void tri_QMorphFront::FreeEdges() {
    // The ring is gathered before anything is freed, since a freed edge can no longer give its
    // Prev.
    for (tri_QMorphFrontEdge* e : RingEdges()) FreeEdge(e);
    m_Count = 0;
    m_Current = nullptr;
    m_Selected = nullptr;
}

void tri_QMorphFront::Dump() const {
    pnt_debugPrint << "=====================================================\n" << std::endl;
    pnt_debugPrint << " Front " << m_Id << " (" << m_Count << " edges)\n=====" << std::endl;
    int n = 0;
    tri_QMorphFrontEdge* e = m_Current;
    while (e && n < m_Count) {
        e->Dump();
        ++n;
        if (e->Front() != m_Id) pnt_debugPrint << "ERROR: Above edge thinks it's on front " << e->Front() << "!" << std::endl;
        if (!e->Prev()) {
            pnt_debugPrint << "ERROR: Front is not closed." << std::endl;
            break;
        }
        e = e->Prev();
    }
    if (n != m_Count) pnt_debugPrint << "ERROR: Counted " << n << " edges!";
    pnt_debugPrint << std::endl;
}
