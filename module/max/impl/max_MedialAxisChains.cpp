// The chain queries of the medial axis: walks from node to node, node tests, edge lengths and
// the face's primary length. The depth-first walks keep their frames on an explicit stack in the
// order a recursion would take, so an axis of any length can be walked.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace {

// Answers path questions on a finished axis graph by stepping from node to node over radial edges.
// The chain queries share one depth-first search, Walk, and differ only in which neighbours they
// follow, what ends the search, which nodes may be passed and what is stored. Their shared state
// is the visited mark on each edge: a walk skips marked edges and leaves its own marks set, so
// marks from an earlier query hide edges until they are cleared. The branch count and the primary
// length neither read nor set marks.
dtr_TriType Kind(const max_MedialAxisNode* node) { return node->Triangle()->type(); }

// From `start`, with count k handed in: for each radial edge in slot order whose mark is false
// and whose other node `follow` accepts, mark it and store it at entry k; answer true with count
// k + 1 when the other node meets the goal, else go on from the other node (with k + 1) when it
// has more than one edge and may be passed. Entries of failed branches stay beyond the count.
template <class Follow, class Goal, class MayPass, class Store>
bool Walk(const max_MedialAxisNode* start, int& count, Follow follow, Goal goal, MayPass mayPass, Store store) {
    // One suspended level of the search: the node, the entry its next edge is stored at, and the
    // next radial slot to try. Since slot advances before any descent, a resumed frame goes on
    // with the following slot.
    struct Frame {
        const max_MedialAxisNode* node;
        int k;
        int slot;
    };
    std::vector<Frame> stack;
    stack.push_back({start, count, 0});
    while (!stack.empty()) {
        bool descended = false;
        while (stack.back().slot < 3) {
            Frame& f = stack.back();
            max_MedialAxisEdge* e = f.node->RadialEdge(static_cast<std::int8_t>(f.slot++));
            // Marks sit on edges, not nodes, so a node can be entered again by another edge, but
            // no edge is taken twice. This ends the search on rings and bounds the entries written
            // by the number of edges.
            if (e == nullptr || e->Visited()) continue;
            const max_MedialAxisNode* next = e->GetOtherNode(f.node);
            if (next == nullptr || !follow(next)) continue;
            e->SetVisited(true);
            const int k = f.k;
            // Stored before the goal test so that the closing edge is part of the chain. Example
            // from count 0: a dead branch writes a, b to entries 0 and 1; if the next branch
            // reaches the goal at once through c, entry 0 becomes c, count is 1 and b stays behind
            // as a leftover.
            store(k, e, next);
            if (goal(next, k + 1)) {
                count = k + 1;
                return true;
            }
            // A node with a single edge offers no way on, so no frame is pushed for it. The push
            // may reallocate the stack and leave f dangling, hence the immediate break out of the
            // slot loop.
            if (next->NumEdges() > 1 && mayPass(next)) {
                stack.push_back({next, k + 1, 0});
                descended = true;
                break;
            }
        }
        if (!descended) stack.pop_back();
    }
    // A failed search leaves count as it was handed in, though entries and edge marks have
    // changed.
    return false;
}

auto Any = [](const max_MedialAxisNode*) { return true; };

// Captures the caller's array pointer and writes without a bounds check, so the array must have
// room for every entry the walk may reach, not just for the final chain.
auto StoreEdges(const max_MedialAxisEdge** edges) {
    return [edges](int k, const max_MedialAxisEdge* e, const max_MedialAxisNode*) { edges[k] = e; };
}

// The element type is tested before the owner, because the owner is compared as a bare address and
// only means a vertex when the point lies on one. One matching triangle corner is enough.
bool AtVertex(const max_MedialAxisNode* node, const gml_VertexGI* vertex) {
    for (int i = 0; i < 3; ++i) {
        const dtr_DelPoint* p = node->Triangle()->GetDPoint(i);
        if (p->BdyElementType() == dtr_DPOnVertex && p->BdyElementOwner() == static_cast<const void*>(vertex))
            return true;
    }
    return false;
}

bool CornerKind(dtr_TriType k) { return k == dtr_C_TYPE || k == dtr_T_TYPE || k == dtr_F_TYPE || k == dtr_CE_TYPE; }

// True when either end qualifies, so it does not tell which end of the edge is the corner.
bool EdgeAtCorner(const max_MedialAxisEdge* e) { return CornerKind(Kind(e->StartNode())) || CornerKind(Kind(e->EndNode())); }

double Radius(const max_MedialAxisNode* node) { return const_cast<dtr_DelTri*>(node->Triangle())->GetVirtualRadius(); }

}  // namespace

