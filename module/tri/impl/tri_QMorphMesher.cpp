#include "tri/impl/tri_QMorphMesher.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/uti/uti_InterruptedException.h"
#include "mut/impl/mut_MesException.h"
#include "tri/impl/tri_QMorphSmoother.h"

namespace {
constexpr const char* kSource = "tri/impl/tri_QMorphMesher";
constexpr double kPi = 3.14159265358979323846;

// A front edge remembered by the two nodes of the side that held it.
struct SideEdge {
    int a, b;
    tri_QMorphFrontEdge* edge;
};
}  // namespace

// --- the mesh

tri_QMorphMesh::~tri_QMorphMesh() = default;

bgm_TriElemInfo* tri_QMorphMesh::CreateElemInfo() { return new tri_QMorphElemInfo(this); }

// --- construction

tri_QMorphMesher::tri_QMorphMesher() {
    const int level = m_Debug;
    if (level < 0) {
        m_Debug = m_QDebug = -level;
    } else {
        m_QDebug = level;
        m_Debug = 0;
    }
    bgm_TriMesh::SetDebug(m_Debug);
    m_Smoother = new tri_QMorphSmoother(this);
}

tri_QMorphMesher::~tri_QMorphMesher() {
    for (int i = 0; i < m_Fronts.length(); ++i) {
        tri_QMorphFront* front = m_Fronts.at(i);
        if (!front) continue;
        front->FreeEdges();
        delete front;
    }
    m_Fronts.clear();
    delete m_Smoother;
    m_Smoother = nullptr;
}

bgm_TriMesh* tri_QMorphMesher::CreateMesh(btr_Mesh* mesh, bool planar) { return new tri_QMorphMesh(mesh, planar); }

tri_QMorphElemInfo* tri_QMorphMesher::QElemInfo(int elem) const { return m_Mesh ? QMesh()->QElemInfo(elem) : nullptr; }

// --- assertion and interrupt

void tri_QMorphMesher::QMorphAssert(bool condition, const char* path) const {
    if (condition) return;
    if (m_Debug || m_QDebug) {
        pnt_debugPrint << "Failed assertion in QMorph mesher! Throwing exception.";
        if (path) pnt_debugPrint << " (" << path << ")";
        pnt_debugPrint << std::endl;
        WritePostScript("fatal.ps");
    }
    mut_MesException(atr_String(""), false).Throw(kSource, __LINE__);
}

bool tri_QMorphMesher::QMorphInterruptCheck(bool throwIt) const {
    if (!cmdC_WIP::Get().Interrupted()) return false;
    if (throwIt) uti_InterruptedException(2).Throw(kSource, __LINE__);
    return true;
}

// --- driver

bool tri_QMorphMesher::QMorph(bool trianglesAllowed) {
    m_TrianglesAllowed = trianglesAllowed;
    m_Debug = m_QDebug;
    if (m_QDebug) pnt_debugPrint << "Starting QMorph...\n" << std::endl;
    if (!m_Mesh) return false;
    if (!SetUpFronts()) return false;
    const int limit = IterationLimit(NumTriangles());
    m_Smoother->SetSmoothingMethod(2);
    m_Desperation = 0;
    bool result = true;
    for (int k = 1; m_NumFronts > 0; ++k) {
        if (SelectFront()) {
            const int index = m_CurrentFront;
            tri_QMorphFront* front = Front(index);
            front->Advance();
            if (Front(index) == front && front->Count() == 0) DeleteFront(index);
            if (k % 64 == 0) QMorphInterruptCheck(true);
            if (k > limit) {
                if (m_QDebug) pnt_debugPrint << "Breaking advance loop after " << k << " iterations" << std::endl;
                result = false;
                break;
            }
        } else if (!JumpStart()) {
            if (m_QDebug) {
                pnt_debugPrint << "Meshing failed on iteration " << k << std::endl;
                WritePostScript("failbase.ps");
            }
            result = false;
            break;
        } else if (m_QDebug) {
            pnt_debugPrint << "Meshing jump started on iteration " << k << std::endl;
        }
    }
    if (m_QDebug > 1) WritePostScript("mesh_nosmooth.ps");
    if (!result) {
        if (m_QDebug != 6) return false;
        DeleteAllFronts();
    }
    if (m_QDebug == 7) return result;
    if (!m_TrianglesAllowed && NumTriangles() > 0) UnexpectedMeshError(__LINE__);
    if (m_QDebug) pnt_debugPrint << "Beginning topological cleanup...\n" << std::endl;
    m_Smoother->SetSmoothingMethod(2);
    m_Smoother->SmoothAndCleanup();
    if (m_QDebug) pnt_debugPrint << "...Finished QMorph." << std::endl;
    if (m_QDebug > 1) WritePostScript("mesh.ps");
    return result;
}

