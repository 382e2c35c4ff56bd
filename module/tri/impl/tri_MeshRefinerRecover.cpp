// Edge recovery: the sides a required edge crosses, found and swapped out of its way, with the
// nodes too close to it shifted aside.
#include <array>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

// Moves the node a distance `by` along dir, whose length does not matter, and puts the result back
// on the face. MoveInteriorNode has the last word: when it refuses, the node keeps its old place,
// and the callers here carry on without looking at the result.
bool tri_MeshRefiner::ShiftNode(int node, const gsl_Vector& dir, double by) {
    const V3 d = Unit(FromVector(dir));
    const gsl_Point from = NodeCoord(node);
    const gsl_Point moved = Moved(from, Scale(d, by));
    gsl_Point projected;
    ProjectOntoFace(&moved, &projected, ElemSize(node), false, &from);
    if (MoveInteriorNode(node, &projected)) {
        if (m_Debug > 1) pnt_debugPrint << "Shifted a node during edge recovery.\n";
        return true;
    }
    Warn("Mesh Warning: can't shift a node during edge recovery.\n");
    return false;
}

// Runs three stages: find the first crossed side in the fan of node1, walk on to node2 collecting
// the others, then swap them all away. The list holds node pairs, not elements, because the swaps
// change which elements carry a side.
bool tri_MeshRefiner::RecoverElemEdge(int node1, int node2) {
    // The clearance wanted on both sides of the edge, a fifth of the mean size: sizes 1 and 3 give
    // 0.4.
    const double x = 0.2 * (ElemSize(node1) + ElemSize(node2)) / 2.0;
    std::deque<std::array<int, 2>> list;
    if (m_Debug == 2) pnt_debugPrint << "\nStart recovering an element edge...\n";
    bool exists = false;
    int elem = -1;
    if (!FindFirstIntersectingEdge(node1, node2, x, exists, elem, list)) return false;
    if (exists) return true;
    return CollectIntersectingEdges(node1, node2, elem, x, list) && SwapOutIntersectingElemEdges(node1, node2, list);
}

bool tri_MeshRefiner::FindFirstIntersectingEdge(int node1, int node2, double x, bool& exists, int& elem,
                                                std::deque<std::array<int, 2>>& list) {
    exists = false;
    std::vector<int> fan;
    bool closed = false;
    Fan(node1, fan, closed);
    for (int e : fan)
        if (ElemNode(e, (Pos(node1, e) + 1) % 3) == node2) exists = true;
    // The loop tests one far node per element. In an open fan one end node is left over, and this
    // relies on the front element holding it.
    if (ElemNode(fan.front(), (Pos(node1, fan.front()) + 2) % 3) == node2) exists = true;
    if (exists) return true;
    const gsl_Point& p1 = NodeCoord(node1);
    const V3 t = Sub(NodeCoord(node2), p1);
    V3 q{};
    bool haveQ = false;
    for (int e : fan) {
        const int k = Pos(node1, e);
        const int d = ElemNode(e, (k + 1) % 3), c = ElemNode(e, (k + 2) % 3);
        const V3 pd = Sub(NodeCoord(d), p1), pc = Sub(NodeCoord(c), p1);
        if (!m_Planar || !haveQ) {
            // A unit vector square to the edge within the surface. With t along x and the element
            // normal along z it is (0, -1, 0). In a plane one computation serves the whole fan.
            q = Unit(Cross(t, Cross(pd, pc)));
            haveQ = true;
        }
        const double s = Dot(q, pd), r = Dot(q, pc);
        // The edge leaves through this element when d lies on q's positive side and c on the
        // other. The signs also rule out the element directly behind node1, where they are
        // reversed.
        if (s < 0.0 || r > 0.0) continue;
        if (ConstrainedElemEdgeByNodes(c, d)) return false;
        // Pushes d out to the clearance: x = 0.4 and s = 0.1 give a shift of 0.3. For c, whose r
        // is negative, the same shift is x + r.
        if (x > s && !m_Mesh->FixedNode(d) && m_Mesh->NodeType(d) != bgm_BOUNDARY_NODE) ShiftNode(d, ToVector(q), x - s);
        if (x > -r && !m_Mesh->FixedNode(c) && m_Mesh->NodeType(c) != bgm_BOUNDARY_NODE)
            ShiftNode(c, ToVector(Scale(q, -1.0)), x + r);
        list.push_back({d, c});
        elem = e;
        return true;
    }
    return false;
}

