// The topological clean-up of tri_QMorphSmoother: node-centred patterns that remove badly
// connected nodes, re-pairing of lone triangles, the edit of quads that meet across an interior
// edge between two boundary nodes, and the dissolving of bad elements.
#include <algorithm>
#include <cmath>
#include <map>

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

// The unit normal of the corner P0 between the edges to P1 and P2; false for a degenerate corner.
bool CornerNormal(const gsl_Point& p1, const gsl_Point& p0, const gsl_Point& p2, V3& normal) {
    const V3 e1 = Sub(p1, p0), e2 = Sub(p2, p0);
    const double l1 = Len(e1), l2 = Len(e2);
    if (std::min(l1, l2) < 0.02 * std::max(l1, l2) || std::max(l1, l2) == 0.0) return false;
    const V3 c = Cross(Scale(e1, 1.0 / l1), Scale(e2, 1.0 / l2));
    if (Len(c) < 0.1) return false;
    normal = Unit(c);
    return true;
}

double Distance(const gsl_Point& a, const gsl_Point& b) { return Len(Sub(a, b)); }

}  // namespace

// ------------------------------------------------------------------------------------------
// Passes and the node patterns

bool tri_QMorphSmoother::CleanupPasses(int passes) {
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    if (!m_CleanupMarks) m_CleanupMarks = new std::vector<unsigned char>(mesh->NodeArrayLength(), 1);
    bool any = false;
    long processed = 0;
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (int n = 0; n < mesh->NodeArrayLength(); ++n) {
            if (!CleanupMarked(n)) continue;
            (*m_CleanupMarks)[n] = 0;
            if (!Present(n)) continue;
            if (NodeCleanup(n)) changed = true;
            if (++processed % 128 == 0) m_Mesher->QMorphInterruptCheck(true);
        }
        if (!changed) break;
        any = true;
    }
    return any;
}

bool tri_QMorphSmoother::NodeCleanup(int a) {
    if (!Present(a) || Fixed(a)) return false;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const int parent = bgm->ParentElem(a);
    if (parent < 0) return false;
    // The turn crosses the side ending at a (counter-clockwise); each quad is recorded once, at
    // the half whose side ending at a is not the shared side.
    std::vector<int> quads, tris, order;  // order: elements recorded, in turn order
    const int limit = mesh->ElementArrayLength() + 1;
    int cur = parent;
    for (int steps = 0;; ++steps) {
        if (steps > limit) return false;
        const int k = mesh->Element(cur)->GetIndex(a);
        m_Mesher->QMorphAssert(k >= 0, kPath);
        const int p = PartnerSide(cur);
        if (p < 0) {
            tris.push_back(cur);
            order.push_back(cur);
        } else if (p != (k + 2) % 3) {
            quads.push_back(cur);
            order.push_back(cur);
        }
        if (quads.size() >= 4 || tris.size() >= 5) return false;
        const int nb = bgm->AdjElem(cur, (k + 2) % 3);
        if (nb < 0) {
            // A boundary node that is not fixed has no pattern to clean up.
            m_Mesher->QMorphAssert(bgm->NodeType(a) != bgm_INTERIOR_NODE, kPath);
            return false;
        }
        if (nb == parent) break;
        cur = nb;
    }
    const size_t q = quads.size(), t = tris.size();
    if (q == 3 && t == 0) {
        const int three[3] = {quads[0], quads[1], quads[2]};
        if (ThreeTwoQuadConversion(a, three)) return true;
        for (int quad : quads) {
            int c[4] = {-1, -1, -1, -1}, pos = 4;
            if (!m_Mesher->ElemConnect(quad, c, a, pos) || pos > 3) continue;
            const int v = c[(pos + 2) % 4];
            const int vv = m_Mesher->QuadValency(v);
            const bool three3 = vv == 3 && (a >= c[2] || !CleanupMarked(c[2]));
            const bool four = vv == 4 && (m_Mesher->QuadValency(c[(pos + 1) % 4]) > 5 ||
                                          m_Mesher->QuadValency(c[(pos + 3) % 4]) > 5);
            if ((three3 || four) && DiagonalCollapse(quad, a)) return true;
        }
        for (int quad : quads) {
            if (!m_Mesher->QElemInfo(quad) || PartnerSide(quad) < 0) continue;
            int c[4] = {-1, -1, -1, -1}, pos = 4;
            if (!m_Mesher->ElemConnect(quad, c, a, pos) || pos > 3) continue;
            if (m_Mesher->QuadValency(c[(pos + 1) % 4]) == 3 && CollapseQuadSide(quad, pos)) return true;
        }
        return false;
    }
    if (q == 2 && t == 0) return MergeDoublet(quads[0], a);
    if (q == 2 && t == 1) {
        // The quad that follows the triangle in the turn, then the other.
        const size_t i = std::find(order.begin(), order.end(), tris[0]) - order.begin();
        const int c = order[(i + 1) % order.size()];
        const int d = c == quads[0] ? quads[1] : quads[0];
        return TQQRemoval(a, tris[0], c, d);
    }
    if (q == 1 && t == 2) return ReplaceQuadCorner(a, tris[0], tris[1], quads[0]);
    if (q == 0 && t == 4) {
        const int four[4] = {tris[0], tris[1], tris[2], tris[3]};
        return RemoveFourTriangleNode(a, four);
    }
    return false;
}

