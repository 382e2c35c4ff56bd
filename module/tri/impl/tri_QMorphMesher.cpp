/*
 * Turns a triangle mesh into quads by advancing fronts from its boundary loops. QMorph drives the
 * run: SetUpFronts builds the fronts, SelectFront picks the best edge, its front advances,
 * JumpStart loosens the conditions when no edge can be picked, and the smoother cleans up at the
 * end. A quad is stored as two partnered triangles of the background mesh. Triangle sides have
 * slots pointing to the front edges on them, so the mesh-changing overrides and the node
 * operations must put these slots right, or drop cached lengths and angles, whenever triangles or
 * nodes change under a live front.
 */
#include "tri/impl/tri_QMorphMesher.h"

#include <algorithm>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/uti/uti_InterruptedException.h"
#include "mut/impl/mut_MesException.h"
#include "tri/impl/tri_QMorphSmoother.h"

namespace {
constexpr const char* kSource = "tri/impl/tri_QMorphMesher";

// A front edge remembered by the two nodes of the side that held it.
struct SideEdge {
    // The node pair is the key because triangle and side numbers may change in a swap or split,
    // while the end nodes of an outer side do not.
    int a, b;
    tri_QMorphFrontEdge* edge;
};
}  // namespace

// --- the mesh

tri_QMorphMesh::~tri_QMorphMesh() = default;

// The static_cast in QElemInfo relies on this: every record the mesh obtains here has the QMorph
// type.
bgm_TriElemInfo* tri_QMorphMesh::CreateElemInfo() { return new tri_QMorphElemInfo(this); }

// --- construction

