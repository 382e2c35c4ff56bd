#include "msh/impl/msh_QuadTriMeshConvertor.h"

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"

namespace {

// The element holds both nodes among its first three (corner) nodes.
bool HoldsAsCorners(const bme_ElementData& elems, unsigned element, unsigned a, unsigned b) {
    const int* conn = elems.GetElemConnectivity(element);
    if (!conn) return false;
    bool hasA = false, hasB = false;
    for (unsigned k = 0; k < 3; ++k) {
        hasA = hasA || conn[k] == static_cast<int>(a);
        hasB = hasB || conn[k] == static_cast<int>(b);
    }
    return hasA && hasB;
}

}  // namespace

bool msh_QuadTriMeshConvertor::SplitQuads(msh_Mesh* mesh) {
    if (!mesh) return false;
    const unsigned nodesBefore = mesh->GetNodeData().GetNumNodes();
    if (!gme_QuadTriMeshConvertor::SplitQuads(mesh)) return false;
    const bool nodesAdded = mesh->GetNodeData().GetNumNodes() != nodesBefore;
    const bme_ElementData& elems = mesh->GetElementData();
    const auto mapped = [&](unsigned e) { return e < m_elemIndexMap.size() ? m_elemIndexMap[e] : -1; };
    const auto split = [&](unsigned e) { return e < m_split.size() && m_split[e] != 0; };
    const auto anySplit = [&](const msh_DiscreteEntity& de) {
        for (unsigned i = 0; i < de.NumElements(); ++i)
            if (split(de.ElementsIndices()[i])) return true;
        return false;
    };
    cow_List<int> map;
    for (int m : m_elemIndexMap) map.Append(m);

    if (msh_DiscreteCoedgeArray* dcel = mesh->Dcel())
        for (unsigned c = 0; c < dcel->NumDEntities(); ++c) {
            msh_DiscreteCoedge* dc = dcel->GetDiscreteCoedge(c);
            if (!dc) continue;
            if (!anySplit(*dc)) {
                dc->RewireElemIds(map);
                continue;
            }
            const unsigned n = dc->NumElements();
            const unsigned* old = dc->ElementsIndices();
            const unsigned* chain = dc->NodesIndices();
            auto* fresh = static_cast<unsigned*>(mem_Malloc(sizeof(unsigned) * n));
            for (unsigned i = 0; i < n; ++i) {
                const int m = mapped(old[i]);
                unsigned e = m < 0 ? old[i] : static_cast<unsigned>(m);
                if (split(old[i]) && i + 1 < dc->NumNodes() && !HoldsAsCorners(elems, e, chain[i], chain[i + 1])) ++e;
                fresh[i] = e;
            }
            dc->SetElementsIndices(n, fresh);
            if (dc->EdgeCodes()) dc->SetEdgeCodes(dc->EvaluateEdgeCodes(elems));
        }

    if (msh_DiscreteFaceArray* dfl = mesh->Dfl())
        for (unsigned f = 0; f < dfl->NumDEntities(); ++f) {
            auto* df = static_cast<msh_DiscreteFace*>(dfl->DEntity(f));
            if (!df) continue;
            if (!anySplit(*df)) {
                df->RewireElemIds(map);
                continue;
            }
            const unsigned n = df->NumElements();
            const unsigned* old = df->ElementsIndices();
            unsigned count = 0;
            for (unsigned i = 0; i < n; ++i) count += split(old[i]) ? 2 : 1;
            auto* fresh = static_cast<unsigned*>(mem_Malloc(sizeof(unsigned) * count));
            unsigned k = 0;
            for (unsigned i = 0; i < n; ++i) {
                const int m = mapped(old[i]);
                const unsigned e = m < 0 ? old[i] : static_cast<unsigned>(m);
                fresh[k++] = e;
                if (split(old[i])) fresh[k++] = e + 1;
            }
            df->SetElementsIndices(count, fresh);
            if (nodesAdded) df->RecomputeNodesFromElements(mesh);
        }
    return true;
}
