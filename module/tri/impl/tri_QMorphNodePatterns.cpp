// The node-centred patterns of tri_QMorphSmoother's clean-up: each removes a badly connected
// node by collapsing a quad diagonal or side, converting three quads into two, or replacing
// the triangles and quads round it.
#include <algorithm>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_QMorphQuality.h"
#include "tri/impl/tri_QMorphSmoother.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kPath = "tri/impl/tri_QMorphSmoother";

double Distance(const gsl_Point& a, const gsl_Point& b) { return Len(Sub(a, b)); }

// Whether the diagonal of the quad of elem passes through the node.
bool DiagonalThrough(const tri_QMorphMesher* m, int elem, int node) {
    const tri_QMorphElemInfo* info = m->QElemInfo(elem);
    if (!info || info->PartnerSide() < 0) return false;
    const int s = info->PartnerSide();
    return m->ElemNode(elem, s) == node || m->ElemNode(elem, (s + 1) % 3) == node;
}

// Swaps the diagonal of the quad of elem (the pair is kept across the new diagonal).
bool SwapDiagonal(tri_QMorphMesher* m, int elem, tri_swap_criterion criterion) {
    const tri_QMorphElemInfo* info = m->QElemInfo(elem);
    if (!info || info->PartnerSide() < 0) return false;
    return m->Swap(elem, info->Partner(), info->PartnerSide(), criterion);
}

// The element outside the side a -> b (the one holding b -> a), -1 when none.
int Across(const tri_QMorphMesher* m, int a, int b) {
    int e = -1, ia = -1;
    return m->BackgroundMesh()->ElementContainingTwoNodes(b, a, e, ia) ? e : -1;
}

// The corner angle at node of the element or quad holding elem.
double CornerAngle(const tri_QMorphMesher* m, int elem, int node) {
    const tri_QMorphElemInfo* info = m->QElemInfo(elem);
    if (info && info->PartnerSide() >= 0) return m->QuadCornerAngle(elem, node);
    const int k = m->TriMesh()->Element(elem)->GetIndex(node);
    return k < 0 ? 0.0 : m->TriMesh()->ElementAngle(elem, k);
}

