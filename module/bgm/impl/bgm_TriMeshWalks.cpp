// The walks round a node of the background triangle mesh: its valency, whether elements surround
// it, the average edge length there, and the elements that hold two nodes.
#include "bgm/impl/bgm_TriMesh.h"

#include "bgm/impl/bgm_TriMeshInternal.h"

using bgm_trimesh::MeshError;
using bgm_trimesh::PollInterrupt;
using bgm_trimesh::Warn;

// Counts the elements around n, starting at its parent element. With n at position k, side k leads
// forward and side k + 2 backward, which relies on neighbours running the same way round. A closed
// ring sets first and last to the parent; an open fan sets them to its forward and backward end
// elements. If the parent leads forward to A and B and backward to C, the result is 4, with first
// B and last C.
int bgm_TriMesh::Valency(int n, int& first, int& last) const {
    const bgm_NodeInfo* info = NodeInfo(n);
    if (!info) MeshError(__LINE__);
    const int parent = info->ParentElem();
    // A node without a parent element counts as 1, and first and last are left as they were.
    if (parent < 0) return 1;
    const int limit = 1000;
    int count = 1, cur = parent;
    for (int steps = 0;; ++steps) {
        // Without a limit, a damaged adjacency that loops without passing the parent would keep
        // the walk going for ever.
        if (steps > limit) MeshError(__LINE__, "Mesh Error: corrupt mesh detected in Valency()\n");
        const int nb = AdjElem(cur, NodeIndexInElem(n, cur));
        if (nb == parent) {
            first = last = parent;
            return count;
        }
        if (nb < 0) break;
        ++count;
        cur = nb;
    }
    first = cur;
    cur = parent;
    for (int steps = 0;; ++steps) {
        if (steps > limit) MeshError(__LINE__, "Mesh Error: corrupt mesh detected in Valency()\n");
        const int nb = AdjElem(cur, (NodeIndexInElem(n, cur) + 2) % 3);
        if (nb < 0) break;
        // The forward walk has already met a boundary, so a backward walk that comes round to the
        // parent contradicts it.
        if (nb == parent) MeshError(__LINE__, "Mesh Error: Valency()\n");
        ++count;
        cur = nb;
    }
    last = cur;
    return count;
}

int bgm_TriMesh::Valency(int n) const {
    int first = -1, last = -1;
    return Valency(n, first, last);
}

// Walking one way is enough: a closed ring returns to the parent, and an open fan meets a missing
// neighbour. A node without a parent element is not surrounded.
bool bgm_TriMesh::FullySurroundedByElems(int n) const {
    const int parent = ParentElem(n);
    if (parent < 0) return false;
    int cur = parent;
    for (int steps = 0; steps <= 1000; ++steps) {
        const int nb = AdjElem(cur, NodeIndexInElem(n, cur));
        if (nb == parent) return true;
        if (nb < 0) return false;
        cur = nb;
    }
    MeshError(__LINE__, "Mesh Error: corrupt mesh detected in FullySurroundedByElems()\n");
}

// Averages the edges that meet at n, counting each once. The node must have a parent element;
// without one this is a mesh error.
double bgm_TriMesh::AverageEdgeLengthAtNode(int n) const {
    const int parent = ParentElem(n);
    if (parent < 0) MeshError(__LINE__);
    const bool closed = FullySurroundedByElems(n);
    int start = parent;
    // In an open fan the sum must begin at the backward end, since the loop below only goes
    // forward and would miss the elements behind the parent.
    if (!closed) {
        for (int steps = 0;; ++steps) {
            if (steps > 1000) MeshError(__LINE__);
            const int nb = AdjElem(start, (NodeIndexInElem(n, start) + 2) % 3);
            if (nb < 0) break;
            start = nb;
        }
    }
    const gsl_Point& pn = P(n);
    double sum = 0.0;
    int edges = 0, cur = start;
    for (int steps = 0;; ++steps) {
        if (steps > 1000) MeshError(__LINE__);
        const int k = NodeIndexInElem(n, cur);
        // Each element adds only the edge it shares with the element behind it, so no shared edge
        // is counted twice.
        sum += pn.GetDistance(P(m_Mesh->NodeId(cur, (k + 2) % 3)));
        ++edges;
        const int nb = AdjElem(cur, k);
        // The last element of an open fan also adds its forward edge, which no further element
        // would supply: three elements give four edges, while a closed ring of six gives six.
        if (nb < 0) {
            sum += pn.GetDistance(P(m_Mesh->NodeId(cur, (k + 1) % 3)));
            ++edges;
            break;
        }
        if (nb == start) break;
        cur = nb;
    }
    return sum / edges;
}