bool tri_QMorphSmoother::CanRemoveNode(int a) const {
    if (!Present(a) || Fixed(a)) return false;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    const int parent = bgm->ParentElem(a);
    if (parent < 0) return false;
    // One summed normal per lone triangle or quad, in the order met.
    std::vector<V3> normals;
    std::map<int, size_t> quadSlot;  // lower half of a quad -> its entry
    const int limit = mesh->ElementArrayLength() + 1;
    auto apexNormal = [&](int e, int k, V3& n) {
        return CornerNormal(mesh->ElemPoint(e, k + 1), mesh->ElemPoint(e, k), mesh->ElemPoint(e, k + 2), n);
    };
    int cur = parent;
    for (int steps = 0;; ++steps) {
        if (steps > limit) return false;
        const int k = mesh->Element(cur)->GetIndex(a);
        if (k < 0) return false;
        const int p = PartnerSide(cur);
        if (p < 0) {
            V3 n;
            if (!apexNormal(cur, k, n)) return false;
            normals.push_back(n);
        } else {
            const int partner = Partner(cur);
            const int key = std::min(cur, partner);
            auto it = quadSlot.find(key);
            if (it == quadSlot.end()) it = quadSlot.emplace(key, normals.size()).first, normals.push_back(V3{});
            V3 n;
            if (apexNormal(cur, k, n)) normals[it->second] = Add(normals[it->second], n);
            if (p == (k + 1) % 3) {
                // The partner lies opposite a: its corner across the shared side.
                const int kp = (PartnerSide(partner) + 2) % 3;
                if (apexNormal(partner, kp, n)) normals[it->second] = Add(normals[it->second], n);
            }
        }
        const int nb = bgm->AdjElem(cur, k);
        if (nb < 0) return false;
        if (nb == parent) break;
        cur = nb;
    }
    V3 sum{};
    for (V3& n : normals) {
        if (Len(n) < 0.1) return false;
        n = Unit(n);
        sum = Add(sum, n);
    }
    const V3 mean = Unit(sum);
    for (const V3& n : normals) {
        if (Dot(n, mean) < 0.8) {
            if (Debug() > 0) pnt_debugPrint << "Node " << a << " cannot be removed!\n";
            return false;
        }
    }
    return true;
}

bool tri_QMorphSmoother::MergeDoublet(int e, int b) {
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    // The other quad: the first element around b that is not half of e's quad.
    const int mate = Partner(e);
    int other = -1, cur = e;
    for (int steps = 0; steps <= mesh->ElementArrayLength() && other < 0; ++steps) {
        const int k = mesh->Element(cur)->GetIndex(b);
        m_Mesher->QMorphAssert(k >= 0, kPath);
        cur = bgm->AdjElem(cur, k);
        m_Mesher->QMorphAssert(cur >= 0, kPath);
        if (cur != e && cur != mate) other = cur;
    }
    m_Mesher->QMorphAssert(other >= 0 && PartnerSide(other) >= 0, kPath);
    int nodes[4];
    int n = 0;
    for (int quad : {e, other}) {
        int c[4], pos = 4;
        m_Mesher->QMorphAssert(m_Mesher->ElemConnect(quad, c, b, pos) && pos < 4, kPath);
        nodes[n++] = c[(pos + 1) % 4];
        nodes[n++] = c[(pos + 2) % 4];
        m_Mesher->RemoveQuad(quad);
    }
    m_Mesher->QMorphAssert(m_Mesher->ConstructQuad(nodes) >= 0, kPath);
    for (int x : nodes) Mark(x);
    return true;
}

