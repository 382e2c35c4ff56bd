// Special operations of the QMorph front at sharp corners and at changes of edge length: closing
// a corner with a triangle, closing a sharp corner by a seam, and two transitions that change the
// resolution along the front by splitting the quad behind it.
#include "tri/impl/tri_QMorphFront.h"

#include <algorithm>
#include <cmath>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "btr/impl/btr_Mesh.h"
#include "mut/impl/mut_MesException.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxTopAngle = 2.5132741228718345;  // 144 degrees
constexpr double kNearlyFlat = 2.8902652413026098;   // 0.92 pi

// Links b after a along the front (a's prev, b's next).
void Join(tri_QMorphFrontEdge* a, tri_QMorphFrontEdge* b) {
    a->SetPrev(b);
    b->SetNext(a);
}

// Puts the new edges a (from node aNode) and b (from bNode) between `before` and `after` along
// the front, each with at least the layer given.
void Detour(tri_QMorphFrontEdge* before, tri_QMorphFrontEdge* a, int aNode, int aLayer, tri_QMorphFrontEdge* b,
            int bNode, int bLayer, tri_QMorphFrontEdge* after) {
    a->SetNode(aNode);
    b->SetNode(bNode);
    Join(before, a);
    Join(a, b);
    Join(b, after);
    a->SetLayer(std::max(a->Layer(), aLayer));
    b->SetLayer(std::max(b->Layer(), bLayer));
}

}  // namespace

void tri_QMorphFront::Fail() const {
    mut_MesException(atr_String(""), false).Throw("tri/impl/tri_QMorphFront", 120);
}

bool tri_QMorphFront::TriangleWanted(tri_QMorphFrontEdge* p) {
    if (!m_Mesher->TrianglesAllowed()) return false;
    const bgm_TriMesh* bg = m_Mesher->BackgroundMesh();
    const double a = p->Angle();
    if (a <= 0.3491 && m_Count % 2 == 1) return true;
    if (a > 2.0944) return false;
    if (!(bg->FixedNode(p->Node()) && bg->FixedNode(p->Next()->Node()) && bg->FixedNode(p->Prev()->Node())))
        return false;
    if (a < 0.5236) return true;
    if (a < 1.0472) {
        const double d = p->Prev()->Angle(), e = p->Next()->Angle();
        if (std::fabs(d - kPi) < 1.0472 && std::fabs(e - kPi) < 1.0472 && std::fabs(e + a + d - 6.2832) < 0.5236) {
            const btr_Mesh* tm = bg->Mesh();
            const double dist = tm->Node(p->Next()->Node())->Coord().GetDistance(tm->Node(p->Prev()->Node())->Coord());
            if (p->Length() > dist || dist < p->Next()->Length()) return true;
        }
    }
    const bool pShort = p->Length() <= p->Next()->Length();
    const double shortLen = pShort ? p->Length() : p->Next()->Length();
    const double longLen = pShort ? p->Next()->Length() : p->Length();
    if (!(20.0 * shortLen < longLen)) return false;
    if (pShort) return p->Prev()->Angle() > 2.618 && 20.0 * p->Length() < p->Prev()->Length();
    return p->Next()->Angle() > 2.618 && 20.0 * p->Next()->Length() < p->Next()->Next()->Length();
}

bool tri_QMorphFront::MakeTriangle(tri_QMorphFrontEdge* p) {
    const bgm_TriMesh* bg = m_Mesher->BackgroundMesh();
    if (p->Angle() >= kPi) return false;
    tri_QMorphFrontEdge* n = p->Next();
    tri_QMorphFrontEdge* r = p->Prev();
    if (n == r->Prev()->Prev() && bg->FixedNode(n->Node()) && bg->FixedNode(r->Node()) &&
        bg->FixedNode(r->Prev()->Node()) && r->Prev()->Angle() > kNearlyFlat)
        return false;
    const int corner = p->Node(), a = n->Node(), b = r->Node();
    if (!m_Mesher->RecoverElemEdge(a, b)) return false;
    const int corners[3] = {corner, b, a};
    if (m_Mesher->ConstructTriangle(corners) < 0) return false;

    const int before = m_Count;
    p->Register(false);
    n->Register(false);
    Join(n, r);
    n->Register(true);
    FreeEdge(p);
    --m_Count;
    m_Current = n;
    if (before == 3) {
        m_Mesher->QMorphAssert(n->Prev() == r && r->Prev() == n, "two edges left by a triangle");
        DeleteEdges();
    }
    return true;
}