// Covers only the fan connected to the parent element of s, and checks the adjacency as it goes.
// False also results when s has no parent element.
template <class Visit>
bool bgm_TriMesh::WalkFan(int s, Visit&& visit) const {
    static const char* kCycling = "Bad cycling in ElementContainingTwoNodes(). Mesh is corrupt.\n";
    static const char* kCorrupt = "Mesh corruption found in ElementContainingTwoNodes().\n";
    const int parent = ParentElem(s);
    if (parent < 0) return false;
    // A fan cannot hold more elements than the mesh has slots, so more steps than that, both
    // directions together, mean a loop.
    const int limit = m_Mesh->ElementArrayLength();
    int steps = 0;
    auto step = [&]() {
        if (++steps % 100 == 0) PollInterrupt(__LINE__);
        if (steps > limit) MeshError(__LINE__, kCorrupt);
    };
    auto positionOf = [&](int e) {
        const btr_Element* element = ElemInfo(e) ? m_Mesh->Element(e) : nullptr;
        const int k = element ? element->GetIndex(s) : -1;
        if (k < 0) MeshError(__LINE__, kCorrupt);
        return k;
    };
    int cur = parent, prev = -1;
    for (;;) {
        if (visit(cur)) return true;
        const int nb = AdjElem(cur, positionOf(cur));
        if (nb < 0) break;
        // The ring is closed and every element in it has been visited, so the backward walk is not
        // needed.
        if (nb == parent) return false;
        if (nb == prev) MeshError(__LINE__, kCycling);
        // The neighbour must point back across its own backward side. This catches one-sided links
        // as well as neighbours that run the opposite way round.
        if (AdjElem(nb, (positionOf(nb) + 2) % 3) != cur) MeshError(__LINE__, kCorrupt);
        prev = cur;
        cur = nb;
        step();
    }
    // The parent was visited in the forward walk, so this loop steps first and visits afterwards.
    cur = parent;
    prev = -1;
    for (;;) {
        const int nb = AdjElem(cur, (positionOf(cur) + 2) % 3);
        if (nb < 0) return false;
        if (nb == parent) MeshError(__LINE__, kCorrupt);
        if (nb == prev) MeshError(__LINE__, kCycling);
        if (AdjElem(nb, positionOf(nb)) != cur) MeshError(__LINE__, kCorrupt);
        prev = cur;
        cur = nb;
        step();
        if (visit(cur)) return true;
    }
}

// Accepts a and b in either order within the element. The outputs are written only on success.
bool bgm_TriMesh::ElementContainingTwoNodes(int a, int b, int& e, int& ia, int& ib) const {
    if (a == b) MeshError(__LINE__);
    auto pass = [&](int s, int t) {
        return WalkFan(s, [&](int cur) {
            const btr_Element* element = m_Mesh->Element(cur);
            const int ks = element->GetIndex(s);
            for (int k : {(ks + 1) % 3, (ks + 2) % 3}) {
                if (element->ElemNode(k) != t) continue;
                e = cur;
                // The walk may run around b instead of a, so the positions are swapped back to
                // match the caller's order.
                ia = s == a ? ks : k;
                ib = s == a ? k : ks;
                return true;
            }
            return false;
        });
    };
    // The second walk, around b, can succeed where the first fails, because each sees only the fan
    // of its own node's parent element.
    if (pass(a, b) || pass(b, a)) return true;
    const btr_Node* na = m_Mesh->Node(a);
    const btr_Node* nb = m_Mesh->Node(b);
    // The scan over all elements is costly, so it is kept for pairs in which both nodes have a
    // vertex as parent; for others the failed walks are final.
    if (!na || !nb || na->ParentType() != btr_VERTEX || nb->ParentType() != btr_VERTEX) return false;
    Warn("Exhaustive search in ElementContainingTwoNodes\n");
    for (int i = 0; i < m_Mesh->ElementArrayLength(); ++i) {
        if (i % 100 == 0) PollInterrupt(__LINE__);
        const btr_Element* element = m_Mesh->Element(i);
        if (!element) continue;
        const int ka = element->GetIndex(a), kb = element->GetIndex(b);
        if (ka >= 0 && kb >= 0) {
            e = i;
            ia = ka;
            ib = kb;
            return true;
        }
    }
    return false;
}

// The order matters here: in an element with nodes 7, 3, 9, asking for 3 and 9 gives ia = 1, while
// 9 and 3 do not match, since 7 follows 9. There is no second walk around b and no scan.
bool bgm_TriMesh::ElementContainingTwoNodes(int a, int b, int& e, int& ia) const {
    if (a == b) MeshError(__LINE__);
    return WalkFan(a, [&](int cur) {
        const btr_Element* element = m_Mesh->Element(cur);
        const int k = element->GetIndex(a);
        if (element->ElemNode((k + 1) % 3) != b) return false;
        e = cur;
        ia = k;
        return true;
    });
}

// Neighbours that run the same way round pass their common side in opposite directions, so asking
// for ab and then ba finds the element on each side of it. On a boundary side one pair stays -1
// and the result is still true.
bool bgm_TriMesh::ElementsFromNodes(int a, int b, int& e1, int& i1, int& e2, int& i2) const {
    e1 = i1 = e2 = i2 = -1;
    const bool ab = ElementContainingTwoNodes(a, b, e1, i1);
    const bool ba = ElementContainingTwoNodes(b, a, e2, i2);
    if (!ab) e1 = i1 = -1;
    if (!ba) e2 = i2 = -1;
    return ab || ba;
}

