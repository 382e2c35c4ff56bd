/*
 * Fills a node's three edge slots and answers questions about the node from its edge count and its
 * triangle's type and corners.
 */
#include "max/impl/max_MedialAxisNode.h"

#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "mut/impl/mut_ThrowMes.h"

void max_MedialAxisNode::AttachEdge(max_MedialAxisEdge* edge) {
    for (int i = 0; i < 3; ++i)
        if (m_Edges[i] == nullptr) {
            // The edge must not be null: a null would raise the count and leave the slot empty.
            m_Edges[i] = edge;
            ++m_NumEdges;
            return;
        }
    mut_ThrowMesException("Error: failed to find an empty field for an edge radiating of a medial axis node",
                          "max/impl/max_MedialAxisNode", __LINE__);
}

bool max_MedialAxisNode::IsEndNode() const {
    // Depends on the edges attached so far, so ask only once the axis is fully linked.
    if (m_NumEdges == 1) return true;
    switch (m_Triangle->type()) {
    case dtr_T_TYPE:
    case dtr_N_TYPE:
    case dtr_NT_TYPE:
    case dtr_F_TYPE:
    case dtr_E_TYPE: return true;
    default: return false;
    }
}

bool max_MedialAxisNode::AssociatedWithCoedge(const gml_CoedgeGI& coedge) const {
    const void* start = coedge.StartVertex();
    const void* end = coedge.EndVertex();
    for (int i = 0; i < 3; ++i) {
        const dtr_DelPoint* p = m_Triangle->GetDPoint(i);
        const void* owner = p->BdyElementOwner();
        if (p->BdyElementType() == dtr_DPOnEdge && owner == &coedge) return true;
        // The null test keeps a vertex point without an owner from matching a coedge that lacks a
        // vertex at one end.
        if (p->BdyElementType() == dtr_DPOnVertex && owner != nullptr && (owner == start || owner == end)) return true;
    }
    return false;
}
