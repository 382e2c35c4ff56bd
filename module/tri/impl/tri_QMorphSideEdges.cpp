// Side edges and quad formation of the QMorph front: the search for the two side edges of a
// quad on a front edge (recovering, swapping or splitting in the triangle mesh when needed),
// the rules that refuse a side edge or a quad, and FormQuad, which builds the quad and hands the
// front update to UpdateAfterQuad.
#include "tri/impl/tri_QMorphFront.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/gsl/gsl_Vector.h"
#include "btr/impl/btr_Mesh.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxTopAngle = 2.5132741228718345;  // 144 degrees
constexpr double kNearlyFlat = 2.8902652413026098;   // 0.92 pi
constexpr double kMaxMergedAngle = 2.792875869041326;  // 0.889 pi
constexpr double kSqrt3 = 1.73205;
constexpr int kMaxCandidates = 12;

// One triangle edge leaving the side node: its far node (at local index `pos` of `elem`), its
// cumulative angle from the base and its deviation from the target.
struct Candidate {
    int node = -1;
    int elem = -1;
    int pos = -1;
    double angle = 0.0;
    double deviation = 0.0;
    bool visited = false;
};

}  // namespace

namespace {

tri_QMorphElemInfo* Info(const bgm_TriMesh* mesh, int elem) {
    return elem < 0 ? nullptr : static_cast<tri_QMorphElemInfo*>(mesh->ElemInfo(elem));
}

// The position of the node in the element, -1 when it is not one of its nodes.
int PosIn(const btr_Mesh* mesh, int elem, int node) {
    for (int k = 0; k < 3; ++k)
        if (mesh->NodeId(elem, k) == node) return k;
    return -1;
}

double Dist(const btr_Mesh* mesh, int a, int b) {
    return mesh->Node(a)->Coord().GetDistance(mesh->Node(b)->Coord());
}

}  // namespace