bool tri_QMorphFront::Seam(tri_QMorphFrontEdge* p) {
    const bgm_TriMesh* bg = m_Mesher->BackgroundMesh();
    if (m_Count <= 4) return false;
    tri_QMorphFrontEdge* n = p->Next();
    tri_QMorphFrontEdge* r = p->Prev();
    const int corner = p->Node(), a = n->Node(), b = r->Node();
    if (bg->FixedNode(a) || bg->FixedNode(b)) return false;
    if (m_Count == 6 && bg->FixedNode(r->Prev()->Node()) && bg->FixedNode(n->Next()->Node()) &&
        bg->FixedNode(n->Next()->Next()->Node()) && n->Next()->Next()->Angle() > kMaxTopAngle)
        return false;
    if (!m_Mesher->RecoverElemEdge(a, b)) return false;
    const int corners[3] = {a, corner, b};
    if (m_Mesher->ConstructTriangle(corners) < 0) return false;
    if (!m_Mesher->CollapseFrontNode(a, b)) return false;

    p->Register(false);
    n->Register(false);
    tri_QMorphFrontEdge* x = n->Next();
    tri_QMorphFrontEdge* y = r;
    Join(x, y);
    const bool moveCurrent = m_Current == p || m_Current == n;
    FreeEdge(p);
    FreeEdge(n);
    m_Count -= 2;
    x->SetSeamed(true);
    y->SetSeamed(true);
    if (moveCurrent) m_Current = y;
    return true;
}

namespace {

// The back element of a front edge, with the local index of its end node there; -1 when none.
int BackElement(tri_QMorphFrontEdge* e, int& backSide) {
    int side = -1, back = -1;
    backSide = -1;
    e->FrontAndBackElements(side, back, backSide);
    return back;
}

// The position of node in elem, -1 when absent.
int PosIn(const btr_Mesh* tm, int elem, int node) {
    for (int k = 0; k < 3; ++k)
        if (tm->NodeId(elem, k) == node) return k;
    return -1;
}

// Turns the quad behind the front edge e (its back triangle `back`, e's end node at backSide)
// so that its diagonal is the side of the back triangle after the one at e (edgeIsP: the side
// after that), as a transition needs. False when the swap this takes is refused; swapped tells
// whether one was made. back and backSide follow the swap.
bool AlignQuadBehind(tri_QMorphMesher* m, tri_QMorphFrontEdge* e, bool edgeIsP, int& back, int& backSide,
                     bool& swapped) {
    tri_QMorphMesh* qm = m->QMesh();
    swapped = false;
    if (qm->QElemInfo(back)->PartnerSide() == (backSide + (edgeIsP ? 1 : 0) + 1) % 3) return true;
    if (!m->Swap(back, qm->QElemInfo(back)->Partner(), qm->QElemInfo(back)->PartnerSide(), tri_UNCONDITIONAL))
        return false;
    swapped = true;
    back = BackElement(e, backSide);
    m->QMorphAssert(back >= 0 && qm->QElemInfo(back)->PartnerSide() == (backSide + (edgeIsP ? 1 : 0) + 1) % 3,
                    "quad behind a transition");
    return true;
}

// Undoes the swap of AlignQuadBehind (by the Delaunay criterion) when one was made.
void SwapBack(tri_QMorphMesher* m, int back, bool swapped) {
    if (!swapped || back < 0) return;
    tri_QMorphElemInfo* info = m->QMesh()->QElemInfo(back);
    if (info && info->Paired()) m->Swap(back, info->Partner(), info->PartnerSide(), tri_DELAUNAY);
}

}  // namespace

