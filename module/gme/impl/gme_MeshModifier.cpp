/*
 * Answers what a deletion would leave behind, finds elements that repeat another's nodes, and
 * deletes nodes and elements of one mesh. The queries on picks turn them into lists, combine these
 * by set subtraction and return the result through Finish. The deletions filter the indices, store
 * the regeneration data, renumber the reinforcements while the old element count still holds, and
 * then remove the data and drop what was derived from it. Node deletions share m_NodeMap, which
 * BuildNodeMap fills and CheckNodesUnused reads.
 */
#include "gme/impl/gme_MeshModifier.h"

#include <algorithm>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"

namespace {

enum { kNodeStamp = 2, kElementStamp = 4 };

// A negative index becomes a huge unsigned value, so the one capacity test turns away indices on
// both sides of the range.
void NodeListFromHit(const gdy_CompositeHit& hit, bme_FEMNodeList& out) {
    cow_List<int> indices;
    hit.GetIndices(indices);
    for (int i : indices)
        if (static_cast<unsigned>(i) < out.Capacity()) out.Set(static_cast<unsigned>(i));
}

void ElemListFromHit(const gdy_CompositeHit& hit, bme_FEMElemList& out) {
    cow_List<int> indices;
    hit.GetIndices(indices);
    for (int i : indices)
        if (static_cast<unsigned>(i) < out.Capacity()) out.Set(static_cast<unsigned>(i));
}

// Hands a result through a composite hit of the input's context, as the viewer receives it, and
// writes its indices (ascending) to out.
int Finish(const gdy_CompositeHit& input, gdy_CompHitType kind, const bme_FEMList& result, cow_List<int>& out) {
    gdy_CompositeHitSet set;
    auto* hit = new gdy_BitVecCompHit(input.HitRecType(), kind, input.SurfType(), input.InstanceId());
    set.AddHit(hit);
    for (int i = result.First(); i >= 0; i = result.Next(i)) hit->AddHit(i);
    hit->GetIndices(out);
    return out.Size();
}

// Removes the nodes that no element uses already.
void DropUnusedNodes(bme_FEMNodeList& nodes) {
    // Taking the nodes of all elements from the full list leaves those that had no element to
    // begin with; a deletion must not be credited with them.
    bme_FEMNodeList unused(nodes.GetMesh());
    unused.SetAll();
    bme_FEMElemList all(nodes.GetMesh());
    all.SetAll();
    unused -= all;
    nodes -= unused;
}

}  // namespace

gme_MeshModifier::gme_MeshModifier(bme_Mesh* mesh) : m_Mesh(mesh) {}

gme_MeshModifier::~gme_MeshModifier() = default;

gme_Mesh* gme_MeshModifier::AsGmeMesh() const {
    return nex_canDynamicCastPtr<gme_Mesh>(m_Mesh) ? static_cast<gme_Mesh*>(m_Mesh) : nullptr;
}

void gme_MeshModifier::UpdateData() const {
    if (m_Mesh) m_Mesh->InvalidateMeshData();
}

int gme_MeshModifier::GetUnreferencedNodesAfterNodeDeletion(gdy_CompositeHit& nodes, cow_List<int>& out) {
    if (!m_Mesh) return 0;
    // Worked case: quadrilaterals (0,1,2,3) and (1,4,5,2) with node 4 picked. Element 1 uses node
    // 4, so e keeps element 0 only. Taking its nodes from the full list leaves 4 and 5, taking the
    // pick leaves 5, and that node is reported.
    bme_FEMNodeList d(m_Mesh);
    NodeListFromHit(nodes, d);
    bme_FEMElemList e(m_Mesh);
    e.SetAll();
    e -= d;
    bme_FEMNodeList r(m_Mesh);
    r.SetAll();
    r -= e;
    r -= d;
    DropUnusedNodes(r);
    return Finish(nodes, nodes.CompHitType(), r, out);
}

