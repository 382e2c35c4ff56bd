/*
 * Opens a mesh along a crack by appending copies of the crack's nodes and rewriting the
 * connectivity of the elements on one side. The edge route goes node by node: it walks the fan of
 * elements between two consecutive chain edges and rewires that fan at once, so each later step
 * reads connectivity that has already changed. The face route gathers first: it fills the node map
 * and the visited flags, spreads the flags through the solid, and rewires the elements in its last
 * loop, apart from face centre nodes, which it splits on the spot. Flags already set on entry
 * count as cut side there.
 */
#include "gme/impl/gme_MeshUnzipper.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshGeomQueries.h"

namespace {

constexpr float kCoincidentTol = 1e-6f;

struct ClassRow {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
};

// Turns a mesh-wide element number into its class and the row within that class, the pair the
// topology helpers take. On false, out.cls is left as it was, so callers must not use it.
bool Locate(const bme_Mesh* mesh, unsigned element, ClassRow& out) {
    const bme_ElementData& elems = mesh->GetElementData();
    unsigned c = 0;
    if (!elems.GetClassAndElemIndex(element, c, out.row)) return false;
    out.cls = elems.GetClass(c);
    return true;
}

// The first face of another element that holds the edge, through the inverse connectivity.
bool FaceOfOtherElement(const bme_Mesh* mesh, ElementFaceEdge edge, ElementFaceEdge& out) {
    // Where more than two elements share the edge, the first one in list order wins, so a walk
    // follows a single branch.
    for (const ElementFaceEdge& f : mesh->CreateInverseConnectivity()->ElemFacesViaEdge(edge))
        if (f.Element() != edge.Element()) {
            out = f;
            return true;
        }
    return false;
}

bool Contains(const std::uint32_t* list, unsigned count, std::uint32_t element) {
    return std::find(list, list + count, element) != list + count;
}

}  // namespace

// The node count is a snapshot taken at construction; the methods here do not raise it when they
// append nodes.
gme_MeshUnzipper::gme_MeshUnzipper(gme_Mesh* mesh) : m_mesh(mesh), m_numNodes(mesh->GetNodeData().GetNumNodes()) {}

// Coordinates are read before anything is appended, so a failure leaves both the mesh and newNode
// untouched.
bool gme_MeshUnzipper::DuplicateNode(unsigned node, unsigned& newNode) const {
    float xyz[3];
    if (!m_mesh->GetNodeData().GetNodalCoord(node, xyz)) return false;
    newNode = m_mesh->GetNodeDataToModify().AppendNode(xyz[0], xyz[1], xyz[2]);
    return true;
}

// An element that cannot be located is skipped silently. The loop does not stop at the first match
// because an element may repeat a node: with old node 7 and copy 20, the row 4, 7, 7, 9 becomes 4,
// 20, 20, 9.
void gme_MeshUnzipper::ReplaceNode(unsigned element, unsigned oldNode, unsigned newNode) const {
    bme_ElementData& elems = m_mesh->GetElementDataToModify();
    unsigned c = 0, row = 0;
    if (!elems.GetClassAndElemIndex(element, c, row)) return;
    bme_ElementClass* cls = elems.GetClassToModify(c);
    int* nodes = cls->GetElemConnectivityToModify(row);
    for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
        if (nodes[k] == static_cast<int>(oldNode)) nodes[k] = static_cast<int>(newNode);
    m_mesh->InvalidateMeshData();
}

bool gme_MeshUnzipper::UnzipAtNode(unsigned node, unsigned element, unsigned& newNode) const {
    if (!DuplicateNode(node, newNode)) return false;
    ReplaceNode(element, node, newNode);
    return true;
}

// The caller must already have put the starting element in the collected list. Each round leaves
// the current element by its other edge at the node, so the starting edge itself is not crossed
// first. With elements 1, 2, 3 and 4 closed around the node and 1 as both start and stop, the walk
// adds 2, 3 and 4 and ends on meeting 1 again.
void gme_MeshUnzipper::WalkAroundNode(unsigned node, ElementFaceEdge edge, unsigned stopElement, bool* visited,
                                      std::uint32_t* collected, unsigned& numCollected, unsigned capacity) const {
    for (;;) {
        ClassRow cur;
        if (!Locate(m_mesh, edge.Element(), cur)) return;
        ElementFaceEdge other;
        if (!gme_FindOtherFaceEdgeAtNode(cur.cls, cur.row, edge, node, other)) return;
        ElementFaceEdge across;
        if (!FaceOfOtherElement(m_mesh, other, across)) return;
        const std::uint32_t next = across.Element();
        // Back at an element already collected: the stop element, or a closed ring.
        if (next == stopElement || Contains(collected, numCollected, next) || numCollected >= capacity) return;
        collected[numCollected++] = next;
        visited[next] = true;
        // An edge code is local to its element, so the shared edge is carried over by its two end
        // nodes and looked up again in the neighbour. This works only while both elements still
        // hold the same node numbers, which is why callers replace nodes after the walk.
        unsigned a = 0, b = 0;
        gme_GetElemEdgeEndNodes(cur.cls, cur.row, other, a, b);
        ClassRow nb;
        if (!Locate(m_mesh, next, nb)) return;
        if (!gme_FindElemEdgeFromEndNodes(nb.cls, nb.row, next, a, b, edge)) return;
    }
}