tri_QMorphMesher::tri_QMorphMesher() {
    // A negative level switches on both outputs at once, a positive one only the QMorph output
    // until QMorph copies it to m_Debug. So -2 gives 2 and 2, while 2 gives m_QDebug 2 and m_Debug
    // 0.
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

// Frees the edge records without unregistering them, so the element slots are not touched;
// DeleteAllFronts is the variant for a mesh that lives on.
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

// Gives the refiner a mesh with QMorph element records, on which the slot and pairing code of this
// class depends.
bgm_TriMesh* tri_QMorphMesher::CreateMesh(btr_Mesh* mesh, bool planar) { return new tri_QMorphMesh(mesh, planar); }

tri_QMorphElemInfo* tri_QMorphMesher::QElemInfo(int elem) const { return m_Mesh ? QMesh()->QElemInfo(elem) : nullptr; }

// --- assertion and interrupt

void tri_QMorphMesher::QMorphAssert(bool condition, const char* path) const {
    // The check is active at every debug level; the level decides only whether a message and a
    // PostScript plot precede the exception, whose reason is empty.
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
    // With throwIt false the caller gets true and has to stop by itself; with throwIt true an
    // interrupt does not return.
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
    // Taken before the first advance, because the number of unpaired triangles falls as quads are
    // formed and the limit would shrink with it.
    const int limit = IterationLimit(NumTriangles());
    m_Smoother->SetSmoothingMethod(2);
    m_Desperation = 0;
    bool result = true;
    for (int k = 1; m_NumFronts > 0; ++k) {
        if (SelectFront()) {
            const int index = m_CurrentFront;
            tri_QMorphFront* front = Front(index);
            // An advance may split this front or merge it with another, so the pointer may be
            // stale afterwards. The next line first compares it with the table entry and reads the
            // count only if the front is still there.
            front->Advance();
            if (Front(index) == front && front->Count() == 0) DeleteFront(index);
            if (k % 64 == 0) QMorphInterruptCheck(true);
            // Guards against fronts that keep changing without ever closing. Jump starts count as
            // iterations too, since k grows on both branches.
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
    // A failed run ends here with its fronts still in place, except at debug level 6, which drops
    // them and goes on to the cleanup so that the partial result can be looked at; the return
    // value stays false.
    if (!result) {
        if (m_QDebug != 6) return false;
        DeleteAllFronts();
    }
    if (m_QDebug == 7) return result;
    // Once the fronts are gone, a triangle without partner contradicts an all-quad request, so
    // this is an error and not a plain failure.
    if (!m_TrianglesAllowed && NumTriangles() > 0) UnexpectedMeshError(__LINE__);
    if (m_QDebug) pnt_debugPrint << "Beginning topological cleanup...\n" << std::endl;
    // JumpStart may have switched the method to 1 during the run; the final cleanup starts from 2
    // again.
    m_Smoother->SetSmoothingMethod(2);
    m_Smoother->SmoothAndCleanup();
    if (m_QDebug) pnt_debugPrint << "...Finished QMorph." << std::endl;
    if (m_QDebug > 1) WritePostScript("mesh.ps");
    return result;
}

bool tri_QMorphMesher::SetUpFronts() {
    // A second set-up on top of existing quads or fronts is refused, before anything is changed.
    if (m_NumQuads > 0 || m_NumFronts > 0) return false;
    m_Fronts.deleteAll();
    m_CurrentFront = -1;
    // A failed set-up leaves no front behind, so that the mesh stays as it was.
    auto fail = [this]() {
        DeleteAllFronts();
        return false;
    };
    // A triangle has three sides, so no loop can use more than three per element; 100 elements
    // give 300. A walk that exceeds this is not closing and the set-up fails.
    const long limit = 3L * std::max(1, NumElements());
    int node = -1;
    for (;;) {
        // The search resumes after the last start node. Nodes of loops already built are passed
        // over because their slots now hold front edges; a mesh that yields no loop at all counts
        // as a failure.
        node = FindUnfrontedEdgeNode(node + 1);
        if (node < 0) return m_NumFronts > 0 ? true : fail();
        int elem = m_Mesh->ParentElem(node);
        if (elem < 0) continue;
        int n = node, e = elem, s = Pos(node, elem);
        if (!NextBoundaryNode(n, e, s)) continue;
        tri_QMorphFront* front = Front(NewFront());
        // NextBoundaryNode returns the position of the end node, so the side just walked is the
        // one before it: s = 1 means side 0, s = 0 means side 2.
        const int startElem = e, startSide = (s + 2) % 3;
        long added = 0;
        for (;;) {
            if (!front->AddEdge(e, (s + 2) % 3) || ++added > limit) return fail();
            if (!NextBoundaryNode(n, e, s)) return fail();
            // The loop is closed when the walk returns to the same element and side. Comparing
            // nodes would stop too early where a loop touches itself in one node. The first side
            // is not added twice, as the test comes before the next AddEdge.
            if (e == startElem && (s + 2) % 3 == startSide) break;
        }
        if (!front->Close()) return fail();
        // An all-quad mesh needs an even number of boundary edges in total; here this is demanded
        // of every loop by itself, so a loop of 7 edges is refused unless triangles are allowed.
        if (!m_TrianglesAllowed && front->Count() % 2 != 0) {
            if (m_QDebug) pnt_debugPrint << "Error: Front contains an odd number of edges (" << front->Count() << ")" << std::endl;
            return fail();
        }
    }
}

// Escalates one step per call, and each true return lets the driver try again. If no triangle can
// be placed, the first call changes the smoothing method, the second raises m_Desperation, and the
// third either accepts the remaining triangles or gives up.
bool tri_QMorphMesher::JumpStart() {
    if (m_NumFronts == 0) return true;
    // Edges that failed before get another chance, since the step taken below changes the
    // conditions they failed under.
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
    // Happens once per run, because the method is then 1 and QMorph sets it back to 2 only at the
    // start and before the cleanup.
    if (m_Smoother->SmoothingMethod() == 2) {
        if (m_QDebug) pnt_debugPrint << "Changing local smoothing method during jump start" << std::endl;
        m_Smoother->SetSmoothingMethod(1);
        GlobalSmooth(1, 0.05, 10);
        return true;
    }
    if (m_Desperation != 0) {
        if (!m_TrianglesAllowed) return false;
        const int t = NumTriangles(), q = m_NumQuads;
        // Leftover triangles are accepted if they are fewer than the quads or at most 12: 20
        // triangles beside 50 quads pass, 20 beside 15 do not, 10 pass in any case.
        if (t >= q && t > 12) return false;
        if (m_QDebug) pnt_debugPrint << "Deleting fronts and inserting remaining tris during jump start" << std::endl;
        // With no fronts left the driver's loop ends and the run counts as successful, the
        // unpaired triangles staying in the mesh.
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
    // An empty slot is reused before the table grows. Indexes of living fronts never shift, which
    // matters because the index is also the front's id, stored in its edges.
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
    // With count zero and no current edge the front's destructor finds no ring to free; the
    // callers here pass fronts whose count has already reached zero.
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
        // Takes the edges out of the element slots before freeing them; otherwise the mesh, which
        // is still in use, would hold pointers to deleted records.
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
        // The tight tolerances are used between the candidates of different fronts. The winner's
        // index is left in m_CurrentFront, or -1 when no front offers an edge, which sends the
        // driver to JumpStart.
        if (!best || edge->Precedes(best, tri_QMorphFrontEdge::kTightAngle, tri_QMorphFrontEdge::kTightLength)) {
            best = edge;
            chosen = i;
        }
    }
    m_CurrentFront = chosen;
    return best != nullptr;
}

int tri_QMorphMesher::FrontEdgeCount(int index) const {
    // Returns -1 for an empty slot, to tell it from a front with no edges.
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
        // Circles the node from triangle to triangle, looking at the side that starts at it in
        // each. A front edge there means that a loop already runs through the node. The walk ends
        // at the mesh border or back at the parent; the step bound stops it if the adjacency never
        // closes.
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
    // On entry side must be the local index of node in elem; the same holds for the new values on
    // a true return, so calls can be chained.
    QMorphAssert(node >= 0 && node <= LastNode() && Node(node) && elem >= 0 && elem <= LastElement() && Element(elem) &&
                 side >= 0 && side <= 2 && ElemNode(elem, side) == node);
    int cur = elem;
    for (int steps = 0; steps <= LastElement() + 1; ++steps) {
        const int k = Pos(node, cur);
        // Calls the base version on purpose: the override also reports front edges and quad sides,
        // which would turn the walk away from the boundary.
        if (tri_MeshRefiner::ConstrainedElemEdge(cur, k)) {
            node = ElemNode(cur, (k + 1) % 3);
            elem = cur;
            side = (k + 1) % 3;
            return true;
        }
        cur = m_Mesh->AdjElem(cur, k);
        // Back at the first triangle without meeting a constrained side, so the node lies on no
        // boundary and the arguments are left unchanged.
        if (cur == elem) return false;
    }
    return false;
}

// --- overrides

bool tri_QMorphMesher::ConstrainedElemEdge(int elem, int side) const {
    if (tri_MeshRefiner::ConstrainedElemEdge(elem, side)) return true;
    const tri_QMorphElemInfo* info = QElemInfo(elem);
    if (!info) return false;
    // Locks all sides of a triangle that belongs to a quad, its diagonal included, and any side on
    // a front. The neighbour is checked as well, because the far side may belong to a quad; a
    // missing neighbour also counts as constrained.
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
    // If the two triangles are halves of one quad, the swap merely turns its diagonal. The pair is
    // dissolved for the swap and renewed by restore; a triangle paired with anything else blocks
    // the swap.
    if (infoA->Paired() && infoA->Partner() == elemB) dissolved = infoA->Unpair();
    if (infoA->Paired() || infoB->Paired()) return false;
    auto restore = [&]() {
        if (!dissolved) return;
        // The shared side is looked up again because a successful swap moves it. This also runs
        // after a refused swap, so the quad survives either way.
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
    // Swapping would remove the mesh edge that a front edge lies on. A quad's diagonal cannot be a
    // front edge, hence the assertion.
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
        // Triangles 1-2-3 and 2-1-4 become 3-1-4 and 4-2-3, so a front edge on 2-3 may now sit on
        // another triangle or side. Slots are cleared and refilled by matching nodes; the new
        // diagonal 3-4 matches no remembered side and stays empty.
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
    // The slots are read before the split, which replaces this triangle by three.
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
    // The refill below assumes a plain split into three triangles, each keeping one old side. Any
    // further swapping inside the base call would break this.
    QMorphAssert(fan.size() == 3);
    for (int e : fan) {
        tri_QMorphElemInfo* info = QElemInfo(e);
        QMorphAssert(info != nullptr);
        // The old side lies opposite the new node: with the node at index 1 it is side 2. The two
        // sides meeting at the node are new and carry no front edge.
        const int k = Pos(node, e);
        for (int s = 0; s < 3; ++s) info->SetFrontEdge(s, nullptr);
        const int a = ElemNode(e, (k + 1) % 3), b = ElemNode(e, (k + 2) % 3);
        for (const SideEdge& o : old)
            if (o.a == a && o.b == b) info->SetFrontEdge((k + 1) % 3, o.edge);
    }
    return node;
}

bool tri_QMorphMesher::MoveInteriorNode(int node, const gsl_Point* p) {
    // A copy, not a reference, since the old position is still needed after the move has
    // overwritten it.
    const gsl_Point from = NodeCoord(node);
    if (!tri_MeshRefiner::MoveInteriorNode(node, p)) return false;
    // The smoother moves most nodes without a projection and projects them all at its end:
    // each then starts from where its parameters were last known.
    CarryParameters(from, node, true);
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
            // The angle at a node depends on both edges meeting there. When the end node of an
            // edge moves, the angle at its far neighbour node can change as well, so the adjoining
            // edges lose their angles even if they do not touch the moved node.
            if (edge->Prev()) edge->Prev()->ForgetAngle();
            if (edge->Next()) edge->Next()->ForgetAngle();
        }
    }
    return true;
}

void tri_QMorphMesher::ComputeMappingsForMeshPacking(int* nodeMap, int* elemMap) const {
    const int slots = LastElement() + 1;
    std::vector<int> plain(static_cast<size_t>(std::max(slots, 1)));
    // Only the node map of the base version is kept; its element map gives each triangle a number
    // of its own and goes into a scratch array.
    tri_MeshRefiner::ComputeMappingsForMeshPacking(nodeMap, plain.data());
    // Triangles are numbered first, then quads, with both halves sharing one number. Ten elements
    // with 4 quads give triangles 0 and 1 and quads 2 to 5, so nextQuad must end at 10 - 4 = 6.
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
        // The half with the lower index numbers both, so the quad is counted once.
        if (partner > e) elemMap[e] = elemMap[partner] = nextQuad++;
    }
    if (nextTri != triangles || nextQuad != NumElements() - m_NumQuads) UnexpectedMeshError(__LINE__);
}

// --- node operations

int tri_QMorphMesher::InsertNodeOnEdge(int elem, int side, double t, bool optimize) {
    // Returns -1 for an end point, a t that is not a number, or a side on a front or quad, before
    // anything is changed.
    if (elem < 0 || !QElemInfo(elem) || side < 0 || side > 2 || !(t > 0.0 && t < 1.0) || ConstrainedElemEdge(elem, side))
        return -1;
    const int a = ElemNode(elem, side), b = ElemNode(elem, (side + 1) % 3);
    const gsl_Point& pa = NodeCoord(a);
    const gsl_Point& pb = NodeCoord(b);
    const gsl_Point p(pa.X() + t * (pb.X() - pa.X()), pa.Y() + t * (pb.Y() - pa.Y()), pa.Z() + t * (pb.Z() - pa.Z()));
    const int adj = m_Mesh->AdjElem(elem, side);
    // Rounding can place the point slightly to either side of the edge, so the triangle across is
    // accepted too; any other one means the point missed the edge.
    const int found = m_Mesh->EnclosingElementByFastAndExactMatch(&p, elem);
    if (found < 0 || (found != elem && found != adj)) return -1;
    // The size is interpolated like the position: t = 0.25 between sizes 4 and 8 gives 5.
    const int node = InsertPoint(&p, found, (1.0 - t) * ElemSize(a) + t * ElemSize(b), false);
    if (node < 0) return -1;
    // The new node's foot starts from the nearer end's parameters.
    CarryParameters(NodeCoord(t < 0.5 ? a : b), node, false);
    int sliver, k;
    // The split leaves the old edge a-b in place, with a flat triangle between it and the new
    // node. Swapping a-b away connects the node to the opposite corner and removes that triangle;
    // it makes no difference which of the two triangles on a-b is found.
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
            // Both directions are accepted, because the back element of a front edge holds its
            // nodes in reverse order.
            if (!edge->Nodes(s, t) || !((s == a && t == b) || (s == b && t == a))) info->SetFrontEdge(k, nullptr);
        }
    }
}
}  // namespace

