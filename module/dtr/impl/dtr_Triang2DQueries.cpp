// Boundary and chain queries of dtr_Triang2D. The chain walks run on explicit stacks in the
// order a recursion would take, so long chains cannot overflow the call stack.
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"

namespace {
// The owner is an untyped address that stands for a vertex only when the point's type is
// dtr_DPOnVertex, so the type is tested first.
bool VertexEndsCoedge(const dtr_DelPoint* p, const gml_CoedgeGI* k) {
    return p->BdyElementType() == dtr_DPOnVertex &&
           (p->BdyElementOwner() == static_cast<const void*>(k->StartVertex()) ||
            p->BdyElementOwner() == static_cast<const void*>(k->EndVertex()));
}
}  // namespace

// The two points must share a coedge, both on it or one at its end vertex, and then be neighbours
// in one of its chains. Two vertex points answer false without a look at the chains.
bool dtr_Triang2D::IsDelEdgeOnBndr(const dtr_DelPoint* a, const dtr_DelPoint* b) const {
    if (m_generator == nullptr || a == nullptr || b == nullptr) return false;
    const gml_CoedgeGI* k = nullptr;
    if (a->BdyElementType() == dtr_DPOnEdge) {
        k = static_cast<const gml_CoedgeGI*>(a->BdyElementOwner());
        const bool ok = (b->BdyElementType() == dtr_DPOnEdge && b->BdyElementOwner() == a->BdyElementOwner()) ||
                        VertexEndsCoedge(b, k);
        if (!ok) return false;
    } else if (b->BdyElementType() == dtr_DPOnEdge) {
        k = static_cast<const gml_CoedgeGI*>(b->BdyElementOwner());
        if (!VertexEndsCoedge(a, k)) return false;
    } else {
        return false;
    }
    const int ia = a->GetIndex();
    const int ib = b->GetIndex();
    for (const int j : SegmentsOf(k)) {
        dtr_SegLink* seg = m_generator->EdgeSegment(j);
        const int n = seg->NoPtsOnEdge();
        if (n < 2) continue;
        // On a closed coedge the vertex point has two neighbours. In the chain 7, 8, 9, 7 last
        // becomes 9, so 7-8 and 7-9 both count; the slot test below finds 7 at slot 0 only and
        // would refuse 7-9.
        if (k->StartVertex() == k->EndVertex()) {
            const int first = seg->DelPt(0);
            const int second = seg->DelPt(1);
            // The chain's last point: the segment repeats the vertex point at its end.
            const int last = seg->DelPt(n - 1) != first || n < 3 ? seg->DelPt(n - 1) : seg->DelPt(n - 2);
            if (first == ia && (ib == second || ib == last)) return true;
            if (first == ib && (ia == second || ia == last)) return true;
        }
        // The first of a and b among slots 0 .. n-2 decides.
        const auto firstSlot = [&](const dtr_DelPoint* p) {
            if (seg->DelPt(0) == p->GetIndex()) return 0;
            // A vertex point away from slot 0 gives -1 and leaves the decision to the edge point
            // before it. In the chain 3, 5, 6, 4 the pair 6-4 has slots 2 and -1, and slot 3 holds
            // 4, so the answer is true.
            if (p->BdyElementType() != dtr_DPOnEdge) return -1;
            const int s = SlotOf(j, p->GetIndex());
            return s >= 0 && s <= n - 2 ? s : -1;
        };
        const int sa = firstSlot(a);
        const int sb = firstSlot(b);
        if (sa >= 0 && (sb < 0 || sa < sb)) return seg->DelPt(sa + 1) == ib;
        if (sb >= 0) return seg->DelPt(sb + 1) == ia;
    }
    return false;
}

// Needs a generator. The map from coedge to segment numbers is rebuilt only when the number of
// segments has changed, and the returned reference holds until the next rebuild.
const std::vector<int>& dtr_Triang2D::SegmentsOf(const gml_CoedgeGI* k) const {
    const int nseg = m_generator->NumEdgeSegments();
    if (nseg != m_segmentsOfCount) {
        m_segmentsOf.clear();
        for (int j = 0; j < nseg; ++j) m_segmentsOf[m_generator->EdgeSegment(j)->GetCoedge()].push_back(j);
        m_segmentsOfCount = nseg;
    }
    static const std::vector<int> none;
    const auto it = m_segmentsOf.find(k);
    return it == m_segmentsOf.end() ? none : it->second;
}