tri_QMorphSide tri_QMorphFront::FindSideEdge(tri_QMorphFrontEdge* p, bool end, const tri_QMorphSide* other) {
    tri_QMorphMesher* m = m_Mesher;
    const bgm_TriMesh* bg = m->BackgroundMesh();
    const btr_Mesh* tm = bg->Mesh();
    const int v = end ? p->Prev()->Node() : p->Node();
    const double theta = end ? p->Prev()->Angle() : p->Angle();
    tri_QMorphFrontEdge* q = end ? p->Prev()->Prev() : p->Next();
    const tri_QMorphSide adjacent{q->Node(), q, false};
    const tri_QMorphSide none{};
    const int otherTop = other ? other->top : -1;

    // 1. A small front angle: the adjacent front edge is the side.
    bool refused = false;
    const double threshold = (m_Count == 4 && other) ? 2.356194490192345 : 2.0943951023931953;
    if (theta <= threshold) {
        if (!other || SideEdgeAcceptable(q, p, other, end)) return adjacent;
        refused = true;
    }

    // 2. The frame: angles are measured from the base into the unmeshed region.
    int side = -1;
    const int front = p->FrontElement(side);
    m->QMorphAssert(front >= 0, "front element of the base");
    gsl_Vector along(tm->Node(p->Node())->Coord(), tm->Node(p->Prev()->Node())->Coord());
    gsl_Vector normal = tm->UnitNormal(front);
    m->QMorphAssert(along.Normalize() && normal.Length() > 0.0, "frame of the base");
    normal.Normalize();
    if (end) {
        along = -along;
        normal = -normal;
    }
    auto directionOf = [&](int from, int to) {
        const gsl_Vector d(tm->Node(from)->Coord(), tm->Node(to)->Coord());
        return along.AngleWith(d, normal, true);
    };

    // 3. The other side's direction; a side near parallel to it may still take the adjacent edge.
    double otherAngle = 0.0;
    if (other) {
        otherAngle = directionOf(end ? p->Node() : p->Prev()->Node(), other->top);
        if (!refused && theta < 0.75 * kPi && std::fabs(otherAngle - theta) < kPi / 6.0) {
            if (SideEdgeAcceptable(q, p, other, end)) return adjacent;
            refused = true;
        }
    }

    // 4. The target direction.
    const double f = theta > kPi ? kPi / 2.0 : (theta > kPi / 2.0 ? theta / 2.0 : theta);
    double target = f;
    if (other) {
        target = (otherAngle + f) / 2.0;
        if (target > theta - kPi / 6.0) return (!refused && SideEdgeAcceptable(q, p, other, end)) ? adjacent : none;
    }

    // 5. The fan of unmeshed triangles at v, from the base to the first front edge.
    const bool baseFixed = bg->FixedNode(p->Node()) && bg->FixedNode(p->Prev()->Node());
    std::array<Candidate, kMaxCandidates> cands;
    int nCands = 0;
    int targetElem = -1, targetPos = -1;
    double lo = 0.0, hi = 0.0;
    double sum = 0.0;
    int elem = front;
    for (int guard = 0; elem >= 0 && guard < 1000; ++guard) {
        const int pos = bg->NodeIndexInElem(v, elem);
        m->QMorphAssert(pos >= 0, "side node in its fan");
        const double before = sum;
        sum += tm->ElementAngle(elem, pos);
        if (targetElem < 0 && sum >= target) {
            targetElem = elem;
            targetPos = pos;
            lo = before;
            hi = sum;
        }
        // The edge leaving this triangle: side pos when end, side pos + 2 otherwise.
        const int outSide = end ? pos : (pos + 2) % 3;
        const int farPos = end ? (pos + 1) % 3 : (pos + 2) % 3;
        const double dev = sum - target;
        if (dev > kPi / 2.0) break;
        if (dev >= -kPi / 2.0 && nCands < kMaxCandidates && !(baseFixed && sum > kMaxTopAngle))
            cands[nCands++] = Candidate{tm->NodeId(elem, farPos), elem, farPos, sum, std::fabs(dev), false};
        const tri_QMorphElemInfo* info = Info(bg, elem);
        if (info->FrontEdge(outSide)) break;
        const int next = bg->AdjElem(elem, outSide);
        if (next < 0 || next == front) break;
        elem = next;
    }
    std::stable_sort(cands.begin(), cands.begin() + nCands,
                     [](const Candidate& a, const Candidate& b) { return a.deviation < b.deviation; });
    if (targetElem < 0) {
        // The target lies beyond the unmeshed fan: only the candidates remain.
        for (int k = 0; k < nCands; ++k) {
            Candidate& c = cands[k];
            if (c.node == otherTop) continue;
            tri_QMorphFrontEdge* e = FrontEdgeAtNode(c.elem, c.pos);
            if (SideEdgeAcceptable(e, p, other, end)) return tri_QMorphSide{c.node, e, false};
        }
        return none;
    }

    // 6. The tolerance.
    const int oppSide = (targetPos + 1) % 3;
    const bool oppFront = Info(bg, targetElem)->FrontEdge(oppSide) != nullptr;
    const double tolerance = oppFront ? kPi / 4.0 : kPi / 6.0;

    // 7. Existing triangle edges near the target.
    const double baseLength = p->Length();
    const int desperation = m->DesperationLevel();
    bool good = false;
    double smallestSkipped = -1.0;
    for (int k = 0; k < nCands && cands[k].deviation <= tolerance; ++k) {
        Candidate& c = cands[k];
        c.visited = true;
        if (c.node == otherTop) continue;
        const double dist = Dist(tm, v, c.node);
        const bool goodHere =
            c.deviation < tolerance / 4.0 || (c.deviation < tolerance / 2.0 && dist * c.deviation < 0.75 * baseLength);
        good = good || goodHere;
        if (desperation == 0) {
            double mean = tri_MeshRefiner::MeanSize(bg->NodeInfo(v)->ElementSize(), bg->NodeInfo(c.node)->ElementSize());
            if (smallestSkipped >= 0.0) mean = std::min(mean, smallestSkipped);
            if (dist > kSqrt3 * mean) {
                smallestSkipped = smallestSkipped < 0.0 ? mean : std::min(smallestSkipped, mean);
                continue;
            }
            if (other) {
                const double meanTop =
                    tri_MeshRefiner::MeanSize(bg->NodeInfo(c.node)->ElementSize(), bg->NodeInfo(otherTop)->ElementSize());
                if (Dist(tm, c.node, otherTop) > kSqrt3 * meanTop) continue;
            }
        }
        tri_QMorphFrontEdge* e = FrontEdgeAtNode(c.elem, c.pos);
        if (!SideEdgeAcceptable(e, p, other, end)) continue;
        if (!goodHere && m->TrianglesAllowed() && desperation == 0 && e && !SideEdgeParity(e, p, other, end)) continue;
        return tri_QMorphSide{c.node, e, false};
    }

    // 8. A swap that brings the far node of the triangle beyond the target side to v.
    if ((!good || !other) && !oppFront) {
        const int nb = bg->AdjElem(targetElem, oppSide);
        if (nb < 0) return none;
        const int a = tm->NodeId(targetElem, oppSide), b = tm->NodeId(targetElem, (oppSide + 1) % 3);
        int wPos = -1;
        for (int k = 0; k < 3; ++k)
            if (tm->NodeId(nb, k) != a && tm->NodeId(nb, k) != b) wPos = k;
        const int w = wPos >= 0 ? tm->NodeId(nb, wPos) : -1;
        if (w >= 0 && w != otherTop) {
            const double dir = directionOf(v, w);
            const bool inRange = std::fabs(dir - target) <= kPi / 6.0 && dir >= lo + 0.02 && dir <= hi - 0.02;
            const bool nearEnough = desperation > 0 ||
                Dist(tm, v, w) <= 1.5 * tri_MeshRefiner::MeanSize(bg->NodeInfo(v)->ElementSize(), bg->NodeInfo(w)->ElementSize());
            if (inRange && nearEnough) {
                tri_QMorphFrontEdge* e = FrontEdgeAtNode(nb, wPos);
                if (SideEdgeAcceptable(e, p, other, end) && m->Swap(targetElem, nb, oppSide, tri_UNCONDITIONAL))
                    return tri_QMorphSide{w, e, false};
            }
        }
    }

    // 9. Widening the target triangle by a swap with a neighbour at v, then 10. the split.
    bool split = true;
    if (nCands > 0 && (good || oppFront)) {
        double rel = hi > lo ? (target - lo) / (hi - lo) : 0.5;
        if (end) rel = 1.0 - rel;
        // Side targetPos leaves v towards lo when not end (towards hi when end).
        int wSide = rel < 0.5 ? targetPos : (targetPos + 2) % 3;
        auto blocked = [&](int s) { return bg->AdjElem(targetElem, s) < 0 || Info(bg, targetElem)->FrontEdge(s) != nullptr; };
        if (!good && blocked(wSide)) wSide = wSide == targetPos ? (targetPos + 2) % 3 : targetPos;
        split = false;
        if (!blocked(wSide)) {
            const int nb = bg->AdjElem(targetElem, wSide);
            const int u = tm->NodeId(targetElem, wSide == targetPos ? (targetPos + 1) % 3 : (targetPos + 2) % 3);
            const int vInNb = bg->NodeIndexInElem(v, nb), uInNb = bg->NodeIndexInElem(u, nb);
            const int uInT = bg->NodeIndexInElem(u, targetElem);
            m->QMorphAssert(vInNb >= 0 && uInNb >= 0 && uInT >= 0, "neighbour of the target triangle");
            const double atV = tm->ElementAngle(targetElem, targetPos) + tm->ElementAngle(nb, vInNb);
            const double atU = tm->ElementAngle(targetElem, uInT) + tm->ElementAngle(nb, uInNb);
            const double added = tm->ElementAngle(nb, vInNb);
            // The node of the target triangle that stays a neighbour of v after the swap.
            const int keep = tm->NodeId(targetElem, wSide == targetPos ? (targetPos + 2) % 3 : (targetPos + 1) % 3);
            int cPos = -1;
            for (int k = 0; k < 3; ++k)
                if (k != vInNb && k != uInNb) cPos = k;
            const int c = tm->NodeId(nb, cPos);
            const bool loSide = (wSide == targetPos) != end;  // the side at lo, else the one at hi
            if (atV <= kMaxMergedAngle && atU <= kMaxMergedAngle && m->Swap(targetElem, nb, wSide, tri_UNCONDITIONAL)) {
                // The widened triangle is the one of v, c and keep.
                int e1 = -1, i1 = -1, e2 = -1, i2 = -1;
                bg->ElementsFromNodes(v, keep, e1, i1, e2, i2);
                const int widened = (e1 >= 0 && PosIn(tm, e1, c) >= 0) ? e1 : (e2 >= 0 && PosIn(tm, e2, c) >= 0) ? e2 : -1;
                m->QMorphAssert(widened >= 0, "triangle widened by a swap");
                targetElem = widened;
                targetPos = bg->NodeIndexInElem(v, targetElem);
                if (loSide) lo -= added; else hi += added;
                split = true;
            }
        }
    }
    if (split) {
        const int i = targetPos;
        const double e = end ? hi - target : target - lo;
        const double alpha = tm->ElementAngle(targetElem, (i + 1) % 3);
        auto sideLength = [&](int s) {
            tri_QMorphFrontEdge* fe = Info(bg, targetElem)->FrontEdge(s);
            return fe ? fe->Length() : tm->SideLength(targetElem, s);
        };
        const double l1 = sideLength(i), l2 = sideLength((i + 1) % 3);
        m->QMorphAssert(lo <= target && target <= hi && l1 > 0.0 && l2 > 0.0, "range of the split");
        const double denom = std::sin(kPi - e - alpha) * l2;
        if (std::fabs(denom) >= 1e-6) {
            const int node = m->InsertNodeOnEdge(targetElem, (i + 1) % 3, std::sin(e) * l1 / denom, true);
            if (node >= 0) return tri_QMorphSide{node, nullptr, true};
        }
    }

    // 11. The candidates not yet tried.
    for (int k = 0; k < nCands; ++k) {
        Candidate& c = cands[k];
        if (c.visited || c.node == otherTop) continue;
        tri_QMorphFrontEdge* e = FrontEdgeAtNode(c.elem, c.pos);
        if (SideEdgeAcceptable(e, p, other, end)) return tri_QMorphSide{c.node, e, false};
    }
    return none;
}

