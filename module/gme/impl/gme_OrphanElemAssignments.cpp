/*
 * Carries element types and control parameters from one mesh to another by selecting target
 * elements as (class, row) pairs and assigning the source class's settings to them. Regeneration
 * matches by label first, then gives elements with new labels the settings of the source's
 * dominant class of their shape; copying skips the labels and works class by class with the
 * dominant class alone. An assignment may regroup the target's classes, so positions are looked up
 * afresh after each one.
 */
#include "gme/impl/gme_OrphanElemAssignments.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/nex/nex_DynamicCast.h"
#include "gme/impl/gme_ElemTypeAssigner.h"
#include "gme/impl/gme_Mesh.h"

namespace {

// The assignment of one source class, as the assigner takes it.
struct Assignment {
    cow_String names[3];
    bme_ElemCtrlParams params[3];
    bool firstOrder = false;
    bool gasket = false;
};

// The assigner takes three names and three parameter sets; one class has a single pair, so it is
// repeated in each slot.
Assignment AssignmentOf(const bme_ElementClass* cls) {
    Assignment a;
    for (int k = 0; k < 3; ++k) {
        a.names[k] = cls->GetElemType();
        a.params[k] = cls->GetElemControlParams();
    }
    // A class without a shape is passed on as not first order.
    a.firstOrder = cls->GetShape() && cls->GetShape()->GeometricOrder() == 1;
    // A gasket type is recognised by its name starting with "GK"; a match further along the name
    // does not count.
    a.gasket = cls->GetElemType().Find("GK") == 0;
    return a;
}

// A null string becomes "", so the results can go straight into strcmp and strncmp.
const char* NameOf(const bme_ElementClass* cls) {
    const char* name = cls->GetElemType().c_str();
    return name ? name : "";
}

gme_BasicElementShape BasicShapeOf(const bme_ElementClass* cls) { return gme_GetBasicShape(cls->GetShape()); }

gme_Mesh* AsGmeMesh(bme_Mesh* mesh) {
    return nex_canDynamicCastPtr<gme_Mesh>(mesh) ? static_cast<gme_Mesh*>(mesh) : nullptr;
}

// Starts with an empty scoped selection; the callers then add single elements with AddToSelection.
gme_ElemTypeAssigner NewAssigner(gme_Mesh* target) {
    cow_List<gme_ScopedElemSelection> none;
    return gme_ElemTypeAssigner(static_cast<int>(target->Tag()), target, none);
}

void Assign(gme_ElemTypeAssigner& assigner, const Assignment& a) {
    assigner.AssignElemType(a.names, a.params, a.firstOrder, a.gasket);
}

// Label -> mesh element index; the first element with a label wins, as in
// bme_ElementData::GetMeshElemIndexFromLabel (one hash look-up instead of a scan per label).
std::unordered_map<int, int> LabelIndex(const bme_ElementData& elements) {
    std::unordered_map<int, int> index;
    index.reserve(elements.GetNumElems());
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            index.emplace(cls->GetLabel(i), static_cast<int>(cls->GetFirstElemIndex() + i));
    }
    return index;
}

bool IsOrphan(const bme_Mesh* mesh) { return mesh && mesh->GetMeshType() == bme_MESH_ORPHAN; }

}  // namespace

int gme_FindDominantElemClass(const bme_Mesh* mesh, gme_BasicElementShape shape) {
    if (!mesh) return -1;
    const bme_ElementData& elements = mesh->GetElementData();
    const unsigned count = elements.GetNumClasses();
    int best = -1;
    // Starting below 0 lets a class without elements still be found when it is the only one of its
    // shape.
    long bestTotal = -1;
    for (unsigned i = 0; i < count; ++i) {
        const bme_ElementClass* first = elements.GetClass(i);
        if (BasicShapeOf(first) != shape) continue;
        long total = first->GetNumElems();
        unsigned representative = i;
        // Only later classes are added, so a group is counted in full from its first member and
        // again, with a smaller or equal total, from the others. With A 10, B 25 and A 20 elements
        // the totals are 30, 25 and 20, and class 2, the last A, is returned.
        for (unsigned j = i + 1; j < count; ++j) {
            const bme_ElementClass* other = elements.GetClass(j);
            if (std::strcmp(NameOf(other), NameOf(first)) != 0 ||
                !(other->GetElemControlParams() == first->GetElemControlParams()))
                continue;
            total += other->GetNumElems();
            representative = j;
        }
        if (total > bestTotal) {
            bestTotal = total;
            best = static_cast<int>(representative);
        }
    }
    return best;
}