int dtr_Triang2D::SlotOf(int j, int p) const {
    dtr_SegLink* seg = m_generator->EdgeSegment(j);
    const int n = seg->NoPtsOnEdge();
    if (static_cast<std::size_t>(p) < m_slot.size()) {
        const int s = m_slot[static_cast<std::size_t>(p)];
        // One table serves all segments, so an entry is only a hint: it counts if this segment
        // really holds p at that slot, and otherwise the scan below decides.
        if (s >= 0 && s < n && seg->DelPt(s) == p) return s;
    }
    if (m_slot.size() < static_cast<std::size_t>(NumOfDPoints())) m_slot.resize(static_cast<std::size_t>(NumOfDPoints()), -1);
    int found = -1;
    for (int s = 0; s < n; ++s) {
        const int q = seg->DelPt(s);
        // One scan records the slots of the whole segment, so later queries on its other points
        // need no scan.
        if (q >= 0 && static_cast<std::size_t>(q) < m_slot.size()) m_slot[static_cast<std::size_t>(q)] = s;
        if (q == p && found < 0) found = s;
    }
    return found;
}

int dtr_Triang2D::NumberOfBndrEdges(const dtr_DelTri* t) const {
    int n = 0;
    if (IsDelEdgeOnBndr(t->GetDPoint(0), t->GetDPoint(1))) ++n;
    if (IsDelEdgeOnBndr(t->GetDPoint(0), t->GetDPoint(2))) ++n;
    if (IsDelEdgeOnBndr(t->GetDPoint(1), t->GetDPoint(2))) ++n;
    return n;
}

// True when domain triangles lie on both sides, the edge's coedge has a partner coedge in the same
// face, and the two ends follow each other in the coedge's chain.
bool dtr_Triang2D::IsDelEdgeOnIntGeomEdge(const dtr_DelEdge* e) const {
    for (int k = 0; k < 2; ++k) {
        const dtr_DelTri* t = e->AdjTri(k);
        if (t == nullptr || !t->IsDomainTri() || t->type() == dtr_UNKNOWN_TYPE) return false;
    }
    const dtr_DelPoint* a = e->origin();
    const dtr_DelPoint* b = e->dest();
    const gml_CoedgeGI* k = nullptr;
    if (a->BdyElementType() == dtr_DPOnEdge) {
        k = static_cast<const gml_CoedgeGI*>(a->BdyElementOwner());
        const bool ok = (b->BdyElementType() == dtr_DPOnEdge && b->BdyElementOwner() == a->BdyElementOwner()) ||
                        VertexEndsCoedge(b, k);
        if (!ok) return false;
    } else if (a->BdyElementType() == dtr_DPOnVertex && b->BdyElementType() == dtr_DPOnEdge) {
        k = static_cast<const gml_CoedgeGI*>(b->BdyElementOwner());
        if (!VertexEndsCoedge(a, k)) return false;
    } else if (a->BdyElementType() == dtr_DPOnVertex && b->BdyElementType() == dtr_DPOnVertex) {
        const auto* va = static_cast<const gml_VertexGI*>(a->BdyElementOwner());
        int count = 0;
        const gml_CoedgeGI** list = va->Coedges(count);
        // Two vertices name no coedge themselves, so one joining them is sought among the first
        // vertex's own coedges, and only if that fails among their partners on the same edge.
        for (int i = 0; i < count && k == nullptr; ++i)
            if (VertexEndsCoedge(b, list[i])) k = list[i];
        for (int i = 0; i < count && k == nullptr; ++i) {
            int guard = 0;
            for (const gml_CoedgeGI* c = list[i]->NextOnEdge(); c != nullptr && c != list[i] && ++guard < 1000;
                 c = c->NextOnEdge())
                if (VertexEndsCoedge(b, c)) {
                    k = c;
                    break;
                }
        }
        mem_Free(list);
        if (k == nullptr) return false;
    }
    if (k == nullptr) Fail("dtr_Triang2D: failed to test type of delaunay edge", __LINE__);
    bool sameFace = false;
    int guard = 0;
    // The partners form a ring or a list ending in null, so the walk stops at either end; the
    // guard bounds it should it never come back to k.
    for (const gml_CoedgeGI* c = k->NextOnEdge(); c != nullptr && c != k && ++guard < 1000; c = c->NextOnEdge())
        if (c->GetFacePtr() == k->GetFacePtr()) sameFace = true;
    if (!sameFace) return false;
    const int nseg = m_generator->NumEdgeSegments();
    for (int j = 0; j < nseg; ++j) {
        dtr_SegLink* seg = m_generator->EdgeSegment(j);
        if (seg->GetCoedge() != k) continue;
        const int n = seg->NoPtsOnEdge();
        for (int i = 0; i + 1 < n; ++i) {
            const int p = seg->DelPt(i);
            // The first of the two points met must be followed by the other. In the chain 4, 9, 2
            // the pair 2-9 is accepted at slot 1, while 4-2 is refused at slot 0 because 9 follows
            // 4.
            if (p == a->GetIndex() || p == b->GetIndex()) {
                const int q = seg->DelPt(i + 1);
                return q == a->GetIndex() || q == b->GetIndex();
            }
        }
        return false;
    }
    return false;
}

