// Construction of the medial axis: re-typing the domain triangles and tracing the axis over
// them on an explicit stack.
#include "max/impl/max_MedialAxis.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "app/aio/aio_Streams.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource = "max/impl/max_MedialAxis";

[[noreturn]] void Fail(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }

// Triangles of these two types get no node in Trace; a chain runs through them until it meets a
// triangle of another type.
bool PassThrough(const dtr_DelTri* t) { return t->type() == dtr_N_TYPE || t->type() == dtr_NT_TYPE; }

// The geometric-model answers that re-typing asks per triangle, once per pair: the same few
// coedges and vertices come back for most triangles, and each answer may ask the kernel.
class CurveAnswers {
public:
    explicit CurveAnswers(const gml_FaceGI* face) : m_Face(face) {}
    bool Connected(const gml_CoedgeGI* a, const gml_CoedgeGI* b) {
        // The pair is kept in the order given, so the same two coedges asked the other way round
        // count as a new question.
        return Memo(m_Connected, a, b, [&] { return gml_AreCoedgesConnectedOnComCurve(a, b); });
    }
    bool VertexOnCurve(const gml_VertexGI* v, const gml_CoedgeGI* c) {
        return Memo(m_OnCurve, v, c, [&] { return gml_IsVertexOnCurve(v, c); });
    }
    bool CommonCurve(const gml_CoedgeGI* a, const gml_CoedgeGI* b) {
        return Memo(m_Common, a, b, [&] { return a->CommonCurve(*b); });
    }
    const gml_CoedgeGI* CoedgeAt(const gml_VertexGI* v) {
        const auto it = m_At.find(v);
        if (it != m_At.end()) return it->second;
        const gml_CoedgeGI* c = gml_GetCoedgeAtVertex(m_Face, v);
        // A null answer is remembered as well, so a vertex without a coedge is not looked up
        // again.
        m_At.emplace(v, c);
        return c;
    }

private:
    using Key = std::pair<const void*, const void*>;
    // Calls answer only when the pair is not yet in the memo. Each question has its own map,
    // because the same two coedges can be connected, share a curve, both or neither.
    template <class F>
    static bool Memo(std::map<Key, bool>& memo, const void* a, const void* b, F answer) {
        const Key key(a, b);
        const auto it = memo.find(key);
        if (it != memo.end()) return it->second;
        const bool value = answer();
        memo.emplace(key, value);
        return value;
    }
    const gml_FaceGI* m_Face;
    std::map<Key, bool> m_Connected, m_OnCurve, m_Common;
    std::map<const gml_VertexGI*, const gml_CoedgeGI*> m_At;
};

const char* KindText(dtr_TriType type) {
    switch (type) {
    case dtr_I_TYPE: return "      Type: I";
    case dtr_J_TYPE: return "      Type: J";
    case dtr_C_TYPE: return "      Type: C";
    case dtr_T_TYPE: return "      Type: T";
    case dtr_N_TYPE: return "      Type: N";
    case dtr_NT_TYPE: return "      Type: NT";
    case dtr_FJ_TYPE: return "      Type: FJ";
    case dtr_E_TYPE: return "      Type: E";
    case dtr_CE_TYPE: return "      Type: CE";
    case dtr_OUTSIDE_TYPE: return "      Type: OUTSIDE";
    default: return "      Type: ?";
    }
}

}  // namespace

// --- construction and lifetime -----------------------------------------------------------------

max_MedialAxis::max_MedialAxis(const gml_FaceGI& face, dtr_Triang2D* triangulation,
                               const std::vector<dtr_DelTri*>& triangles)
    : m_Face(&face), m_Triangulation(triangulation), m_TriangulationGiven(true) {
    if (triangles.empty()) Fail("Error: Triangulation not initialized", __LINE__);
    m_OwnTriangles.reserve(triangles.size() + 2);
    // Only the pointers are copied. The triangles stay shared with the caller, who will see the
    // types that ComputeMAT sets on them.
    m_OwnTriangles = triangles;
    m_Domain = &m_OwnTriangles;
}

