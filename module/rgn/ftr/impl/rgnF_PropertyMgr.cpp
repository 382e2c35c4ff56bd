/*
 * Sorts the ids of a feature list into bit vectors once, in the constructor, and works from that
 * snapshot to delete controls without effect. CleanUp sends a class filter to one or both private
 * clean-ups: the geometric one asks the loaded models which controls are still referenced, the
 * part-level one replays the controls from newest to oldest in a table of instance and class.
 * Deleting does not update the vectors, so both look each feature up again before using it.
 * Summary walks the list itself and does not depend on the snapshot.
 */
#include "rgn/ftr/impl/rgnF_PropertyMgr.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_MeshPropFeats.h"
#include "rgn/ftr/impl/rgnF_PartProperty.h"
#include "rgn/ftr/impl/rgnF_Property.h"

namespace {
constexpr int kPart = 1000;
constexpr int kColumns = 5;

// The format must take exactly two ints. Longer results are cut to 159 characters, which is why
// the class labels are joined outside this function.
std::string Format(const char* format, int a, int b) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Parent numbers start at 1, so the loop includes NmrParentIDs() itself.
bool AnyParentIn(const ftr_Feature& feature, const omi_BlkBitVect& set) {
    for (int n = 1; n <= feature.NmrParentIDs(); ++n)
        if (set.Test(static_cast<int>(feature.GetNthParentID(n)))) return true;
    return false;
}

// Negative ids are skipped before the bit test, as they have no place in the vector.
bool AnyInstanceIn(const cow_List<int>& ids, const omi_BlkBitVect& set) {
    for (int k = 0; k < ids.Size(); ++k)
        if (ids[k] >= 0 && set.Test(ids[k])) return true;
    return false;
}
}  // namespace

rgnF_PropertyMgr::rgnF_PropertyMgr(ftr_FeatureList* list) : m_List(list) {
    if (!m_List) return;
    for (unsigned id : m_List->GetIds()) {
        const ftr_Feature* feature = m_List->ConstGet(id);
        if (!feature) continue;
        const int bit = static_cast<int>(id);
        // An instance is taken whatever its flags, while a control counts only with flags of 0.
        // Suppression is noted separately below, for every kind of feature, because a suppressed
        // parent protects its controls in PropertyCleanUp.
        if (feature->GetFeatureType() == ftr_Feature::kInstanceType)
            m_Instances.Set(bit);
        else if (feature->GetFlags() == 0) {
            if (dynamic_cast<const rgnF_Property*>(feature))
                m_Properties.Set(bit);
            else if (dynamic_cast<const rgnF_PartProperty*>(feature))
                m_PartProperties.Set(bit);
        }
        if (feature->IsSuppressed()) m_Suppressed.Set(bit);
    }
    // The part itself stands in when there are no instances. Without this entry the part-level
    // clean-up would have no rows and would mark every control as belonging to a lost instance.
    if (m_Instances.IsEmpty()) m_Instances.Set(kPart);
}

rgnF_PropertyMgr::~rgnF_PropertyMgr() = default;

// The high part of a type id is the component, the low 16 bits the class: 599 * 65536 + 15, the id
// of rgnF_PartSeedProp, gives "Part seed ".
const char* rgnF_PropertyMgr::ClassLabel(std::uint32_t typeId) {
    if (typeId / 65536u != 599u) return "Unknown type";
    switch (typeId % 65536u) {
        case 8: return "Elem type ";
        case 9: return "Mesh style";
        case 10: return "Edge seed ";
        case 11: return "Map rgn   ";
        case 12: return "Sweep rgn ";
        case 15: return "Part seed ";
        case 16: return "Del Part  ";
        case 17: return "Del edge  ";
        case 18: return "Geom sense";
        case 19: return "Seam crack";
        case 20: return "Del crack ";
        default: return "Unknown type";
    }
}