bool max_MedialAxis::GetChainMAEdges(const max_MedialAxisNode* start, dtr_TriType target, bool stopAtJunctions,
                                     const max_MedialAxisEdge** edges, int& count) const {
    if (start == nullptr || edges == nullptr) return false;
    // The goal is tested before mayPass, so a J target is still found with stopAtJunctions set.
    // The start node is tested against neither: a start of the target kind is no answer by itself,
    // and a J start can still be left.
    return Walk(
        start, count, Any, [target](const max_MedialAxisNode* n, int) { return Kind(n) == target; },
        [stopAtJunctions](const max_MedialAxisNode* n) { return !(stopAtJunctions && Kind(n) == dtr_J_TYPE); },
        StoreEdges(edges));
}

bool max_MedialAxis::GetChainMAEdgesToCnvxCrnr(const max_MedialAxisNode* start, bool stopAtJunctions,
                                               const max_MedialAxisEdge** edges, int& count) const {
    if (start == nullptr || edges == nullptr) return false;
    return Walk(
        start, count, Any,
        [](const max_MedialAxisNode* n, int) { return Kind(n) == dtr_C_TYPE || Kind(n) == dtr_CE_TYPE; },
        [stopAtJunctions](const max_MedialAxisNode* n) {
            return !(stopAtJunctions && (Kind(n) == dtr_J_TYPE || Kind(n) == dtr_E_TYPE));
        },
        StoreEdges(edges));
}

bool max_MedialAxis::GetChainBtwnJs(const max_MedialAxisNode* start, bool acceptE, const max_MedialAxisNode** nodes,
                                    int& count) const {
    if (start == nullptr || nodes == nullptr) return false;
    // Entry 0 is taken by the start, so a J node two edges away gives three nodes and count 3,
    // where the edge form gives count 2. If the walk then fails, count stays at 1. With a nonzero
    // count the start is not stored and the entries continue the caller's list.
    if (count == 0) {
        nodes[0] = start;
        count = 1;
    }
    return Walk(
        start, count, Any,
        [acceptE](const max_MedialAxisNode* n, int) {
            return Kind(n) == dtr_J_TYPE || (acceptE && Kind(n) == dtr_E_TYPE);
        },
        Any, [nodes](int k, const max_MedialAxisEdge*, const max_MedialAxisNode* next) { nodes[k] = next; });
}

bool max_MedialAxis::GetChainBtwnJs(const max_MedialAxisNode* start, bool acceptE, const max_MedialAxisEdge** edges,
                                    int& count) const {
    if (start == nullptr || edges == nullptr) return false;
    return Walk(
        start, count, Any,
        [acceptE](const max_MedialAxisNode* n, int) {
            return Kind(n) == dtr_J_TYPE || (acceptE && Kind(n) == dtr_E_TYPE);
        },
        Any, StoreEdges(edges));
}

bool max_MedialAxis::GetChainAlongEdge(const gml_CoedgeGI* coedge, const max_MedialAxisNode* start,
                                       const gml_VertexGI* target, const max_MedialAxisEdge** edges,
                                       int& count) const {
    if (coedge == nullptr || start == nullptr || edges == nullptr) return false;
    // On a closed coedge the start node already lies at the target vertex, and a neighbour may
    // too. Requiring k > 1 rejects a hit on the first edge when count comes in as 0; the second
    // edge, with k = 2, can succeed. k includes the count handed in.
    const bool closed = coedge->StartVertex() == coedge->EndVertex();
    return Walk(
        start, count, [coedge](const max_MedialAxisNode* n) { return n->AssociatedWithCoedge(*coedge); },
        [target, closed](const max_MedialAxisNode* n, int k) { return AtVertex(n, target) && (!closed || k > 1); },
        Any, StoreEdges(edges));
}

bool max_MedialAxis::GetChainAlongEdge(const gml_CoedgeGI* coedge, const max_MedialAxisEdge** edges, int& count,
                                       bool whole) const {
    if (coedge == nullptr || edges == nullptr) return false;
    const gml_VertexGI* s = coedge->StartVertex();
    const gml_VertexGI* e = coedge->EndVertex();
    const max_MedialAxisNode* start = nullptr;
    // The first node in list order wins when several touch the start vertex. If none does, count
    // is left untouched.
    for (const max_MedialAxisNode* n : m_Nodes)
        if (AtVertex(n, s)) {
            start = n;
            break;
        }
    if (start == nullptr) return false;
    // Clears the marks of the whole axis, so marks the caller had set are lost too.
    for (max_MedialAxisEdge* edge : m_Edges) edge->SetVisited(false);
    count = 0;
    // The result can be ignored: count was just set to 0 and a failed walk leaves it there, while
    // a successful one makes it at least 1.
    GetChainAlongEdge(coedge, start, e, edges, count);
    if (count == 0) return false;
    if (whole) return true;
    // Only the first and last edges are tested, never those between. Example: a, b, c with corner
    // nodes at both ends becomes b, c and then b, with count 1.
    if (EdgeAtCorner(edges[0])) {
        for (int i = 1; i < count; ++i) edges[i - 1] = edges[i];
        --count;
    }
    // A lone edge may just have been dropped; without this test the next line would read entry -1.
    if (count == 0) return false;
    if (EdgeAtCorner(edges[count - 1])) --count;
    return count > 0;
}

