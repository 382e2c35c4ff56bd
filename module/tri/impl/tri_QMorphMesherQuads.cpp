// tri_QMorphMesher's quads and triangles: the region of background triangles inside a new
// element's corners collected and replaced by a quad or a triangle, two triangles paired into
// a quad, and a quad unpaired again.

#include "tri/impl/tri_QMorphMesher.h"

#include <algorithm>
#include <set>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_QMorphSmoother.h"

// Replaces the background triangles inside an outline of corner nodes by one quad or one triangle,
// and pairs or unpairs triangles already there. CollectRegion floods from a start triangle up to
// the sides between consecutive corners and gathers the triangles and the non-corner nodes. The
// builders then save the outline's front edges, let ReplaceElements rebuild the region, put the
// front edges back, repoint the corners' parent elements and delete the inner nodes last. A
// builder's refusals come before ReplaceElements, so a refused outline leaves the mesh as it was.
bool tri_QMorphMesher::CollectRegion(int start, const int* corners, int numCorners, std::vector<int>& elems,
                                     std::vector<int>& nodes) const {
    const tri_QMorphElemInfo* startInfo = QElemInfo(start);
    if (!startInfo || startInfo->Paired()) UnexpectedMeshError(__LINE__);
    auto isCorner = [&](int n) { return std::find(corners, corners + numCorners, n) != corners + numCorners; };
    auto boundarySide = [&](int a, int b) {
        for (int i = 0; i < numCorners; ++i) {
            const int c = corners[i], d = corners[(i + 1) % numCorners];
            if ((a == c && b == d) || (a == d && b == c)) return true;
        }
        return false;
    };
    std::vector<int> stack{start};
    std::set<int> seen{start};
    elems.push_back(start);
    const size_t limit = static_cast<size_t>(LastElement()) + 1;
    while (!stack.empty()) {
        const int e = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            const int a = ElemNode(e, k), b = ElemNode(e, (k + 1) % 3);
            if (!isCorner(a)) {
                if (m_Mesh->FixedNode(a)) return false;
                if (std::find(nodes.begin(), nodes.end(), a) == nodes.end()) nodes.push_back(a);
            }
            // Tested before the neighbour is fetched, because an outline side may lie on the mesh
            // boundary; a missing neighbour on another side means the fill has left the outline.
            if (boundarySide(a, b)) continue;
            const int nb = m_Mesh->AdjElem(e, k);
            QMorphAssert(nb >= 0);
            if (seen.count(nb)) continue;
            if (QElemInfo(e)->FrontEdge(k)) return false;
            // A quad inside the region would lose its partner.
            const tri_QMorphElemInfo* info = QElemInfo(nb);
            if (!info || info->Paired()) return false;
            seen.insert(nb);
            elems.push_back(nb);
            stack.push_back(nb);
            if (elems.size() > limit) return false;
        }
    }
    return true;
}

void tri_QMorphMesher::DeleteRegion(const std::vector<int>& elems, size_t keep, const std::vector<int>& nodes) {
    (void)elems;
    (void)keep;
    // Both builders call this after ReplaceElements, when the rebuilt triangles name only corner
    // nodes; deleting earlier would leave triangles pointing at missing nodes.
    for (int n : nodes) m_Mesh->DeleteNode(n);
}