bool tri_QMorphFront::SideEdgeParity(tri_QMorphFrontEdge* c, tri_QMorphFrontEdge* base, const tri_QMorphSide* other,
                                     bool end) {
    if (!c) return true;
    tri_QMorphFrontEdge* o = other ? other->edge : nullptr;
    auto odd = [](int steps) { return steps < 0 || steps % 2 == 1; };
    if (m_Count % 2 == 0) {
        if (o && c->Front() == o->Front() && (o->Front() == m_Id || m_Mesher->FrontEdgeCount(o->Front()) % 2 == 0))
            return odd(end ? StepsTo(c, o) : StepsTo(o, c));
        if (c->Front() == m_Id) {
            if (o && o->Front() != m_Id && m_Mesher->FrontEdgeCount(o->Front()) % 2 != 0) return true;
            const tri_QMorphFrontEdge* b0 = end ? base : base->Next();
            if (odd(StepsTo(b0, c))) return false;
        }
        return true;
    }
    if (m_Count > 7) {
        if (end && c == base->Prev()->Prev()->Prev()) return false;
        if (!end && base == c->Prev()->Prev()) return false;
        if (o && ((end && o == c->Prev()->Prev()) || (!end && c == o->Prev()->Prev()))) return false;
    }
    return true;
}

bool tri_QMorphFront::SideEdgeAcceptable(tri_QMorphFrontEdge* c, tri_QMorphFrontEdge* base, const tri_QMorphSide* other,
                                         bool end) {
    if (!c) return true;
    if (!m_Mesher->TrianglesAllowed() && !SideEdgeParity(c, base, other, end)) return false;
    const bgm_TriMesh* bg = m_Mesher->BackgroundMesh();
    auto fixed = [bg](const tri_QMorphFrontEdge* e) { return bg->FixedNode(e->Node()); };

    // A side that cuts off a piece of four front edges with fixed corners and a wide corner.
    tri_QMorphFrontEdge* s = end ? c : base;
    tri_QMorphFrontEdge* r = end ? base->Prev() : c;
    if (r->Prev()->Prev()->Prev() == s && fixed(r->Prev()) && fixed(s->Next())) {
        if (fixed(r) && r->Prev()->Angle() > kMaxTopAngle) return false;
        if (fixed(s) && s->Next()->Angle() > kMaxTopAngle) return false;
    }

    tri_QMorphFrontEdge* o = other ? other->edge : nullptr;
    if (!o) return true;
    // P starts at the top node at the base's end node, R at the one at its start node.
    tri_QMorphFrontEdge* pe = end ? c : o;
    tri_QMorphFrontEdge* re = end ? o : c;
    const bool cR = fixed(re), cP = fixed(pe);
    const bool strict = !m_Mesher->TrianglesAllowed() && m_Mesher->DesperationLevel() == 0;
    auto sameBack = [](tri_QMorphFrontEdge* a, tri_QMorphFrontEdge* b) {
        int sa = -1, ba = -1, bsa = -1, sb = -1, bb = -1, bsb = -1;
        a->FrontAndBackElements(sa, ba, bsa);
        b->FrontAndBackElements(sb, bb, bsb);
        return ba >= 0 && ba == bb;
    };
    if (re == pe->Prev()->Prev()->Prev()) {
        const bool h = fixed(pe->Prev()), g = fixed(pe->Prev()->Prev());
        if (pe->Prev()->Angle() > kMaxTopAngle) {
            if (g && h && cP) return false;
            if (strict && (g || h || cP != h) && sameBack(pe, pe->Prev())) return false;
        }
        if (re->Next()->Angle() > kMaxTopAngle) {
            if (g && h && cR) return false;
            if (strict) {
                if (!g && !h && cR == h) return true;
                if (sameBack(re->Next(), pe->Prev())) return false;
            }
        }
    }
    if (!(cR && cP)) return true;
    if (re == pe->Prev()->Prev() && fixed(pe->Prev()) && pe->Prev()->Angle() > kNearlyFlat) return false;
    if (re == pe->Prev()) {
        if (re == base->Next() && fixed(base) && re->Angle() > kMaxTopAngle) return false;
        if (pe == base->Prev()->Prev() && fixed(base->Prev()) && pe->Angle() > kMaxTopAngle) return false;
    }
    return true;
}