bool tri_QMorphMesher::SetUpFronts() {
    if (m_NumQuads > 0 || m_NumFronts > 0) return false;
    m_Fronts.deleteAll();
    m_CurrentFront = -1;
    // A failed set-up leaves no front behind, so that the mesh stays as it was.
    auto fail = [this]() {
        DeleteAllFronts();
        return false;
    };
    const long limit = 3L * std::max(1, NumElements());
    int node = -1;
    for (;;) {
        node = FindUnfrontedEdgeNode(node + 1);
        if (node < 0) return m_NumFronts > 0 ? true : fail();
        int elem = m_Mesh->ParentElem(node);
        if (elem < 0) continue;
        int n = node, e = elem, s = Pos(node, elem);
        if (!NextBoundaryNode(n, e, s)) continue;
        tri_QMorphFront* front = Front(NewFront());
        const int startElem = e, startSide = (s + 2) % 3;
        long added = 0;
        for (;;) {
            if (!front->AddEdge(e, (s + 2) % 3) || ++added > limit) return fail();
            if (!NextBoundaryNode(n, e, s)) return fail();
            if (e == startElem && (s + 2) % 3 == startSide) break;
        }
        if (!front->Close()) return fail();
        if (!m_TrianglesAllowed && front->Count() % 2 != 0) {
            if (m_QDebug) pnt_debugPrint << "Error: Front contains an odd number of edges (" << front->Count() << ")" << std::endl;
            return fail();
        }
    }
}

bool tri_QMorphMesher::JumpStart() {
    if (m_NumFronts == 0) return true;
    for (int i = 0; i < m_Fronts.length(); ++i)
        if (tri_QMorphFront* front = m_Fronts.at(i)) front->ClearFailures();
    if (m_TrianglesAllowed && SelectFront()) {
        const int index = m_CurrentFront;
        tri_QMorphFront* front = Front(index);
        if (front->JumpStartTriangle()) {
            if (m_QDebug) pnt_debugPrint << "Added a tri during jump start." << std::endl;
            if (Front(index) == front && front->Count() == 0) DeleteFront(index);
            return true;
        }
    }
    if (m_Smoother->SmoothingMethod() == 2) {
        if (m_QDebug) pnt_debugPrint << "Changing local smoothing method during jump start" << std::endl;
        m_Smoother->SetSmoothingMethod(1);
        GlobalSmooth(1, 0.05, 10);
        return true;
    }
    if (m_Desperation != 0) {
        if (!m_TrianglesAllowed) return false;
        const int t = NumTriangles(), q = m_NumQuads;
        if (t >= q && t > 12) return false;
        if (m_QDebug) pnt_debugPrint << "Deleting fronts and inserting remaining tris during jump start" << std::endl;
        DeleteAllFronts();
        return true;
    }
    if (m_QDebug) pnt_debugPrint << "Increasing desperation level during jump start" << std::endl;
    ++m_Desperation;
    return true;
}

void tri_QMorphMesher::GlobalSmooth(int type, double tolerance, int passes) {
    m_Smoother->GlobalSmooth(type, tolerance, passes);
}

