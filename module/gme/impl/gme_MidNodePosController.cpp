/*
 * Shifts the mid-side nodes of element edges that leave a chosen set of nodes, placing each at a
 * given fraction of the way from the chosen end to the far end. The overloads only supply the
 * lists their caller did not ask for; the five-argument one does the work. Lists passed in are
 * added to, not cleared.
 */
#include "gme/impl/gme_MidNodePosController.h"

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshGeomQueries.h"

namespace {
constexpr float kCoincidentTol = 1e-6f;
}

void gme_MidNodePosController::RelocateMidNodes(const bme_FEMNodeList& chosen, double fraction) const {
    bme_FEMNodeList farDone(m_mesh), moved(m_mesh), all(m_mesh);
    RelocateMidNodes(chosen, fraction, farDone, moved, all);
}

void gme_MidNodePosController::RelocateMidNodes(const bme_FEMNodeList& chosen, double fraction,
                                                bme_FEMNodeList& moved, bme_FEMNodeList& chosenAndCoincident) const {
    bme_FEMNodeList farDone(m_mesh);
    RelocateMidNodes(chosen, fraction, farDone, moved, chosenAndCoincident);
}

// The third argument is the chosen-and-coincident list here, whereas the overload taking a node
// list has the moved nodes in that place.
void gme_MidNodePosController::RelocateMidNodes(unsigned node, double fraction, bme_FEMNodeList& chosenAndCoincident,
                                                bme_FEMNodeList& unused) const {
    (void)unused;
    bme_FEMNodeList chosen(m_mesh), farDone(m_mesh), moved(m_mesh);
    chosen.Set(node);
    RelocateMidNodes(chosen, fraction, farDone, moved, chosenAndCoincident);
}

void gme_MidNodePosController::RelocateMidNodes(const bme_FEMNodeList& chosen, double fraction,
                                                bme_FEMNodeList& farDone, bme_FEMNodeList& moved,
                                                bme_FEMNodeList& chosenAndCoincident) const {
    // Coincident nodes join the set so that edges attached to a duplicate at the same position are
    // treated too.
    for (int n = chosen.First(); n >= 0; n = chosen.Next(n))
        gme_AddCoincidentNodes(chosenAndCoincident, static_cast<unsigned>(n), kCoincidentTol);
    bme_NodeData& nodes = m_mesh->GetNodeDataToModify();
    bme_FEMEdgeList edges(m_mesh);
    edges.SetFromNodeList(chosenAndCoincident);
    edges.SetUnique();
    const bme_ElementData& elems = m_mesh->GetElementData();
    for (int code = edges.First(); code >= 0; code = edges.Next(code)) {
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(code));
        unsigned c = 0, row = 0;
        if (!elems.GetClassAndElemIndex(edge.Element(), c, row)) continue;
        const bme_ElementClass* cls = elems.GetClass(c);
        unsigned a = 0, b = 0;
        gme_GetElemEdgeEndNodes(cls, row, edge, a, b);
        const bool nearA = chosenAndCoincident.Test(a), nearB = chosenAndCoincident.Test(b);
        // An edge with both ends in the set has no direction to measure the fraction in, and one
        // with neither is not concerned.
        if (nearA == nearB) continue;
        const unsigned nearNode = nearA ? a : b, farNode = nearA ? b : a;
        // The first edge to reach a far node settles it; later edges to that node are skipped,
        // even if the first had no mid-side node.
        if (farDone.Test(farNode)) continue;
        unsigned mid = 0;
        if (gme_GetMidNodeOnEdge(cls, row, edge, mid)) {
            const float* p = nodes.Coord(nearNode);
            const float* q = nodes.Coord(farNode);
            float xyz[3];
            // Linear interpolation along the chord, so a curved edge loses its bulge: with
            // fraction 0.25, near x = 0 and far x = 8, the node lands at x = 2.
            for (int d = 0; d < 3; ++d) xyz[d] = static_cast<float>((1.0 - fraction) * p[d] + fraction * q[d]);
            nodes.SetNodalCoord(mid, xyz[0], xyz[1], xyz[2]);
            moved.Set(mid);
        }
        farDone.Set(farNode);
    }
}