max_MedialAxis::max_MedialAxis(const gml_FaceGI& face) : m_Face(&face), m_TriangulationGiven(false) {
    auto* triangulation = new dtr_Triang2D(&face, 40 * gml_GetNumCoedgesInFace(&face), false);
    // The destructor does not run for an object whose constructor throws, so the triangulation
    // must be released here when any step fails.
    try {
        if (!triangulation->Triangable()) Fail("Error: Cannot generate DDT for face", __LINE__);
        triangulation->Triangulate();
        // The domain list is only referred to, not copied, and is read again by later calls; a
        // triangulation made here is therefore kept until the destructor.
        m_Domain = &triangulation->GetDomainTriangles(&face);
        if (m_Domain->empty()) Fail("Error: Triangulation not initialized", __LINE__);
    } catch (...) {
        delete triangulation;
        throw;
    }
    m_Triangulation = triangulation;
}

max_MedialAxis::~max_MedialAxis() {
    // The axis goes first, since its nodes and edges were made from triangles that may belong to
    // the triangulation deleted next.
    ClearAxis();
    if (!m_TriangulationGiven) delete m_Triangulation;
}

void max_MedialAxis::ClearAxis() {
    // These two lists own what NewNode and NewEdge create. Emptying them too lets ComputeMAT start
    // afresh on an object that already has an axis.
    for (max_MedialAxisEdge* e : m_Edges) delete e;
    for (max_MedialAxisNode* n : m_Nodes) delete n;
    m_Edges.clear();
    m_Nodes.clear();
}

max_MedialAxisNode* max_MedialAxis::GetMANode(int i) const {
    return i >= 0 && i < NumMANodes() ? m_Nodes[static_cast<std::size_t>(i)] : nullptr;
}

max_MedialAxisEdge* max_MedialAxis::GetMAEdge(int i) const {
    return i >= 0 && i < NumMAEdges() ? m_Edges[static_cast<std::size_t>(i)] : nullptr;
}

bool max_MedialAxis::TriangleVisited(int i) const {
    // The index is a position in the domain list, not the triangle's own index. Before ComputeMAT
    // has run the list is empty and the answer is false.
    return i >= 0 && static_cast<std::size_t>(i) < m_Visited.size() && m_Visited[static_cast<std::size_t>(i)] != 0;
}

void max_MedialAxis::SetMANodesVisited(bool visited) {
    for (max_MedialAxisNode* n : m_Nodes) n->SetVisited(visited);
}

void max_MedialAxis::SetMAEdgesVisited(bool visited) {
    for (max_MedialAxisEdge* e : m_Edges) e->SetVisited(visited);
}

bool max_MedialAxis::IsInvalid() {
    if (!m_TriangulationGiven) Fail("Error: Illegal call to function", __LINE__);
    // The check also lifts the exclusion from the triangles it passes. It stops at the first
    // unusable type, so after a true result the triangles behind that one keep their mark.
    for (dtr_DelTri* t : *m_Domain) {
        t->SetExcluded(false);
        const dtr_TriType k = t->StoredType();
        if (k == dtr_UNKNOWN_TYPE || k == dtr_OUTSIDE_TYPE || k == dtr_INSIDE_TYPE) return true;
    }
    return false;
}

void max_MedialAxis::UpdateAfterSplit() {
    if (!m_TriangulationGiven) Fail("Error: Invalid call to function", __LINE__);
    int i = 0;
    for (dtr_DelTri* t : *m_Domain) {
        // The triangles are renumbered to their list positions. The index map used by Position
        // still holds the former numbers until ComputeMAT builds it again.
        t->SetIndex(i++);
        t->SetExcluded(false);
    }
}

// --- re-typing ---------------------------------------------------------------------------------