bool tri_MeshRefiner::CollectIntersectingEdges(int node1, int node2, int elem, double x,
                                               std::deque<std::array<int, 2>>& list) {
    const gsl_Point& p1 = NodeCoord(node1);
    const V3 t = Sub(NodeCoord(node2), p1);
    int r = list.front()[0], q = list.front()[1], prev = node1, cur = elem, shifted = 0;
    V3 qv{};
    bool haveQ = false;
    for (int rows = 1;; ++rows) {
        int e = -1, iq = -1;
        // The element beyond the side q-r (the one running r -> q ... q -> r from cur's side).
        const int kq = Pos(q, cur);
        // Side k runs from node k to node k + 1, so the shared side starts at q when r follows q,
        // and otherwise ends at q.
        const int side = ElemNode(cur, (kq + 1) % 3) == r ? kq : (kq + 2) % 3;
        e = m_Mesh->AdjElem(cur, side);
        if (e < 0) return false;
        iq = Pos(q, e);
        (void)iq;
        int h = -1;
        for (int k = 0; k < 3; ++k)
            if (ElemNode(e, k) != q && ElemNode(e, k) != r) h = ElemNode(e, k);
        if (h < 0) UnexpectedMeshError(__LINE__);
        if (h == node2) break;
        if (!m_Planar || !haveQ) {
            const gsl_Point& pq = NodeCoord(q);
            // Here q-r is seen from the near side, so qv points to q's side of the edge, opposite
            // to the vector used for the first element.
            qv = Unit(Cross(t, Cross(Sub(NodeCoord(r), pq), Sub(NodeCoord(prev), pq))));
            haveQ = true;
        }
        const double dist = Dot(qv, Sub(NodeCoord(h), p1));
        if (x - std::fabs(dist) > 0.0 && !m_Mesh->FixedNode(h) && m_Mesh->NodeType(h) != bgm_BOUNDARY_NODE) {
            ShiftNode(h, ToVector(Scale(qv, dist < 0.0 ? -1.0 : 1.0)), x - std::fabs(dist));
            ++shifted;
        }
        // h replaces the node on its own side, so q and r still lie on either side of the edge.
        // The node dropped becomes prev, which the next normal needs.
        if (dist < 0.0) {
            prev = r;
            r = h;
        } else {
            prev = q;
            q = h;
        }
        cur = e;
        if (ConstrainedElemEdgeByNodes(q, r)) return false;
        list.push_back({r, q});
        if (rows >= 999) {
            Warn("Mesh Error: infinite loop detected during edge recovery.\n");
            return false;
        }
    }
    if (shifted > 0 && m_Debug) pnt_debugPrint << shifted << " more nodes shifted during edge recovery.\n ";
    return true;
}

// Works the list as a queue. A swap whose new diagonal still crosses the edge puts that diagonal
// at the back. The pass count is capped at ten times the starting length: 3 sides give up on pass
// 30.
bool tri_MeshRefiner::SwapOutIntersectingElemEdges(int node1, int node2, std::deque<std::array<int, 2>>& list) {
    if (m_Debug == 2) pnt_debugPrint << "No. of intersecting edges found for edge recovery: " << list.size();
    const long limit = 10L * static_cast<long>(list.size());
    const gsl_Point& p1 = NodeCoord(node1);
    const V3 t = Sub(NodeCoord(node2), p1);
    V3 normal{};
    bool haveNormal = false;
    long k = 0;
    while (!list.empty()) {
        if (++k >= limit) {
            Warn("Mesh Error: infinite loop detected during edge recovery.\n");
            return false;
        }
        if (m_Debug == 2) pnt_debugPrint << "Iter " << k << ":  " << list.size() << " intersecting edges to be swapped out.\n";
        int b = list.front()[0], c = list.front()[1];
        list.pop_front();
        int e = -1, ib = -1, ic = -1;
        if (!m_Mesh->ElementContainingTwoNodes(b, c, e, ib, ic)) continue;
        if ((ib + 1) % 3 != ic) std::swap(b, c), std::swap(ib, ic);
        // f and h, the corners facing the side, become the ends of the new diagonal. They are read
        // now because the swap rewrites both elements.
        const int f = ElemNode(e, (ib + 2) % 3);
        const int nb = m_Mesh->AdjElem(e, ib);
        const int h = nb >= 0 ? ElemNode(nb, (m_Mesh->ElementSide(nb, e) + 2) % 3) : -1;
        if (nb < 0 || !Swap(e, nb, ib, tri_UNCONDITIONAL)) {
            // A side that cannot be swapped yet waits at the back, since swaps of its neighbours
            // may make room for it.
            list.push_back({b, c});
            continue;
        }
        // A diagonal that ends at node1 or node2 meets the edge at that node and need not be
        // swapped again.
        if (f == node1 || f == node2 || h == node1 || h == node2) continue;
        if (!m_Planar || !haveNormal) {
            const gsl_Point& pb = NodeCoord(b);
            normal = Cross(Sub(NodeCoord(c), pb), Sub(NodeCoord(f), pb));
            haveNormal = true;
        }
        const V3 q = Cross(t, normal);
        const double dh = Dot(q, Sub(NodeCoord(h), p1)), df = Dot(q, Sub(NodeCoord(f), p1));
        // Just the signs count, so q is not normalised. A node exactly on the line goes with the
        // positive side.
        if ((dh >= 0.0 && df < 0.0) || (df >= 0.0 && dh < 0.0)) {
            if (ConstrainedElemEdgeByNodes(f, h)) return false;
            list.push_back({h, f});
        }
    }
    if (m_Debug == 2) pnt_debugPrint << "No. of swaps applied for edge recovery: " << k;
    return true;
}
