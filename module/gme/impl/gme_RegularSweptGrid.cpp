/*
 * Turns a chain of element edges running through a block of solids into one node list per
 * cross-section. SetFrom3DElements orders the chain and stores its tip nodes, then BuildFronts
 * walks it edge by edge: SectionFaceAt picks the face lying across the path at a corner tip, and
 * CollectFront spreads from that face through the block. CheckFronts comes last because it judges
 * the finished m_Fronts. m_Linear, taken from the first path edge, decides how tips and fronts are
 * numbered in all of these steps.
 */
#include "gme/impl/gme_RegularSweptGrid.h"

#include <algorithm>
#include <unordered_set>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"

namespace {

using Located = gme_GridElem;
Located Locate(const bme_Mesh* mesh, unsigned element) { return gme_GridLocate(mesh, element); }

// Keeps first-seen order, which is the order handed on to FillFront. The search is linear, so the
// cost of a front grows with the square of its node count.
void AppendUnique(cow_List<unsigned>& list, unsigned node) {
    if (std::find(list.begin(), list.end(), node) == list.end()) list.Append(node);
}

}  // namespace

gme_RegularSweptGrid::gme_RegularSweptGrid() = default;
gme_RegularSweptGrid::gme_RegularSweptGrid(const gme_RegularSweptGrid& other)
    : gme_RegularGrid(other), m_Linear(other.m_Linear) {}
gme_RegularSweptGrid::~gme_RegularSweptGrid() = default;
gme_RegularGrid* gme_RegularSweptGrid::Clone() const { return new gme_RegularSweptGrid(*this); }

// BuildFronts sets m_NumLayers before it fills the fronts, so a failure halfway can leave a layer
// count and some fronts behind. The return value and m_Valid tell the outcome, not the layer
// count.
bool gme_RegularSweptGrid::SetFrom3DElements(const bme_FEMElemList& elems, const bme_FEMEdgeList& pathEdges) {
    m_NumLayers = 0;
    std::vector<ElementFaceEdge> ordered;
    unsigned start = 0;
    const bool ok = OrderElemEdges(pathEdges, ordered, start);
    if (ok) SetTipNodesFromChain(pathEdges.GetMesh(), ordered, start);
    if (!ok || !BuildFronts(elems, ordered) || !CheckFronts(elems)) {
        m_Valid = false;
        return false;
    }
    return true;
}

// Steps from the path edge to the cross-section in two moves. For a hexahedron with path edge 0-4
// seen on face 0, 1, 5, 4 and node 0, the other edge of that face at the node is 0-1, and the
// second face holding 0-1 is the bottom, 0, 1, 2, 3. This rests on an edge of a solid belonging to
// two faces.
bool gme_RegularSweptGrid::SectionFaceAt(ElementFaceEdge pathEdge, unsigned node, ElementFaceEdge& face) const {
    const Located l = Locate(m_Mesh, pathEdge.Element());
    if (!l.cls) return false;
    ElementFaceEdge across, other;
    if (!gme_FindOtherFaceEdgeAtNode(l.cls, l.row, pathEdge, node, across)) return false;
    if (!gme_FindSameEdgeOnOtherFace(l.cls, l.row, across, other)) return false;
    face = ElementFaceEdge(other.Element(), other.Face());
    return true;
}

