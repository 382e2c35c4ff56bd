/*
 * Builds the element side of a merged mesh from several inputs. Connectivity is copied row by row
 * through each input's node map into new element classes, and elements are tracked by global
 * index, the input's offset plus the position within the input. GroupedByType changes the element
 * order, so its renumber map has to be passed to Renumber for the entities that refer to elements;
 * CompactAfterRemoval adjusts such a map when elements are dropped. Reinforcements are copied with
 * the same offsets.
 */
#include "msh/impl/msh_MergedElements.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/atr/atr_String.h"
#include "app/bme/bme_ElementData.h"
#include "app/cow/cow_List.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "msh/impl/msh_DiscreteEntityArray.h"
#include "msh/impl/msh_Reinforcement.h"
#include "mut/impl/mut_MesException.h"

namespace {

[[noreturn]] void Fail(const std::string& reason) {
    NEX_THROW(mut_MesException(atr_String(reason.c_str()), false));
}

// Appends the connectivity of one element through a node map to `rows`.
void AppendMapped(std::vector<int>& rows, const int* conn, unsigned count, const int* nodeMap) {
    for (unsigned k = 0; k < count; ++k) {
        const int node = conn[k];
        // A negative node, a missing map and a negative map entry all end as -1, so one test
        // rejects them before a bad number reaches the result.
        const int mapped = (node >= 0 && nodeMap) ? nodeMap[node] : -1;
        if (mapped < 0) Fail("msh_MeshMerger: element node without a result node");
        rows.push_back(mapped);
    }
}

// Owns result classes until they are handed to the element data.
struct ClassList {
    std::vector<bme_ElementClass*> classes;
    // Frees the classes made so far when a later one throws, for example from AppendMapped.
    ~ClassList() {
        for (bme_ElementClass* c : classes) delete c;
    }
    bme_ElementData* Release() {
        auto* data = new bme_ElementData(static_cast<unsigned>(classes.size()), classes.data());
        // Emptied after the hand-over so that the destructor does not delete classes the element
        // data now holds.
        classes.clear();
        return data;
    }
};

bme_ElementClass* MakeClass(const bme_ElementClass& like, const std::vector<int>& rows, unsigned count) {
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(static_cast<int>(count), like.GetElemType(),
                                                              rows.data(), like.NumNodesPerElem());
    cls->SetElemControlParams(like.GetElemControlParams());
    // The shape is taken from the model class only if construction did not already set one.
    if (!cls->GetShape()) cls->SetShape(like.GetShape());
    return cls;
}

}  // namespace

bme_ElementData* msh_MergedElements::PerInputClass(const bme_ElementData* const* inputs, unsigned n,
                                                   const int* const* nodeMaps, const unsigned* offsets,
                                                   const std::vector<int>* removed) {
    std::vector<int> sorted;
    if (removed) {
        // A sorted copy allows binary search below and leaves the caller's vector in its own
        // order.
        sorted = *removed;
        std::sort(sorted.begin(), sorted.end());
    }
    ClassList out;
    std::vector<int> rows;
    for (unsigned i = 0; i < n; ++i) {
        const bme_ElementData* data = inputs[i];
        if (!data) continue;
        unsigned global = offsets[i];
        for (unsigned c = 0; c < data->GetNumClasses(); ++c) {
            const bme_ElementClass& cls = *data->GetClass(c);
            const unsigned per = cls.NumNodesPerElem();
            rows.clear();
            unsigned kept = 0;
            // global advances in the loop header, so a skipped element still uses up its index.
            // With offsets {0, 10} and 12 removed, element 2 of input 1 is left out and element 3
            // is still 13.
            for (unsigned e = 0; e < cls.GetNumElems(); ++e, ++global) {
                if (!sorted.empty() && std::binary_search(sorted.begin(), sorted.end(), static_cast<int>(global)))
                    continue;
                AppendMapped(rows, cls.GetElemConnectivity(e), per, nodeMaps[i]);
                ++kept;
            }
            // Drops a class emptied by the removal; one that was already empty in the input still
            // gets an empty result class.
            if (kept == 0 && cls.GetNumElems() > 0) continue;
            out.classes.push_back(MakeClass(cls, rows, kept));
        }
    }
    return out.Release();
}