namespace {

// The medial-axis letter of an INSIDE or F triangle from its corners and its boundary edges.
dtr_TriType KindFromCorners(const dtr_DelTri* t, int b, CurveAnswers& answers) {
    const gml_CoedgeGI* coedges[3];
    const gml_VertexGI* vertices[3];
    int nc = 0, nv = 0;
    // Collects the distinct coedges and vertices the corners lie on, at most three altogether.
    // Corners on neither are not counted, so nc and nv may both be 0.
    for (int i = 0; i < 3; ++i) {
        const dtr_DelPoint* p = t->GetDPoint(i);
        if (p->BdyElementType() == dtr_DPOnEdge) {
            const auto* c = static_cast<const gml_CoedgeGI*>(p->BdyElementOwner());
            bool seen = false;
            // Coedges that continue each other along a common curve count as one, so a curve split
            // into pieces does not look like several sides.
            for (int k = 0; k < nc && !seen; ++k) seen = coedges[k] == c || answers.Connected(coedges[k], c);
            if (!seen) coedges[nc++] = c;
        } else if (p->BdyElementType() == dtr_DPOnVertex) {
            const auto* v = static_cast<const gml_VertexGI*>(p->BdyElementOwner());
            if (std::find(vertices, vertices + nv, v) == vertices + nv) vertices[nv++] = v;
        }
    }
    // All corners on one curve make a T triangle. Two corners inside one edge and the third at its
    // end vertex give nc 1 and nv 1, and the vertex lies on the curve, so the answer is T.
    if (nc == 1) {
        const gml_CoedgeGI* c = coedges[0];
        if (nv == 0 || (nv == 1 && answers.VertexOnCurve(vertices[0], c)) ||
            (nv >= 2 && answers.VertexOnCurve(vertices[0], c) && answers.VertexOnCurve(vertices[1], c)))
            return dtr_T_TYPE;
    }
    // With three vertices no corner names a coedge, so the curve is looked for from the first
    // vertex: one coedge there, then the other one that meets it at that vertex.
    if (nv == 3) {
        const gml_CoedgeGI* c = answers.CoedgeAt(vertices[0]);
        if (c != nullptr) {
            if (answers.VertexOnCurve(vertices[1], c) && answers.VertexOnCurve(vertices[2], c)) return dtr_T_TYPE;
            // If the coedge starts at the vertex, its partner there is the previous one, otherwise
            // the next.
            const gml_CoedgeGI* c2 = c->StartVertex() == vertices[0] ? c->Previous() : c->Next();
            if (c2 != nullptr && answers.VertexOnCurve(vertices[1], c2) && answers.VertexOnCurve(vertices[2], c2))
                return dtr_T_TYPE;
        }
    }
    // Only triangles not settled as T above get here, and the number of boundary edges decides.
    // With one boundary edge, corners on two coedges and one vertex give I, while one coedge and
    // one vertex off its curve give N.
    switch (b) {
    case 0: return dtr_J_TYPE;
    case 1:
        if (nv == 0) return nc == 1 ? dtr_NT_TYPE : dtr_N_TYPE;
        if (nc != 1) return dtr_I_TYPE;
        return nv == 2 ? dtr_I_TYPE : dtr_N_TYPE;
    case 2:
        if (nc == 1) return dtr_T_TYPE;
        // Coedges that were not found connected may still lie on the same curve, and the triangle
        // is then T instead of C.
        if (nc == 2) return answers.CommonCurve(coedges[0], coedges[1]) ? dtr_T_TYPE : dtr_C_TYPE;
        return dtr_C_TYPE;
    default: return t->StoredType();
    }
}

}  // namespace

// --- the axis ----------------------------------------------------------------------------------

