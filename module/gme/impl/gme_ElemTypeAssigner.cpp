/*
 * Gives chosen elements a new type by reworking whole element classes. AddToSelection gathers
 * element indices per class; AssignElemType keeps handles on the mesh's present data, runs Assign
 * and puts everything back if it throws. Assign drops selections that need nothing, splits partly
 * chosen classes, marks the chosen ones through a control parameter, converts order or gasket
 * form, then overwrites the marker with the real name and parameters. The marker carries the
 * choice across the class replacement, where class numbers can change.
 */
#include "gme/impl/gme_ElemTypeAssigner.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/cow/cow_IntrusiveCountedBase.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshOrderConvertor.h"

namespace {

constexpr double kMarker = 3.127;

// The marker sits in real parameter 4 of an otherwise default set, so marking discards the class's
// own parameters until step 10 writes the final ones.
bme_ElemCtrlParams MarkerParams() {
    bme_ElemCtrlParams p;
    p.SetReal(4, kMarker);
    return p;
}

bool IsAcin(const char* name) {
    return name && (std::strcmp(name, "ACIN2D3") == 0 || std::strcmp(name, "ACINAX3") == 0);
}

}  // namespace

// Equality looks at class and indices alone, so two selections that differ just in replacement
// classes count as equal and nothing is copied. New keys start at the present size: with keys 0
// and 1 held, three incoming classes get 2, 3 and 4.
gme_ScopedElemSelection& gme_ScopedElemSelection::operator=(const gme_ScopedElemSelection& other) {
    if (*this == other) return *this;
    m_Class = other.m_Class;
    m_Indices = other.m_Indices;
    int key = m_Replacements.Size();
    const mdl_MapInt2ObjCow<bme_ElementClass> theirs = other.m_Replacements;
    for (const auto& entry : theirs) m_Replacements.Insert(key++, entry.second);
    return *this;
}

// The result indexes the names and params arrays of AssignElemType, so a caller must rule out -1
// first.
int gme_ElemTypeAssigner::Family(int primitive) {
    switch (primitive) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 8:
        case 9: return 0;
        case 3:
        case 4:
        case 10:
        case 11: return 1;
        case 12:
        case 13: return 2;
        default: return -1;
    }
}

// Compares within 1e-5 rather than exactly: 3.127005 counts as marked, 3.12702 does not.
bool gme_ElemTypeAssigner::IsMarked(const bme_ElemCtrlParams& params) { return std::fabs(params.Real(4) - kMarker) < 1e-5; }

// Searches from the back, so the newest selection of the class grows. Repeated elements are not
// filtered here; Assign counts distinct ones.
void gme_ElemTypeAssigner::AddToSelection(int classIndex, int elementInClass) {
    for (int k = m_Selections.Size(); k-- > 0;)
        if (m_Selections[k].ClassIndex() == classIndex) {
            m_Selections.Get(k).GetClassIndices().Append(elementInClass);
            return;
        }
    m_Selections.Append(gme_ScopedElemSelection(classIndex, cow_List<int>()));
    m_Selections.Get(m_Selections.Size() - 1).GetClassIndices().Append(elementInClass);
}

void gme_ElemTypeAssigner::AssignElemType(const cow_String names[3], const bme_ElemCtrlParams params[3],
                                          bool firstOrder, bool gasketTarget) {
    // Cleared before the null checks, so an early return or a failure leaves no node list from a
    // previous run.
    m_DeletedNodes = cow_List<int>();
    if (!m_Mesh || !names || !params) return;
    // The mesh shares its present data with these handles, so a failure can put it back.
    cow_IntrusiveCountedHld<bme_NodeData> nodes(const_cast<bme_NodeData*>(m_Mesh->GetNodeDataPtr()));
    cow_IntrusiveCountedHld<bme_ElementData> elements(const_cast<bme_ElementData*>(m_Mesh->GetElementDataPtr()));
    const unsigned counter = m_Mesh->GetChangeCounter();
    const cow_List<gme_ScopedElemSelection> selections = m_Selections;
    try {
        Assign(names, params, firstOrder, gasketTarget);
    } catch (...) {
        // Assign may already have swapped classes and raised the change counter when a conversion
        // throws, so data, counter and selections all go back together. The replacement maps are
        // emptied because the restored mesh does not use the split classes.
        m_Mesh->SetNodeData(nodes.Get());
        m_Mesh->SetElementData(elements.Get());
        m_Mesh->SetChangeCounter(counter);
        m_Selections = selections;
        for (int k = 0; k < m_Selections.Size(); ++k) m_Selections.Get(k).ReplacementClasses().Clear();
        throw;
    }
}