// Rows appear in the order in which their classes are first met. A geometric control counts one
// carrier per vertex, edge, face and cell, a part-level control exactly one: two part seeds give
// "Part seed  : 2 (2)".
std::string rgnF_PropertyMgr::Summary() const {
    if (!m_List) return std::string();
    struct Row {
        std::uint32_t type;
        int controls = 0;
        int carriers = 0;
    };
    std::vector<Row> rows;
    int n = 0, internal = 0, controls = 0, carriers = 0;
    for (unsigned id : m_List->GetIds()) {
        ++n;
        const ftr_Feature* feature = m_List->ConstGet(id);
        if (!feature || feature->GetFlags() != 0) continue;
        ++internal;
        int count = 0;
        if (const auto* prop = dynamic_cast<const rgnF_Property*>(feature))
            count = prop->NumVertices() + prop->NumEdges() + prop->NumFaces() + prop->NumCells();
        else if (dynamic_cast<const rgnF_PartProperty*>(feature))
            count = 1;
        else
            continue;
        ++controls;
        carriers += count;
        const std::uint32_t type = feature->DynTypeId();
        auto row = std::find_if(rows.begin(), rows.end(), [type](const Row& r) { return r.type == type; });
        if (row == rows.end()) row = rows.insert(rows.end(), Row{type});
        ++row->controls;
        row->carriers += count;
    }
    std::string text = "\n";
    text += Format("Num features in feature list : %d (%d internal)", n, internal) + "\n";
    text += Format("Num mesh ftrs  : %d (%d carriers)", controls, carriers) + "\n";
    for (const Row& row : rows)
        text += std::string("... ") + ClassLabel(row.type) + Format(" : %d (%d)", row.controls, row.carriers) + "\n";
    return text;
}

void rgnF_PropertyMgr::PrintSummary(bool verbose) const {
    if (!m_List) return;
    std::string text = Summary();
    if (verbose) {
        text += "\n";
        cmdC_WIP::Get().Verbose(atr_String(text));
    } else {
        cmdC_WIP::Get().Display(atr_String(text));
    }
}

bool rgnF_PropertyMgr::CleanUp() { return CleanUp(0u); }

bool rgnF_PropertyMgr::CleanUp(std::uint32_t typeId) {
    if (typeId == 0) {
        // Both results are stored before they are combined; calling the second clean-up inside the
        // || would skip it whenever the first had deleted something.
        const bool properties = PropertyCleanUp(0);
        const bool parts = PartPropertyCleanUp(0);
        return properties || parts;
    }
    const cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    bool deleted = false;
    if (registrar.InheritanceCheck(typeId, rgnF_Property::TypeId())) deleted |= PropertyCleanUp(typeId);
    if (registrar.InheritanceCheck(typeId, rgnF_PartProperty::TypeId())) deleted |= PartPropertyCleanUp(typeId);
    return deleted;
}

// Deletes a detachable control only if no loaded model refers to it, none of its instances lacks a
// model, no parent is suppressed and the class filter admits it.
bool rgnF_PropertyMgr::PropertyCleanUp(std::uint32_t typeFilter) {
    if (!m_List || m_Properties.IsEmpty()) return false;
    // The controls whose attributes some loaded instance still carries. An instance without a
    // geometric model (not loaded, or failed to regenerate) tells nothing: its controls stay.
    omi_BlkBitVect referenced, unloaded;
    for (int id = m_Instances.First(); id >= 0; id = m_Instances.Next(id)) {
        if (const gml_GeometricModel* model = brp_ConstGetGM(&m_List->ConstEvaluatedRep(), static_cast<unsigned>(id)))
            gml_GetReferencedMeshPropFeats(model, referenced);
        else
            unloaded.Set(id);
    }
    // Holds the classes of the controls passed so far that were not deleted. A class enters only
    // when the next control is reached, so a control is never compared with itself.
    std::set<std::uint32_t> seen;
    std::uint32_t previous = 0;
    std::uint32_t partner = typeFilter;
    bool deleted = false;
    for (int id = m_Properties.First(); id >= 0; id = m_Properties.Next(id)) {
        const auto* control = dynamic_cast<const rgnF_Property*>(m_List->Get(static_cast<unsigned>(id)));
        if (!control) continue;
        const std::uint32_t type = control->DynTypeId();
        if (previous) seen.insert(previous);
        previous = type;
        if (referenced.Test(id) || !control->IsDetachable()) continue;
        const cow_List<int> instances = control->InstanceIds();
        if (AnyInstanceIn(instances, unloaded)) continue;
        unsigned occluded = 0;
        if (control->IsOccludeProp(occluded)) {
            // A cancelling control stays while an earlier control of the class it cancels
            // survives. If 5 is of class A and 9 cancels A, 9 is kept as long as 5 is; once 5 is
            // deleted, 9 may go in the same pass.
            if (seen.count(occluded) && AnyInstanceIn(instances, m_Instances)) continue;
            // With a filter, the class that cancels the filtered one is cleaned up along with it.
            if (occluded == typeFilter) partner = type;
        }
        if (typeFilter != 0 && type != typeFilter && type != partner) continue;
        if (AnyParentIn(*control, m_Suppressed)) continue;
        m_List->Delete(static_cast<unsigned>(id));
        deleted = true;
        // Keeps the class of the deleted control out of seen.
        previous = 0;
    }
    return deleted;
}