namespace {

// The sum of the triangle angles at `at`, turning through the triangles inside the quad from
// the quad side that starts (forward) or ends at `at` until the edge to `stop`; negative when a
// neighbour is missing on the way.
double QuadInteriorAngle(const bgm_TriMesh* bg, int elem, int at, int stop, bool forward) {
    const btr_Mesh* tm = bg->Mesh();
    double sum = 0.0;
    for (int guard = 0; elem >= 0 && guard < 1000; ++guard) {
        const int k = PosIn(tm, elem, at);
        if (k < 0) return -1.0;
        sum += tm->ElementAngle(elem, k);
        const int farPos = forward ? (k + 1) % 3 : (k + 2) % 3;
        if (tm->NodeId(elem, farPos) == stop) return sum;
        elem = bg->AdjElem(elem, forward ? k : (k + 2) % 3);
    }
    return -1.0;
}

}  // namespace

bool tri_QMorphFront::QuadAcceptable(int a, int b, int c, int d) const {
    const bgm_TriMesh* bg = m_Mesher->BackgroundMesh();
    const btr_Mesh* tm = bg->Mesh();
    const bool fa = bg->FixedNode(a), fb = bg->FixedNode(b), fc = bg->FixedNode(c), fd = bg->FixedNode(d);
    if (m_Mesher->DesperationLevel() == 0 && fa && fb) {
        const double dAD = Dist(tm, a, d), dBC = Dist(tm, b, c), dCD = Dist(tm, c, d);
        if (fd && 4.0 * dBC < dCD && 2.0 * dBC < dAD) return false;
        if (fc && 4.0 * dAD < dCD && 2.0 * dAD < dBC) return false;
    }
    if (!(fc && fd)) return true;
    // The quad a -> b -> c -> d holds the side c -> d in one of its triangles.
    int e = -1, ic = -1;
    m_Mesher->QMorphAssert(bg->ElementContainingTwoNodes(c, d, e, ic), "top edge of the quad");
    if (fa) {
        const double atD = QuadInteriorAngle(bg, e, d, a, true);
        if (atD < 0.0 || atD > kMaxTopAngle) return false;
    }
    if (fb) {
        const double atC = QuadInteriorAngle(bg, e, c, b, false);
        if (atC < 0.0 || atC > kMaxTopAngle) return false;
    }
    return true;
}