// Walks depth first through connected T triangles and returns one that touches a newly met non-T
// triangle, or null if there is none. Visited flags from earlier walks block the way and those set
// here remain, so clear them with SetDTVisited(false) before a fresh walk.
dtr_DelTri* dtr_Triang2D::GetEndOfTChain(dtr_DelTri* start) {
    // Frame: the triangle, the next neighbour to look at, whether it met a non-T neighbour, and
    // the last non-null result of its followed neighbours.
    struct Frame {
        dtr_DelTri* tri;
        int next;
        bool end;
        dtr_DelTri* found;
    };
    std::vector<Frame> stack;
    start->SetVisited(true);
    stack.push_back({start, 0, false, nullptr});
    dtr_DelTri* result = nullptr;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == 3) {
            // A triangle that met a non-T neighbour itself takes precedence over whatever was
            // found beyond it. In the parent a later non-null result replaces an earlier one.
            const dtr_DelTri* r = f.end ? f.tri : f.found;
            stack.pop_back();
            if (stack.empty())
                result = const_cast<dtr_DelTri*>(r);
            else if (r != nullptr)
                stack.back().found = const_cast<dtr_DelTri*>(r);
            continue;
        }
        // The counter moves on before any push, because push_back may move the frames and leave f
        // dangling.
        const int i = f.next++;
        dtr_DelTri* n = f.tri->GetNgbrTri(i);
        if (n == nullptr || !n->IsDomainTri() || n->IsVisited()) continue;
        // Neighbour i lies opposite corner i, so the shared side joins the other two corners: for
        // i = 1, corners 2 and 0. The walk does not cross a boundary side.
        if (IsDelEdgeOnBndr(f.tri->GetDPoint((i + 1) % 3), f.tri->GetDPoint((i + 2) % 3))) continue;
        n->SetVisited(true);
        if (n->type() == dtr_T_TYPE)
            stack.push_back({n, 0, false, nullptr});
        else
            f.end = true;
    }
    return result;
}

// Appends the T triangles connected to start, crossing boundary sides too. The marks are indexed
// by triangle number and belong to the caller, who must mark start beforehand, or a T-type start
// can be written twice.
void dtr_Triang2D::GetNgbrFiniteContacts(dtr_DelTri* start, bool* marks, dtr_DelTri** out, int capacity,
                                         int& count) {
    if (count == 0) {
        if (capacity < 1) return;
        out[0] = start;
        count = 1;
    }
    struct Frame {
        dtr_DelTri* tri;
        int next;
    };
    std::vector<Frame> stack;
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == 3) {
            stack.pop_back();
            continue;
        }
        dtr_DelTri* n = f.tri->GetNgbrTri(f.next++);
        if (n == nullptr || !n->IsDomainTri() || marks[n->GetIndex()]) continue;
        marks[n->GetIndex()] = true;
        if (n->type() != dtr_T_TYPE) continue;
        if (count >= capacity) {
            // The neighbour that found no room stays marked. Frames further down the stack still
            // go through their remaining neighbours.
            f.next = 3;  // stop looking at this triangle's further neighbours
            continue;
        }
        out[count++] = n;
        stack.push_back({n, 0});
    }
}

// Outside triangles are ignored, so a triangulation with no others answers true.
bool dtr_Triang2D::IsAllTType() const {
    for (const dtr_DelTri* t : m_tris)
        if (t->type() != dtr_OUTSIDE_TYPE && t->type() != dtr_T_TYPE) return false;
    return true;
}

void dtr_Triang2D::SetDPVisited(bool flag) {
    const int n = NumOfDPoints();
    for (int i = 0; i < n; ++i) m_generator->GetDPoint(i)->SetVisited(flag);
}

void dtr_Triang2D::SetDTVisited(bool flag) {
    for (dtr_DelTri* t : m_tris) t->SetVisited(flag);
}
