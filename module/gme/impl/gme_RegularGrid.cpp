/*
 * Builds the layers of a grid from a node set or a chain of element edges and hands them out keyed
 * by m_Key. For edges, OrderElemEdges puts them in path order, SetTipNodesFromChain turns the path
 * into tip nodes, and NodeWithCoincident widens each tip node into its front. m_TipNodes and
 * m_Fronts run in parallel, entry i of both describing layer i, so they must grow together.
 * TipNodes and FrontNodes return empty maps until a mesh and a non-negative key are in place.
 */
#include "gme/impl/gme_RegularGrid.h"

#include <algorithm>
#include <unordered_map>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_MeshGeomQueries.h"

gme_GridElem gme_GridLocate(const bme_Mesh* mesh, unsigned element) {
    gme_GridElem l;
    unsigned ci = 0;
    if (mesh->GetElementData().GetClassAndElemIndex(element, ci, l.row)) l.cls = mesh->GetElementData().GetClass(ci);
    return l;
}

// Both ends are zeroed before the look-up, so an element that is not found yields two equal ends,
// and OrderElemEdges then drops the edge.
void gme_GridEdgeEnds(const bme_Mesh* mesh, ElementFaceEdge edge, unsigned& first, unsigned& last) {
    unsigned ci = 0, ri = 0;
    first = last = 0;
    if (!mesh->GetElementData().GetClassAndElemIndex(edge.Element(), ci, ri)) return;
    gme_GetElemEdgeEndNodes(mesh->GetElementData().GetClass(ci), ri, edge, first, last);
}

gme_RegularGrid::gme_RegularGrid() = default;

gme_RegularGrid::gme_RegularGrid(const gme_RegularGrid& other)
    : mem_AllocationOperators(),
      m_Valid(other.m_Valid),
      m_NumLayers(other.m_NumLayers),
      m_Mesh(other.m_Mesh),
      m_Key(other.m_Key),
      m_Closed(other.m_Closed) {
    // The tip nodes are copied only together with fronts, and the copy refers to the same mesh
    // object.
    if (!other.m_Fronts.empty()) {
        m_Fronts = other.m_Fronts;
        m_TipNodes = other.m_TipNodes;
    }
}

gme_RegularGrid::~gme_RegularGrid() = default;

gme_RegularGrid* gme_RegularGrid::Clone() const { return new gme_RegularGrid(*this); }

const cow_List<unsigned>& gme_RegularGrid::GetFront(unsigned i) const {
    if (i >= m_Fronts.size()) cow_RaiseListOutOfRange(static_cast<int>(i), static_cast<int>(m_Fronts.size()));
    return m_Fronts[i];
}

void gme_RegularGrid::MakeFronts(unsigned count) { m_Fronts.assign(count, cow_List<unsigned>()); }

cow_List<unsigned> gme_RegularGrid::NodeWithCoincident(unsigned node) const {
    bme_FEMNodeList list(m_Mesh);
    gme_AddCoincidentNodes(list, node, gme_kGridTolerance);  // adds the node itself too
    cow_List<unsigned> out;
    for (int n = list.First(); n >= 0; n = list.Next(n)) out.Append(static_cast<unsigned>(n));
    return out;
}

void gme_RegularGrid::FillFront(unsigned index, const cow_List<unsigned>& nodes) {
    // Growing keeps the fronts already there and leaves empty ones in the gap: with 2 fronts,
    // index 4 makes 5, of which 2 and 3 stay empty.
    if (index >= m_Fronts.size()) m_Fronts.resize(index + 1);
    m_Fronts[index] = nodes;
}

void gme_RegularGrid::AppendToFront(unsigned index, unsigned node) {
    if (index >= m_Fronts.size()) m_Fronts.resize(index + 1);
    m_Fronts[index].Append(node);
}

bool gme_RegularGrid::SetFromNodes(const bme_FEMNodeList& nodes, unsigned start) {
    m_Mesh = nodes.GetMesh();
    m_TipNodes.Append(start);
    m_NumLayers = static_cast<unsigned>(m_TipNodes.Size());
    MakeFronts(m_NumLayers);
    bme_FEMNodeList all(m_Mesh);
    gme_AddCoincidentNodes(nodes, all, gme_kGridTolerance);
    // The test runs on the widened set, so a start that merely coincides with a given node is
    // accepted. On failure the tip node and an empty front stay behind.
    if (!all.Test(start)) {
        m_Valid = false;
        return false;
    }
    for (int n = all.First(); n >= 0; n = all.Next(n)) m_Fronts[0].Append(static_cast<unsigned>(n));
    return true;
}

void gme_RegularGrid::SetNumLayers(const bme_FEMEdgeList& edges) {
    bme_FEMNodeList nodes(edges.GetMesh());
    const bme_ElementData& data = edges.GetMesh()->GetElementData();
    for (int code = edges.First(); code >= 0; code = edges.Next(code)) {
        const ElementFaceEdge e = ElementFaceEdge::FromEdgeCode(static_cast<unsigned>(code));
        unsigned ci = 0, ri = 0;
        if (data.GetClassAndElemIndex(e.Element(), ci, ri)) gme_AddElemEdgeNodes(data.GetClass(ci), ri, e, nodes);
    }
    // A node shared by neighbouring edges counts once: three two-node edges give 4 layers as an
    // open chain and 3 as a closed one, while three three-node edges in an open chain give 7.
    m_NumLayers = nodes.Count();
}