bool tri_QMorphMesher::CollapseFrontNode(int node, int target) {
    std::vector<tri_QMorphFrontEdge*> edges;
    // Collected before the collapse, while the triangles around both nodes still exist. A back
    // element's slot can also yield an edge that ends at the node, and one edge may turn up twice,
    // hence the search for duplicates.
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
    // SetNode also resets flags and caches, which is wanted since the edge now starts elsewhere.
    for (tri_QMorphFrontEdge* edge : edges)
        if (edge->Node() == node) edge->SetNode(target);
    std::vector<int> fan;
    bool closed = false;
    Fan(target, fan, closed);
    // Stale slots must go before the edges are registered again, or a slot could keep an edge that
    // no longer lies there.
    ScrubSlots(*this, fan);
    for (tri_QMorphFrontEdge* edge : edges) {
        const tri_QMorphFrontEdge* prev = edge->Prev();
        // Skips edges that shrank to target-target and pairs that now run target-x-target. Both
        // halves of such a fold lie on the same mesh edge and would compete for its slots, so they
        // are not registered here.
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
        // Each of the four inner sides starts at the node in one triangle, so this loop tests them
        // all. A quad, front or constrained side among them forbids the removal.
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
    // All slots are cleared before any is refilled; doing both in one pass could wipe an edge just
    // restored, as one triangle holds several outer sides.
    for (int e : made)
        for (int k = 0; k < 3; ++k) QElemInfo(e)->SetFrontEdge(k, nullptr);
    for (const SideEdge& o : outer) {
        int e, k;
        if (m_Mesh->ElementContainingTwoNodes(o.a, o.b, e, k)) QElemInfo(e)->SetFrontEdge(k, o.edge);
    }
    return true;
}