// Gives each instance a row and each class a column, and lets the newest control claim the cell.
// Deletion waits until the walk is over, so the table is built from the complete list.
bool rgnF_PropertyMgr::PartPropertyCleanUp(std::uint32_t typeFilter) {
    if (!m_List) return false;
    std::map<int, int> rowOf;
    for (int id = m_Instances.First(); id >= 0; id = m_Instances.Next(id)) rowOf.emplace(id, static_cast<int>(rowOf.size()));
    std::vector<std::array<int, kColumns>> cells(rowOf.size());
    for (auto& row : cells) row.fill(-1);
    std::map<std::uint32_t, int> columnOf;
    // Columns are handed out on first use; -1 means that all five are taken. The walk then ends,
    // and older controls not yet visited stay unmarked.
    auto column = [&](std::uint32_t type) {
        const auto it = columnOf.find(type);
        if (it != columnOf.end()) return it->second;
        if (static_cast<int>(columnOf.size()) == kColumns) return -1;
        const int c = static_cast<int>(columnOf.size());
        columnOf.emplace(type, c);
        return c;
    };
    std::set<int> marked;
    std::uint32_t partner = typeFilter;
    std::vector<int> descending;
    for (int id = m_PartProperties.First(); id >= 0; id = m_PartProperties.Next(id)) descending.push_back(id);
    // Higher ids are treated as newer, so of controls 4 and 9 with the same class and instance, 9
    // claims the cell and 4 is marked.
    std::reverse(descending.begin(), descending.end());
    for (int id : descending) {
        const auto* control = dynamic_cast<const rgnF_PartProperty*>(m_List->Get(static_cast<unsigned>(id)));
        if (!control) continue;
        const auto row = rowOf.find(static_cast<int>(control->InstanceId()));
        // The instance is not among those collected by the constructor, so the control has nothing
        // left to act on.
        if (row == rowOf.end()) {
            marked.insert(id);
            continue;
        }
        const int c = column(control->DynTypeId());
        if (c < 0) break;
        int& cell = cells[static_cast<std::size_t>(row->second)][static_cast<std::size_t>(c)];
        if (cell != -1) {
            marked.insert(id);
            continue;
        }
        cell = id;
        unsigned occluded = 0;
        if (control->IsOccludeProp(occluded)) {
            const int oc = column(occluded);
            if (oc < 0) break;
            // Filling the cell of the cancelled class makes older controls of that class count as
            // replaced. With seed 4, cancelling control 7 and seed 9, 9 has already been accepted
            // and stays, while 7 and 4 are marked.
            cells[static_cast<std::size_t>(row->second)][static_cast<std::size_t>(oc)] = id;
            marked.insert(id);
            if (occluded == typeFilter) partner = control->DynTypeId();
        }
    }
    bool deleted = false;
    for (int id : marked) {
        const ftr_Feature* feature = m_List->Get(static_cast<unsigned>(id));
        if (!feature || !feature->IsDetachable()) break;
        const std::uint32_t type = feature->DynTypeId();
        if (typeFilter != 0 && type != typeFilter && type != partner) continue;
        m_List->Delete(static_cast<unsigned>(id));
        deleted = true;
    }
    return deleted;
}