// ------------------------------------------------------------------------------------------
// Helpers local to the clean-up

namespace {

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

// ------------------------------------------------------------------------------------------
// Re-pairing and boundary edits

namespace {

// The quad that the lone triangle t would form with its neighbour across side k, as four nodes.
void PairOutline(const tri_QMorphMesher* m, int t, int k, int out[4]) {
    const int nb = m->BackgroundMesh()->AdjElem(t, k);
    const int a = m->ElemNode(t, k), b = m->ElemNode(t, (k + 1) % 3);
    int apex = -1;
    for (int j = 0; j < 3; ++j) {
        const int x = m->ElemNode(nb, j);
        if (x != a && x != b) apex = x;
    }
    out[0] = b;
    out[1] = m->ElemNode(t, (k + 2) % 3);
    out[2] = a;
    out[3] = apex;
}

bool LoneElem(const tri_QMorphMesher* m, int e) {
    const tri_QMorphElemInfo* info = m->QElemInfo(e);
    return info && info->PartnerSide() < 0;
}

bool SegmentSide(const tri_QMorphMesher* m, int e, int k) {
    return m->BackgroundMesh()->Segment(m->ElemNode(e, k), m->ElemNode(e, (k + 1) % 3));
}

}  // namespace

bool tri_QMorphSmoother::RepairTriangles(int sweeps) {
    if (m_Mesher->NumFronts() > 0 || m_Mesher->NumTriangles() <= 0) return false;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    bool any = false;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        bool changed = false;
        for (int t = 0; t < mesh->ElementArrayLength(); ++t) {
            if (!LoneElem(m_Mesher, t)) continue;
            int chosen = -1;
            tri_QMorphQuality chosenQuad(m_Mesher);
            for (int k = 0; k < 3; ++k) {
                const int h = bgm->AdjElem(t, k);
                if (h < 0 || SegmentSide(m_Mesher, t, k) || PartnerSide(h) < 0) continue;
                const int kk = Partner(h);
                tri_QMorphQuality quadHK(m_Mesher), present(m_Mesher), alt(m_Mesher), triK(m_Mesher), triT(m_Mesher);
                int outline[4];
                PairOutline(m_Mesher, t, k, outline);
                if (!quadHK.SetFromQuad(h) || !triT.SetFromTriangle(t) || !triK.SetFromTriangle(kk) ||
                    !alt.SetFromConnectedNodes(outline))
                    continue;
                present = quadHK;
                present.Combine(triT);
                alt.Combine(triK);
                if (!alt.BetterThan(present)) continue;
                if (chosen < 0 || !quadHK.BetterThan(chosenQuad)) {
                    chosen = h;
                    chosenQuad = quadHK;
                }
            }
            if (chosen < 0) continue;
            const int kk = Partner(chosen);
            m_Mesher->RemoveQuad(chosen);
            m_Mesher->Swap(t, chosen, -1, tri_DELAUNAY);
            if (m_Mesher->ConstructQuad(t, chosen)) {
                changed = true;
                for (int e : {t, chosen, kk})
                    for (int j = 0; j < 3; ++j) Mark(mesh->NodeId(e, j));
            } else {
                m_Mesher->ConstructQuad(chosen, kk);
            }
        }
        if (!changed) break;
        any = true;
    }
    return any;
}

