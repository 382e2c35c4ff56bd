// Refinement in the plane over flat arrays (tri_MeshRefinerPlane.h): the mesh copied in and given
// back or handed out, the smoothing and the mending of thin elements over the copy.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_MeshRefinerPlane.h"

bool tri_MeshRefiner::PlaneRefinement::Load() {
    const bgm_TriMesh* mesh = m_R.m_Mesh;
    const btr_Mesh* tm = mesh->Mesh();
    m_LoadedNodes = tm->NodeArrayLength();
    m_LoadedElems = tm->ElementArrayLength();
    // The room the caller made in the mesh for the refinement's nodes and elements is the hint
    // for the arrays (room not written takes no memory).
    m_N.reserve(static_cast<std::size_t>(std::max(m_LoadedNodes, tm->NodeCapacity())));
    m_T.reserve(static_cast<std::size_t>(std::max(m_LoadedElems, tm->ElementCapacity())));
    long segments = 0;
    for (int n = 0; n < m_LoadedNodes; ++n) {
        const btr_Node* node = tm->Node(n);
        const bgm_NodeInfo* info = mesh->NodeInfo(n);
        if (!node) {
            m_N.push_back({0.0, 0.0, -1.0, -1, 0, 0, 0});
            continue;
        }
        if (!info || node->Coord().Z() != 0.0) return false;
        m_N.push_back({node->Coord().X(), node->Coord().Y(), info->ElementSize(), info->ParentElem(), 1,
                       static_cast<std::uint8_t>(info->NodeType()), static_cast<std::uint8_t>(info->Fixed() ? 1 : 0)});
        segments += info->NumLinkedNodes();
    }
    long sides = 0;
    for (int e = 0; e < m_LoadedElems; ++e) {
        const btr_Element* element = tm->Element(e);
        Tri t{{-1, -1, -1}, {-1, -1, -1}, 0};
        if (element) {
            const bgm_TriElemInfo* info = mesh->ElemInfo(e);
            if (!info) return false;
            t.flags = kExists | (info->Active() ? kActive : 0);
            for (int k = 0; k < 3; ++k) {
                t.n[k] = element->ElemNode(k);
                t.adj[k] = info->AdjElem(k);
                if (t.n[k] < 0 || t.n[k] >= m_LoadedNodes || !tm->Node(t.n[k])) return false;
                if (t.adj[k] >= m_LoadedElems) return false;
            }
            for (int k = 0; k < 3; ++k)
                if (mesh->Segment(t.n[k], t.n[(k + 1) % 3])) {
                    t.flags |= static_cast<std::uint8_t>(kSegment0 << k);
                    if (t.adj[k] < 0 || e < t.adj[k]) ++sides;
                }
        }
        m_T.push_back(t);
    }
    // A segment that is no side yet could become one by a swap, which these marks would miss.
    return sides == segments;
}

void tri_MeshRefiner::PlaneRefinement::Store() {
    bgm_TriMesh* mesh = m_R.m_Mesh;
    btr_Mesh* tm = mesh->Mesh();
    // The elements first, and their array freed before the nodes' objects are made: the two
    // arrays and the mesh's objects are not all at their full size at once.
    for (int e = 0; e < static_cast<int>(m_T.size()); ++e) {
        const Tri& t = T(e);
        if (!(t.flags & kExists)) continue;
        if (e < m_LoadedElems) {
            btr_Element* element = tm->Element(e);
            for (int k = 0; k < 3; ++k) element->SetNode(k, t.n[k]);
        } else if (mesh->AddElement(new btr_Element(t.n[0], t.n[1], t.n[2])) != e) {
            m_R.UnexpectedMeshError(__LINE__);
        }
        bgm_TriElemInfo* info = mesh->ElemInfo(e);
        for (int k = 0; k < 3; ++k) info->SetAdjElem(k, t.adj[k]);
        info->SetActive((t.flags & kActive) != 0);
    }
    m_T = std::vector<Tri>();
    for (int n = 0; n < static_cast<int>(m_N.size()); ++n) {
        const Node& node = N(n);
        if (n < m_LoadedNodes) {
            if (tm->Node(n)) mesh->NodeInfo(n)->SetParentElem(node.parent);
            continue;
        }
        const gsl_Point p(node.x, node.y, 0.0);
        if (mesh->AddNode(m_R.CreateNode(&p)) != n) m_R.UnexpectedMeshError(__LINE__);
        bgm_NodeInfo* info = mesh->NodeInfo(n);
        info->SetElementSize(node.size);
        info->SetParentElem(node.parent);
        info->SetFixed(false);
    }
    m_N = std::vector<Node>();
}