bme_ElementData* msh_MergedElements::GroupedByType(const bme_ElementData* const* inputs, unsigned n,
                                                   const int* const* nodeMaps, const unsigned* offsets,
                                                   std::vector<int>& renumber) {
    struct Member {
        unsigned input, cls;
    };
    struct Group {
        const bme_ElementClass* first;
        std::vector<Member> members;
    };
    // The first pass collects the classes of each type name and the extent of the global indices;
    // the second writes the rows group by group.
    std::vector<Group> groups;
    unsigned total = 0;
    for (unsigned i = 0; i < n; ++i) {
        const bme_ElementData* data = inputs[i];
        if (!data) continue;
        total = std::max(total, offsets[i] + data->GetNumElems());
        for (unsigned c = 0; c < data->GetNumClasses(); ++c) {
            const bme_ElementClass* cls = data->GetClass(c);
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return std::string(g.first->GetElemType().c_str()) == std::string(cls->GetElemType().c_str());
            });
            if (it == groups.end()) {
                groups.push_back({cls, {}});
                it = groups.end() - 1;
            }
            it->members.push_back({i, c});
        }
    }
    // Indices that belong to no element, such as gaps between offsets, keep -1.
    renumber.assign(total, -1);
    ClassList out;
    std::vector<int> rows;
    int next = 0;
    for (const Group& g : groups) {
        rows.clear();
        unsigned count = 0;
        for (const Member& m : g.members) {
            const bme_ElementClass& cls = *inputs[m.input]->GetClass(m.cls);
            // Say input 0 has 2 elements of type A and 3 of B, input 1 has 4 of A, and the offsets
            // are {0, 5}. A takes results 0 to 5 and B 6 to 8, so global 5 maps to 2 and global 2
            // maps to 6.
            const unsigned first = offsets[m.input] + cls.GetFirstElemIndex();
            for (unsigned e = 0; e < cls.GetNumElems(); ++e) {
                // The rows of a group share one flat array with a single row width, so differing
                // node counts cannot be mixed.
                if (cls.NumNodesPerElem() != g.first->NumNodesPerElem())
                    Fail("msh_MeshMerger: classes of one element type differ in their node count");
                AppendMapped(rows, cls.GetElemConnectivity(e), cls.NumNodesPerElem(), nodeMaps[m.input]);
                renumber[first + e] = next++;
                ++count;
            }
        }
        out.classes.push_back(MakeClass(*g.first, rows, count));
    }
    return out.Release();
}

void msh_MergedElements::Renumber(msh_DiscreteEntityArray* entities, const std::vector<int>& map) {
    if (!entities) return;
    cow_List<int> list;
    // The position in the list is the old element index and the value the new one.
    for (int v : map) list.Append(v);
    entities->RewireElemIds(list);
}

void msh_MergedElements::CompactAfterRemoval(std::vector<int>& map, std::vector<int> removed) {
    if (removed.empty()) return;
    std::sort(removed.begin(), removed.end());
    const int smallest = removed.front();
    for (int& entry : map) {
        if (entry < smallest) continue;
        // Counts the removed indices up to and including the entry. With {3, 5} removed, 2 stays,
        // 4 becomes 3 and 7 becomes 5. An index listed twice would be counted twice, so removed
        // must hold no duplicates.
        const auto below = std::upper_bound(removed.begin(), removed.end(), entry) - removed.begin();
        entry -= static_cast<int>(below);
    }
}

gme_ReinforcementData* msh_MergedElements::CopyReinforcements(const gme_Mesh* const* inputs, unsigned n,
                                                              const unsigned* offsets) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; ++i)
        if (inputs[i] && inputs[i]->Reinforcements()) total += inputs[i]->Reinforcements()->GetNumReinforcements();
    if (total == 0) return nullptr;
    // The unique_ptr frees the partly filled data if a later step throws.
    auto data = std::make_unique<gme_ReinforcementData>(total);
    std::vector<unsigned> shifted;
    for (unsigned i = 0; i < n; ++i) {
        const gme_ReinforcementData* from = inputs[i] ? inputs[i]->Reinforcements() : nullptr;
        if (!from) continue;
        for (unsigned r = 0; r < from->GetNumReinforcements(); ++r) {
            const gme_Reinforcement* source = from->GetReinforcement(r);
            // A reinforcement of another kind has no component to pass on and is copied with a
            // null one.
            const auto* typed = dynamic_cast<const msh_Reinforcement*>(source);
            shifted.assign(source->GetElementIndices(), source->GetElementIndices() + source->GetNumElements());
            for (unsigned& e : shifted) e += offsets[i];
            data->AppendReinforcement(new msh_Reinforcement(typed ? typed->Component() : nullptr, source->GetRnfId(),
                                                            static_cast<unsigned>(shifted.size()), shifted.data()));
        }
    }
    return data.release();
}

bool msh_MergedElements::ShapesMergeAcross(const bme_ElementClass* a, const bme_ElementClass* b) {
    if (!a || !b || !a->GetShape() || !b->GetShape()) return false;
    const gme_BasicElementShape sa = gme_GetBasicShape(a->GetShape());
    const gme_BasicElementShape sb = gme_GetBasicShape(b->GetShape());
    // Tested before the equality below, since two unknown shapes would otherwise count as equal.
    if (sa == BASIC_SHAPE_NONE || sb == BASIC_SHAPE_NONE) return false;
    if (sa == sb) return true;
    if ((sa == BASIC_SHAPE_TET && sb == BASIC_SHAPE_TRI) || (sa == BASIC_SHAPE_TRI && sb == BASIC_SHAPE_TET))
        return true;
    return sa == BASIC_SHAPE_WEDGE || sb == BASIC_SHAPE_WEDGE;
}
