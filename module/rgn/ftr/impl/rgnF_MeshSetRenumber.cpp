// The two renumberings of a mesh set: after picked nodes or elements were deleted from a mesh
// (positions shift down past every deleted index), and after a mesh was rebuilt (members follow
// their labels from the snapshot taken before).
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_RegenerationData.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"

namespace {
bool Renumbered(int kind) {
    return kind == bme_NODE || kind == bme_ELEMENT || kind == bme_ELEMENT_FACE || kind == bme_ELEMENT_EDGE;
}

// The index of a member of the kind whose node or element is `value`, the local face or edge
// taken over from the old index.
int WithValue(int kind, unsigned oldIndex, unsigned value) {
    switch (kind) {
        case bme_ELEMENT_FACE: return static_cast<int>(value * 8u + oldIndex % 8u);
        case bme_ELEMENT_EDGE: {
            const bme_EncodedEdge edge(oldIndex);
            return static_cast<int>(bme_EncodedEdge(value, edge.FaceIndex(), edge.EdgeIndex()).Code());
        }
        default: return static_cast<int>(value);
    }
}

// The node or element a member of the kind refers to.
unsigned ValueOf(int kind, unsigned index) {
    switch (kind) {
        case bme_ELEMENT_FACE: return index / 8u;
        case bme_ELEMENT_EDGE: return bme_EncodedEdge(index).ElementIndex();
        default: return index;
    }
}
}  // namespace

void rgnF_MeshSet::RemoveEntitiesAndUpdate(const gdy_CompositeHit& hit) {
    bool nodeMode = false;
    if (hit.CompHitType() == gdy_COMPHIT_NODES) {
        if (!(m_SetTypeBits & rgnF_NODES)) return;
        nodeMode = true;
    } else if (hit.CompHitType() == gdy_COMPHIT_ELEMENTS) {
        if (!(m_SetTypeBits & rgnF_ELEMENTS)) return;
    } else {
        return;
    }
    const int instance = static_cast<int>(hit.InstanceId());
    auto concerned = [&](int i) { return Instance(i) == instance && ((Kind(i) == bme_NODE) == nodeMode); };
    bool any = false;
    for (int i = 0; i < GetNumEntities() && !any; ++i) any = concerned(i);
    if (!any) return;
    cow_List<int> removedList;
    hit.GetIndices(removedList);
    if (removedList.IsEmpty()) return;
    std::vector<unsigned> removed;
    removed.reserve(static_cast<std::size_t>(removedList.Size()));
    for (int k = 0; k < removedList.Size(); ++k) removed.push_back(static_cast<unsigned>(removedList[k]));
    std::sort(removed.begin(), removed.end());

    // Each member's node or element drops by the number of removed indices below it, and a
    // removed one marks its member: the same answer as walking the members sorted by value beside
    // the removed indices, without sorting the members. The count is searched from the previous
    // member's, outward: members mostly come in ascending order, so each search is short.
    std::size_t from = 0;
    auto firstNotBelow = [&](unsigned value) {
        const auto begin = removed.begin();
        if (from > 0 && removed[from - 1] >= value) {
            from = static_cast<std::size_t>(std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(from), value) - begin);
            return from;
        }
        // removed[0 .. from) are all below the value: gallop forward to a bound, then search.
        std::size_t lo = from, hi = from, step = 1;
        while (hi < removed.size() && removed[hi] < value) {
            lo = hi + 1;
            hi = lo + step;
            step *= 2;
        }
        hi = std::min(hi, removed.size());
        from = static_cast<std::size_t>(std::lower_bound(begin + static_cast<std::ptrdiff_t>(lo),
                                                         begin + static_cast<std::ptrdiff_t>(hi), value) - begin);
        return from;
    };
    int marked = 0;
    bool changed = false;
    for (int i = 0; i < GetNumEntities(); ++i) {
        if (!concerned(i) || !Renumbered(Kind(i))) continue;
        const unsigned value = ValueOf(Kind(i), static_cast<unsigned>(Index(i)));
        const std::size_t below = firstNotBelow(value);
        if (below < removed.size() && removed[below] == value) {
            Instance(i) = -1;
            ++marked;
            continue;
        }
        const unsigned shifted = value - static_cast<unsigned>(below);
        const int index = WithValue(Kind(i), static_cast<unsigned>(Index(i)), shifted);
        if (index != Index(i)) {
            Index(i) = index;
            changed = true;
        }
    }
    RemoveMarkedEntries(marked);
    if (marked || changed) UpdateTimeStamps();
}

void rgnF_MeshSet::UpdateByLabels(unsigned instance, const gme_Mesh* mesh, const gme_RegenerationData* data) {
    if (!mesh || !data) return;
    const bme_NodeData& nodes = mesh->GetNodeData();
    // The new index of an old node or element, -1 when its label is gone.
    auto newNode = [&](unsigned old) {
        const int label = data->NodeLabel(static_cast<int>(old));
        return label == -1 ? -1 : nodes.NodeIndexFromLabel(label);
    };
    // The new mesh's elements by label (the first element of a label, as the mesh's own look-up
    // finds it), made once: the mesh's look-up walks every element for each label.
    std::unordered_map<int, int> elementOfLabel;
    auto newElement = [&](unsigned old) {
        const int label = data->ElemLabel(static_cast<int>(old));
        if (label == -1) return -1;
        if (elementOfLabel.empty()) {
            const bme_ElementData& elements = mesh->GetElementData();
            elementOfLabel.reserve(elements.GetNumElems());
            for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
                const bme_ElementClass* cls = elements.GetClass(c);
                for (unsigned i = 0; i < cls->GetNumElems(); ++i)
                    elementOfLabel.emplace(cls->GetLabel(i), static_cast<int>(cls->GetFirstElemIndex() + i));
            }
        }
        const auto it = elementOfLabel.find(label);
        return it == elementOfLabel.end() ? -1 : it->second;
    };
    int marked = 0;
    bool changed = false;
    for (int i = 0; i < GetNumEntities(); ++i) {
        if (Instance(i) != static_cast<int>(instance) || !Renumbered(Kind(i))) continue;
        const unsigned old = static_cast<unsigned>(Index(i));
        const unsigned value = ValueOf(Kind(i), old);
        const int mapped = Kind(i) == bme_NODE ? newNode(value) : newElement(value);
        if (mapped < 0) {
            Instance(i) = -1;
            ++marked;
            continue;
        }
        const int index = WithValue(Kind(i), old, static_cast<unsigned>(mapped));
        if (index != Index(i)) {
            Index(i) = index;
            changed = true;
        }
    }
    RemoveMarkedEntries(marked);
    if (marked || changed) UpdateTimeStamps();
}
