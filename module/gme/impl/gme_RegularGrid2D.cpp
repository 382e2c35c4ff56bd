/*
 * Recognises a two-dimensional patch as rows of nodes, one row per layer. Both recognitions start
 * with a row along one edge of a face, then step over the opposite edge into the next face and
 * build the next row there. BuildRow runs sideways by similar moves: turn at a node with
 * OtherEdgeAt, cross with NgbrAcross. SetNumLayers must come before MakeFronts, since it fixes how
 * many rows there is room for. Some false results leave m_Valid alone, so callers must go by the
 * return value.
 */
#include "gme/impl/gme_RegularGrid2D.h"

#include <algorithm>
#include <unordered_map>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"

namespace {

using Located = gme_GridElem;
Located Locate(const bme_Mesh* mesh, unsigned element) { return gme_GridLocate(mesh, element); }

bool Contains(const cow_List<unsigned>& list, unsigned node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

}  // namespace

gme_RegularGrid2D::gme_RegularGrid2D() = default;
gme_RegularGrid2D::gme_RegularGrid2D(const gme_RegularGrid2D& other) : gme_RegularGrid(other) {}
gme_RegularGrid2D::~gme_RegularGrid2D() = default;
gme_RegularGrid* gme_RegularGrid2D::Clone() const { return new gme_RegularGrid2D(*this); }

unsigned gme_RegularGrid2D::OtherEnd(ElementFaceEdge edge, unsigned node) const {
    unsigned a = 0, b = 0;
    gme_GridEdgeEnds(m_Mesh, edge, a, b);
    return a == node ? b : a;
}

bool gme_RegularGrid2D::OtherEdgeAt(ElementFaceEdge edge, unsigned node, ElementFaceEdge& out) const {
    const Located l = Locate(m_Mesh, edge.Element());
    return l.cls && gme_FindOtherFaceEdgeAtNode(l.cls, l.row, edge, node, out);
}

// `shared` names the common edge as the neighbour's own face edge, so a walk can go on from it
// inside that face. A match within the same element counts as no neighbour.
bool gme_RegularGrid2D::NgbrAcross(const bme_FEMFaceList& faces, ElementFaceEdge edge, ElementFaceEdge& shared) const {
    const Located l = Locate(m_Mesh, edge.Element());
    const bme_ElementClass* cls = nullptr;
    if (!l.cls || !gme_FindNgbrFaceInListViaEdge(l.cls, faces, edge, shared, cls)) return false;
    return shared.Element() != edge.Element();
}

// Returns how many nodes were new to `set`, which BuildRow reads as progress. An edge with nodes
// 3, 8, 4, where 3 is already in the row, appends 4, then 8, and returns 2.
unsigned gme_RegularGrid2D::AppendEdgeNodes(ElementFaceEdge edge, NodeSet& set, cow_List<unsigned>& row) const {
    const Located l = Locate(m_Mesh, edge.Element());
    const shp_Topology* s = l.cls ? l.cls->GetShape() : nullptr;
    if (!s) return 0;
    int nodes[3];
    const int n = s->EdgeConnectivity(l.cls->GetElemConnectivity(l.row), static_cast<int>(edge.Face()),
                                      static_cast<int>(edge.Edge()), nodes);
    if (n < 2) return 0;
    // First end, last end, then the middle node.
    const int order[3] = {nodes[0], nodes[n - 1], n == 3 ? nodes[1] : -1};
    unsigned added = 0;
    for (int node : order) {
        if (node < 0 || set[static_cast<std::size_t>(node)]) continue;
        set[static_cast<std::size_t>(node)] = 1;
        row.Append(static_cast<unsigned>(node));
        ++added;
    }
    return added;
}

// Follows a row from `start`, which must be an end of `edge`, to the border of `faces`. With quads
// 1-2-5-4 and 2-3-6-5 and edge 1-2 from 1, the row takes 1 and 2, turns at 2 to edge 2-5, crosses
// to the second quad, turns there to 2-3 and takes 3; nothing lies beyond 3-6, so the row is 1, 2,
// 3. Nodes already in `row` are kept.
bool gme_RegularGrid2D::BuildRow(const bme_FEMFaceList& faces, ElementFaceEdge edge, unsigned start,
                                 cow_List<unsigned>& row) const {
    NodeSet set(m_Mesh->GetNumNodes(), 0);
    for (unsigned n : row) set[n] = 1;
    if (!set[start]) {
        set[start] = 1;
        row.Append(start);
    }
    AppendEdgeNodes(edge, set, row);
    unsigned d = OtherEnd(edge, start);
    ElementFaceEdge across;
    if (!OtherEdgeAt(edge, d, across)) return true;
    ElementFaceEdge shared, next;
    while (NgbrAcross(faces, across, shared)) {
        if (!OtherEdgeAt(shared, d, next)) return true;
        // Without this exit a ring of faces would be walked forever. Two-node edges stop at the
        // closing edge; with middle nodes that edge still adds one, and the following edge stops
        // the walk.
        if (AppendEdgeNodes(next, set, row) == 0) return false;  // the row closed on itself
        d = OtherEnd(next, d);
        if (!OtherEdgeAt(next, d, across)) return true;
    }
    return true;
}

// Builds the row between two corner rows of faces with mid-side nodes, crossing each face from
// edge to opposite edge. Two faces side by side give 3 nodes, or 5 when they have centre nodes.
// Meeting a middle node again means a ring and fails.
bool gme_RegularGrid2D::BuildMidRow(const bme_FEMFaceList& faces, ElementFaceEdge pathEdge,
                                    cow_List<unsigned>& row) const {
    Located l = Locate(m_Mesh, pathEdge.Element());
    unsigned mid = 0;
    if (!l.cls || !gme_GetMidNodeOnEdge(l.cls, l.row, pathEdge, mid)) return false;
    row.Append(mid);
    unsigned centre = 0;
    if (gme_GetFaceCentreNode(l.cls, l.row, pathEdge, centre)) row.Append(centre);
    ElementFaceEdge opposite;
    if (!gme_GetOppositeQuadEdge(m_Mesh, pathEdge, opposite)) return false;
    if (!gme_GetMidNodeOnEdge(l.cls, l.row, opposite, mid)) return false;
    row.Append(mid);
    ElementFaceEdge shared;
    while (NgbrAcross(faces, opposite, shared)) {
        l = Locate(m_Mesh, shared.Element());
        if (gme_GetFaceCentreNode(l.cls, l.row, shared, centre)) row.Append(centre);
        if (!gme_GetOppositeQuadEdge(m_Mesh, shared, opposite)) return false;
        if (!gme_GetMidNodeOnEdge(l.cls, l.row, opposite, mid) || Contains(row, mid)) return false;
        row.Append(mid);
    }
    return true;
}

// With second-order edges, even rows run through corners and odd rows between them, so each kind
// is compared with its own first row: a patch of 2 by 2 eight-node faces has rows of 5, 3, 5, 3,
// 5. The last test rejects faces with nodes that no row reached.
bool gme_RegularGrid2D::CheckRows(const bme_FEMFaceList& faces, bool secondOrder) const {
    bme_FEMNodeList nodes(m_Mesh), covered(m_Mesh);
    nodes.SetFromFaceList(faces);
    for (std::size_t i = 0; i < m_Fronts.size(); ++i) {
        const int size = m_Fronts[i].Size();
        if (!secondOrder || i % 2 == 0) {
            if (size != m_Fronts[0].Size()) return false;
        } else if (i >= 3 && size != m_Fronts[1].Size()) {
            return false;
        }
        for (unsigned n : m_Fronts[i]) covered.Set(n);
    }
    nodes -= covered;
    return nodes.IsEmpty();
}

// Works on all faces of the mesh and needs m_Mesh set beforehand, to the mesh of the path edges. A
// pass picks an unused path edge, builds the rows at its ends and climbs face by face, adding a
// row per new node. A row and its tip node are added together, which keeps front i and tip node i
// on the same layer.
bool gme_RegularGrid2D::SetFromStartElemEdges(const bme_FEMEdgeList& pathEdges) {
    if (!m_Mesh || !pathEdges.BelongsTo(m_Mesh)) return false;
    const bme_ElementData& ed = m_Mesh->GetElementData();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const shp_Topology* s = ed.GetClass(c)->GetShape();
        if (!s || s->DimensionKind() != 2) return false;
    }
    bme_FEMFaceList faces(m_Mesh);
    faces.SetAll();
    SetNumLayers(pathEdges);
    if (m_NumLayers <= 1) return false;
    MakeFronts(m_NumLayers);
    auto isTip = [this](unsigned node) { return Contains(m_TipNodes, node); };
    // Path edges are marked used by their end nodes, so that another element's copy of an edge
    // counts as the same edge.
    std::vector<std::pair<ElementFaceEdge, bool>> path;
    for (int code = pathEdges.First(); code >= 0; code = pathEdges.Next(code))
        path.push_back({ElementFaceEdge::FromEdgeCode(static_cast<unsigned>(code)), false});
    auto markUsed = [&](ElementFaceEdge edge) {
        unsigned a = 0, b = 0;
        gme_GridEdgeEnds(m_Mesh, edge, a, b);
        for (auto& [p, used] : path) {
            unsigned c = 0, d = 0;
            gme_GridEdgeEnds(m_Mesh, p, c, d);
            if ((a == c && b == d) || (a == d && b == c)) used = true;
        }
    };
    auto fail = [this]() {
        m_Valid = false;
        return false;
    };
    unsigned rows = 0, passes = 0;
    auto allUsed = [&]() { return std::all_of(path.begin(), path.end(), [](const auto& p) { return p.second; }); };
    while (!allUsed() && rows < m_NumLayers) {
        if (++passes > path.size() + 1) return false;
        // The first unused path edge with an end that is not yet a tip node.
        std::size_t pick = path.size();
        unsigned start = 0;
        for (std::size_t i = 0; i < path.size() && pick == path.size(); ++i) {
            if (path[i].second) continue;
            unsigned a = 0, b = 0;
            gme_GridEdgeEnds(m_Mesh, path[i].first, a, b);
            if (!isTip(a)) pick = i, start = a;
            else if (!isTip(b)) pick = i, start = b;
        }
        if (pick == path.size()) return fail();
        const ElementFaceEdge pathEdge = path[pick].first;
        ElementFaceEdge rowEdge;
        if (!OtherEdgeAt(pathEdge, start, rowEdge)) return fail();
        if (isTip(start)) continue;
        if (!BuildRow(faces, rowEdge, start, m_Fronts[rows])) return fail();
        m_TipNodes.Append(start);
        ++rows;
        ElementFaceEdge opposite;
        // A face without an opposite edge gives only the row at `start`; the search goes on with
        // the next unused path edge.
        if (!gme_GetOppositeQuadEdge(m_Mesh, rowEdge, opposite)) {
            markUsed(pathEdge);
            continue;
        }
        // In quad 1-2-5-4 with path edge 1-4 from 1, the first row ran along 1-2; this one runs
        // along 4-5 from node 4.
        unsigned node = OtherEnd(pathEdge, start);
        markUsed(pathEdge);
        if (!isTip(node)) {
            if (rows >= m_NumLayers || !BuildRow(faces, opposite, node, m_Fronts[rows])) return fail();
            m_TipNodes.Append(node);
            ++rows;
        }
        ElementFaceEdge current = opposite, shared, next;
        while (NgbrAcross(faces, current, shared)) {
            if (!OtherEdgeAt(shared, node, next)) break;
            // The climb follows the faces, not the path list, so path edges it passes are marked
            // to keep later passes from taking them again. If it needs more rows than there are
            // fronts, the recognition fails.
            markUsed(next);
            const unsigned nextNode = OtherEnd(next, node);
            if (isTip(nextNode)) break;
            ElementFaceEdge o;
            if (rows >= m_NumLayers || !gme_GetOppositeQuadEdge(m_Mesh, shared, o)) return fail();
            if (!BuildRow(faces, o, nextNode, m_Fronts[rows])) return fail();
            m_TipNodes.Append(nextNode);
            ++rows;
            current = o;
            node = nextNode;
        }
    }
    // A front that no row filled has size 0 and fails here, since the first holds at least its
    // start node.
    for (const cow_List<unsigned>& row : m_Fronts)
        if (row.Size() != m_Fronts[0].Size()) return false;
    return true;
}