void tri_QMorphMesher::SmoothAndCleanup(bool trianglesAllowed) {
    m_TrianglesAllowed = trianglesAllowed;
    m_Smoother->SmoothAndCleanup();
}

double tri_QMorphMesher::SmoothNode(int node, bool check) { return m_Smoother->SmoothNode(node, check); }

void tri_QMorphMesher::SmoothAroundElement(int elem, bool check) { m_Smoother->SmoothAroundElement(elem, check); }

// --- front table

tri_QMorphFront* tri_QMorphMesher::Front(int index) const {
    return index >= 0 && index < m_Fronts.length() ? m_Fronts.at(index) : nullptr;
}

int tri_QMorphMesher::NewFront() {
    int index = -1;
    for (int i = 0; i < m_Fronts.length() && index < 0; ++i)
        if (!m_Fronts.at(i)) index = i;
    if (index < 0) {
        index = m_Fronts.length();
        m_Fronts.appendGrowing(new tri_QMorphFront(this, index), 2.0);
    } else {
        m_Fronts.set(index, new tri_QMorphFront(this, index));
    }
    ++m_NumFronts;
    return index;
}

void tri_QMorphMesher::DeleteFront(int index) {
    tri_QMorphFront* front = Front(index);
    if (!front) UnexpectedMeshError(__LINE__);
    front->SetCount(0);
    front->SetCurrent(nullptr);
    delete front;
    m_Fronts.set(index, nullptr);
    --m_NumFronts;
    if (m_CurrentFront == index) m_CurrentFront = -1;
}

void tri_QMorphMesher::DeleteAllFronts() {
    for (int i = 0; i < m_Fronts.length(); ++i) {
        tri_QMorphFront* front = m_Fronts.at(i);
        if (!front) continue;
        front->DeleteEdges();
        delete front;
    }
    m_Fronts.clear();
    m_NumFronts = 0;
    m_CurrentFront = -1;
}

bool tri_QMorphMesher::SelectFront() {
    tri_QMorphFrontEdge* best = nullptr;
    int chosen = -1;
    for (int i = 0; i < m_Fronts.length(); ++i) {
        tri_QMorphFront* front = m_Fronts.at(i);
        if (!front) continue;
        tri_QMorphFrontEdge* edge = front->SelectEdge();
        if (!edge) continue;
        if (!best || edge->Precedes(best, tri_QMorphFrontEdge::kTightAngle, tri_QMorphFrontEdge::kTightLength)) {
            best = edge;
            chosen = i;
        }
    }
    m_CurrentFront = chosen;
    return best != nullptr;
}

int tri_QMorphMesher::FrontEdgeCount(int index) const {
    const tri_QMorphFront* front = Front(index);
    return front ? front->Count() : -1;
}

int tri_QMorphMesher::FindUnfrontedEdgeNode(int start) const {
    for (int n = std::max(start, 0); n < LastNode(); ++n) {
        if (!Node(n) || !m_Mesh->NodeInfo(n) || m_Mesh->NodeType(n) == bgm_INTERIOR_NODE) continue;
        const int parent = m_Mesh->ParentElem(n);
        QMorphAssert(parent >= 0);
        bool fronted = false;
        int cur = parent;
        for (int steps = 0; steps <= LastElement() + 1; ++steps) {
            const int k = Pos(n, cur);
            if (QElemInfo(cur)->FrontEdge(k)) {
                fronted = true;
                break;
            }
            const int nb = m_Mesh->AdjElem(cur, k);
            if (nb < 0 || nb == parent) break;
            cur = nb;
        }
        if (!fronted) return n;
    }
    return -1;
}