int max_MedialAxis::Position(const dtr_DelTri* t) const {
    const int idx = t->GetIndex();
    if (idx < 0 || static_cast<std::size_t>(idx) >= m_PositionOf.size()) return -1;
    const int pos = m_PositionOf[static_cast<std::size_t>(idx)];
    // The map may give a position for an index that another triangle outside the domain also
    // carries, so the entry counts only if the list really holds this triangle there. Everything
    // else yields -1.
    return pos >= 0 && (*m_Domain)[static_cast<std::size_t>(pos)] == t ? pos : -1;
}

max_MedialAxisNode* max_MedialAxis::NodeOf(const dtr_DelTri* t) {
    const int pos = Position(t);
    if (pos < 0) return nullptr;
    // Only MakeEdge fills this table. The nodes of BuildTPath and BuildRings are not entered, so
    // they cannot be found here.
    const int n = m_NodeOf[static_cast<std::size_t>(pos)];
    return n >= 0 ? m_Nodes[static_cast<std::size_t>(n)] : nullptr;
}

max_MedialAxisNode* max_MedialAxis::NewNode(const dtr_DelTri* t) {
    auto* node = new max_MedialAxisNode(t);
    m_Nodes.push_back(node);
    return node;
}

max_MedialAxisEdge* max_MedialAxis::NewEdge(max_MedialAxisNode* a, max_MedialAxisNode* b,
                                            const std::vector<const dtr_DelTri*>& chain) {
    auto* edge = new max_MedialAxisEdge(a, b, chain.data(), static_cast<int>(chain.size()));
    m_Edges.push_back(edge);
    // A chain traced back to its own first triangle has the same node at both ends, and that node
    // then gets the edge twice.
    a->AttachEdge(edge);
    b->AttachEdge(edge);
    return edge;
}

bool max_MedialAxis::MakeEdge(const std::vector<const dtr_DelTri*>& chain) {
    const dtr_DelTri* first = chain.front();
    const dtr_DelTri* last = chain.back();
    // Two triangles that touch directly can be met from either side, so the link is refused if
    // their nodes are already joined. Longer chains need no such test: their inner triangles are
    // marked visited, and Qualifies does not enter them again.
    if (chain.size() == 2) {
        const max_MedialAxisNode* a = NodeOf(first);
        const max_MedialAxisNode* b = NodeOf(last);
        if (a != nullptr && b != nullptr)
            for (std::int8_t s = 0; s < 3; ++s) {
                const max_MedialAxisEdge* e = a->RadialEdge(s);
                if (e != nullptr && e->GetOtherNode(a) == b) return false;
            }
    }
    max_MedialAxisNode* ends[2] = {nullptr, nullptr};
    const dtr_DelTri* tris[2] = {first, last};
    for (int k = 0; k < 2; ++k) {
        // Looked up afresh for each end, so that a chain closing on its first triangle finds the
        // node made a moment before instead of getting a second one.
        ends[k] = NodeOf(tris[k]);
        if (ends[k] == nullptr) {
            ends[k] = NewNode(tris[k]);
            // The new node was appended last, so its index is the count less one.
            m_NodeOf[static_cast<std::size_t>(Position(tris[k]))] = NumMANodes() - 1;
        }
    }
    NewEdge(ends[0], ends[1], chain);
    return true;
}

bool max_MedialAxis::Qualifies(const dtr_DelTri* from, int i) const {
    const dtr_DelTri* nb = from->GetNgbrTri(i);
    if (nb == nullptr || nb->type() == dtr_OUTSIDE_TYPE) return false;
    const int pos = Position(nb);
    // A neighbour outside the domain list is not part of this axis.
    if (pos < 0) return false;
    const dtr_DelEdge* e = from->GetDelEdge(i);
    // The walk does not cross a side that the triangulation reports as lying on such an edge, even
    // if the triangle behind it is in the domain.
    if (e != nullptr && m_Triangulation != nullptr && m_Triangulation->IsDelEdgeOnIntGeomEdge(e)) return false;
    // Only visited pass-through triangles are closed. Other triangles stay open after a visit,
    // because several chains may end at the same one.
    return !(m_Visited[static_cast<std::size_t>(pos)] && PassThrough(nb));
}