bool gme_MeshUnzipper::UnzipAtNode(unsigned node, const ElementFaceEdge& edge, bool* visited,
                                   unsigned& newNode) const {
    const unsigned capacity = m_mesh->GetNumElems();
    std::vector<std::uint32_t> collected(capacity);
    unsigned num = 0;
    collected[num++] = edge.Element();
    visited[edge.Element()] = true;
    // The walk runs before the node is duplicated, so the visited flags stay set even when the
    // duplication then fails.
    WalkAroundNode(node, edge, edge.Element(), visited, collected.data(), num, capacity);
    if (!DuplicateNode(node, newNode)) return false;
    for (unsigned k = 0; k < num; ++k) ReplaceNode(collected[k], node, newNode);
    return true;
}

bool gme_MeshUnzipper::UnzipAtDuplicateNodes(unsigned node, unsigned element, unsigned* nodeMap) const {
    bme_FEMNodeList around(m_mesh);
    gme_AddCoincidentNodes(around, node, kCoincidentTol);
    // A count of 1 is the node alone. After a successful split the node and its copy coincide, so
    // a further call for the same node passes this test and overwrites its map entry.
    if (around.Count() <= 1) return false;
    unsigned copy = 0;
    if (!UnzipAtNode(node, element, copy)) return false;
    nodeMap[node] = copy;
    return true;
}

bool gme_MeshUnzipper::UnzipAtElemEdges(const ElementFaceEdge* edges, unsigned count, bool* visited,
                                        unsigned* nodeMap, unsigned& firstNode) const {
    if (count == 0) return false;
    // Both ends read as 0 when the element cannot be located.
    auto ends = [&](ElementFaceEdge e, unsigned& a, unsigned& b) {
        ClassRow cr;
        a = b = 0;
        if (Locate(m_mesh, e.Element(), cr)) gme_GetElemEdgeEndNodes(cr.cls, cr.row, e, a, b);
    };
    auto splitMid = [&](ElementFaceEdge e) {
        ClassRow cr;
        unsigned mid = 0, copy = 0;
        if (!Locate(m_mesh, e.Element(), cr) || !gme_GetMidNodeOnEdge(cr.cls, cr.row, e, mid)) return;
        if (UnzipAtNode(mid, e.Element(), copy)) nodeMap[mid] = copy;
    };
    // The first edge decides for the whole chain, so linear and quadratic edges must not be mixed.
    const bool quadratic = gme_GetNumNodesOnElemEdge(m_mesh, edges[0]) == 3;
    unsigned a0 = 0, b0 = 0;
    ends(edges[0], a0, b0);
    if (count == 1) {
        firstNode = a0;
    } else {
        unsigned a1 = 0, b1 = 0;
        ends(edges[1], a1, b1);
        // The chain starts at the end of the first edge that the second edge does not have: for
        // edges 11-10 and 11-12, a0 = 11 is shared, so the first node is 10.
        firstNode = (a0 == a1 || a0 == b1) ? b0 : a0;
    }
    if (quadratic) splitMid(edges[0]);
    const unsigned capacity = m_mesh->GetNumElems();
    // Two extra places cover the two elements entered before the walk starts.
    std::vector<std::uint32_t> collected(capacity + 2);
    for (unsigned i = 1; i < count; ++i) {
        unsigned pa = 0, pb = 0, ca = 0, cb = 0;
        ends(edges[i - 1], pa, pb);
        ends(edges[i], ca, cb);
        // Consecutive edges must share a node, since pb is taken without a check when pa does not
        // match. Earlier splits do not disturb this: once 11 has become 50 in both its elements,
        // edges 50-12 and 12-13 still meet at 12.
        const unsigned s = (pa == ca || pa == cb) ? pa : pb;
        const std::uint32_t prevElem = edges[i - 1].Element(), curElem = edges[i].Element();
        unsigned num = 0;
        collected[num++] = prevElem;
        // When both edges belong to one element, the crack turns a corner inside it and that
        // element alone takes the copy. Otherwise the walk starts at the previous edge, heads away
        // from the crack and collects what lies between the two elements.
        if (curElem != prevElem) {
            collected[num++] = curElem;
            visited[prevElem] = true;
            visited[curElem] = true;
            WalkAroundNode(s, edges[i - 1], curElem, visited, collected.data(), num, capacity + 2);
        }
        unsigned copy = 0;
        if (DuplicateNode(s, copy)) {
            for (unsigned k = 0; k < num; ++k) ReplaceNode(collected[k], s, copy);
            nodeMap[s] = copy;
        }
        if (quadratic) splitMid(edges[i]);
    }
    return true;
}