bool tri_QMorphMesher::NextBoundaryNode(int& node, int& elem, int& side) const {
    QMorphAssert(node >= 0 && node <= LastNode() && Node(node) && elem >= 0 && elem <= LastElement() && Element(elem) &&
                 side >= 0 && side <= 2 && ElemNode(elem, side) == node);
    int cur = elem;
    for (int steps = 0; steps <= LastElement() + 1; ++steps) {
        const int k = Pos(node, cur);
        if (tri_MeshRefiner::ConstrainedElemEdge(cur, k)) {
            node = ElemNode(cur, (k + 1) % 3);
            elem = cur;
            side = (k + 1) % 3;
            return true;
        }
        cur = m_Mesh->AdjElem(cur, k);
        if (cur == elem) return false;
    }
    return false;
}

// --- overrides

bool tri_QMorphMesher::ConstrainedElemEdge(int elem, int side) const {
    if (tri_MeshRefiner::ConstrainedElemEdge(elem, side)) return true;
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info) return false;
    if (info->Paired() || info->FrontEdge(side)) return true;
    const tri_QMorphElemInfo* other = info->NeighbourInfo(side);
    return !other || other->Paired();
}

bool tri_QMorphMesher::Swap(int elemA, int elemB, int side, tri_swap_criterion criterion) {
    if (side < 0 && elemA >= 0 && elemB >= 0 && QElemInfo(elemA)) side = m_Mesh->ElementSide(elemA, elemB);
    if (m_NumFronts == 0 && m_NumQuads == 0) return tri_MeshRefiner::Swap(elemA, elemB, side, criterion);
    if (elemA < 0 || elemB < 0) return false;
    tri_QMorphElemInfo* infoA = QElemInfo(elemA);
    tri_QMorphElemInfo* infoB = QElemInfo(elemB);
    if (!infoA || !infoB) return false;
    bool dissolved = false;
    if (infoA->Paired() && infoA->Partner() == elemB) dissolved = infoA->Unpair();
    if (infoA->Paired() || infoB->Paired()) return false;
    auto restore = [&]() {
        if (!dissolved) return;
        const int s = m_Mesh->ElementSide(elemA, elemB);
        if (s >= 0) infoA->Pair(s);
    };
    if (m_NumFronts == 0) {
        const bool swapped = tri_MeshRefiner::Swap(elemA, elemB, side, criterion);
        restore();
        return swapped;
    }
    const int sideB = side >= 0 && side <= 2 ? m_Mesh->ElementSide(elemB, elemA) : -1;
    if (side < 0 || side > 2 || sideB < 0) {
        restore();
        return false;
    }
    if (infoA->FrontEdge(side) || infoB->FrontEdge(sideB)) {
        QMorphAssert(!dissolved);
        return false;
    }
    std::vector<SideEdge> outer;
    for (int e : {elemA, elemB}) {
        const int shared = e == elemA ? side : sideB;
        const tri_QMorphElemInfo* info = QElemInfo(e);
        for (int k = 0; k < 3; ++k)
            if (k != shared) outer.push_back({ElemNode(e, k), ElemNode(e, (k + 1) % 3), info->FrontEdge(k)});
    }
    const bool swapped = tri_MeshRefiner::Swap(elemA, elemB, side, criterion);
    if (swapped) {
        for (int e : {elemA, elemB}) {
            tri_QMorphElemInfo* info = QElemInfo(e);
            for (int k = 0; k < 3; ++k) {
                info->SetFrontEdge(k, nullptr);
                for (const SideEdge& o : outer)
                    if (o.a == ElemNode(e, k) && o.b == ElemNode(e, (k + 1) % 3)) info->SetFrontEdge(k, o.edge);
            }
        }
    }
    restore();
    return swapped;
}