bool tri_QMorphSmoother::PairTriangles(bool check) {
    if (m_Mesher->NumFronts() > 0 || m_Mesher->NumTriangles() <= 1) return false;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    struct Candidate {
        int elem;
        tri_QMorphQuality quality;
    };
    // The lone neighbours of e with an index above floor, rated as quads with e, best first.
    auto candidates = [&](int e, int floor, int skip) {
        std::vector<Candidate> list;
        for (int k = 0; k < 3; ++k) {
            const int nb = bgm->AdjElem(e, k);
            if (nb < 0 || nb <= floor || nb == skip || !LoneElem(m_Mesher, nb) || SegmentSide(m_Mesher, e, k)) continue;
            int outline[4];
            PairOutline(m_Mesher, e, k, outline);
            tri_QMorphQuality q(m_Mesher);
            if (q.SetFromConnectedNodes(outline)) list.push_back({nb, q});
        }
        // Best first: each candidate goes before the first one it is better than.
        std::vector<Candidate> sorted;
        for (const Candidate& c : list) {
            auto at = sorted.begin();
            while (at != sorted.end() && !c.quality.BetterThan(at->quality)) ++at;
            sorted.insert(at, c);
        }
        return sorted;
    };
    bool changed = false;
    for (int t = 0; t < mesh->ElementArrayLength(); ++t) {
        if (!LoneElem(m_Mesher, t)) continue;
        for (const Candidate& c : candidates(t, t, -1)) {
            if (!c.quality.Acceptable()) break;
            const std::vector<Candidate> alternatives = candidates(c.elem, t, t);
            if (!alternatives.empty() && alternatives.front().quality.BetterThan(c.quality)) continue;
            if (!m_Mesher->ConstructQuad(t, c.elem)) continue;
            changed = true;
            int corners[4];
            m_Mesher->ElemConnect(t, corners);
            for (int n : corners) Mark(n);
            SmoothAroundElement(t, check);
            break;
        }
    }
    return changed;
}

bool tri_QMorphSmoother::BoundaryPairEdit() {
    if (m_Mesher->NumFronts() > 0 || m_Mesher->NumQuads() < 2) return false;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    // The one free corner of a quad in its corner order from start (position 2 or 3), else -1.
    auto freeCorner = [&](const int c[4], int start, int& position) {
        int found = -1, count = 0;
        for (int j = 0; j < 4; ++j) {
            if (Fixed(c[(start + j) % 4])) continue;
            ++count;
            found = j;
        }
        position = found;
        return count == 1 && found >= 2 ? c[(start + found) % 4] : -1;
    };
    bool kept = false;
    for (int t = 0; t < mesh->ElementArrayLength(); ++t) {
        if (PartnerSide(t) < 0 || Partner(t) < t) continue;
        for (int k = 0; k < 3; ++k) {
            if (k == PartnerSide(t)) continue;
            const int nb = bgm->AdjElem(t, k);
            if (nb < 0 || PartnerSide(nb) < 0 || std::min(nb, Partner(nb)) <= t) continue;
            const int s1 = mesh->NodeId(t, k), s2 = mesh->NodeId(t, (k + 1) % 3);
            if (!Fixed(s1) || !Fixed(s2) || bgm->Segment(s1, s2)) continue;
            int c1[4], c2[4], p1 = 4, p2 = 4, pf = -1, pg = -1;
            if (!m_Mesher->ElemConnect(t, c1, s1, p1) || p1 > 3 || !m_Mesher->ElemConnect(nb, c2, s2, p2) || p2 > 3)
                continue;
            const int f = freeCorner(c1, p1, pf), g = freeCorner(c2, p2, pg);
            if (f < 0 || g < 0 || pf != pg) continue;
            const int vf = m_Mesher->QuadValency(f), vg = m_Mesher->QuadValency(g);
            if (vf < 1 || vf > 4 || vg <= 0 || vf + vg >= 8) continue;
            int old1[4], old2[4];
            for (int j = 0; j < 4; ++j) {
                old1[j] = c1[(p1 + j) % 4];  // s1, s2, a1, b1
                old2[j] = c2[(p2 + j) % 4];  // s2, s1, a2, b2
            }
            tri_QMorphQuality before(m_Mesher), qg(m_Mesher);
            before.SetFromNode(f);
            qg.SetFromNode(g);
            before.Combine(qg);
            m_Mesher->RemoveQuad(t);
            m_Mesher->RemoveQuad(nb);
            auto restore = [&]() {
                const bool ok = m_Mesher->RecoverElemEdge(s1, s2) && m_Mesher->ConstructQuad(old1) >= 0 &&
                                m_Mesher->ConstructQuad(old2) >= 0;
                m_Mesher->QMorphAssert(ok, kPath);
            };
            if (!m_Mesher->RecoverElemEdge(f, g)) {
                restore();
                break;
            }
            // The hexagon s1, a2, b2, s2, a1, b1 split along f - g.
            const int hex[6] = {old1[0], old2[2], old2[3], old1[1], old1[2], old1[3]};
            int fi = 0, gi = 0;
            for (int j = 0; j < 6; ++j) {
                if (hex[j] == f) fi = j;
                if (hex[j] == g) gi = j;
            }
            const int n1[4] = {hex[fi], hex[(fi + 1) % 6], hex[(fi + 2) % 6], hex[(fi + 3) % 6]};
            const int n2[4] = {hex[gi], hex[(gi + 1) % 6], hex[(gi + 2) % 6], hex[(gi + 3) % 6]};
            const int e1 = m_Mesher->ConstructQuad(n1);
            const int e2 = e1 >= 0 ? m_Mesher->ConstructQuad(n2) : -1;
            bool better = false;
            const gsl_Point keepF = m_Mesher->NodeCoord(f), keepG = m_Mesher->NodeCoord(g);
            if (e1 >= 0 && e2 >= 0) {
                SmoothNode(f, false);
                SmoothNode(g, false);
                tri_QMorphQuality after(m_Mesher), ag(m_Mesher);
                after.SetFromNode(f);
                ag.SetFromNode(g);
                after.Combine(ag);
                better = after.BetterThan(before);
            }
            if (better) {
                for (int n : {f, g, s1, s2}) Mark(n);
                kept = true;
                break;
            }
            if (e1 >= 0) m_Mesher->RemoveQuad(e1);
            if (e2 >= 0) m_Mesher->RemoveQuad(e2);
            MoveNode(f, keepF);
            MoveNode(g, keepG);
            restore();
            break;
        }
    }
    return kept;
}