bool gme_MeshUnzipper::UnzipAtElemFaces(const ElementFaceEdge* faces, unsigned count,
                                        const bme_FEMNodeList& crackNodes, const bme_FEMNodeList& stopNodes,
                                        bool* visited, unsigned* nodeMap) const {
    bme_FEMElemList crackElems(m_mesh);
    for (unsigned i = 0; i < count; ++i) crackElems.Set(faces[i].Element());
    auto edgeTouchesCrack = [&](const ClassRow& cr, ElementFaceEdge e) {
        unsigned a = 0, b = 0;
        gme_GetElemEdgeEndNodes(cr.cls, cr.row, e, a, b);
        return crackNodes.Test(a) || crackNodes.Test(b);
    };
    // A crack node gets one copy however many faces meet at it: once nodeMap[8] is 40, the test
    // against 8 fails. Only the map changes here, so look-ups by the old node numbers keep working
    // through both passes.
    auto split = [&](unsigned n) {
        unsigned copy = 0;
        if (crackNodes.Test(n) && nodeMap[n] == n && DuplicateNode(n, copy)) nodeMap[n] = copy;
    };
    // First pass: split the crack nodes of the faces' edges, and flag the elements between two
    // crack faces that meet at an edge.
    for (unsigned i = 0; i < count; ++i) {
        const ElementFaceEdge face = faces[i];
        ClassRow cr;
        if (!Locate(m_mesh, face.Element(), cr) || !cr.cls->GetShape()) continue;
        const int numEdges = cr.cls->GetShape()->NumFaceEdges(static_cast<int>(face.Face()));
        for (int k = 0; k < numEdges; ++k) {
            const ElementFaceEdge edge(face.Element(), face.Face(), static_cast<unsigned>(k));
            if (!edgeTouchesCrack(cr, edge)) continue;
            // Despite the name, these are mesh node numbers, taken from the element's
            // connectivity; there are three when the edge has a mid-side node.
            int local[3];
            const int n = cr.cls->GetShape()->EdgeConnectivity(cr.cls->GetElemConnectivity(cr.row),
                                                                static_cast<int>(face.Face()), k, local);
            for (int j = 0; j < n; ++j) split(static_cast<unsigned>(local[j]));
            visited[face.Element()] = true;
            const std::vector<ElementFaceEdge> around = m_mesh->CreateInverseConnectivity()->ElemFacesViaEdge(edge);
            // The face's own element stands for "no other crack element at this edge".
            std::uint32_t target = face.Element();
            for (const ElementFaceEdge& f : around)
                if (f.Element() != face.Element() && crackElems.Test(f.Element())) {
                    target = f.Element();
                    break;
                }
            if (target == face.Element()) continue;
            unsigned a = 0, b = 0;
            gme_GetElemEdgeEndNodes(cr.cls, cr.row, edge, a, b);
            ElementFaceEdge cur = edge;
            // Turns around the edge from one crack face to the next, leaving each element by its
            // other face at that edge. If the crack elements are 3 and 9 with 5 and 7 between
            // them, 5 and 7 are flagged and the walk ends at 9. The step limit ends a ring that
            // never meets the target.
            for (std::size_t steps = 0; steps <= around.size(); ++steps) {
                ClassRow c;
                ElementFaceEdge otherFace, nbFace, nbEdge;
                const bme_ElementClass* nbClass = nullptr;
                if (!Locate(m_mesh, cur.Element(), c) ||
                    !gme_FindSameEdgeOnOtherFace(c.cls, c.row, cur, otherFace) ||
                    !gme_FindNgbrElemFaceViaFace(m_mesh, otherFace, nbFace, nbClass))
                    break;
                if (nbFace.Element() == target) break;
                visited[nbFace.Element()] = true;
                ClassRow nb;
                if (!Locate(m_mesh, nbFace.Element(), nb) ||
                    !gme_FindElemEdgeFromEndNodes(m_mesh, nb.cls, nb.row, nbFace, a, b, nbEdge))
                    break;
                cur = nbEdge;
            }
        }
        unsigned centre = 0;
        // The centre node lies inside the face, so only this element needs the copy and it is
        // rewired immediately.
        if (gme_GetFaceCentreNode(cr.cls, cr.row, face, centre) && crackNodes.Test(centre) &&
            nodeMap[centre] == centre) {
            unsigned copy = 0;
            if (UnzipAtNode(centre, face.Element(), copy)) nodeMap[centre] = copy;
        }
    }
    // Second pass: spread the cut side from each face's element through the element edges that
    // leave a split node away from the crack.
    const bme_FEMConnect* conn = m_mesh->CreateInverseConnectivity();
    std::vector<std::uint32_t> stack;
    for (unsigned i = 0; i < count; ++i) {
        const ElementFaceEdge face = faces[i];
        ClassRow cr;
        if (!Locate(m_mesh, face.Element(), cr) || !cr.cls->GetShape()) continue;
        unsigned taken[4];
        unsigned numTaken = 0;
        const int numEdges = cr.cls->GetShape()->NumFaceEdges(static_cast<int>(face.Face()));
        for (int k = 0; k < numEdges; ++k) {
            const ElementFaceEdge edge(face.Element(), face.Face(), static_cast<unsigned>(k));
            if (!edgeTouchesCrack(cr, edge)) continue;
            unsigned ends[2];
            gme_GetElemEdgeEndNodes(cr.cls, cr.row, edge, ends[0], ends[1]);
            for (unsigned n : ends) {
                if (nodeMap[n] == n || numTaken >= 4 || std::find(taken, taken + numTaken, n) != taken + numTaken)
                    continue;
                taken[numTaken++] = n;
                // Flood fill around one split node, starting from the face's element.
                stack.assign(1, face.Element());
                while (!stack.empty()) {
                    const std::uint32_t e = stack.back();
                    stack.pop_back();
                    ClassRow c;
                    if (!Locate(m_mesh, e, c)) continue;
                    ElementFaceEdge out[3];
                    // The slots are preset to a placeholder edge so that those the collector
                    // leaves unfilled fail the element test below.
                    for (ElementFaceEdge& o : out) o = ElementFaceEdge(0xFFFFFFu, 7, 3);
                    gme_CollectElemEdgesAtNode(c.cls, c.row, e, n, out);
                    for (const ElementFaceEdge& o : out) {
                        if (o.Element() != e) continue;
                        const unsigned far = gme_GetOtherEdgeEndNode(c.cls, c.row, o, n);
                        // An edge ending on a crack or stop node is not crossed, as the elements
                        // around it may lie on both sides of the cut.
                        if (crackNodes.Test(far) || stopNodes.Test(far)) continue;
                        for (const ElementFaceEdge& f : conn->ElemFacesViaEdge(o))
                            if (!visited[f.Element()]) {
                                // Flagging before pushing keeps an element reached through several
                                // edges from being stacked twice.
                                visited[f.Element()] = true;
                                stack.push_back(f.Element());
                            }
                    }
                }
            }
        }
    }
    // Every element on the cut side takes the map's nodes.
    const unsigned numElems = m_mesh->GetNumElems();
    bool any = false;
    for (unsigned e = 0; e < numElems; ++e) {
        if (!visited[e]) continue;
        ClassRow cr;
        if (!Locate(m_mesh, e, cr)) continue;
        const int* row = cr.cls->GetElemConnectivity(cr.row);
        bool change = false;
        // Flagged elements without a split node are left alone, so writable data is requested only
        // for real changes.
        for (unsigned k = 0; k < cr.cls->NumNodesPerElem() && !change; ++k)
            change = nodeMap[static_cast<unsigned>(row[k])] != static_cast<unsigned>(row[k]);
        if (!change) continue;
        bme_ElementData& elems = m_mesh->GetElementDataToModify();
        unsigned c = 0, r = 0;
        elems.GetClassAndElemIndex(e, c, r);
        // Centre copies already in the row must map to themselves, so the identity has to cover
        // the appended node numbers too.
        int* nodes = elems.GetClassToModify(c)->GetElemConnectivityToModify(r);
        for (unsigned k = 0; k < cr.cls->NumNodesPerElem(); ++k)
            nodes[k] = static_cast<int>(nodeMap[static_cast<unsigned>(nodes[k])]);
        any = true;
    }
    if (any) m_mesh->InvalidateMeshData();
    return true;
}