int tri_QMorphMesher::InsertPoint(const gsl_Point* p, int elem, double size, bool fixed) {
    std::vector<SideEdge> old;
    if (m_NumFronts > 0) {
        const tri_QMorphElemInfo* info = QElemInfo(elem);
        QMorphAssert(info != nullptr);
        for (int k = 0; k < 3; ++k) old.push_back({ElemNode(elem, k), ElemNode(elem, (k + 1) % 3), info->FrontEdge(k)});
    }
    const int node = tri_MeshRefiner::InsertPoint(p, elem, size, fixed);
    if (node < 0 || m_NumFronts == 0) return node;
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    QMorphAssert(fan.size() == 3);
    for (int e : fan) {
        tri_QMorphElemInfo* info = QElemInfo(e);
        QMorphAssert(info != nullptr);
        const int k = Pos(node, e);
        for (int s = 0; s < 3; ++s) info->SetFrontEdge(s, nullptr);
        const int a = ElemNode(e, (k + 1) % 3), b = ElemNode(e, (k + 2) % 3);
        for (const SideEdge& o : old)
            if (o.a == a && o.b == b) info->SetFrontEdge((k + 1) % 3, o.edge);
    }
    return node;
}

bool tri_QMorphMesher::MoveInteriorNode(int node, const gsl_Point* p) {
    if (!tri_MeshRefiner::MoveInteriorNode(node, p)) return false;
    if (m_NumFronts == 0) return true;
    for (int e : MovedFan(node)) {
        const tri_QMorphElemInfo* info = QElemInfo(e);
        QMorphAssert(info != nullptr);
        // Every front edge touching the node: its own caches and the angles at its ends.
        for (int k = 0; k < 3; ++k) {
            tri_QMorphFrontEdge* edge = info->FrontEdge(k);
            if (!edge || (edge->Node() != node && edge->EndNode() != node)) continue;
            edge->ForgetLength();
            edge->ForgetAngle();
            if (edge->Prev()) edge->Prev()->ForgetAngle();
            if (edge->Next()) edge->Next()->ForgetAngle();
        }
    }
    return true;
}

void tri_QMorphMesher::ComputeMappingsForMeshPacking(int* nodeMap, int* elemMap) const {
    const int slots = LastElement() + 1;
    std::vector<int> plain(static_cast<size_t>(std::max(slots, 1)));
    tri_MeshRefiner::ComputeMappingsForMeshPacking(nodeMap, plain.data());
    const int triangles = NumElements() - 2 * m_NumQuads;
    int nextTri = 0, nextQuad = triangles;
    for (int e = 0; e < slots; ++e) elemMap[e] = -1;
    for (int e = 0; e < slots; ++e) {
        const tri_QMorphElemInfo* info = QElemInfo(e);
        if (!Element(e) || !info) continue;
        if (!info->Paired()) {
            elemMap[e] = nextTri++;
            continue;
        }
        const int partner = info->Partner();
        const tri_QMorphElemInfo* other = QElemInfo(partner);
        if (partner == e || !other || other->Partner() != e) UnexpectedMeshError(__LINE__);
        if (partner > e) elemMap[e] = elemMap[partner] = nextQuad++;
    }
    if (nextTri != triangles || nextQuad != NumElements() - m_NumQuads) UnexpectedMeshError(__LINE__);
}

// --- quads and triangles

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
    for (int n : nodes) m_Mesh->DeleteNode(n);
}

int tri_QMorphMesher::ConstructQuad(const int corners[4]) {
    int c[4] = {corners[0], corners[1], corners[2], corners[3]};
    int e1, e2, e3, e4, i;
    if (!m_Mesh->ElementContainingTwoNodes(c[3], c[0], e1, i) || !m_Mesh->ElementContainingTwoNodes(c[1], c[2], e2, i))
        return -1;
    const int i1 = m_Mesh->NodeIndexInElem(c[0], e1);
    if (m_Mesh->AdjElem(e1, i1) == e2 || m_Mesh->AdjElem(e1, (i1 + 1) % 3) == e2) {
        if (!ConstructQuad(e1, e2)) return -1;
        return e1;
    }
    if (!m_Mesh->ElementContainingTwoNodes(c[0], c[1], e3, i) || !m_Mesh->ElementContainingTwoNodes(c[2], c[3], e4, i)) {
        if (m_Debug || m_QDebug)
            pnt_debugPrint << "ERROR in ConstructQuad! Nodes=" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << std::endl;
        return -1;
    }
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
    --m_NumQuads;
    return true;
}

