#include "gme/impl/gme_Utils.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/mem/mem_Alloc.h"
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

namespace {
unsigned WriteFaceRecord(const bme_Mesh* mesh, unsigned element, unsigned face, int* rec) {
    unsigned c = 0, i = 0;
    rec[0] = 0;
    if (!mesh->GetElementData().GetClassAndElemIndex(element, c, i)) return 0;
    const bme_ElementClass* cls = mesh->GetElementData().GetClass(c);
    const shp_Topology* s = cls->GetShape();
    if (!s || static_cast<int>(face) >= s->GetNumFaces()) return 0;
    const int corners = s->NumFaceCorners(static_cast<int>(face));
    if (corners != 3 && corners != 4) return 0;
    int nodes[shp_Topology::kMaxNodes];
    s->FaceConnectivity(cls->GetElemConnectivity(i), static_cast<int>(face), nodes);
    rec[0] = corners;
    for (int k = 0; k < corners; ++k) rec[1 + k] = nodes[k];
    return static_cast<unsigned>(corners);
}
}  // namespace

void gme_SetConnectivityFromElem2D(const bme_Mesh* mesh, const cow_List<int>& elements, int* records, unsigned start) {
    if (!mesh || !records) return;
    unsigned pos = start;
    for (int e : elements) {
        if (e >= 0) WriteFaceRecord(mesh, static_cast<unsigned>(e), 0, records + 5 * pos);
        else records[5 * pos] = 0;
        ++pos;
    }
}

void gme_SetConnectivityFromElemFaces(const bme_Mesh* mesh, const bme_FEMFaceList& faces, int* records,
                                      unsigned start) {
    if (!mesh || !records) return;
    unsigned pos = start;
    for (int code = faces.First(); code >= 0; code = faces.Next(code), ++pos) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        WriteFaceRecord(mesh, f.Element(), f.Face(), records + 5 * pos);
    }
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