int max_MedialAxis::NumChainsRadToBranchNodes(const max_MedialAxisNode* node) const {
    if (node == nullptr) return 0;
    int result = 0;
    // A chain that repeats no edge has at most NumMAEdges() steps, so this bound stops only a walk
    // caught in a loop that never returns to the node.
    const int limit = NumMAEdges() + 1;
    for (std::int8_t s = 0; s < 3; ++s) {
        const max_MedialAxisEdge* edge = node->RadialEdge(s);
        if (edge == nullptr) continue;
        const max_MedialAxisNode* cur = node;
        for (int steps = 0; steps < limit; ++steps) {
            const max_MedialAxisNode* next = edge->GetOtherNode(cur);
            // Tested before the three-edge case, so a ring leading back to the node is not counted
            // even when the node itself has three edges. Two chains that end at the same other
            // branch node count twice.
            if (next == nullptr || next == node || next->NumEdges() == 1) break;
            if (next->NumEdges() == 3) {
                ++result;
                break;
            }
            const max_MedialAxisEdge* onward = nullptr;
            // Looks in slots 0 and 1 only, so it relies on a two-edge node keeping its edges
            // there. The way on is the edge that differs from the one just walked.
            for (std::int8_t k = 0; k < 2 && onward == nullptr; ++k)
                if (next->RadialEdge(k) != nullptr && next->RadialEdge(k) != edge) onward = next->RadialEdge(k);
            if (onward == nullptr) break;
            cur = next;
            edge = onward;
        }
    }
    return result;
}

bool max_MedialAxis::FindFacePrimaryLength(const gml_FaceGI& face, double& length) const {
    length = 0.0;
    auto isAny = [](dtr_TriType k, std::initializer_list<dtr_TriType> kinds) {
        for (dtr_TriType x : kinds)
            if (k == x) return true;
        return false;
    };
    for (const max_MedialAxisEdge* e : m_Edges) {
        const max_MedialAxisNode* sn = e->StartNode();
        const max_MedialAxisNode* en = e->EndNode();
        const dtr_TriType s = Kind(sn), t = Kind(en);
        // Gives up in the middle of the sum, so the partial length depends on the order of the
        // edges. An axis without edges returns true with length 0.
        if (s == dtr_J_TYPE || t == dtr_J_TYPE) return false;
        if (s == dtr_FJ_TYPE || t == dtr_FJ_TYPE) {
            if (isAny(s, {dtr_C_TYPE, dtr_CE_TYPE}) || isAny(t, {dtr_C_TYPE, dtr_CE_TYPE})) continue;
            if (!(s == dtr_FJ_TYPE && t == dtr_FJ_TYPE)) {
                // Exactly one end is FJ here; x is that end, and its neighbours decide whether
                // this edge counts. An edge between two FJ nodes skips this and is added as it is.
                const max_MedialAxisNode* x = s == dtr_FJ_TYPE ? sn : en;
                int nt = 0, ni = 0, nf = 0;
                for (std::int8_t k = 0; k < 3; ++k) {
                    const max_MedialAxisEdge* r = x->RadialEdge(k);
                    const max_MedialAxisNode* other = r != nullptr ? r->GetOtherNode(x) : nullptr;
                    if (other == nullptr) continue;
                    nt += Kind(other) == dtr_T_TYPE ? 1 : 0;
                    ni += Kind(other) == dtr_I_TYPE ? 1 : 0;
                    nf += Kind(other) == dtr_F_TYPE ? 1 : 0;
                }
                if (ni == 2 || nt + nf == 2) {
                    const std::initializer_list<dtr_TriType> ends = {dtr_I_TYPE, dtr_T_TYPE, dtr_F_TYPE};
                    if (isAny(s, ends) || isAny(t, ends)) continue;
                    length += Radius(x);
                }
            }
        }
        length += e->GetLength(face);
        if (s == dtr_E_TYPE) length += Radius(sn);
        if (t == dtr_E_TYPE) length += Radius(en);
        // Only a T or F node where the axis ends is extended by its radius; one with further edges
        // is passed through and adds nothing.
        if ((s == dtr_T_TYPE || s == dtr_F_TYPE) && sn->NumEdges() == 1) length += Radius(sn);
        if ((t == dtr_T_TYPE || t == dtr_F_TYPE) && en->NumEdges() == 1) length += Radius(en);
    }
    return true;
}