namespace {

struct KeptEdge {
    ElementFaceEdge edge;
    unsigned a, b;
};

// Node counts in order of first appearance.
class NodeCounts {
public:
    void Count(unsigned node) {
        auto it = m_Slot.find(node);
        if (it == m_Slot.end()) {
            m_Slot.emplace(node, m_Nodes.size());
            m_Nodes.push_back({node, 1});
        } else {
            ++m_Nodes[it->second].second;
        }
    }
    const std::vector<std::pair<unsigned, unsigned>>& Nodes() const { return m_Nodes; }
    // A node counted once has one edge, so it ends the chain: edges 5-6 and 6-7 count 5 once, 6
    // twice and 7 once, giving 5 and 7.
    std::vector<unsigned> Ends() const {
        std::vector<unsigned> out;
        for (const auto& [n, c] : m_Nodes)
            if (c == 1) out.push_back(n);
        return out;
    }

private:
    std::unordered_map<unsigned, std::size_t> m_Slot;
    std::vector<std::pair<unsigned, unsigned>> m_Nodes;
};

bool SameEnds(unsigned a, unsigned b, const KeptEdge& k) { return (a == k.a && b == k.b) || (a == k.b && b == k.a); }

}  // namespace

// Counts edges per node, first by index and, if that gives neither two ends nor none, again by
// position; then walks the kept edges from the start. Two ends mean an open chain, none a closed
// one. These counts alone do not prove a single chain, so the walk must also use up every kept
// edge. m_Closed is set before the walk, so it has meaning only when the result is true.
bool gme_RegularGrid::OrderElemEdges(const bme_FEMEdgeList& input, std::vector<ElementFaceEdge>& ordered,
                                     unsigned& start) {
    ordered.clear();
    bme_FEMEdgeList edges(input);
    edges.SetUnique();
    if (!m_Mesh) m_Mesh = edges.GetMesh();
    const bme_Mesh* mesh = edges.GetMesh();
    auto same = [mesh](unsigned p, unsigned q) { return p == q || gme_NodesSamePosition(mesh, p, q, gme_kGridTolerance); };

    std::vector<KeptEdge> kept;
    // Calls f(edge, a, b) for every edge, in ascending order, whose ends differ and are not the
    // ends of an edge kept already.
    auto forCandidates = [&](auto&& f) {
        for (int code = edges.First(); code >= 0; code = edges.Next(code)) {
            const ElementFaceEdge e = ElementFaceEdge::FromEdgeCode(static_cast<unsigned>(code));
            unsigned a = 0, b = 0;
            gme_GridEdgeEnds(mesh, e, a, b);
            if (a == b) continue;
            if (std::any_of(kept.begin(), kept.end(), [&](const KeptEdge& k) { return SameEnds(a, b, k); })) continue;
            f(e, a, b);
        }
    };
    NodeCounts counts;
    forCandidates([&](ElementFaceEdge e, unsigned a, unsigned b) {
        kept.push_back({e, a, b});
        counts.Count(a);
        counts.Count(b);
    });
    std::vector<unsigned> ends = counts.Ends();
    bool coincident = false;
    bool ok = false;
    if (ends.size() == 2) {
        start = ends[0];
        ok = true;
    } else if (ends.empty() && !counts.Nodes().empty()) {
        start = counts.Nodes()[0].first;
        m_Closed = true;
        ok = true;
    }
    if (!ok) {
        // By position: coincident copies of a node count as one node.
        kept.clear();
        // Example: edges 1-2 and 3-4, with 2 and 3 at one position, have four ends by index. Here
        // 3 is counted as 2, leaving 1 and 4 as the ends.
        NodeCounts byPos;
        forCandidates([&](ElementFaceEdge e, unsigned a, unsigned b) {
            if (std::any_of(kept.begin(), kept.end(), [&](const KeptEdge& k) {
                    return (same(a, k.a) && same(b, k.b)) || (same(a, k.b) && same(b, k.a));
                })) {
                coincident = true;
                return;
            }
            for (unsigned n : {a, b}) {
                // The first counted node at a position stands for its later copies. It is an end
                // of a kept edge, so the walk can find its first edge by index.
                unsigned rep = n;
                for (const auto& [m, c] : byPos.Nodes())
                    if (same(m, n)) {
                        rep = m;
                        break;
                    }
                if (rep != n) coincident = true;
                byPos.Count(rep);
            }
            kept.push_back({e, a, b});
        });
        ends = byPos.Ends();
        if (ends.size() == 2) {
            start = ends[0];
        } else if (ends.empty() && !byPos.Nodes().empty()) {
            start = byPos.Nodes()[0].first;
            m_Closed = true;
        } else {
            return false;
        }
    }
    // Walk the chain from the start node.
    std::vector<char> used(kept.size(), 0);
    unsigned current = start;
    for (std::size_t step = 0; step < kept.size(); ++step) {
        std::size_t pick = kept.size();
        for (std::size_t i = 0; i < kept.size() && pick == kept.size(); ++i)
            if (!used[i] && (kept[i].a == current || kept[i].b == current)) pick = i;
        bool firstEndHere = pick < kept.size() && kept[pick].a == current;
        // An exact index match is preferred; positions are compared only when there is none and
        // the counting met coincident nodes. In the example above the walk goes from 1 to 2, finds
        // no unused edge with 2 and continues with 3-4.
        if (pick == kept.size() && coincident && step > 0) {
            for (std::size_t i = 0; i < kept.size() && pick == kept.size(); ++i) {
                if (used[i]) continue;
                if (same(kept[i].a, current)) pick = i, firstEndHere = true;
                else if (same(kept[i].b, current)) pick = i, firstEndHere = false;
            }
        }
        // Edges remain that the path cannot reach, as with two separate loops, which have no ends
        // either.
        if (pick == kept.size()) return false;
        used[pick] = 1;
        ordered.push_back(kept[pick].edge);
        current = firstEndHere ? kept[pick].b : kept[pick].a;
    }
    return !ordered.empty();
}