// Spreads from element to element over an explicit stack. An element enters a section once, with
// one face, so faces.size() is also the number of elements in the cross-section.
void gme_RegularSweptGrid::CollectFront(const bme_FEMElemList& elems, ElementFaceEdge start, Section& section) const {
    std::unordered_set<unsigned> visited;
    std::vector<ElementFaceEdge> stack{start};
    visited.insert(start.Element());
    while (!stack.empty()) {
        const ElementFaceEdge face = stack.back();
        stack.pop_back();
        section.faces.push_back(face);
        const Located l = Locate(m_Mesh, face.Element());
        const shp_Topology* shape = l.cls->GetShape();
        int nodes[shp_Topology::kMaxNodes];
        const int n = shape->FaceConnectivity(l.cls->GetElemConnectivity(l.row), static_cast<int>(face.Face()), nodes);
        for (int k = 0; k < n; ++k) AppendUnique(section.nodes, static_cast<unsigned>(nodes[k]));
        for (int k = 0; k < shape->NumFaceEdges(static_cast<int>(face.Face())); ++k) {
            const ElementFaceEdge edge(face.Element(), face.Face(), static_cast<unsigned>(k));
            ElementFaceEdge sideEdge;
            // The neighbour lies behind the side face that shares this edge, not behind the
            // section face itself; crossing the section face would lead to the next layer.
            if (!gme_FindSameEdgeOnOtherFace(l.cls, l.row, edge, sideEdge)) continue;
            const ElementFaceEdge side(sideEdge.Element(), sideEdge.Face());
            ElementFaceEdge ngbr;
            const bme_ElementClass* ngbrClass = nullptr;
            if (!gme_FindNgbrElemInListViaFace(l.cls, elems, side, ngbr, ngbrClass)) continue;
            if (visited.count(ngbr.Element())) continue;
            // The neighbour numbers its faces and edges in its own way, so the common edge is
            // found again by its two end nodes.
            unsigned a = 0, b = 0;
            gme_GetElemEdgeEndNodes(l.cls, l.row, edge, a, b);
            const Located nl = Locate(m_Mesh, ngbr.Element());
            ElementFaceEdge shared, next;
            if (!gme_FindElemEdgeFromEndNodes(m_Mesh, nl.cls, nl.row, ElementFaceEdge(ngbr.Element(), ngbr.Face()), a,
                                              b, shared))
                continue;
            // In the neighbour the shared edge borders the side face just crossed and the face
            // that continues the section; the second is wanted.
            if (!gme_FindSameEdgeOnOtherFace(nl.cls, nl.row, shared, next)) continue;
            // Marked only once the continuing face is known, so an element that failed through one
            // edge can still be reached through another. Marking at the push keeps it from being
            // stacked twice.
            visited.insert(ngbr.Element());
            stack.push_back(ElementFaceEdge(next.Element(), next.Face()));
        }
    }
}

// Gathers the nodes halfway between two corner fronts, working from the far section's faces back
// into their elements.
void gme_RegularSweptGrid::AddMidFrontNodes(const Section& far, cow_List<unsigned>& front) const {
    for (const ElementFaceEdge& face : far.faces) {
        const Located l = Locate(m_Mesh, face.Element());
        const shp_Topology* shape = l.cls->GetShape();
        const int* row = l.cls->GetElemConnectivity(l.row);
        std::vector<int> corners;
        for (int k = 0; k < shape->NumFaceCorners(static_cast<int>(face.Face())); ++k)
            corners.push_back(row[shape->FaceCorner(static_cast<int>(face.Face()), k)]);
        auto isCorner = [&](int node) { return std::find(corners.begin(), corners.end(), node) != corners.end(); };
        // Mid-side nodes of the edges that leave the face's corners.
        for (int f = 0; f < shape->GetNumFaces(); ++f)
            for (int e = 0; e < shape->NumFaceEdges(f); ++e) {
                int nodes[3];
                if (shape->EdgeConnectivity(row, f, e, nodes) != 3) continue;
                // Exactly one end on the section face means the edge runs along the sweep. With
                // far corners 4 to 7, edge 0-4 passes, while 4-5 (both ends) and 0-1 (neither)
                // belong to corner fronts. The same edge turns up again on its second face, and
                // AppendUnique drops the repeat.
                if (isCorner(nodes[0]) != isCorner(nodes[2])) AppendUnique(front, static_cast<unsigned>(nodes[1]));
            }
        // Centre nodes of nine-node side faces and the body node of 27-node elements.
        for (int f = 0; f < shape->GetNumFaces(); ++f) {
            if (f == static_cast<int>(face.Face())) continue;
            unsigned centre = 0;
            if (gme_GetFaceCentreNode(l.cls, l.row, ElementFaceEdge(face.Element(), static_cast<unsigned>(f)), centre)) {
                int nodes[shp_Topology::kMaxNodes];
                const int n = shape->FaceConnectivity(row, f, nodes);
                // A side face shares corners with the cross-section face; the opposite face none.
                if (std::any_of(nodes, nodes + n, [&](int x) { return isCorner(x); })) AppendUnique(front, centre);
            }
        }
        if (l.cls->NumNodesPerElem() == 27) AppendUnique(front, static_cast<unsigned>(row[26]));
    }
}