void tri_MeshRefiner::PlaneRefinement::Smooth() {
    // SmoothPlaneNodes with the rings walked over the arrays.
    std::vector<double> xy(2 * m_N.size(), 0.0);
    std::vector<int> moving, start{0}, ring;
    moving.reserve(m_N.size());
    start.reserve(m_N.size() + 1);
    ring.reserve(8 * m_N.size());
    for (int n = 0; n < static_cast<int>(m_N.size()); ++n) {
        const Node& node = N(n);
        if (!node.present) continue;
        xy[2 * static_cast<std::size_t>(n)] = node.x;
        xy[2 * static_cast<std::size_t>(n) + 1] = node.y;
        if (node.type != bgm_INTERIOR_NODE || node.fixed || node.parent < 0) continue;
        // Neighbours: the fan forward from the parent element, which must come back to it.
        const long limit = static_cast<long>(m_T.size()) + 1;
        int cur = node.parent;
        for (long steps = 0;; ++steps) {
            if (steps > limit) m_R.UnexpectedMeshError(__LINE__);
            const int k = Pos(n, cur);
            ring.push_back(T(cur).n[(k + 1) % 3]);
            const int nb = T(cur).adj[k];
            if (nb < 0) m_R.UnexpectedMeshError(__LINE__);
            if (nb == node.parent) break;
            cur = nb;
        }
        moving.push_back(n);
        start.push_back(static_cast<int>(ring.size()));
    }
    m_R.SmoothRings(xy, moving, start, ring, [this](int n) { return N(n).size; });
    for (int n : moving) {
        N(n).x = xy[2 * static_cast<std::size_t>(n)];
        N(n).y = xy[2 * static_cast<std::size_t>(n) + 1];
    }
}

void tri_MeshRefiner::PlaneRefinement::Handout(PlaneMesh& out) {
    out.nodes = std::move(m_N);
    out.elements = std::move(m_T);
    m_N = std::vector<Node>();
    m_T = std::vector<Tri>();
}

bool tri_MeshRefiner::RefinePlane(int maxIterations) {
    if (!m_Planar || typeid(*this) != typeid(tri_MeshRefiner) || typeid(*m_Mesh) != typeid(bgm_TriMesh)) return false;
    PlaneRefinement flat(*this);
    if (!flat.Load()) return false;
    flat.RefineToField(maxIterations);
    flat.Store();
    return true;
}

int tri_MeshRefiner::PlaneRefinement::MendThin(double degrees) {
    // The smallest angle is the one opposite the shortest side a: below the limit where its
    // cosine (b^2 + c^2 - a^2) / (2 b c) is above the limit's.
    const double limit = std::cos(degrees * M_PI / 180.0);
    auto thin = [&](const Tri& t) {
        double q[3];
        for (int k = 0; k < 3; ++k) {
            const Node &a = N(t.n[k]), &b = N(t.n[(k + 1) % 3]);
            q[k] = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        }
        const int s = q[0] <= q[1] ? (q[0] <= q[2] ? 0 : 2) : (q[1] <= q[2] ? 1 : 2);
        const double b2 = q[(s + 1) % 3], c2 = q[(s + 2) % 3];
        return b2 + c2 - q[s] > 2.0 * limit * std::sqrt(b2 * c2);
    };
    m_Track = false;
    int swaps = 0;
    std::vector<int> look;
    for (int e = 0; e < static_cast<int>(m_T.size()); ++e)
        if (T(e).Exists() && thin(T(e))) look.push_back(e);
    // A swap makes the pair's smallest angle larger; the two new elements are looked at again, a
    // few rounds at most (each round is only the thin elements left).
    for (int round = 0; round < 4 && !look.empty(); ++round) {
        std::vector<int> again;
        for (const int e : look) {
            if (!T(e).Exists() || !thin(T(e))) continue;
            for (int k = 0; k < 3; ++k) {
                const int nb = T(e).adj[k];
                if (nb >= 0 && Swap(e, nb, k)) {
                    ++swaps;
                    again.push_back(e);
                    again.push_back(nb);
                    break;
                }
            }
        }
        look.swap(again);
    }
    return swaps;
}

bool tri_MeshRefiner::RefineAndSmoothPlane(int maxIterations, PlaneMesh& result, double mendBelowDegrees) {
    if (!m_Planar || typeid(*this) != typeid(tri_MeshRefiner) || typeid(*m_Mesh) != typeid(bgm_TriMesh)) return false;
    PlaneRefinement flat(*this);
    if (!flat.Load()) return false;
    flat.RefineToField(maxIterations);
    flat.Smooth();
    if (mendBelowDegrees > 0.0) flat.MendThin(mendBelowDegrees);
    flat.Handout(result);
    return true;
}