bool tri_QMorphFront::FormQuad(tri_QMorphFrontEdge* p) {
    tri_QMorphMesher* m = m_Mesher;
    const bool firstAtEnd = p->Prev()->Angle() <= p->Angle();
    const tri_QMorphSide first = FindSideEdge(p, firstAtEnd, nullptr);
    if (first.top < 0) return false;
    const tri_QMorphSide second = FindSideEdge(p, !firstAtEnd, &first);
    if (second.top < 0) {
        if (first.created) m->SmoothNode(first.top, false);
        return false;
    }
    tri_QMorphSide endSide = firstAtEnd ? first : second;
    tri_QMorphSide startSide = firstAtEnd ? second : first;
    const int endTop = endSide.top, startTop = startSide.top;

    bool done = false;
    if (endTop != startTop && m->RecoverElemEdge(endTop, startTop) &&
        QuadAcceptable(p->Node(), p->Prev()->Node(), endTop, startTop)) {
        const int corners[4] = {p->Node(), p->Prev()->Node(), endTop, startTop};
        const int quad = m->ConstructQuad(corners);
        if (quad >= 0) {
            tri_QMorphFrontEdge* base = p;
            if (UpdateAfterQuad(base, endSide, startTop) && base && UpdateAfterQuad(base, startSide, -1)) {
                if (m_Count > 0) {
                    m->MakeNodeDelaunayOptimalByAdjSwaps(startTop);
                    m->MakeNodeDelaunayOptimalByAdjSwaps(endTop);
                }
                m->SmoothAroundElement(quad, false);
                done = true;
            }
        }
    }
    if (done) return true;
    m->MakeNodeDelaunayOptimalByAdjSwaps(startTop);
    m->MakeNodeDelaunayOptimalByAdjSwaps(endTop);
    if (first.created) m->SmoothNode(first.top, false);
    if (second.created) m->SmoothNode(second.top, false);
    return false;
}
