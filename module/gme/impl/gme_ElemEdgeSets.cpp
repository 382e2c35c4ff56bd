#include "gme/impl/gme_ElemEdgeSets.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// The end nodes of a listed edge (element * 32 + face * 4 + edge); false for an invalid slot.
bool EndNodes(const bme_Mesh& mesh, std::uint32_t code, unsigned& first, unsigned& last) {
    const bme_EncodedEdge edge(code);
    unsigned cls = 0, inClass = 0;
    const bme_ElementData& data = mesh.GetElementData();
    if (!data.GetClassAndElemIndex(edge.ElementIndex(), cls, inClass)) return false;
    const bme_ElementClass* c = data.GetClass(cls);
    if (!c || !c->GetShape() || c->GetShape()->NumNodesOnEdge(static_cast<int>(edge.FaceIndex()),
                                                              static_cast<int>(edge.EdgeIndex())) < 2)
        return false;
    gme_GetElemEdgeEndNodes(c, inClass, ElementFaceEdge(edge.ElementIndex(), edge.FaceIndex(), edge.EdgeIndex()),
                            first, last);
    return true;
}

double Distance(const bme_NodeData& nodes, unsigned a, unsigned b) {
    float p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    if (!nodes.GetNodalCoord(a, p) || !nodes.GetNodalCoord(b, q)) return -1.0;
    const double dx = double(p[0]) - q[0], dy = double(p[1]) - q[1], dz = double(p[2]) - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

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
                if (shape->NumNodesOnEdge(f, e) < 2) continue;
                unsigned first = 0, last = 0;
                gme_GetElemEdgeEndNodes(c, inClass, ElementFaceEdge(element, unsigned(f), unsigned(e)), first, last);
                if (first == node || last == node) out.push_back(bme_EncodedEdge(element, unsigned(f), unsigned(e)).Code());
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void gme_SetElemEdgesAroundNode(const bme_Mesh* mesh, unsigned node, bme_FEMEdgeList& out) {
    for (std::uint32_t code : gme_ElemEdgesAroundNode(mesh, node)) out.Set(code);
}

double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMEdgeList& edges) {
    if (!mesh) return 0.0;
    double shortest = std::numeric_limits<double>::max();
    for (int bit = edges.First(); bit >= 0; bit = edges.Next(bit)) {
        unsigned a = 0, b = 0;
        if (!EndNodes(*mesh, static_cast<std::uint32_t>(bit), a, b)) continue;
        const double d = Distance(mesh->GetNodeData(), a, b);
        if (d >= 0.0) shortest = std::min(shortest, d);
    }
    return shortest == std::numeric_limits<double>::max() ? 0.0 : shortest;
}

double gme_GetShortestElemEdge(const bme_Mesh* mesh, const bme_FEMFaceList& faces) {
    if (!mesh) return 0.0;
    bme_FEMEdgeList edges(mesh);
    edges.SetFromFaceList(faces);
    return gme_GetShortestElemEdge(mesh, edges);
}

double gme_GetShortestElemEdgeAroundNode(const bme_Mesh* mesh, unsigned node) {
    if (!mesh) return 0.0;
    double shortest = std::numeric_limits<double>::max();
    for (std::uint32_t code : gme_ElemEdgesAroundNode(mesh, node)) {
        unsigned a = 0, b = 0;
        if (!EndNodes(*mesh, code, a, b)) continue;
        const double d = Distance(mesh->GetNodeData(), a, b);
        if (d >= 0.0) shortest = std::min(shortest, d);
    }
    return shortest == std::numeric_limits<double>::max() ? 0.0 : shortest;
}

void gme_BuildFreeEdgeListWrtDomain(const bme_Mesh* mesh, const bme_FEMFaceList& domain, bme_FEMEdgeList& out) {
    if (!mesh) return;
    bme_FEMEdgeList edges(mesh);
    edges.SetFromFaceList(domain);
    // How many domain faces hold each mesh edge (by its end nodes), and each listed edge's key.
    std::map<std::pair<unsigned, unsigned>, unsigned> uses;
    std::vector<std::pair<int, std::pair<unsigned, unsigned>>> listed;
    for (int bit = edges.First(); bit >= 0; bit = edges.Next(bit)) {
        unsigned a = 0, b = 0;
        if (!EndNodes(*mesh, static_cast<std::uint32_t>(bit), a, b)) continue;
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        ++uses[key];
        listed.emplace_back(bit, key);
    }
    for (const auto& [bit, key] : listed)
        if (uses[key] == 1) out.Set(static_cast<std::uint32_t>(bit));
}