// The pick is tested before the mesh, so an empty pick answers 1 even without a mesh.
int gme_MeshModifier::GetUnreferencedNodesAfterElementDeletion(gdy_CompositeHit& elements, cow_List<int>& out) {
    if (elements.NumHits() == 0) return 1;
    if (!m_Mesh) return 0;
    bme_FEMElemList gone(m_Mesh);
    ElemListFromHit(elements, gone);
    bme_FEMElemList e(m_Mesh);
    e.SetAll();
    e -= gone;
    bme_FEMNodeList r(m_Mesh);
    r.SetAll();
    r -= e;
    DropUnusedNodes(r);
    return Finish(elements, gdy_COMPHIT_NODES, r, out);
}

int gme_MeshModifier::GetAssociatedElements(gdy_CompositeHit& nodes, cow_List<int>& out) {
    if (!m_Mesh) return 0;
    bme_FEMNodeList n(m_Mesh);
    NodeListFromHit(nodes, n);
    bme_FEMElemList e(m_Mesh);
    e.SetFromNodeList(n);
    return Finish(nodes, gdy_COMPHIT_ELEMENTS, e, out);
}

// Compares an element only with those around its first node, since a duplicate must contain that
// node too. An element already flagged on entry is skipped and its groups entry is left unwritten.
// For rows (1,2,3), (3,1,2) and (1,2,4) the second is flagged and groups becomes 0, 0, 1.
void gme_MeshModifier::IdentifyDuplicateElements(unsigned* groups, bme_FEMElemList& duplicates) {
    if (!m_Mesh || !groups) return;
    const bme_FEMConnect* conn = m_Mesh->CreateInverseConnectivity();
    const bme_ElementData& ed = m_Mesh->GetElementData();
    unsigned group = 0;
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const unsigned n = cls->NumNodesPerElem();
        for (unsigned k = 0; k < cls->GetNumElems(); ++k) {
            const unsigned i = cls->GetFirstElemIndex() + k;
            if (duplicates.Test(i)) continue;
            const int* row = cls->GetElemConnectivity(k);
            unsigned count = 0;
            const std::uint32_t* words = conn->NodeElems(static_cast<unsigned>(row[0]), count);
            std::uint32_t last = 0xFFFFFFFFu;
            for (unsigned w = 0; w < count; ++w) {
                const std::uint32_t g = bme_FEMConnect::WordElement(words[w]);
                if (g == last) continue;
                last = g;
                // Only higher elements are candidates, so the lowest of a set is the one that
                // stays.
                if (g <= i || duplicates.Test(g)) continue;
                const bme_ElementClass* gc = ed.GetElemClass(g);
                if (gc->NumNodesPerElem() != n) continue;
                const int* grow = gc->GetElemConnectivity(g - gc->GetFirstElemIndex());
                // The same set of nodes: each row's nodes all occur in the other.
                auto within = [n](const int* a, const int* b) {
                    for (unsigned x = 0; x < n; ++x)
                        if (std::find(b, b + n, a[x]) == b + n) return false;
                    return true;
                };
                // Both directions are needed for rows that repeat a node: (1,2,3,3) lies within
                // (1,2,3,4) but not the other way round, so the two are kept apart.
                if (!within(row, grow) || !within(grow, row)) continue;
                duplicates.Set(g);
                groups[g] = group;
            }
            groups[i] = group++;
        }
    }
}

void gme_MeshModifier::RemoveDuplicateElements(const bme_FEMElemList& elements) {
    if (!m_Mesh || elements.IsEmpty() || !elements.BelongsTo(m_Mesh)) return;
    gme_Mesh* gm = AsGmeMesh();
    if (gm) gm->StoreRegenerationData();
    // Must come before RemoveElements: the map is built over the count and numbering that still
    // include the listed elements.
    RenumberReinforcements(elements);
    m_Mesh->GetElementDataToModify().RemoveElements(elements);
    if (gm) gm->UpdateMeshTimeStamp(kElementStamp, 0.0);
    UpdateData();
}

void gme_MeshModifier::RemoveDuplicateElements(unsigned* groups) {
    if (!m_Mesh) return;
    bme_FEMElemList list(m_Mesh);
    IdentifyDuplicateElements(groups, list);
    RemoveDuplicateElements(list);
}

