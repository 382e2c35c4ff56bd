#include "gme/impl/gme_Utils.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/mem/mem_Alloc.h"

void gme_SortIntList(cow_List<int>& list) {
    if (list.IsEmpty()) return;
    std::vector<int> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    list.SetFromArray(v.data(), static_cast<int>(v.size()));
}

void gme_GetElementIdsFromHits(const gdy_CompositeHitSet* hits, cow_List<int>& out) {
    if (!hits) return;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (hit->CompHitType() != gdy_COMPHIT_ELEMENTS) continue;
        cow_List<int> ids;
        hit->GetIndices(ids);
        out.Concatenate(ids);
    }
}

void gme_GetElemFacesFromHits(const gdy_CompositeHitSet* hits, bme_FEMFaceList& out) {
    if (!hits) return;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (hit->CompHitType() != gdy_COMPHIT_ELEMENT_FACES) continue;
        cow_List<int> codes;
        hit->GetIndices(codes);
        for (int code : codes)
            if (code >= 0 && static_cast<std::uint32_t>(code) < out.Capacity()) out.Set(static_cast<std::uint32_t>(code));
    }
}

void gme_GetOptimumQuadDiagonalNodes(const bme_NodeData& nodes, const int* quad, unsigned& first, unsigned& second,
                                     unsigned& firstPos, unsigned& secondPos) {
    auto dist2 = [&](int a, int b) {
        const float* p = nodes.Coord(static_cast<unsigned>(a));
        const float* q = nodes.Coord(static_cast<unsigned>(b));
        double s = 0.0;
        for (int d = 0; d < 3; ++d) s += (double(p[d]) - q[d]) * (double(p[d]) - q[d]);
        return s;
    };
    if (dist2(quad[1], quad[3]) < dist2(quad[0], quad[2])) {
        first = static_cast<unsigned>(quad[1]);
        second = static_cast<unsigned>(quad[3]);
        firstPos = 1;
        secondPos = 3;
    } else {
        first = static_cast<unsigned>(quad[0]);
        second = static_cast<unsigned>(quad[2]);
        firstPos = 0;
        secondPos = 2;
    }
}

unsigned* gme_GetNodeIdsFromElem(const bme_Mesh* mesh, const unsigned* elements, unsigned count,
                                 unsigned& nodeCount) {
    nodeCount = 0;
    if (!mesh || !elements || count == 0) return nullptr;
    const bme_ElementData& data = mesh->GetElementData();
    std::vector<unsigned> nodes;
    for (unsigned i = 0; i < count; ++i) {
        const bme_ElementClass* cls = data.GetElemClass(elements[i]);
        const int* row = data.GetElemConnectivity(elements[i]);
        for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
            if (row[k] >= 0) nodes.push_back(static_cast<unsigned>(row[k]));
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    if (nodes.empty()) return nullptr;
    auto* out = static_cast<unsigned*>(mem_Malloc(nodes.size() * sizeof(unsigned)));
    std::copy(nodes.begin(), nodes.end(), out);
    nodeCount = static_cast<unsigned>(nodes.size());
    return out;
}
