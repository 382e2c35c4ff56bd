/*
 * Collects the codes of the element edges that end at a node by visiting just the elements the
 * inverse connectivity lists there and testing both ends of their face edges. The list form adds
 * these codes to whatever the list already holds.
 */
#include "gme/impl/gme_ElemEdgeSets.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_Utils.h"

std::vector<std::uint32_t> gme_ElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node) {
    std::vector<std::uint32_t> out;
    if (!mesh || node >= mesh->GetNumNodes()) return out;
    const bme_FEMConnect* connect = mesh->CreateInverseConnectivity();
    if (!connect || node >= connect->NumNodes()) return out;
    const bme_ElementData& data = mesh->GetElementData();
    unsigned count = 0;
    const std::uint32_t* words = connect->NodeElems(node, count);
    for (unsigned w = 0; w < count; ++w) {
        const unsigned element = bme_FEMConnect::WordElement(words[w]);
        unsigned cls = 0, inClass = 0;
        if (!data.GetClassAndElemIndex(element, cls, inClass)) continue;
        const bme_ElementClass* c = data.GetClass(cls);
        const shp_Topology* shape = c ? c->GetShape() : nullptr;
        if (!shape) continue;
        for (int f = 0; f < shape->GetNumFaces(); ++f) {
            for (int e = 0; e < shape->NumFaceEdges(f); ++e) {
                // An edge with fewer than two nodes has no pair of ends to compare.
                if (shape->NumNodesOnEdge(f, e) < 2) continue;
                unsigned first = 0, last = 0;
                gme_GetElemEdgeEndNodes(c, inClass, ElementFaceEdge(element, unsigned(f), unsigned(e)), first, last);
                // A mid-side node matches nothing, as only ends are tested. An edge shared by two
                // faces of an element gives one code per face; element 2, face 1, edge 3 is 71.
                if (first == node || last == node) out.push_back(bme_EncodedEdge(element, unsigned(f), unsigned(e)).Code());
            }
        }
    }
    // Sorting brings equal codes together, which std::unique needs to remove them all.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void gme_SetElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node, bme_FEMEdgeList& out) {
    for (std::uint32_t code : gme_ElemEdgesAroundNode(mesh, node)) out.Set(code);
}