void gme_RegularGrid::SetTipNodesFromChain(const bme_Mesh* mesh, const std::vector<ElementFaceEdge>& ordered,
                                           unsigned start) {
    m_TipNodes.Append(start);
    unsigned previous = start;
    for (const ElementFaceEdge& e : ordered) {
        unsigned ci = 0, ri = 0;
        mesh->GetElementData().GetClassAndElemIndex(e.Element(), ci, ri);
        const bme_ElementClass* cls = mesh->GetElementData().GetClass(ci);
        unsigned mid = 0;
        // The middle node goes in before the far end to keep path order: two three-node edges give
        // five tip nodes.
        if (gme_GetMidNodeOnEdge(cls, ri, e, mid)) m_TipNodes.Append(mid);
        unsigned a = 0, b = 0;
        gme_GetElemEdgeEndNodes(cls, ri, e, a, b);
        // The next edge may begin at a coincident copy of the node the last one ended on, so the
        // index alone does not tell its direction.
        const bool firstIsPrevious = a == previous || gme_NodesSamePosition(mesh, a, previous, gme_kGridTolerance);
        previous = firstIsPrevious ? b : a;
        m_TipNodes.Append(previous);
    }
}

bool gme_RegularGrid::SetFromElemEdges(const bme_FEMEdgeList& edges) {
    m_NumLayers = 0;
    std::vector<ElementFaceEdge> ordered;
    unsigned start = 0;
    if (!OrderElemEdges(edges, ordered, start)) {
        m_Valid = false;
        return false;
    }
    SetTipNodesFromChain(edges.GetMesh(), ordered, start);
    m_NumLayers = static_cast<unsigned>(m_TipNodes.Size());
    // NodeWithCoincident searches m_Mesh, so the edges' mesh is put there for the loop and the
    // mesh held before comes back afterwards.
    const bme_Mesh* keep = m_Mesh;
    m_Mesh = edges.GetMesh();
    MakeFronts(m_NumLayers);
    for (unsigned i = 0; i < m_NumLayers; ++i) m_Fronts[i] = NodeWithCoincident(m_TipNodes[static_cast<int>(i)]);
    m_Mesh = keep;
    return true;
}

int gme_RegularGrid::OutNode(unsigned node, bool labels) const {
    if (labels) {
        const bme_NodeData& nd = m_Mesh->GetNodeData();
        const unsigned count = nd.GetUserNodeLabelCount();
        // Labels are used only when there is one for each node: with labels 10, 20, 30 node 1
        // gives 20, but with two labels for three nodes it stays 1.
        if (count > 0 && count == nd.GetNumNodes() && node < count) return nd.GetUserNodeLabels()[node];
    }
    return static_cast<int>(node);
}

cow_Map<int, cow_List<int>> gme_RegularGrid::TipNodes(int layer, bool labels) const {
    cow_Map<int, cow_List<int>> out;
    if (m_Key < 0 || !m_Mesh) return out;
    const unsigned tip = m_TipNodes[layer];
    cow_List<int> list;
    list.Append(OutNode(tip, labels));
    out.Insert(m_Key, list);
    return out;
}

cow_Map<int, cow_List<int>> gme_RegularGrid::FrontNodes(int layer, bool labels) const {
    cow_Map<int, cow_List<int>> out;
    if (m_Key < 0 || !m_Mesh) return out;
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_Fronts.size())
        cow_RaiseListOutOfRange(layer, static_cast<int>(m_Fronts.size()));
    cow_List<int> list;
    for (unsigned n : m_Fronts[static_cast<std::size_t>(layer)]) list.Append(OutNode(n, labels));
    out.Insert(m_Key, list);
    return out;
}