bool tri_QMorphSmoother::DissolveBadElements(int criterion) {
    if (!m_Mesher->TrianglesAllowed()) return false;
    const bgm_TriMesh* bgm = m_Mesher->BackgroundMesh();
    const btr_Mesh* mesh = m_Mesher->TriMesh();
    auto bad = [&](const tri_QMorphQuality& q) { return criterion == NEEDS_WORK ? q.NeedsWork() : !q.Acceptable(); };
    auto markElem = [&](int e) {
        for (int j = 0; j < 3; ++j) Mark(mesh->NodeId(e, j));
    };
    bool changed = false;
    for (int e = 0; e < mesh->ElementArrayLength(); ++e) {
        if (!m_Mesher->QElemInfo(e)) continue;
        tri_QMorphQuality q(m_Mesher);
        if (PartnerSide(e) < 0) {
            if (!q.SetFromTriangle(e) || !bad(q)) continue;
            int longest = 0;
            for (int k = 1; k < 3; ++k)
                if (m_Mesher->FrontSideLength(e, k) > m_Mesher->FrontSideLength(e, longest)) longest = k;
            const int nb = bgm->AdjElem(e, longest);
            if (nb < 0 || PartnerSide(nb) < 0) continue;
            const int mate = Partner(nb);
            m_Mesher->RemoveQuad(nb);
            if (m_Mesher->Swap(e, nb, longest, tri_DELAUNAY)) {
                changed = true;
                markElem(e);
                markElem(nb);
            } else {
                m_Mesher->ConstructQuad(nb, mate);
            }
        } else if (e < Partner(e)) {
            if (!q.SetFromQuad(e) || !bad(q)) continue;
            const int mate = Partner(e);
            m_Mesher->RemoveQuad(e);
            markElem(e);
            markElem(mate);
            changed = true;
        }
    }
    if (changed) {
        for (int t = 0; t < mesh->ElementArrayLength(); ++t) {
            if (!LoneElem(m_Mesher, t)) continue;
            for (int k = 0; k < 3; ++k) {
                const int nb = bgm->AdjElem(t, k);
                if (nb >= 0 && LoneElem(m_Mesher, nb) && m_Mesher->Swap(t, nb, k, tri_DELAUNAY)) break;
            }
        }
    }
    return changed;
}