void max_MedialAxis::ComputeMAT() {
    ClearAxis();
    const std::vector<dtr_DelTri*>& domain = *m_Domain;
    const std::size_t n = domain.size();
    // A starting size only, as the lists can grow: 1000 triangles reserve 250 places, 40 triangles
    // the minimum of 20.
    const std::size_t capacity = std::max<std::size_t>(n / 4, 20);
    m_Nodes.reserve(capacity);
    m_Edges.reserve(capacity);

    // Triangle index -> list position. Indices are list positions in a triangulation of its own
    // and positions among every triangle in a shared one.
    int top = -1;
    for (const dtr_DelTri* t : domain) top = std::max(top, t->GetIndex());
    // Indices 3, 7 and 12 give a table of 13 slots with positions 0, 1 and 2 in those three and -1
    // in the rest.
    m_PositionOf.assign(static_cast<std::size_t>(top + 1), -1);
    for (std::size_t i = 0; i < n; ++i) {
        // A negative index or one used twice would make Position ambiguous, so the computation
        // stops before any type is changed.
        const int idx = domain[i]->GetIndex();
        if (idx < 0 || m_PositionOf[static_cast<std::size_t>(idx)] >= 0)
            Fail("Error: failed to compute the medial axis", __LINE__);
        m_PositionOf[static_cast<std::size_t>(idx)] = static_cast<int>(i);
    }

    CurveAnswers answers(m_Face);
    for (dtr_DelTri* t : domain) {
        // Brings the types down to those the tracing knows. This must be finished before the walk
        // starts, since PassThrough decides by type where chains run on and where they end.
        switch (t->type()) {
        case dtr_OUTSIDE_TYPE: Fail("Error: All triangles should be interior", __LINE__);
        case dtr_FJ_TYPE:
        case dtr_E_TYPE: t->SetType(dtr_J_TYPE); break;
        case dtr_CE_TYPE: t->SetType(dtr_C_TYPE); break;
        case dtr_INSIDE_TYPE:
        case dtr_F_TYPE: {
            // Without a triangulation no boundary edges can be counted; the 0 then makes every
            // triangle that is not T a J.
            const int b = m_Triangulation != nullptr ? m_Triangulation->NumberOfBndrEdges(t) : 0;
            t->SetType(KindFromCorners(t, b, answers));
            break;
        }
        default: break;
        }
    }

    // Both tables run by list position and are reset on each call, so no mark or node number of an
    // earlier axis survives.
    m_Visited.assign(n, 0);
    m_NodeOf.assign(n, -1);
    bool allT = true;
    if (m_Triangulation != nullptr) {
        allT = m_Triangulation->IsAllTType();
    } else {
        for (const dtr_DelTri* t : domain) allT = allT && t->type() == dtr_T_TYPE;
    }
    if (allT) {
        // The T path stands alone: tracing the same triangles again would only add a second
        // copy of its nodes and edges.
        BuildTPath();
    } else {
        // A trace has to begin at a triangle that can carry a node, and any that is not
        // pass-through will do. If there is none, the triangles can only form rings or open
        // strips.
        const auto start = std::find_if(domain.begin(), domain.end(), [](const dtr_DelTri* t) { return !PassThrough(t); });
        if (start != domain.end()) Trace(*start);
        else BuildRings();
    }
    // Written before the final check, so the file is there to look at when that check throws.
    if (typ_DebugFlags::GetDebugFlags(807) > 1) WriteTrianglesFile();
    // Trace follows only what is connected to its start, so a triangle left unvisited means the
    // axis is incomplete. T triangles are exempt.
    for (std::size_t i = 0; i < n; ++i)
        if (!m_Visited[i] && domain[i]->type() != dtr_T_TYPE) Fail("Error: failed to compute the medial axis", __LINE__);
}

