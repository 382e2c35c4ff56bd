#include "gme/impl/gme_Utils.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/shp/shp_ElementInversion.h"

bool gme_ElementIsInverted(const shp_Topology* shape, const bme_NodeData& nodes, const int* nodeIds) {
    if (!shape || !nodeIds) return false;
    if (shape->DimensionKind() <= 1) return false;
    double xyz[3 * shp_Topology::kMaxNodes];
    for (int i = 0; i < shape->NumNodes(); ++i) {
        float p[3];
        if (nodeIds[i] < 0 || !nodes.GetNodalCoord(static_cast<unsigned>(nodeIds[i]), p)) return true;
        for (int d = 0; d < 3; ++d) xyz[3 * i + d] = p[d];
    }
    return shp_ElementIsInverted(*shape, xyz);
}

bool gme_ElementIsInverted(const bme_Mesh* mesh, int element) {
    if (!mesh || element < 0) return false;
    unsigned c = 0, i = 0;
    if (!mesh->GetElementData().GetClassAndElemIndex(static_cast<unsigned>(element), c, i)) return false;
    const bme_ElementClass* cls = mesh->GetElementData().GetClass(c);
    const shp_Topology* s = cls->GetShape();
    if (!s || static_cast<unsigned>(s->NumNodes()) > cls->NumNodesPerElem()) return false;
    return gme_ElementIsInverted(s, mesh->GetNodeData(), cls->GetElemConnectivity(i));
}

void gme_GetElemEdgeEndNodes(const bme_ElementClass* cls, unsigned elemInClass, ElementFaceEdge edge, unsigned& first,
                             unsigned& last) {
    first = last = 0;
    if (!cls || !cls->GetShape() || elemInClass >= cls->GetNumElems()) return;
    int nodes[3];
    const int n = cls->GetShape()->EdgeConnectivity(cls->GetElemConnectivity(elemInClass), static_cast<int>(edge.Face()),
                                                    static_cast<int>(edge.Edge()), nodes);
    if (n == 0) return;
    first = static_cast<unsigned>(nodes[0]);
    last = static_cast<unsigned>(nodes[n - 1]);
}

void gme_SortIntList(cow_List<int>& list) {
    if (list.IsEmpty()) return;
    std::vector<int> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    list.SetFromArray(v.data(), static_cast<int>(v.size()));
}