bool tri_QMorphFront::TransitionSplit(tri_QMorphFrontEdge* p) {
    tri_QMorphMesher* m = m_Mesher;
    tri_QMorphMesh* qm = m->QMesh();
    const btr_Mesh* tm = qm->Mesh();
    tri_QMorphFrontEdge* s = p->Next();
    const bool lIsP = p->Length() >= s->Length();
    tri_QMorphFrontEdge* l = lIsP ? p : s;
    if (lIsP) s = p->Next();
    else s = p;
    if (!l->LongEnough()) return false;

    // 1. The quad behind L, with its diagonal at the side of the back triangle that the
    // transition needs.
    int backSide = -1;
    int back = BackElement(l, backSide);
    if (back < 0 || !qm->QElemInfo(back)->Paired() || p->Angle() >= kPi / 2.0) return false;
    bool swapped = false;
    if (!AlignQuadBehind(m, l, lIsP, back, backSide, swapped)) return false;
    auto swapBack = [&]() { SwapBack(m, back, swapped); };
    const int w = tm->NodeId(back, (backSide + 2) % 3);
    if (p->Angle() >= m->QuadCornerAngle(back, w)) {
        swapBack();
        return false;
    }

    // 2. The midpoint of L.
    const int partnerSide = qm->QElemInfo(back)->PartnerSide();
    l->Register(false);
    qm->QElemInfo(back)->Unpair();
    int side = -1;
    const int frontElem = l->FrontElement(side);
    const int h = frontElem >= 0 ? m->InsertNodeOnEdge(frontElem, side, 0.5, false) : -1;
    if (h < 0) {
        qm->QElemInfo(back)->Pair(partnerSide);
        l->Register(true);
        swapBack();
        return false;
    }

    // 3. The front detours from the midpoint through w.
    tri_QMorphFrontEdge* me = NewEdge();
    tri_QMorphFrontEdge* te = NewEdge();
    m_Count += 2;
    tri_QMorphFrontEdge* cur = nullptr;
    if (!lIsP) {
        // L (= p->Next()) now ends at h; then m (h -> w), t (w -> corner), then p.
        Detour(l, me, h, l->Layer(), te, w, s->Layer() - 1, p);
        cur = te;
    } else {
        // S (= p->Next()) ends at the corner; then m (corner -> w), t (w -> h), then L from h.
        const int corner = p->Node();
        p->SetNode(h);
        Detour(s, me, corner, s->Layer() - 1, te, w, l->Layer(), p);
        cur = me;
    }
    m_Current = cur;
    if (!l->Register(true) || !me->Register(true) || !te->Register(true)) Fail();

    // 4. L's back triangle and the old partner form the quad again.
    back = BackElement(l, backSide);
    m->QMorphAssert(back >= 0, "back triangle after a transition split");
    int at = PosIn(tm, back, w);
    if (at < 0) at = PosIn(tm, back, h);
    m->QMorphAssert(at >= 0, "corner of the transition quad");
    const int pairSide = lIsP ? at : (at + 2) % 3;
    if (!qm->QElemInfo(back)->Pair(pairSide)) Fail();

    // 5. The quad on the new front edge.
    if (!FormQuad(cur)) {
        int e = -1, ih = -1;
        if (qm->ElementContainingTwoNodes(h, w, e, ih)) m->SmoothAroundElement(e, false);
    }
    return true;
}