int tri_QMorphMesher::ConstructQuad(const int corners[4]) {
    int c[4] = {corners[0], corners[1], corners[2], corners[3]};
    int e1, e2, e3, e4, i;
    if (!m_Mesh->ElementContainingTwoNodes(c[3], c[0], e1, i) || !m_Mesh->ElementContainingTwoNodes(c[1], c[2], e2, i))
        return -1;
    const int i1 = m_Mesh->NodeIndexInElem(c[0], e1);
    // e1 is c3, c0 and an apex, so the quad already stands as two triangles when e2 lies across c0
    // -> c2 (side i1) or c1 -> c3 (the next side); pairing them is then enough.
    if (m_Mesh->AdjElem(e1, i1) == e2 || m_Mesh->AdjElem(e1, (i1 + 1) % 3) == e2) {
        if (!ConstructQuad(e1, e2)) return -1;
        return e1;
    }
    if (!m_Mesh->ElementContainingTwoNodes(c[0], c[1], e3, i) || !m_Mesh->ElementContainingTwoNodes(c[2], c[3], e4, i)) {
        if (m_Debug || m_QDebug)
            pnt_debugPrint << "ERROR in ConstructQuad! Nodes=" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << std::endl;
        return -1;
    }
    // The rebuild below puts the diagonal on c0-c2. Turning the corners by one place picks the
    // other one: corners 1, 2, 3, 4 become 2, 3, 4, 1, so the diagonal 1-3 becomes 2-4. The
    // elements turn along, as e1 must hold c3 -> c0, e2 c1 -> c2, e3 c0 -> c1 and e4 c2 -> c3.
    if (DelaunaySwappable(c[3], c[0], c[1], c[2])) {
        const int r[4] = {c[1], c[2], c[3], c[0]};
        std::copy(r, r + 4, c);
        const int o1 = e1, o2 = e2, o3 = e3, o4 = e4;
        e1 = o3;
        e2 = o4;
        e3 = o2;
        e4 = o1;
    }
    std::vector<int> elems, nodes;
    if (!CollectRegion(e1, c, 4, elems, nodes)) return -1;
    auto at = std::find(elems.begin(), elems.end(), e2);
    if (at == elems.end()) return -1;
    // The code below expects the two new triangles in e1 and e2, in that order, so e2 moves to
    // second place; e1 is first as the start of the fill.
    elems.erase(at);
    elems.insert(elems.begin() + 1, e2);
    // The front edges on the quad's sides, before the region is rebuilt.
    auto slotOf = [&](int e, int a, int b) -> tri_QMorphFrontEdge* {
        const int k = m_Mesh->NodeIndexInElem(a, e);
        return ElemNode(e, (k + 1) % 3) == b ? QElemInfo(e)->FrontEdge(k) : nullptr;
    };
    tri_QMorphFrontEdge* s30 = slotOf(e1, c[3], c[0]);
    tri_QMorphFrontEdge* s23 = slotOf(e4, c[2], c[3]);
    tri_QMorphFrontEdge* s12 = slotOf(e2, c[1], c[2]);
    tri_QMorphFrontEdge* s01 = slotOf(e3, c[0], c[1]);
    ReplaceElements(elems, {{c[3], c[0], c[2]}, {c[1], c[2], c[0]}});
    tri_QMorphElemInfo* info1 = QElemInfo(e1);
    tri_QMorphElemInfo* info2 = QElemInfo(e2);
    info1->SetPartnerSide(-1);
    info2->SetPartnerSide(-1);
    // Side numbers follow the new node order: e1 has c3 -> c0, the diagonal, c2 -> c3, and e2 has
    // c1 -> c2, the diagonal, c0 -> c1. Side 1 of both is the one Pair joins, so it holds no front
    // edge.
    info1->SetFrontEdge(0, s30);
    info1->SetFrontEdge(1, nullptr);
    info1->SetFrontEdge(2, s23);
    info2->SetFrontEdge(0, s12);
    info2->SetFrontEdge(1, nullptr);
    info2->SetFrontEdge(2, s01);
    m_Mesh->NodeInfo(c[0])->SetParentElem(e1);
    m_Mesh->NodeInfo(c[3])->SetParentElem(e1);
    m_Mesh->NodeInfo(c[1])->SetParentElem(e2);
    m_Mesh->NodeInfo(c[2])->SetParentElem(e2);
    DeleteRegion(elems, 2, nodes);
    QMorphAssert(info1->Pair(1));
    ++m_NumQuads;
    return e2;
}

bool tri_QMorphMesher::ConstructQuad(int elemA, int elemB) {
    tri_QMorphElemInfo* a = QElemInfo(elemA);
    const tri_QMorphElemInfo* b = QElemInfo(elemB);
    if (!a || !b || a->Paired() || b->Paired()) return false;
    for (int k = 0; k < 3; ++k) {
        if (a->AdjElem(k) != elemB || ConstrainedElemEdge(elemA, k)) continue;
        if (!a->Pair(k)) return false;
        ++m_NumQuads;
        return true;
    }
    return false;
}

int tri_QMorphMesher::ConstructTriangle(const int corners[3]) {
    const int c0 = corners[0], c1 = corners[1], c2 = corners[2];
    int ea, eb, ec, i;
    if (!m_Mesh->ElementContainingTwoNodes(c0, c1, ea, i) || !m_Mesh->ElementContainingTwoNodes(c1, c2, eb, i)) return -1;
    if (ea == eb) return ea;
    std::vector<int> elems, nodes;
    if (!CollectRegion(ea, corners, 3, elems, nodes)) return -1;
    if (!m_Mesh->ElementContainingTwoNodes(c2, c0, ec, i)) return -1;
    // The fill must have reached the elements on the other two sides, or the corners do not
    // enclose one region.
    if (std::find(elems.begin(), elems.end(), eb) == elems.end() || std::find(elems.begin(), elems.end(), ec) == elems.end())
        return -1;
    auto slotOf = [&](int e, int a, int b) -> tri_QMorphFrontEdge* {
        const int k = m_Mesh->NodeIndexInElem(a, e);
        return ElemNode(e, (k + 1) % 3) == b ? QElemInfo(e)->FrontEdge(k) : nullptr;
    };
    tri_QMorphFrontEdge* s01 = slotOf(ea, c0, c1);
    tri_QMorphFrontEdge* s12 = slotOf(eb, c1, c2);
    tri_QMorphFrontEdge* s20 = slotOf(ec, c2, c0);
    ReplaceElements(elems, {{c0, c1, c2}});
    tri_QMorphElemInfo* info = QElemInfo(ea);
    info->SetPartnerSide(-1);
    info->SetFrontEdge(0, s01);
    info->SetFrontEdge(1, s12);
    info->SetFrontEdge(2, s20);
    for (int n : {c0, c1, c2}) m_Mesh->NodeInfo(n)->SetParentElem(ea);
    DeleteRegion(elems, 1, nodes);
    return ea;
}

bool tri_QMorphMesher::RemoveQuad(int elem) {
    tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info || !info->Paired() || !info->Unpair()) return false;
    // The two triangles stay as lone ones, and NumTriangles relies on the count: 10 elements with
    // 3 quads leave 4 lone triangles, with 2 quads 6.
    --m_NumQuads;
    return true;
}