void gme_ElemTypeAssigner::Assign(const cow_String names[3], const bme_ElemCtrlParams params[3], bool firstOrder,
                                  bool gasketTarget) {
    const unsigned numClasses = m_Mesh->GetElementData().GetNumClasses();
    // 2. Drop the selections that need nothing.
    bool any = false;
    for (int k = 0; k < m_Selections.Size(); ++k) {
        gme_ScopedElemSelection& sel = m_Selections.Get(k);
        const int ci = sel.ClassIndex();
        if (ci < 0 || static_cast<unsigned>(ci) >= numClasses) {
            sel.Empty();
            continue;
        }
        const bme_ElementClass* cls = m_Mesh->GetElementData().GetClass(static_cast<unsigned>(ci));
        const int fam = cls->GetShape() ? Family(cls->GetShape()->Primitive()) : -1;
        // A selection is dropped when its class has no family, or already has both the target name
        // and equal parameters; a difference in parameters alone still keeps it.
        if (fam < 0 || (std::strcmp(cls->GetElemType().c_str(), names[fam].c_str()) == 0 &&
                        cls->GetElemControlParams() == params[fam]))
            sel.Empty();
        any = any || !sel.IsEmpty();
    }
    // Nothing has been modified yet, so the change counter stays as it was.
    if (!any) return;

    // 4. Split or mark the classes of the selections.
    bme_ElementData& edm = m_Mesh->GetElementDataToModify();
    bool gasketSource = false, regularSource = false;
    std::vector<bme_ElementClass*> gathered;
    std::vector<char> split(numClasses, 0);
    for (int k = 0; k < m_Selections.Size(); ++k) {
        gme_ScopedElemSelection& sel = m_Selections.Get(k);
        if (sel.IsEmpty()) continue;
        const unsigned ci = static_cast<unsigned>(sel.ClassIndex());
        bme_ElementClass* cls = edm.GetClassToModify(ci);
        if (split[ci] || cls->GetNumElems() == 0) continue;  // an earlier selection took the class apart
        const char* type = cls->GetElemType().c_str();
        if (type && type[0] == 'G' && type[1] == 'K') gasketSource = true;
        else regularSource = true;
        // Whole class when every element is listed (repeats do not count twice).
        std::vector<char> listed(cls->GetNumElems(), 0);
        unsigned distinct = 0;
        for (int i : sel.ClassIndices())
            if (i >= 0 && static_cast<unsigned>(i) < cls->GetNumElems() && !listed[static_cast<unsigned>(i)]) {
                listed[static_cast<unsigned>(i)] = 1;
                ++distinct;
            }
        // Counting distinct valid indices matters: for a class of 4, the list 0, 1, 1, 2 has four
        // entries but 3 distinct ones and is split, while 0, 1, 1, 2, 3 takes the whole class and
        // needs no split.
        if (distinct == cls->GetNumElems()) {
            cls->SetElemControlParams(MarkerParams());
            continue;
        }
        bme_ElementClass* selected = nullptr;
        bme_ElementClass* unselected = nullptr;
        cow_List<bme_ElementClass*> all;
        cls->Split(sel.ClassIndices(), selected, unselected, all);
        split[ci] = 1;
        int key = 0;
        for (bme_ElementClass* c : all) sel.ReplacementClasses().Insert(key++, c);
        if (selected) gathered.push_back(selected);
    }
    // 5.
    for (bme_ElementClass* c : gathered) c->SetElemControlParams(MarkerParams());
    // 6. The new classes take the split classes' places; empty classes go.
    bme_ClassReplacementMap map;
    for (unsigned ci = 0; ci < numClasses; ++ci) {
        if (edm.GetClass(ci)->GetNumElems() > 0) continue;
        // Indexing the map creates the entry even if no selection supplies classes; an empty list
        // then stands for a class that is removed without a successor.
        std::vector<bme_ElementClass*>& into = map[static_cast<int>(ci)];
        for (int k = 0; k < m_Selections.Size(); ++k) {
            const gme_ScopedElemSelection& sel = m_Selections[k];
            if (sel.ClassIndex() != static_cast<int>(ci) || sel.ReplacementClasses().IsEmpty()) continue;
            for (const auto& entry : sel.ReplacementClasses()) into.push_back(entry.second);
            break;
        }
    }
    if (!map.empty()) edm.ReplaceElemClasses(map);
    m_Mesh->InvalidateMeshData();
    m_Mesh->IncrementChangeCounter();

    // 7. The marked classes and their target names.
    cow_List<int> marked;
    cow_List<cow_String> targets;
    const bme_ElementData& ed = m_Mesh->GetElementData();
    // Classes are found again by marker because replacing one class by two can shift the numbers
    // after it. Entry k of targets belongs to entry k of marked.
    for (unsigned ci = 0; ci < ed.GetNumClasses(); ++ci) {
        const bme_ElementClass* cls = ed.GetClass(ci);
        if (!IsMarked(cls->GetElemControlParams()) || !cls->GetShape()) continue;
        marked.Append(static_cast<int>(ci));
        targets.Append(names[Family(cls->GetShape()->Primitive())]);
    }

    // 8. Convert.
    gme_MeshOrderConvertor conv(m_Mesh, marked, targets);
    // With mixed sources and a gasket target, one regular class is enough to choose this branch.
    // Gasket to gasket falls through to the plain order conversions.
    if (gasketTarget && regularSource) {
        conv.ConvertRegularToGasket(!firstOrder);
    } else if (gasketSource && !gasketTarget) {
        conv.ConvertGasketToRegular(!firstOrder);
    } else if (firstOrder) {
        conv.ConvertToFirstOrder();
    } else {
        conv.ConvertToSecondOrder();
        // With no class listed for conversion, a class may still need its connectivity flipped:
        // when exactly one of its present and target names is ACIN2D3 or ACINAX3.
        if (conv.ClassesToConvert().IsEmpty()) {
            cow_List<int> crossing;
            for (int k = 0; k < marked.Size(); ++k) {
                const char* present = m_Mesh->GetElementData().GetClass(static_cast<unsigned>(marked[k]))->GetElemType().c_str();
                if (IsAcin(targets[k].c_str()) != IsAcin(present)) crossing.Append(marked[k]);
            }
            if (!crossing.IsEmpty()) {
                conv.SetElementTypeList(cow_List<cow_String>());
                conv.FlipSO_LineConnect(crossing);
            }
        }
    }
    // 9.
    if (conv.NumNodesDeleted() > 0) m_DeletedNodes = conv.GetDeletedNodeList();
    // 10. The real names and parameters replace the marker.
    bme_ElementData& out = m_Mesh->GetElementDataToModify();
    // The indices date from before the conversion, so it must keep class numbering. The family is
    // read afresh, since the conversion may have changed the shape.
    for (int ci : marked) {
        bme_ElementClass* cls = out.GetClassToModify(static_cast<unsigned>(ci));
        const int fam = cls->GetShape() ? Family(cls->GetShape()->Primitive()) : -1;
        const int f = fam >= 0 ? fam : 0;
        // An edge collapse names its collapsed quadrilaterals as triangles.
        cls->SetDegenerateElemType(names[f]);
        cls->SetElemControlParams(params[f]);
    }
    // 11.
    m_Mesh->InvalidateMeshData();
    m_Mesh->IncrementChangeCounter();
}