bool tri_QMorphFront::TransitionSeam(tri_QMorphFrontEdge* p) {
    tri_QMorphMesher* m = m_Mesher;
    tri_QMorphMesh* qm = m->QMesh();
    const btr_Mesh* tm = qm->Mesh();
    const int corner = p->Node();

    // 1. The edge worked on: the longer of p and p->Next() when a quad lies behind it.
    tri_QMorphFrontEdge* l = p->Length() >= p->Next()->Length() ? p : p->Next();
    tri_QMorphFrontEdge* sh = l == p ? p->Next() : p;
    int backSide = -1;
    int back = BackElement(l, backSide);
    tri_QMorphFrontEdge* work = nullptr;
    if (back >= 0 && qm->QElemInfo(back)->Paired()) {
        work = l;
    } else if (m->DesperationLevel() > 0) {
        back = BackElement(sh, backSide);
        if (back >= 0 && qm->QElemInfo(back)->Paired()) work = sh;
    }
    if (!work || !work->LongEnough()) return false;
    const bool isP = work == p;
    tri_QMorphFrontEdge* other = isP ? p->Next() : p;

    // 2. The quad's diagonal at the side that the split needs.
    bool swapped = false;
    if (!AlignQuadBehind(m, work, isP, back, backSide, swapped)) return false;
    auto swapBack = [&]() { SwapBack(m, back, swapped); };
    int q[4] = {-1, -1, -1, -1};
    int pos = 4;
    m->QMorphAssert(m->ElemConnect(back, q, corner, pos) && pos < 4, "corners of the quad behind a transition");
    int quad[4];
    for (int k = 0; k < 4; ++k) quad[k] = q[(pos + k) % 4];

    // 3. A thin triangle at either end of the diagonal refuses the split: the back triangle's
    // angle at the end on the edge worked on, the partner's at the other end.
    const int partner = qm->QElemInfo(back)->Partner();
    const int onEdge = isP ? quad[3] : quad[1];
    const int offEdge = isP ? quad[1] : quad[3];
    const int ia = PosIn(tm, back, onEdge), ib = PosIn(tm, partner, offEdge);
    m->QMorphAssert(ia >= 0 && ib >= 0, "diagonal of the quad behind a transition");
    if (tm->ElementAngle(back, ia) < 0.349066 || tm->ElementAngle(partner, ib) < 0.349066) {
        swapBack();
        return false;
    }

    // 4. The midpoint B of the diagonal.
    const int diagSide = qm->QElemInfo(back)->PartnerSide();
    m->RemoveQuad(back);
    const int bNode = m->InsertNodeOnEdge(back, diagSide, 0.5, false);
    if (bNode < 0) {
        if (m->ConstructQuad(quad) < 0) Fail();
        swapBack();
        return false;
    }

    // 5. The midpoint C of the edge worked on.
    work->Register(false);
    int side = -1;
    const int frontElem = work->FrontElement(side);
    const int cNode = frontElem >= 0 ? m->InsertNodeOnEdge(frontElem, side, 0.5, false) : -1;
    if (cNode < 0) {
        work->Register(true);
        if (!m->CollapseFrontNode(bNode, corner) || m->ConstructQuad(quad) < 0) Fail();
        back = qm->ElementContainingTwoNodes(quad[0], quad[1], back, side) ? back : -1;
        if (back >= 0) swapBack();
        return false;
    }

    // 6. Two quads in place of the one.
    int e1 = -1, i1 = -1, e2 = -1, i2 = -1;
    if (!qm->ElementsFromNodes(corner, bNode, e1, i1, e2, i2) && !m->RecoverElemEdge(corner, bNode)) Fail();
    const int first[4] = {cNode, bNode, quad[2], quad[3]};
    const int second[4] = {quad[0], quad[1], quad[2], bNode};
    const int third[4] = {bNode, cNode, quad[1], quad[2]};
    const int fourth[4] = {quad[0], bNode, quad[2], quad[3]};
    if (isP) {
        if (m->ConstructQuad(first) < 0 || m->ConstructQuad(second) < 0) Fail();
    } else {
        if (m->ConstructQuad(third) < 0 || m->ConstructQuad(fourth) < 0) Fail();
    }

    // 7. The front runs around the triangle left at the corner.
    tri_QMorphFrontEdge* f = NewEdge();
    tri_QMorphFrontEdge* hE = NewEdge();
    m_Count += 2;
    tri_QMorphFrontEdge* cur = nullptr;
    if (isP) {
        // other (p->Next()) ends at the corner; F (corner -> B), H (B -> C), then p from C.
        p->SetNode(cNode);
        Detour(other, f, corner, other->Layer() - 1, hE, bNode, p->Layer(), p);
        cur = f;
    } else {
        // p->Next() runs to C; F (C -> B), H (B -> corner), then p.
        Detour(work, f, cNode, work->Layer(), hE, bNode, p->Layer() - 1, p);
        cur = hE;
    }
    m_Current = cur;
    if (!work->Register(true) || !f->Register(true) || !hE->Register(true)) Fail();
    if (!FormQuad(cur)) {
        const int fe = f->FrontElement(side);
        if (fe >= 0) m->SmoothAroundElement(fe, false);
    }
    return true;
}

bool tri_QMorphFront::JumpStartTriangle() {
    tri_QMorphFrontEdge* p = m_Selected ? m_Selected : SelectEdge();
    if (!p) return false;
    m_Selected = nullptr;
    if (p->Prev()->Angle() < p->Angle()) p = p->Prev();
    return MakeTriangle(p);
}