void max_MedialAxis::Trace(dtr_DelTri* start) {
    // A node triangle whose sides are still being explored, with the side to go on from when the
    // trace returns to it.
    struct Frame {
        const dtr_DelTri* tri;
        int next;
    };
    std::vector<Frame> stack;
    std::vector<const dtr_DelTri*> chain;
    m_Visited[static_cast<std::size_t>(Position(start))] = 1;
    stack.push_back({start, 0});
    // Depth first: each new edge leads straight on to its end triangle, and the frame below waits.
    // For a strip J, N, N, J the chain holds four triangles and gives one edge with two nodes; the
    // inner two get none.
    while (!stack.empty()) {
        const dtr_DelTri* top = stack.back().tri;
        bool pushed = false;
        for (int i = stack.back().next; i < 3 && !pushed; ++i) {
            if (!Qualifies(top, i)) continue;
            const dtr_DelTri* nb = top->GetNgbrTri(i);
            m_Visited[static_cast<std::size_t>(Position(nb))] = 1;
            chain.assign({top, nb});
            // Every triangle taken is marked at once and Qualifies refuses marked pass-through
            // ones, so the chain cannot circle forever.
            while (PassThrough(chain.back())) {
                const dtr_DelTri* cur = chain.back();
                const dtr_DelTri* before = chain[chain.size() - 2];
                const dtr_DelTri* next = nullptr;
                // The triangle just left must be excluded by hand: the chain's first triangle is
                // not pass-through, so Qualifies would allow going straight back to it.
                for (int j = 0; j < 3 && next == nullptr; ++j)
                    if (cur->GetNgbrTri(j) != before && Qualifies(cur, j)) next = cur->GetNgbrTri(j);
                // A pass-through triangle must lead on; a dead end there is an error, not the end
                // of an edge.
                if (next == nullptr) Fail("Error: failed to create an edge of the medial axis", __LINE__);
                m_Visited[static_cast<std::size_t>(Position(next))] = 1;
                chain.push_back(next);
            }
            if (MakeEdge(chain)) {
                // The resume side has to be stored before the push, since afterwards back() is the
                // new frame.
                stack.back().next = i + 1;
                // The end triangle is pushed even if it was visited before. This still comes to an
                // end, because a push needs a new edge and MakeEdge and Qualifies turn down links
                // already made.
                stack.push_back({chain.back(), 0});
                pushed = true;
            }
        }
        if (!pushed) stack.pop_back();
    }
}

void max_MedialAxis::BuildTPath() {
    const std::vector<dtr_DelTri*>& domain = *m_Domain;
    auto isT = [](const dtr_DelTri* t) { return t != nullptr && t->type() == dtr_T_TYPE; };
    const dtr_DelTri* first = nullptr;
    for (const dtr_DelTri* t : domain) {
        int count = 0;
        for (int i = 0; i < 3; ++i) count += isT(t->GetNgbrTri(i)) ? 1 : 0;
        // A T triangle with exactly one T neighbour is an end of the strip, from which one walk
        // can cover it.
        if (count == 1) {
            first = t;
            break;
        }
    }
    // Without such an end, as with one lone triangle, no node or edge is made; the final check in
    // ComputeMAT accepts that because the triangles are T.
    if (first == nullptr) return;
    auto mark = [&](const dtr_DelTri* t) {
        // The neighbours walked here are not checked against the domain list, so one without a
        // position is simply not marked.
        const int pos = Position(t);
        if (pos >= 0) m_Visited[static_cast<std::size_t>(pos)] = 1;
    };
    max_MedialAxisNode* node = NewNode(first);
    mark(first);
    const dtr_DelTri* before = nullptr;
    const dtr_DelTri* cur = first;
    std::vector<const dtr_DelTri*> chain(2);
    // A strip of n triangles has at most n - 1 links, which also stops the walk should the
    // triangles close into a loop.
    for (std::size_t step = 0; step + 1 < domain.size(); ++step) {
        const dtr_DelTri* next = nullptr;
        for (int i = 0; i < 3 && next == nullptr; ++i)
            if (isT(cur->GetNgbrTri(i)) && cur->GetNgbrTri(i) != before) next = cur->GetNgbrTri(i);
        if (next == nullptr) break;
        // Unlike in Trace, every triangle gets its own node and every step its own edge: four
        // triangles in a row give four nodes and three edges.
        max_MedialAxisNode* other = NewNode(next);
        chain[0] = cur;
        chain[1] = next;
        NewEdge(node, other, chain);
        mark(next);
        before = cur;
        cur = next;
        node = other;
    }
}

