#pragma once
// Moves the mid-side nodes of the second-order element edges that run from a chosen set of nodes
// to the rest of the mesh to a fixed fraction of the edge's length, measured from the chosen end.
// Nodes coincident with a chosen node (within 1e-6) count as chosen. Each far node is handled
// once, for the first edge (in ascending edge number) that reaches it; a first-order edge moves
// nothing but still marks its far node as handled.
class bme_FEMNodeList;
class gme_Mesh;

class gme_MidNodePosController {
public:
    explicit gme_MidNodePosController(gme_Mesh* mesh) : m_mesh(mesh) {}

    void RelocateMidNodes(const bme_FEMNodeList& chosen, double fraction) const;

protected:
    // moved receives the mid-side nodes moved, chosenAndCoincident the chosen nodes with all nodes
    // coincident with them.
    void RelocateMidNodes(const bme_FEMNodeList& chosen, double fraction, bme_FEMNodeList& moved,
                          bme_FEMNodeList& chosenAndCoincident) const;
    // One chosen node: the node and its coincident nodes go into the first list; the second is
    // not used.
    void RelocateMidNodes(unsigned node, double fraction, bme_FEMNodeList& chosenAndCoincident,
                          bme_FEMNodeList& unused) const;
    // The working form: far nodes handled, mid-side nodes moved, chosen and coincident nodes.
    void RelocateMidNodes(const bme_FEMNodeList& chosen, double fraction, bme_FEMNodeList& farDone,
                          bme_FEMNodeList& moved, bme_FEMNodeList& chosenAndCoincident) const;

    gme_Mesh* m_mesh;
};