// --- node operations

int tri_QMorphMesher::InsertNodeOnEdge(int elem, int side, double t, bool optimize) {
    if (elem < 0 || !QElemInfo(elem) || side < 0 || side > 2 || !(t > 0.0 && t < 1.0) || ConstrainedElemEdge(elem, side))
        return -1;
    const int a = ElemNode(elem, side), b = ElemNode(elem, (side + 1) % 3);
    const gsl_Point& pa = NodeCoord(a);
    const gsl_Point& pb = NodeCoord(b);
    const gsl_Point p(pa.X() + t * (pb.X() - pa.X()), pa.Y() + t * (pb.Y() - pa.Y()), pa.Z() + t * (pb.Z() - pa.Z()));
    const int adj = m_Mesh->AdjElem(elem, side);
    const int found = m_Mesh->EnclosingElementByFastAndExactMatch(&p, elem);
    if (found < 0 || (found != elem && found != adj)) return -1;
    const int node = InsertPoint(&p, found, (1.0 - t) * ElemSize(a) + t * ElemSize(b), false);
    if (node < 0) return -1;
    int sliver, k;
    if (!m_Mesh->ElementContainingTwoNodes(a, b, sliver, k)) UnexpectedMeshError(__LINE__);
    const int nb = m_Mesh->AdjElem(sliver, k);
    QMorphAssert(nb >= 0);
    if (!Swap(sliver, nb, k, tri_UNCONDITIONAL) && m_QDebug > 0)
        pnt_debugPrint << "\nWarning! Failed to remove sliver element by swapping\n"
                       << "in InsertNodeOnEdge!\n"
                       << std::endl;
    if (optimize) MakeNodeOptimalByOppSwaps(node, tri_DELAUNAY);
    return node;
}

namespace {
// Clears the slots whose edge no longer lies on that side (slots reused by mesh edits).
void ScrubSlots(const tri_QMorphMesher& mesher, const std::vector<int>& elems) {
    for (int e : elems) {
        tri_QMorphElemInfo* info = mesher.QElemInfo(e);
        if (!info) continue;
        for (int k = 0; k < 3; ++k) {
            const tri_QMorphFrontEdge* edge = info->FrontEdge(k);
            if (!edge) continue;
            int s, t;
            const int a = mesher.ElemNode(e, k), b = mesher.ElemNode(e, (k + 1) % 3);
            if (!edge->Nodes(s, t) || !((s == a && t == b) || (s == b && t == a))) info->SetFrontEdge(k, nullptr);
        }
    }
}
}  // namespace

bool tri_QMorphMesher::CollapseFrontNode(int node, int target) {
    std::vector<tri_QMorphFrontEdge*> edges;
    for (int n : {node, target}) {
        std::vector<int> fan;
        bool closed = false;
        Fan(n, fan, closed);
        for (int e : fan) {
            tri_QMorphFrontEdge* edge = QElemInfo(e)->FrontEdge(Pos(n, e));
            if (edge && std::find(edges.begin(), edges.end(), edge) == edges.end()) edges.push_back(edge);
        }
    }
    if (!DeleteInteriorNodeCollapseTwoElements(node, target, true)) return false;
    for (tri_QMorphFrontEdge* edge : edges)
        if (edge->Node() == node) edge->SetNode(target);
    std::vector<int> fan;
    bool closed = false;
    Fan(target, fan, closed);
    ScrubSlots(*this, fan);
    for (tri_QMorphFrontEdge* edge : edges) {
        const tri_QMorphFrontEdge* prev = edge->Prev();
        if (edge->Node() == target) {
            if (prev && (prev->Node() == target || (prev->Prev() && prev->Prev()->Node() == target))) continue;
        } else if (edge->Next() && edge->Next()->Node() == target) {
            continue;
        }
        edge->Register(true);
    }
    SmoothNode(target, false);
    return true;
}