// Every domain triangle is a pass-through triangle: the axis is one ring per cycle of
// triangles, walked from neighbour to neighbour, with both its nodes on the ring's first
// triangle (on its first and last triangle when the walk meets a dead end).
void max_MedialAxis::BuildRings() {
    const std::vector<dtr_DelTri*>& domain = *m_Domain;
    std::vector<const dtr_DelTri*> chain;
    for (std::size_t s = 0; s < domain.size(); ++s) {
        // Triangles taken by an earlier ring are skipped, so each ring is walked once, from its
        // first triangle in list order.
        if (m_Visited[s]) continue;
        const dtr_DelTri* start = domain[s];
        m_Visited[s] = 1;
        chain.assign(1, start);
        bool closed = false;
        while (!closed) {
            const dtr_DelTri* cur = chain.back();
            const dtr_DelTri* before = chain.size() > 1 ? chain[chain.size() - 2] : nullptr;
            const dtr_DelTri* next = nullptr;
            for (int j = 0; j < 3 && next == nullptr; ++j) {
                const dtr_DelTri* nb = cur->GetNgbrTri(j);
                if (nb == nullptr || nb == before || nb->type() == dtr_OUTSIDE_TYPE) continue;
                const int pos = Position(nb);
                if (pos < 0) continue;
                const dtr_DelEdge* e = cur->GetDelEdge(j);
                if (e != nullptr && m_Triangulation != nullptr && m_Triangulation->IsDelEdgeOnIntGeomEdge(e)) continue;
                // The start is already marked, so it needs a rule of its own: the walk may return
                // to it once at least three triangles are in the chain. Any other triangle must be
                // unvisited.
                if (nb == start ? chain.size() >= 3 : !m_Visited[static_cast<std::size_t>(pos)]) next = nb;
            }
            // A dead end leaves the chain open, and it still becomes an edge if it has two
            // triangles or more.
            if (next == nullptr) break;
            closed = next == start;
            if (!closed) m_Visited[static_cast<std::size_t>(Position(next))] = 1;
            // On closing, the start is added a second time: a ring of four triangles gives a chain
            // of five, and chain.back() is the start again.
            chain.push_back(next);
        }
        // A triangle without a usable neighbour gets no edge, but it stays marked, so the final
        // check in ComputeMAT lets it pass.
        if (chain.size() < 2) continue;
        // Two nodes are made even when both ends are the same triangle, whereas MakeEdge would use
        // one.
        max_MedialAxisNode* a = NewNode(start);
        max_MedialAxisNode* b = NewNode(chain.back());
        NewEdge(a, b, chain);
    }
}

void max_MedialAxis::WriteTrianglesFile() const {
    std::remove("triangles.dat");
    aio_ofstream out("triangles.dat", std::ios::out | std::ios::trunc);
    // If the file cannot be opened the axis computation goes on without it.
    if (!out) return;
    const std::vector<dtr_DelTri*>& domain = *m_Domain;
    for (std::size_t i = 0; i < domain.size(); ++i)
        out << "triangle " << i << KindText(domain[i]->type()) << "      visited: " << (m_Visited[i] ? 1 : 0) << "\n";
}