// Builds an old-to-new map and applies it to the element list of each reinforcement. With five
// elements and 1 and 3 listed, the map is 0, -1, 1, -1, 2, so a reinforcement on 0, 3, 4 ends up
// on 0, 2. Indices at or above the element count are dropped as well.
void gme_MeshModifier::RenumberReinforcements(const bme_FEMElemList& elements) {
    gme_Mesh* gm = AsGmeMesh();
    if (!gm) return;
    auto* data = static_cast<gme_ReinforcementData*>(gm->GetReinforcementDataNonConst());
    if (!data || data->GetNumReinforcements() == 0) return;
    const unsigned n = m_Mesh->GetNumElems();
    if (elements.Count() >= n) {
        data->ClearAll();
        return;
    }
    std::vector<int> map(n);
    int removed = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (elements.Test(i)) {
            map[i] = -1;
            ++removed;
        } else {
            map[i] = static_cast<int>(i) - removed;
        }
    }
    for (unsigned r = 0; r < data->GetNumReinforcements(); ++r) {
        gme_Reinforcement* rf = data->GetReinforcementNonConst(r);
        if (!rf) continue;
        const unsigned* old = rf->GetElementIndices();
        std::vector<unsigned> kept;
        for (unsigned k = 0; k < rf->GetNumElements(); ++k)
            if (old[k] < n && map[old[k]] >= 0) kept.push_back(static_cast<unsigned>(map[old[k]]));
        const bool dropped = kept.size() != rf->GetNumElements();
        const bool moved = !std::equal(kept.begin(), kept.end(), old);
        if (!dropped && !moved) continue;
        unsigned* indices = nullptr;
        // A reinforcement that loses all its elements stays in the data with a count of zero and a
        // null array. A filled array is not freed here.
        if (!kept.empty()) {
            indices = static_cast<unsigned*>(mem_Malloc(kept.size() * sizeof(unsigned)));
            std::copy(kept.begin(), kept.end(), indices);
        }
        rf->SetElementIndices(static_cast<int>(rf->GetRnfId()), static_cast<unsigned>(kept.size()), indices);
    }
}

// Leaves the regeneration data and the derived data to the caller, so that
// DeleteNodesWithAssociatedElements stores and invalidates once for the combined deletion.
void gme_MeshModifier::DeleteElementsInternal(const cow_List<int>& elements) {
    if (!m_Mesh || m_Mesh->GetNumElems() == 0 || elements.IsEmpty()) return;
    bme_FEMElemList list(m_Mesh);
    for (int e : elements)
        if (e >= 0 && static_cast<unsigned>(e) < m_Mesh->GetNumElems()) list.Set(static_cast<unsigned>(e));
    if (list.IsEmpty()) return;
    RenumberReinforcements(list);
    m_Mesh->GetElementDataToModify().RemoveElements(list);
    if (gme_Mesh* gm = AsGmeMesh()) gm->UpdateMeshTimeStamp(kElementStamp, 0.0);
}

// The range test comes before StoreRegenerationData, so a list without a usable index leaves the
// mesh and its stored data as they were.
void gme_MeshModifier::DeleteElements(const cow_List<int>& elements) {
    if (!m_Mesh || m_Mesh->GetNumElems() == 0 || elements.IsEmpty()) return;
    const bool any = std::any_of(elements.begin(), elements.end(), [this](int e) {
        return e >= 0 && static_cast<unsigned>(e) < m_Mesh->GetNumElems();
    });
    if (!any) return;
    if (gme_Mesh* gm = AsGmeMesh()) gm->StoreRegenerationData();
    DeleteElementsInternal(elements);
    UpdateData();
}

// With five nodes and 1 and 3 listed, the map is 0, -1, 1, -1, 2; a repeated entry changes
// nothing. When false is returned, the earlier map stays in place. The mesh must not be null.
bool gme_MeshModifier::BuildNodeMap(const cow_List<int>& nodes) {
    const unsigned n = m_Mesh->GetNumNodes();
    std::vector<char> gone(n, 0);
    bool any = false;
    for (int v : nodes)
        if (v >= 0 && static_cast<unsigned>(v) < n) gone[static_cast<unsigned>(v)] = any = true;
    if (!any) return false;
    std::unique_ptr<int[]> map(new int[n > 0 ? n : 1]);
    int next = 0;
    for (unsigned i = 0; i < n; ++i) map[i] = gone[i] ? -1 : next++;
    m_NodeMap = std::move(map);
    m_NodeMapSize = n;
    return true;
}

