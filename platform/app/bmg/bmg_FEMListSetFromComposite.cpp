/*
 * Chooses one of the four lists by the kind of the hit and marks the hit's indices in it through
 * the common base class.
 */
#include "app/bmg/bmg_FEMListSetFromComposite.h"

#include "app/bme/bme_FEMList.h"
#include "app/gdy/gdy_CompositeHit.h"

void bmg_FEMListSetFromComposite(const gdy_CompositeHit& hit, int clear, bme_FEMNodeList& nodes,
                                 bme_FEMElemList& elements, bme_FEMFaceList& faces, bme_FEMEdgeList& edges) {
    // Runs before the kind is looked at, so a geometry hit with clear set still empties all four
    // lists. Without it, indices add to what the lists hold.
    if (clear) {
        nodes.ClearAll();
        elements.ClearAll();
        faces.ClearAll();
        edges.ClearAll();
    }
    bme_FEMList* target = nullptr;
    switch (hit.CompHitType()) {
        case gdy_COMPHIT_NODES: target = &nodes; break;
        case gdy_COMPHIT_ELEMENTS: target = &elements; break;
        case gdy_COMPHIT_ELEMENT_FACES: target = &faces; break;
        case gdy_COMPHIT_ELEMENT_EDGES: target = &edges; break;
        // Geometry picks name no mesh entities.
        case gdy_COMPHIT_CELLS:
        case gdy_COMPHIT_FACES:
        case gdy_COMPHIT_EDGES:
        case gdy_COMPHIT_VERTICES: break;
    }
    if (!target) return;
    cow_List<int> ids;
    hit.GetIndices(ids);
    // The limit is the chosen list's own capacity, so it suits that kind's codes.
    for (int i = 0; i < ids.Size(); ++i)
        if (ids[i] >= 0 && static_cast<unsigned>(ids[i]) < target->Capacity()) target->Set(static_cast<unsigned>(ids[i]));
}