// Adds the fronts one path edge contributes: the near section for the first edge only, then the
// mid front if there is one, then the far section. Later edges start where the previous one ended,
// so their near section is already stored. front and faceCount carry over between calls.
bool gme_RegularSweptGrid::BuildLayersAlongEdge(const bme_FEMElemList& elems, const std::vector<ElementFaceEdge>& path,
                                                unsigned i, unsigned& front, std::size_t& faceCount) {
    const ElementFaceEdge edge = path[i];
    if (!elems.Test(edge.Element())) return false;
    if (i == 0) {
        ElementFaceEdge first;
        if (!SectionFaceAt(edge, m_TipNodes[0], first)) return false;
        Section s;
        CollectFront(elems, first, s);
        faceCount = s.faces.size();
        FillFront(front++, s.nodes);
    }
    // Tip nodes of second-order paths include the mid-side nodes, so corners sit at even places:
    // for i = 1 the far tip is entry 2 when linear and entry 4 otherwise.
    const unsigned farTip = m_TipNodes[static_cast<int>(m_Linear ? i + 1 : 2 * i + 2)];
    ElementFaceEdge farFace;
    if (!SectionFaceAt(edge, farTip, farFace)) return false;
    Section far;
    CollectFront(elems, farFace, far);
    if (far.faces.size() != faceCount) return false;
    if (!m_Linear) {
        cow_List<unsigned> mid;
        AddMidFrontNodes(far, mid);
        FillFront(front++, mid);
    }
    FillFront(front++, far.nodes);
    return true;
}

// A path of three edges gives 4 fronts when linear and 7 when second-order. The tip nodes must
// cover that count before BuildLayersAlongEdge indexes them.
bool gme_RegularSweptGrid::BuildFronts(const bme_FEMElemList& elems, const std::vector<ElementFaceEdge>& path) {
    if (path.empty()) return false;
    m_Linear = gme_GetNumNodesOnElemEdge(m_Mesh, path[0]) != 3;
    const unsigned n = static_cast<unsigned>(path.size());
    const unsigned count = m_Linear ? n + 1 : 2 * n + 1;
    if (static_cast<unsigned>(m_TipNodes.Size()) < count) return false;
    MakeFronts(count);
    m_NumLayers = count;
    unsigned front = 0;
    std::size_t faceCount = 0;
    for (unsigned i = 0; i < n; ++i)
        if (!BuildLayersAlongEdge(elems, path, i, front, faceCount)) return false;
    return true;
}

bool gme_RegularSweptGrid::CheckFronts(const bme_FEMElemList& elems) const {
    bme_FEMNodeList nodes(m_Mesh);
    nodes.SetFromElemList(elems);
    bme_FEMNodeList covered(m_Mesh);
    const std::size_t f0 = m_Fronts.empty() ? 0 : static_cast<std::size_t>(m_Fronts[0].Size());
    for (std::size_t i = 0; i < m_Fronts.size(); ++i) {
        const std::size_t size = static_cast<std::size_t>(m_Fronts[i].Size());
        // Even fronts of a second-order grid are corner sections and must match front 0. Odd ones
        // are mid fronts, usually smaller, and are compared with front 1 instead.
        if (m_Linear || i % 2 == 0) {
            if (size != f0) return false;
        } else if (i >= 3 && size != static_cast<std::size_t>(m_Fronts[1].Size())) {
            return false;
        }
        for (unsigned node : m_Fronts[i]) covered.Set(node);
    }
    // Equal fronts that share no node must add up to the block's node count, such as 4 nodes by 3
    // layers for 12. With m_Closed one layer is left out of the product, as the last front then
    // repeats the first. Second-order grids rely on the coverage test below.
    if (m_Linear && f0 * (m_NumLayers - (m_Closed ? 1u : 0u)) != nodes.Count()) return false;
    bme_FEMNodeList missing(nodes);
    missing -= covered;
    return missing.IsEmpty();
}