// Tests element rows against m_NodeMap, so BuildNodeMap must have succeeded first. A null
// goingElements excuses no element. The first offending row ends the walk with the exception.
void gme_MeshModifier::CheckNodesUnused(const bme_FEMElemList* goingElements) const {
    const bme_ElementData& ed = m_Mesh->GetElementData();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const unsigned npe = cls->NumNodesPerElem();
        for (unsigned k = 0; k < cls->GetNumElems(); ++k) {
            if (goingElements && goingElements->Test(cls->GetFirstElemIndex() + k)) continue;
            const int* row = cls->GetElemConnectivity(k);
            for (unsigned j = 0; j < npe; ++j) {
                const int v = row[j];
                if (v >= 0 && static_cast<unsigned>(v) < m_NodeMapSize && m_NodeMap[v] < 0)
                    NEX_THROW(nex_TextException(atr_String(
                        "Cannot delete node " + std::to_string(v) + ": element " +
                        std::to_string(cls->GetFirstElemIndex() + k) + " still uses it and is not deleted with it.")));
            }
        }
    }
}

void gme_MeshModifier::DeleteNodes(const cow_List<int>& nodes, bool renumberElements) {
    if (!m_Mesh || nodes.IsEmpty()) return;
    // The earlier map is set aside because BuildNodeMap replaces it; both a list without a mesh
    // node and a refused deletion put it back.
    std::unique_ptr<int[]> previous = std::move(m_NodeMap);
    const unsigned previousSize = m_NodeMapSize;
    if (!BuildNodeMap(nodes)) {
        m_NodeMap = std::move(previous);
        m_NodeMapSize = previousSize;
        return;
    }
    if (renumberElements) {
        try {
            CheckNodesUnused(nullptr);
        } catch (...) {
            m_NodeMap = std::move(previous);
            m_NodeMapSize = previousSize;
            throw;
        }
    }
    gme_Mesh* gm = AsGmeMesh();
    if (gm) gm->StoreRegenerationData();
    // The map stays in m_NodeMap afterwards: a caller that passed false reads it through
    // GetNodeMap to renumber the element rows, which still hold old numbers at this point.
    m_Mesh->GetNodeDataToModify().DeleteNodes(m_NodeMap.get());
    if (gm) gm->UpdateMeshTimeStamp(kNodeStamp, 0.0);
    if (renumberElements) m_Mesh->GetElementDataToModify().UpdateConnectivity(m_NodeMap.get(), m_NodeMapSize);
    UpdateData();
}

void gme_MeshModifier::DeleteNodesWithAssociatedElements(const cow_List<int>& nodes, const cow_List<int>& elements) {
    if (!m_Mesh || nodes.IsEmpty()) return;
    if (!BuildNodeMap(nodes)) return;
    bme_FEMElemList going(m_Mesh);
    for (int e : elements)
        if (e >= 0 && static_cast<unsigned>(e) < m_Mesh->GetNumElems()) going.Set(static_cast<unsigned>(e));
    try {
        CheckNodesUnused(&going);
    } catch (...) {
        m_NodeMap.reset();
        m_NodeMapSize = 0;
        throw;
    }
    gme_Mesh* gm = AsGmeMesh();
    if (gm) gm->StoreRegenerationData();
    // Elements go first: the rows that use deleted nodes are gone before UpdateConnectivity runs,
    // so no remaining row meets a -1 entry.
    DeleteElementsInternal(elements);
    m_Mesh->GetNodeDataToModify().DeleteNodes(m_NodeMap.get());
    m_Mesh->GetElementDataToModify().UpdateConnectivity(m_NodeMap.get(), m_NodeMapSize);
    if (gm) gm->UpdateMeshTimeStamp(kNodeStamp, 0.0);
    m_NodeMap.reset();
    m_NodeMapSize = 0;
    UpdateData();
}