bool tri_QMorphMesher::DeleteFourValentFrontNode(int node) {
    if (!Node(node) || m_Mesh->FixedNode(node) || m_Mesh->ParentElem(node) < 0) return false;
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    if (!closed || fan.size() != 4) return false;
    std::vector<SideEdge> outer;
    for (int e : fan) {
        const tri_QMorphElemInfo* info = QElemInfo(e);
        const int k = Pos(node, e);
        if (!info || info->Paired() || ConstrainedElemEdge(e, k)) return false;
        outer.push_back({ElemNode(e, (k + 1) % 3), ElemNode(e, (k + 2) % 3), info->FrontEdge((k + 1) % 3)});
    }
    if (!DeleteFourValentNode(node, false)) return false;
    std::vector<int> made;
    for (const SideEdge& o : outer) {
        int e, k;
        if (m_Mesh->ElementContainingTwoNodes(o.a, o.b, e, k) && std::find(made.begin(), made.end(), e) == made.end())
            made.push_back(e);
    }
    for (int e : made)
        for (int k = 0; k < 3; ++k) QElemInfo(e)->SetFrontEdge(k, nullptr);
    for (const SideEdge& o : outer) {
        int e, k;
        if (m_Mesh->ElementContainingTwoNodes(o.a, o.b, e, k)) QElemInfo(e)->SetFrontEdge(k, o.edge);
    }
    return true;
}

// --- queries

int tri_QMorphMesher::QuadValency(int node) const {
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    if (!closed) return -1;
    std::set<int> quads;
    for (int e : fan) {
        const tri_QMorphElemInfo* info = QElemInfo(e);
        if (!info || !info->Paired()) return -1;
        quads.insert(std::min(e, info->Partner()));
    }
    return static_cast<int>(quads.size());
}

double tri_QMorphMesher::SectorAngle(int a, int b, int c, bool reverse) const {
    if (reverse) std::swap(a, c);
    // From the element in which b -> a runs, turning across the side into b until the element
    // whose side into b comes from c.
    int start, k;
    if (!m_Mesh->ElementContainingTwoNodes(b, a, start, k)) UnexpectedMeshError(__LINE__);
    const btr_Mesh* mesh = TriMesh();
    double sum = 0.0;
    int cur = start;
    for (int steps = 0; steps <= LastElement() + 1; ++steps) {
        const int i = Pos(b, cur);
        sum += mesh->ElementAngle(cur, i);
        if (ElemNode(cur, (i + 2) % 3) == c) return sum;
        cur = m_Mesh->AdjElem(cur, (i + 2) % 3);
        if (cur < 0 || cur == start) break;
    }
    UnexpectedMeshError(__LINE__);
}

double tri_QMorphMesher::OpenAngle(int a, int b, int c, int d) const {
    const gsl_Point& pb = NodeCoord(b);
    const gsl_Vector u(NodeCoord(a).X() - pb.X(), NodeCoord(a).Y() - pb.Y(), NodeCoord(a).Z() - pb.Z());
    const gsl_Vector v(NodeCoord(c).X() - pb.X(), NodeCoord(c).Y() - pb.Y(), NodeCoord(c).Z() - pb.Z());
    const double lu = u.Length(), lv = v.Length();
    double angle = 0.0;
    if (lu > 0.0 && lv > 0.0) angle = std::acos(std::clamp(u.Dot(v) / (lu * lv), -1.0, 1.0));
    if (d >= 0 && m_Mesh->TestPointAgainstElementSide(a, b, c, d) == bgm_TriMesh::OUTSIDE) angle = 2.0 * kPi - angle;
    return angle;
}

