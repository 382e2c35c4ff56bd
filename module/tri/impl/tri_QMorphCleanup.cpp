// The topological clean-up of tri_QMorphSmoother: the passes over the nodes, re-pairing of lone
// triangles, the edit of quads that meet across an interior edge between two boundary nodes,
// and the dissolving of bad elements. The node-centred patterns the passes apply are in
// tri_QMorphNodePatterns.cpp.
#include <algorithm>
#include <map>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_QMorphQuality.h"
#include "tri/impl/tri_QMorphSmoother.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

namespace {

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

// Whether a b is a side of the face's boundary (no element beyond it).
bool BoundarySide(const tri_QMorphMesher* m, int a, int b) {
    const bgm_TriMesh* bgm = m->BackgroundMesh();
    int e = -1, k = -1;
    if (bgm->ElementContainingTwoNodes(a, b, e, k) && bgm->AdjElem(e, k) < 0) return true;
    return bgm->ElementContainingTwoNodes(b, a, e, k) && bgm->AdjElem(e, k) < 0;
}

// Whether the triangle a b c closes a corner of the boundary: two of its sides are boundary
// sides (its nodes three one after another along the boundary).
bool OnRim(const tri_QMorphMesher* m, int a, int b, int c) {
    const int n[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        if (BoundarySide(m, n[k], n[(k + 1) % 3]) && BoundarySide(m, n[k], n[(k + 2) % 3])) return true;
    return false;
}

// Whether the swap of side k of element e makes a triangle closing a corner (OnRim). The
// dissolve of bad elements swaps its lone triangles to Delaunay but not so: where the face meets
// its neighbour at no angle (a tube touching a plane that cuts it, at the corner where the
// plane's loop begins) that triangle lies in the neighbour's plane, is the neighbour's own
// triangle there, and the two close a pocket of no volume.
bool SwapMakesRim(const tri_QMorphMesher* m, int e, int k) {
    int q[4];
    PairOutline(m, e, k, q);  // b, e's far node, a, the neighbour's far node; the new diagonal 1-3
    return OnRim(m, q[1], q[3], q[0]) || OnRim(m, q[1], q[3], q[2]);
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
                // Not into a triangle closing a corner of the boundary (SwapMakesRim).
                if (nb >= 0 && LoneElem(m_Mesher, nb) && !SwapMakesRim(m_Mesher, t, k) && m_Mesher->Swap(t, nb, k, tri_DELAUNAY))
                    break;
            }
        }
    }
    return changed;
}