// Finds a corner of the patch and builds the rows away from it. `layerEdges` must cross every row:
// it sets the room for rows and decides the tip nodes.
bool gme_RegularGrid2D::SetFromElemFaces(const bme_FEMFaceList& faces, const bme_FEMEdgeList& layerEdges) {
    if (!m_Mesh) m_Mesh = faces.GetMesh();
    auto fail = [this]() {
        m_Valid = false;
        return false;
    };
    // The patch corner: the first node that is a corner of only one face.
    std::unordered_map<unsigned, unsigned> count;
    std::vector<unsigned> order;
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<unsigned>(code));
        const Located l = Locate(m_Mesh, f.Element());
        if (!l.cls || !l.cls->GetShape()) continue;
        int nodes[shp_Topology::kMaxNodes];
        const int n = l.cls->GetShape()->FaceConnectivity(l.cls->GetElemConnectivity(l.row), static_cast<int>(f.Face()), nodes);
        // Mid-side and centre nodes are left out: a middle node on the border belongs to one face
        // only and would pass for a patch corner.
        const int corners = n == 6 ? 3 : (n == 8 || n == 9) ? 4 : n;
        for (int k = 0; k < corners; ++k) {
            const unsigned node = static_cast<unsigned>(nodes[k]);
            if (count[node]++ == 0) order.push_back(node);
        }
    }
    auto corner = std::find_if(order.begin(), order.end(), [&](unsigned n) { return count[n] == 1; });
    // A closed band of quads has no such corner, since its border nodes belong to two faces each.
    if (corner == order.end()) return fail();
    // The two edges at the corner of the first face that holds it.
    ElementFaceEdge edgeA, edgeB;
    bool found = false;
    for (int code = faces.First(); code >= 0 && !found; code = faces.Next(code)) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<unsigned>(code));
        const Located l = Locate(m_Mesh, f.Element());
        if (!l.cls || !l.cls->GetShape()) continue;
        std::vector<ElementFaceEdge> at;
        for (int e = 0; e < l.cls->GetShape()->NumFaceEdges(static_cast<int>(f.Face())); ++e) {
            const ElementFaceEdge edge(f.Element(), f.Face(), static_cast<unsigned>(e));
            unsigned a = 0, b = 0;
            gme_GridEdgeEnds(m_Mesh, edge, a, b);
            if (a == *corner || b == *corner) at.push_back(edge);
        }
        if (at.empty()) continue;
        if (at.size() < 2) return fail();
        edgeA = at[0], edgeB = at[1];
        found = true;
    }
    if (!found) return fail();
    SetNumLayers(layerEdges);
    if (m_NumLayers <= 1) return false;
    MakeFronts(m_NumLayers);
    // Layer-edge end nodes in edge order.
    std::vector<unsigned> layerEnds;
    bme_FEMNodeList layerNodes(m_Mesh);
    for (int code = layerEdges.First(); code >= 0; code = layerEdges.Next(code)) {
        const ElementFaceEdge e = ElementFaceEdge::FromEdgeCode(static_cast<unsigned>(code));
        unsigned a = 0, b = 0;
        gme_GridEdgeEnds(m_Mesh, e, a, b);
        layerEnds.push_back(a);
        layerEnds.push_back(b);
        const Located l = Locate(m_Mesh, e.Element());
        if (l.cls) gme_AddElemEdgeNodes(l.cls, l.row, e, layerNodes);
    }
    // Tells a row that crosses the layer path from one that runs along it. With path nodes 1, 4, 7
    // the row 1, 2, 3 meets one of them and passes; the row 1, 4, 7 meets three. Distinct nodes
    // are counted because inner path nodes occur twice in layerEnds.
    auto meetsOnce = [&](const cow_List<unsigned>& row) {
        std::vector<unsigned> met;
        for (unsigned n : layerEnds)
            if (Contains(row, n) && std::find(met.begin(), met.end(), n) == met.end()) met.push_back(n);
        return met.size() == 1;
    };
    ElementFaceEdge rowEdge = edgeA, pathEdge = edgeB;
    if (!BuildRow(faces, edgeA, *corner, m_Fronts[0]) || m_Fronts[0].IsEmpty() || !meetsOnce(m_Fronts[0])) {
        // BuildRow keeps what the row holds, so the nodes of the first attempt must go before the
        // other edge is tried.
        m_Fronts[0] = cow_List<unsigned>();
        if (!BuildRow(faces, edgeB, *corner, m_Fronts[0]) || m_Fronts[0].IsEmpty()) return false;
        rowEdge = edgeB, pathEdge = edgeA;
    }
    auto tip = std::find_if(layerEnds.begin(), layerEnds.end(), [&](unsigned n) { return Contains(m_Fronts[0], n); });
    if (tip == layerEnds.end()) return false;
    m_TipNodes.Append(*tip);
    unsigned rows = 1;
    // Three nodes on the path edge mean a row of middle nodes between two corner rows, so it is
    // built before the row at the far end.
    const bool secondOrder = gme_GetNumNodesOnElemEdge(m_Mesh, pathEdge) == 3;
    if (secondOrder) {
        if (rows >= m_NumLayers || !BuildMidRow(faces, pathEdge, m_Fronts[rows])) return false;
        ++rows;
    }
    ElementFaceEdge opposite;
    if (!gme_GetOppositeQuadEdge(m_Mesh, rowEdge, opposite) || rows >= m_NumLayers) return false;
    unsigned start = OtherEnd(pathEdge, *corner);
    if (!BuildRow(faces, opposite, start, m_Fronts[rows])) return false;
    ++rows;
    rowEdge = opposite;
    ElementFaceEdge shared, next;
    while (NgbrAcross(faces, rowEdge, shared)) {
        if (!OtherEdgeAt(shared, start, next)) return false;
        if (gme_GetNumNodesOnElemEdge(m_Mesh, next) == 3) {
            if (!secondOrder || rows >= m_NumLayers || !BuildMidRow(faces, next, m_Fronts[rows])) return false;
            ++rows;
        }
        if (rows >= m_NumLayers) return false;
        start = OtherEnd(next, start);
        if (!gme_GetOppositeQuadEdge(m_Mesh, shared, rowEdge)) return false;
        if (!BuildRow(faces, rowEdge, start, m_Fronts[rows])) return false;
        ++rows;
    }
    // SetNumLayers gave only an upper limit; spare fronts are dropped so that the counts match the
    // rows found.
    m_NumLayers = rows;
    m_Fronts.resize(rows);
    for (unsigned r = 1; r < rows; ++r) {
        // layerNodes is used instead of layerEnds because it includes middle nodes, where the
        // layer edges cross the middle rows.
        auto it = std::find_if(m_Fronts[r].begin(), m_Fronts[r].end(), [&](unsigned n) { return layerNodes.Test(n); });
        if (it == m_Fronts[r].end()) return false;
        m_TipNodes.Append(*it);
    }
    return CheckRows(faces, secondOrder);
}