void gme_RegenOrphanElemAssignments(const bme_Mesh* source, bme_Mesh* target) {
    if (!IsOrphan(source) || !IsOrphan(target)) return;
    gme_Mesh* mesh = AsGmeMesh(target);
    if (!mesh) return;
    const bme_ElementData& from = source->GetElementData();
    unsigned matched = 0;
    bool assigned = false;
    std::unordered_map<int, int> index = LabelIndex(target->GetElementData());
    for (unsigned s = 0; s < from.GetNumClasses(); ++s) {
        const bme_ElementClass* cls = from.GetClass(s);
        const gme_BasicElementShape shape = BasicShapeOf(cls);
        // One assigner per source class collects the target elements that are to receive this
        // class's settings, so they change in a single assignment.
        gme_ElemTypeAssigner assigner = NewAssigner(mesh);
        bool selected = false;
        const bme_ElementData& to = target->GetElementData();
        for (unsigned row = 0; row < cls->GetNumElems(); ++row) {
            const auto it = index.find(cls->GetLabel(row));
            if (it == index.end()) continue;
            // Counts each label found, also where nothing has to change, because the total later
            // tells whether the target can hold labels the source lacks.
            ++matched;
            unsigned t = 0, trow = 0;
            if (!to.GetClassAndElemIndex(static_cast<unsigned>(it->second), t, trow)) continue;
            const bme_ElementClass* tcls = to.GetClass(t);
            // Elements that already have this type name and these parameters stay out of the
            // selection, so an unchanged class causes no assignment and no rebuilding of the
            // index.
            if (std::strncmp(NameOf(tcls), NameOf(cls), 255) == 0 &&
                tcls->GetElemControlParams() == cls->GetElemControlParams())
                continue;
            // A label may now belong to an element of another basic shape, for which the source
            // type would not fit.
            if (BasicShapeOf(tcls) != shape) continue;
            assigner.AddToSelection(static_cast<int>(t), static_cast<int>(trow));
            selected = true;
        }
        if (!selected) continue;
        Assign(assigner, AssignmentOf(cls));
        assigned = true;
        index = LabelIndex(target->GetElementData());  // the assignment may have regrouped the classes
    }
    // With unique labels, as many matches as target elements means that no label is new, and the
    // scan below can be skipped.
    if (!assigned || matched >= target->GetNumElems()) return;

    // Target elements whose labels the source lacks, grouped by target class.
    std::unordered_set<int> known;
    known.reserve(from.GetNumElems());
    for (unsigned s = 0; s < from.GetNumClasses(); ++s) {
        const bme_ElementClass* cls = from.GetClass(s);
        for (unsigned row = 0; row < cls->GetNumElems(); ++row) known.insert(cls->GetLabel(row));
    }
    // Labels are stored rather than positions, since each assignment in the loop below may move
    // elements to other classes and rows.
    std::vector<std::vector<int>> groups;
    {
        const bme_ElementData& to = target->GetElementData();
        for (unsigned t = 0; t < to.GetNumClasses(); ++t) {
            const bme_ElementClass* cls = to.GetClass(t);
            std::vector<int> labels;
            for (unsigned row = 0; row < cls->GetNumElems(); ++row)
                if (!known.count(cls->GetLabel(row))) labels.push_back(cls->GetLabel(row));
            if (!labels.empty()) groups.push_back(std::move(labels));
        }
    }
    for (const std::vector<int>& labels : groups) {
        gme_ElemTypeAssigner assigner = NewAssigner(mesh);
        const bme_ElementData& to = target->GetElementData();
        index = LabelIndex(to);
        int lastClass = -1;
        for (int label : labels) {
            const auto it = index.find(label);
            unsigned t = 0, trow = 0;
            if (it == index.end() || !to.GetClassAndElemIndex(static_cast<unsigned>(it->second), t, trow)) continue;
            assigner.AddToSelection(static_cast<int>(t), static_cast<int>(trow));
            lastClass = static_cast<int>(t);
        }
        // The last element found stands for the basic shape of its group; -1 means that none was
        // found and there is nothing to assign.
        if (lastClass < 0) continue;
        const int dominant = gme_FindDominantElemClass(source, BasicShapeOf(to.GetClass(static_cast<unsigned>(lastClass))));
        // The source has no class of this shape to copy from, so the group keeps its present type.
        if (dominant < 0) continue;
        Assign(assigner, AssignmentOf(from.GetClass(static_cast<unsigned>(dominant))));
    }
}

// Unlike the regeneration above, this does not require orphan meshes, only that the target is a
// gme_Mesh.
void gme_CopyOrphanElemAssignments(const bme_Mesh* source, bme_Mesh* target) {
    if (!source || !target) return;
    gme_Mesh* mesh = AsGmeMesh(target);
    if (!mesh) return;
    const unsigned count = target->GetElementData().GetNumClasses();
    // The current class count is read again on each pass because an assignment can change it: the
    // index stays in range if classes merge, and classes added beyond the starting count are not
    // visited.
    for (unsigned c = 0; c < count && c < target->GetElementData().GetNumClasses(); ++c) {
        const bme_ElementClass* cls = target->GetElementData().GetClass(c);
        const int dominant = gme_FindDominantElemClass(source, BasicShapeOf(cls));
        if (dominant < 0) continue;
        gme_ElemTypeAssigner assigner = NewAssigner(mesh);
        for (unsigned row = 0; row < cls->GetNumElems(); ++row)
            assigner.AddToSelection(static_cast<int>(c), static_cast<int>(row));
        Assign(assigner, AssignmentOf(source->GetElementData().GetClass(static_cast<unsigned>(dominant))));
    }
}