double tri_QMorphMesher::QuadCornerAngle(int elem, int corner) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    QMorphAssert(info && info->Paired());
    const btr_Mesh* mesh = TriMesh();
    double angle = 0.0;
    for (int e : {elem, info->Partner()}) {
        const int k = Element(e)->GetIndex(corner);
        if (k >= 0) angle += mesh->ElementAngle(e, k);
    }
    return angle;
}

double tri_QMorphMesher::MaxQuadAngle(int elem) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    QMorphAssert(info && info->Paired());
    double out[4];
    QuadAngles(elem, info->Partner(), out);
    return *std::max_element(out, out + 4);
}

void tri_QMorphMesher::QuadAngles(int elemA, int elemB, double out[4]) const {
    const btr_Mesh* mesh = TriMesh();
    const int s = m_Mesh->ElementSide(elemA, elemB);
    QMorphAssert(s >= 0);
    const int u = ElemNode(elemA, s), v = ElemNode(elemA, (s + 1) % 3);
    auto angle = [&](int e, int n) { return mesh->ElementAngle(e, Pos(n, e)); };
    const int apexB = ElemNode(elemB, (m_Mesh->ElementSide(elemB, elemA) + 2) % 3);
    out[0] = angle(elemA, v) + angle(elemB, v);
    out[1] = mesh->ElementAngle(elemA, (s + 2) % 3);
    out[2] = angle(elemA, u) + angle(elemB, u);
    out[3] = angle(elemB, apexB);
}

double tri_QMorphMesher::FrontSideLength(int elem, int side) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info || !Element(elem) || side < 0 || side > 2) return 0.0;
    if (tri_QMorphFrontEdge* edge = info->FrontEdge(side)) return edge->Length();
    return NodeCoord(ElemNode(elem, side)).GetDistance(NodeCoord(ElemNode(elem, (side + 1) % 3)));
}

bool tri_QMorphMesher::CheckQuadElement(int elem) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info) return false;
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        const tri_QMorphFrontEdge* edge = info->FrontEdge(k);
        const int nb = info->AdjElem(k);
        if (!edge || nb < 0) continue;
        const tri_QMorphElemInfo* other = QElemInfo(nb);
        const int back = other ? m_Mesh->ElementSide(nb, elem) : -1;
        if (!other || back < 0 || other->FrontEdge(back) != edge) {
            pnt_debugPrint << "Mismatched front edges on side " << k << std::endl;
            ok = false;
        }
    }
    if (info->Paired()) {
        const tri_QMorphElemInfo* partner = QElemInfo(info->Partner());
        if (!partner || !partner->Paired()) {
            pnt_debugPrint << "Purported brother is not a quad!" << std::endl;
            ok = false;
        } else if (partner->Partner() != elem) {
            pnt_debugPrint << "Brother element's brother does not match this!" << std::endl;
            ok = false;
        }
    }
    return ok;
}

// --- packed result

bool tri_QMorphMesher::ElemConnect(int elem, int* corners) const {
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info || !Element(elem)) return false;
    if (!info->Paired()) {
        for (int k = 0; k < 3; ++k) corners[k] = ElemNode(elem, k);
        return true;
    }
    const int d = info->PartnerSide();
    const int partner = info->Partner();
    const tri_QMorphElemInfo* other = QElemInfo(partner);
    QMorphAssert(partner != elem && other && other->Partner() == elem);
    corners[0] = ElemNode(elem, (d + 1) % 3);
    corners[1] = ElemNode(elem, (d + 2) % 3);
    corners[2] = ElemNode(elem, d);
    corners[3] = ElemNode(partner, (other->PartnerSide() + 2) % 3);
    return true;
}

bool tri_QMorphMesher::ElemConnect(int elem, int* corners, int node, int& position) const {
    position = 4;
    if (!ElemConnect(elem, corners)) return false;
    const int written = QElemInfo(elem)->Paired() ? 4 : 3;
    for (int k = 0; k < written; ++k)
        if (corners[k] == node) {
            position = k;
            return true;
        }
    return false;
}