// Whether the corner p0 between p1 and p2 turns the way of the reference normal.
bool Convex(const gsl_Point& p1, const gsl_Point& p0, const gsl_Point& p2, const V3& normal) {
    return Dot(Cross(Sub(p1, p0), Sub(p2, p0)), normal) > 0.0;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Node patterns

bool tri_QMorphSmoother::DiagonalCollapse(int e, int b) {
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    int q[4], pos = 4;
    if (PartnerSide(e) < 0 || !m_Mesher->ElemConnect(e, q, b, pos) || pos > 3) return false;
    const int l = q[(pos + 1) % 4], c = q[(pos + 2) % 4], r = q[(pos + 3) % 4];
    if (Fixed(b) || Fixed(c)) return false;
    const int vl = m_Mesher->QuadValency(l), vr = m_Mesher->QuadValency(r);
    if (bgm->NodeType(l) == bgm_INTERIOR_NODE && vl < 4) return false;
    if (bgm->NodeType(r) == bgm_INTERIOR_NODE && vr <= 3) return false;
    const int outBL = Across(m_Mesher, b, l), outLC = Across(m_Mesher, l, c);
    const int outCR = Across(m_Mesher, c, r), outRB = Across(m_Mesher, r, b);
    m_Mesher->QMorphAssert(outBL >= 0 && outLC >= 0 && outCR >= 0 && outRB >= 0, kPath);
    for (const auto& [corner, o1, o2] : {std::array<int, 3>{l, outBL, outLC}, std::array<int, 3>{r, outCR, outRB}}) {
        if (!Fixed(corner)) continue;
        const double inside = m_Mesher->QuadCornerAngle(e, corner);
        if (inside + CornerAngle(m_Mesher, o1, corner) > kPi || inside + CornerAngle(m_Mesher, o2, corner) > kPi)
            return false;
    }
    // The half of e's quad that holds n: c lies in one half only when the diagonal runs l - r.
    const int mate = Partner(e);
    auto halfHolding = [&](int n) {
        if (mesh->Element(e)->GetIndex(n) >= 0) return e;
        return mate >= 0 && mesh->Element(mate)->GetIndex(n) >= 0 ? mate : -1;
    };
    // The far nodes of b and c; their distance bounds the collapse.
    auto farNode = [&](int n, int leaving) {
        const int v = m_Mesher->QuadValency(n);
        if (v == 3) {
            int cc[4], p = 4;
            const int out = Across(m_Mesher, n, leaving);
            if (out >= 0 && m_Mesher->ElemConnect(out, cc, n, p) && p < 4) return cc[(p + 1) % 4];
        } else if (v == 4) {
            // The quad opposite e around n: two quads on in the turn, which starts in the half of
            // e's quad holding n and keeps to the elements around n.
            const int start = halfHolding(n);
            int cur = start, seen = 0, last = -1;
            for (int steps = 0; start >= 0 && steps < 32; ++steps) {
                const int k = mesh->Element(cur)->GetIndex(n);
                if (k < 0) break;
                const int nb = bgm->AdjElem(cur, k);
                if (nb < 0 || nb == start) break;
                const int key = std::min(nb, std::max(Partner(nb), -1) < 0 ? nb : Partner(nb));
                if (key != last && nb != e && nb != mate) {
                    last = key;
                    if (++seen == 2) {
                        int cc[4], p = 4;
                        if (m_Mesher->ElemConnect(nb, cc, n, p) && p < 4) return cc[(p + 2) % 4];
                        break;
                    }
                }
                cur = nb;
            }
        }
        return -1;
    };
    const int fb = farNode(b, l), fc = farNode(c, r);
    if (fb >= 0 && fc >= 0) {
        const double k = vl > 5 || vr > 5 ? 3.5 : 3.0;
        if (Distance(mesh->Node(fb)->Coord(), mesh->Node(fc)->Coord()) >
            k * 0.5 * (m_Mesher->ElemSize(c) + m_Mesher->ElemSize(b)))
            return false;
    }
    // No element around b may fold once c takes b's place.
    const gsl_Point& pc = m_Mesher->NodeCoord(c);
    {
        // Start in e's quad, which holds b, so the walk does not rest on b's recorded parent.
        int cur = halfHolding(b);
        const int start = cur;
        if (start < 0) return false;
        for (int steps = 0; steps < 64; ++steps) {
            const int k = mesh->Element(cur)->GetIndex(b);
            if (k < 0) return false;
            if (cur != e && cur != mate) {
                const V3 normal = FromVector(mesh->UnitNormal(cur));
                if (!Convex(mesh->ElemPoint(cur, k + 1), pc, mesh->ElemPoint(cur, k + 2), normal)) return false;
            }
            cur = bgm->AdjElem(cur, k);
            if (cur < 0) return false;
            if (cur == start) break;
        }
    }
    // Make b - c the quad's diagonal, then collapse b into c with the quad's two triangles.
    bool swapped = false;
    if (!DiagonalThrough(m_Mesher, e, b)) {
        if (!SwapDiagonal(m_Mesher, e, tri_UNCONDITIONAL)) return false;
        swapped = true;
    }
    const int half = e, other = Partner(e);
    m_Mesher->RemoveQuad(half);
    if (!m_Mesher->DeleteInteriorNodeCollapseTwoElements(b, c, false)) {
        m_Mesher->QMorphAssert(m_Mesher->ConstructQuad(half, other), kPath);
        // Put the original diagonal back whatever its quality: a refused collapse changes nothing.
        if (swapped) SwapDiagonal(m_Mesher, half, tri_UNCONDITIONAL);
        return false;
    }
    SmoothNode(c, false);
    for (int n : {l, c, r}) Mark(n);
    return true;
}

bool tri_QMorphSmoother::ThreeTwoQuadConversion(int a, const int quads[3]) {
    if (!CanRemoveNode(a)) return false;
    struct Q {
        int elem, after, opp, before;
    } qs[3];
    for (int i = 0; i < 3; ++i) {
        int c[4], pos = 4;
        if (!m_Mesher->ElemConnect(quads[i], c, a, pos) || pos > 3) return false;
        qs[i] = {quads[i], c[(pos + 1) % 4], c[(pos + 2) % 4], c[(pos + 3) % 4]};
    }
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const gsl_Point& pa = m_Mesher->NodeCoord(a);
    int first = 0;
    for (int i = 1; i < 3; ++i)
        if (Distance(m_Mesher->NodeCoord(qs[i].after), pa) < Distance(m_Mesher->NodeCoord(qs[first].after), pa))
            first = i;
    // Counter-clockwise order: the next quad starts where the previous one ends.
    int next = -1, last = -1;
    for (int i = 0; i < 3; ++i)
        if (i != first && qs[i].after == qs[first].before) next = i;
    if (next < 0) return false;
    last = 3 - first - next;
    if (qs[next].before != qs[last].after || qs[last].before != qs[first].after) return false;
    const int h[6] = {qs[first].after, qs[first].opp, qs[next].after, qs[next].opp, qs[last].after, qs[last].opp};
    for (int n : {qs[first].before, qs[next].before}) {
        const int v = m_Mesher->QuadValency(n);
        if (v >= 1 && v <= 4) return false;
    }
    // The new quads (h0 h1 h2 h3) and (h3 h4 h5 h0) must turn the face's way at the new diagonal.
    V3 normal{};
    for (const Q& q : qs) normal = Add(normal, FromVector(mesh->UnitNormal(q.elem)));
    auto P = [&](int i) -> const gsl_Point& { return m_Mesher->NodeCoord(h[i % 6]); };
    if (!Convex(P(1), P(0), P(3), normal) || !Convex(P(0), P(3), P(2), normal) || !Convex(P(4), P(3), P(0), normal) ||
        !Convex(P(3), P(0), P(5), normal))
        return false;

    // The first quad's diagonal through a, the others' not.
    std::vector<int> swapped;
    for (int i : {first, next, last}) {
        const bool want = i == first;
        if (DiagonalThrough(m_Mesher, qs[i].elem, a) == want) continue;
        if (!SwapDiagonal(m_Mesher, qs[i].elem, tri_UNCONDITIONAL)) {
            if (Debug() > 0) pnt_debugPrint << "Failed swap during ThreeTwoQuadConversion\n";
            for (int e : swapped) SwapDiagonal(m_Mesher, e, tri_DELAUNAY);
            return false;
        }
        swapped.push_back(qs[i].elem);
    }
    tri_QMorphQuality kept(m_Mesher);
    kept.SetFromNode(a);
    for (const Q& q : qs) m_Mesher->RemoveQuad(q.elem);
    for (int n : h) Mark(n);

    const int quad1[4] = {h[0], h[1], h[2], h[3]}, quad2[4] = {h[3], h[4], h[5], h[0]};
    auto undo = [&]() {
        const int old[3][4] = {{a, h[0], h[1], h[2]}, {a, h[2], h[3], h[4]}, {a, h[4], h[5], h[0]}};
        bool ok = m_Mesher->RecoverElemEdge(a, h[2]) && m_Mesher->RecoverElemEdge(a, h[4]);
        for (int i = 0; ok && i < 3; ++i) ok = m_Mesher->ConstructQuad(old[i]) >= 0;
        if (ok) {
            SmoothNode(a, false);
            return false;
        }
        if (Debug() > 0) pnt_debugPrint << "Failed to undo ThreeTwoQuadConversion!\n";
        m_Mesher->QMorphAssert(m_Mesher->TrianglesAllowed(), kPath);
        SmoothNode(a, false);
        return true;
    };
    if (!m_Mesher->RecoverElemEdge(h[0], h[3])) {
        if (Debug() > 0) pnt_debugPrint << "Failed edge recovery during ThreeTwoQuadConversion\n";
        return undo();
    }
    tri_QMorphQuality q1(m_Mesher), q2(m_Mesher);
    if (!q1.SetFromConnectedNodes(quad1) || !q2.SetFromConnectedNodes(quad2)) {
        if (Debug() > 0) pnt_debugPrint << "Failed getting quality in ThreeTwoQuadConversion!\n";
        return undo();
    }
    q1.Combine(q2);
    if (!q1.BetterThan(kept)) {
        if (Debug() >= 2) pnt_debugPrint << "Quality worse in ThreeTwoQuadConversion...undoing.\n";
        return undo();
    }
    const int e1 = m_Mesher->ConstructQuad(quad1);
    const int e2 = m_Mesher->ConstructQuad(quad2);
    if (e1 < 0 || e2 < 0) {
        if (Debug() > 0) pnt_debugPrint << "Failed to construct new quads in ThreeTwoQuadConversion\n";
        if (e1 < 0 && e2 < 0) return undo();
        m_Mesher->QMorphAssert(m_Mesher->TrianglesAllowed(), kPath);
    }
    if (e1 >= 0) SmoothAroundElement(e1, false);
    if (e2 >= 0) SmoothAroundElement(e2, false);
    return true;
}

bool tri_QMorphSmoother::CollapseQuadSide(int e, int i) {
    int c[4], pos = 4;
    if (PartnerSide(e) < 0 || i < 0 || i > 3 || !m_Mesher->ElemConnect(e, c)) return false;
    const int q = c[i], r = c[(i + 1) % 4], d = c[(i + 2) % 4], s = c[(i + 3) % 4];
    if (Fixed(q) || Fixed(r)) return false;
    // The quad across q - r: (r, q, l, p) from r.
    const int across = Across(m_Mesher, q, r);
    if (across < 0 || PartnerSide(across) < 0) return false;
    int o[4];
    if (!m_Mesher->ElemConnect(across, o, r, pos) || pos > 3) return false;
    const int l = o[(pos + 2) % 4], p = o[(pos + 3) % 4];
    if (o[(pos + 1) % 4] != q) return false;
    const int eRD = Across(m_Mesher, r, d), eQS = Across(m_Mesher, s, q);
    m_Mesher->QMorphAssert(eRD >= 0 && eQS >= 0, kPath);
    if (PartnerSide(eRD) < 0 || PartnerSide(eQS) < 0) return false;
    int b1[4], b2[4], p1 = 4, p2 = 4;
    if (!m_Mesher->ElemConnect(eRD, b1, r, p1) || p1 > 3 || !m_Mesher->ElemConnect(eQS, b2, q, p2) || p2 > 3)
        return false;
    const int u = b1[(p1 + 2) % 4], w = b2[(p2 + 2) % 4];
    // Both q and r must have exactly these three quads: the stretched quads reach l and p.
    if (b1[(p1 + 1) % 4] != p || b2[(p2 + 3) % 4] != l) return false;
    if (w == u || u == s || l == u || d == w || w == p) return false;
    // The hexagon s, w, l, p, u, d is split along d - l or s - p.
    // Inner angles of the hexagon (from the outgoing side counter-clockwise to the incoming one).
    const double angD = WedgeAngle(d, s, u, false), angS = WedgeAngle(s, w, d, false);
    const double angL = WedgeAngle(l, p, w, false), angP = WedgeAngle(p, u, l, false);
    const double angW = WedgeAngle(w, l, s, false), angU = WedgeAngle(u, d, p, false);
    bool sp = angP + angS > angL + angD;
    auto loses3 = [&](bool joinSP) {
        // The pair not joined loses an edge.
        const int x = joinSP ? d : s, y = joinSP ? l : p;
        return m_Mesher->QuadValency(x) == 3 || m_Mesher->QuadValency(y) == 3;
    };
    if (loses3(sp)) {
        if (loses3(!sp)) return false;
        sp = !sp;
    }
    if ((sp ? std::max(angD, angL) : std::max(angS, angP)) >= kPi) return false;
    const int n1 = sp ? s : d, n2 = sp ? p : l;
    if (Distance(m_Mesher->NodeCoord(n1), m_Mesher->NodeCoord(n2)) >
        1.7321 * 0.5 * (m_Mesher->ElemSize(q) + m_Mesher->ElemSize(r)))
        return false;
    const int quadA[4] = {d, s, w, l}, quadB[4] = {l, p, u, d};
    const int quadC[4] = {s, w, l, p}, quadD[4] = {p, u, d, s};
    const int* na = sp ? quadC : quadA;
    const int* nb = sp ? quadD : quadB;
    // A fixed corner of the new quads may not open beyond the limit.
    const double angle[6] = {angS, angW, angL, angP, angU, angD};
    const int hex[6] = {s, w, l, p, u, d};
    for (int k = 0; k < 6; ++k) {
        if (!Fixed(hex[k])) continue;
        const bool joined = hex[k] == n1 || hex[k] == n2;
        if (!joined && angle[k] > tri_QMorphQuality::kFixedCornerLimit) return false;
    }
    if (!CanRemoveNode(q) || !CanRemoveNode(r)) return false;
    const int old[4][4] = {{q, r, d, s}, {r, q, l, p}, {r, p, u, d}, {q, s, w, l}};
    const int halves[4] = {e, across, eRD, eQS};
    for (int h : halves) m_Mesher->RemoveQuad(h);
    int ea = -1, eb = -1;
    if (m_Mesher->RecoverElemEdge(n1, n2)) {
        ea = m_Mesher->ConstructQuad(na);
        if (ea >= 0) eb = m_Mesher->ConstructQuad(nb);
    }
    if (ea < 0 || eb < 0) {
        // Put the four quads back around their old sides.
        if (ea >= 0) m_Mesher->RemoveQuad(ea);
        bool ok = true;
        for (int k = 0; ok && k < 4; ++k) {
            for (int j = 0; ok && j < 4; ++j) ok = m_Mesher->RecoverElemEdge(old[k][j], old[k][(j + 1) % 4]);
        }
        for (int k = 0; ok && k < 4; ++k) ok = m_Mesher->ConstructQuad(old[k]) >= 0;
        m_Mesher->QMorphAssert(ok || m_Mesher->TrianglesAllowed(), kPath);
        return !ok;
    }
    SwapDiagonal(m_Mesher, ea, tri_DELAUNAY);
    SwapDiagonal(m_Mesher, eb, tri_DELAUNAY);
    for (int n : hex) Mark(n);
    return true;
}

bool tri_QMorphSmoother::ReplaceQuadCorner(int a, int t1, int t2, int quad) {
    if (!CanRemoveNode(a)) return false;
    int c[4], pos = 4;
    if (!m_Mesher->ElemConnect(quad, c, a, pos) || pos > 3) return false;
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const int after = c[(pos + 1) % 4];
    // The triangle beside the quad's corner after a gives the new corner.
    int replacement = -1;
    for (int t : {t1, t2}) {
        if (replacement >= 0 || mesh->Element(t)->GetIndex(after) < 0) continue;
        for (int k = 0; k < 3; ++k) {
            const int x = mesh->NodeId(t, k);
            if (x != a && x != after) replacement = x;
        }
    }
    if (replacement < 0) return false;
    const int half = quad, other = Partner(quad);
    m_Mesher->RemoveQuad(half);
    int corners[4] = {c[0], c[1], c[2], c[3]};
    corners[pos] = replacement;
    const int e = m_Mesher->ConstructQuad(corners);
    if (e < 0) {
        m_Mesher->QMorphAssert(m_Mesher->ConstructQuad(half, other), kPath);
        return false;
    }
    tri_QMorphQuality rating(m_Mesher);
    rating.SetFromQuad(e);
    SmoothAroundElement(e, false);
    if (!rating.Acceptable()) m_Mesher->RemoveQuad(e);
    for (int n : corners) Mark(n);
    return true;
}

bool tri_QMorphSmoother::RemoveFourTriangleNode(int a, const int tris[4]) {
    if (!CanRemoveNode(a)) return false;
    for (int i = 0; i < 4; ++i)
        if (PartnerSide(tris[i]) >= 0) return false;
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    int outer[4];
    for (int i = 0; i < 2; ++i) {
        const int t = tris[2 * i];
        const int k = mesh->Element(t)->GetIndex(a);
        if (k < 0) return false;
        outer[2 * i] = mesh->NodeId(t, (k + 1) % 3);
        outer[2 * i + 1] = mesh->NodeId(t, (k + 2) % 3);
    }
    tri_QMorphQuality fresh(m_Mesher), kept(m_Mesher);
    const bool rated = fresh.SetFromConnectedNodes(outer);
    kept.SetFromNode(a);
    if (!m_Mesher->DeleteFourValentNode(a, false)) return false;
    if (rated && !kept.BetterThan(fresh) && fresh.Acceptable()) m_Mesher->ConstructQuad(outer);
    for (int n : outer) Mark(n);
    return true;
}

bool tri_QMorphSmoother::TQQRemoval(int a, int t, int c, int d) {
    if (!CanRemoveNode(a)) return false;
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    int cc[4], dc[4], pc = 4, pd = 4;
    const int kt = mesh->Element(t)->GetIndex(a);
    if (kt < 0 || !m_Mesher->ElemConnect(c, cc, a, pc) || pc > 3 || !m_Mesher->ElemConnect(d, dc, a, pd) || pd > 3)
        return false;
    bool swappedC = false, swappedD = false, okC = true, okD = true;
    if (DiagonalThrough(m_Mesher, c, a)) okC = swappedC = SwapDiagonal(m_Mesher, c, tri_UNCONDITIONAL);
    if (DiagonalThrough(m_Mesher, d, a)) okD = swappedD = SwapDiagonal(m_Mesher, d, tri_UNCONDITIONAL);
    if (!okC && !okD) {
        if (Debug() > 0) pnt_debugPrint << "Failed TQQ removal: both swaps failed.\n";
        return false;
    }
    const int x = cc[(pc + 3) % 4];
    const int y1 = mesh->NodeId(t, (kt + 1) % 3), y2 = mesh->NodeId(t, (kt + 2) % 3);
    const bool flag = okC && (!okD || Distance(m_Mesher->NodeCoord(x), m_Mesher->NodeCoord(y1)) >
                                         Distance(m_Mesher->NodeCoord(x), m_Mesher->NodeCoord(y2)));
    tri_QMorphQuality kept(m_Mesher);
    kept.SetFromNode(a);
    const int mateC = Partner(c), mateD = Partner(d);
    m_Mesher->RemoveQuad(c);
    m_Mesher->RemoveQuad(d);
    const int quad[4] = {y1, y2, flag ? x : cc[(pc + 2) % 4], flag ? dc[(pd + 2) % 4] : x};
    // The triangle left over: the half without a of the quad not used.
    const int h1 = flag ? c : d, h2 = flag ? mateC : mateD;
    const int leftover = mesh->Element(h1)->GetIndex(a) < 0 ? h1 : h2;
    tri_QMorphQuality fresh(m_Mesher), rest(m_Mesher);
    int built = -1;
    if (!fresh.SetFromConnectedNodes(quad) || !rest.SetFromTriangle(leftover)) {
        if (Debug() > 0) pnt_debugPrint << "Failed SetFromConnectedNodes!\n";
    } else {
        fresh.Combine(rest);
        if (kept.BetterThan(fresh)) {
            if (Debug() >= 2) pnt_debugPrint << "Quality worse during TTQ removal; reversing...\n";
        } else {
            built = m_Mesher->ConstructQuad(quad);
            if (built < 0 && Debug() > 0) pnt_debugPrint << "Failed to construct quad during TQQ removal!\n";
        }
    }
    for (int n : {y1, y2, x, cc[(pc + 2) % 4], dc[(pd + 2) % 4]}) Mark(n);
    if (built >= 0) {
        SmoothAroundElement(built, false);
        return true;
    }
    m_Mesher->QMorphAssert(m_Mesher->ConstructQuad(c, mateC) && m_Mesher->ConstructQuad(d, mateD), kPath);
    if (swappedC) SwapDiagonal(m_Mesher, c, tri_DELAUNAY);
    if (swappedD) SwapDiagonal(m_Mesher, d, tri_DELAUNAY);
    return false;
}
