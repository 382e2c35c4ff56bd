// Default element types and element creation of the mesh editor.
#include <cstring>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_AssertException.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_LabelMap.h"
#include "gme/impl/gme_MeshEditor.h"

namespace {
const char* const kSource = "gme/impl/gme_MeshEditor";

// The default type name of a shape in a theory, empty when there is none. The editor reads the
// module's default-type table its own way: lines, triangles and quadrilaterals take the deformable
// name unless the part is a discrete rigid body, whatever else its analysis kind (the theory's flag
// selects the types with twist); the solids have defaults in the three-dimensional space only.
cow_String DefaultTypeName(int shape, const bdo_Theory& theory) {
    // The tests below work on the primitive, not on the type value that comes in, so shape values
    // that map to one primitive share one default.
    const int primitive = gme_ElementTypePrimitive(static_cast<gme_ElementTypeValues>(shape));
    // This comparison relies on the order of the primitive enumeration: whatever is listed from
    // shp_HEX8 on is treated as a solid, so a new shell primitive placed behind it would take the
    // solid branch.
    if (primitive >= shp_HEX8) {
        if (theory.GetSpace() != bdo_SPACE_THREE_D) return cow_String();
        return gme_GetDefaultElementType(static_cast<shp_PrimitiveEnum>(primitive), bdo_SPACE_THREE_D,
                                         theory.GetAnalysis(), false);
    }
    const bdo_Analysis analysis =
        theory.GetAnalysis() == bdo_ANALYSIS_DISCRETE_RIGID ? bdo_ANALYSIS_DISCRETE_RIGID : bdo_ANALYSIS_DEFORMABLE;
    // The lookup reports a missing combination by throwing. Turning that into an empty name lets
    // HasDefaultElementType ask the question without an error reaching its caller.
    try {
        return gme_GetDefaultElementType(static_cast<shp_PrimitiveEnum>(primitive), theory.GetSpace(), analysis,
                                         theory.GetFlag());
    } catch (const nex_TextException&) {
        return cow_String();  // no default for the combination
    }
}

[[noreturn]] void ThrowUnknownType() {
    nex_TextException(gme_LabelMap::LabelString("gme_UnknownElemType")).Throw(kSource, __LINE__);
}
}  // namespace

// With no default the result is a message for the user, not an empty string, so a caller can't
// tell from it whether a type exists. Code that needs a real type name asks HasDefaultElementType
// first or, like CreateDefaultClass, goes to DefaultTypeName directly.
cow_String gme_MeshEditor::GetDefaultElementType(const gme_ElementType& shape, const bdo_Theory& theory) {
    const cow_String name = DefaultTypeName(static_cast<int>(shape.Get()), theory);
    return !name.IsEmpty() ? name : cow_String(gme_LabelMap::LabelString("gme_UnknownElemType"));
}

bool gme_MeshEditor::HasDefaultElementType(const gme_ElementType& shape, const bdo_Theory& theory) {
    return !DefaultTypeName(static_cast<int>(shape.Get()), theory).IsEmpty();
}

// Classes with the same type name and equal control parameters count as one group, and the result
// is the last class index of the largest group. With classes A of 10, B of 25 and A of 20
// elements, the first pass sums A to 30 with last = 2, B's 25 does not beat it, and 2 is returned.
// The result is -1 for a null mesh or when no class of the primitive holds an element.
int gme_MeshEditor::GetMostPopularClassIndex(const bme_Mesh* mesh, const gme_ElementType& shape) {
    if (!mesh) return -1;
    const int primitive = gme_ElementTypePrimitive(shape.Get());
    const bme_ElementData& ed = mesh->GetElementData();
    const unsigned numClasses = ed.GetNumClasses();
    int result = -1;
    unsigned best = 0;
    for (unsigned i = 0; i < numClasses; ++i) {
        const bme_ElementClass* ci = ed.GetClass(i);
        if (!ci->GetShape() || ci->GetShape()->Primitive() != primitive) continue;
        unsigned count = ci->GetNumElems();
        unsigned last = i;
        // Looking only forward is enough: the first class of a group already sees all its later
        // members, and a pass that starts at a later member just counts a smaller tail, which
        // can't win.
        for (unsigned j = i + 1; j < numClasses; ++j) {
            const bme_ElementClass* cj = ed.GetClass(j);
            if (std::strcmp(cj->GetElemType().CStr(), ci->GetElemType().CStr()) == 0 &&
                cj->GetElemControlParams() == ci->GetElemControlParams()) {
                count += cj->GetNumElems();
                last = j;
            }
        }
        // The strict comparison lets the group found first win a tie and keeps classes without
        // elements from being chosen, since best starts at 0.
        if (count > best) {
            result = static_cast<int>(last);
            best = count;
        }
    }
    return result;
}

// Returns null when the instance has no mesh or the shape has no default type. Otherwise the
// caller gets a new class that is not yet in any mesh and has to append it itself, as
// CreateElement does.
bme_ElementClass* gme_MeshEditor::CreateDefaultClass(unsigned instanceId, const gme_ElementType& shape,
                                                     const cow_List<int>& nodes, const cow_List<int>& labels) const {
    if (!m_FeatureList->MeshExists(instanceId)) return nullptr;
    // A shape without a default type in the instance's theory gives no class: the user text of
    // "no default" must never become an element-type name.
    const cow_String name = DefaultTypeName(static_cast<int>(shape.Get()), m_FeatureList->GetTheory(instanceId));
    if (name.IsEmpty()) return nullptr;
    const int n = gme_ElementTypeNumNodes(shape.Get());
    // Only whole rows are used. Eight nodes for a three-node shape give count = 2, and the last
    // two nodes are left out; a shape with no nodes gives an empty class instead of a division by
    // zero.
    const int count = n > 0 ? nodes.Size() / n : 0;
    std::vector<int> conn(nodes.begin(), nodes.begin() + count * n);
    bme_ElementClass* cls = nex_TranslateBadAlloc(
        [&] { return bme_ElementClass::ConstructObject(count, name, conn.data(), static_cast<unsigned>(n)); },
        kSource, __LINE__);
    // Labels are set when there is exactly one per element; any other number leaves the class
    // without labels and raises no error.
    if (labels.Size() == count && count > 0) {
        std::vector<int> l(labels.begin(), labels.end());
        cls->SetLabels(l.data(), static_cast<unsigned>(count));
    }
    return cls;
}

// Builds a class like the model but with its own connectivity, for elements that belong with the
// model but can't be added to it in place. The row length comes from the model, so the nodes must
// be ordered for the model's type; fewer nodes than one row give null.
bme_ElementClass* gme_MeshEditor::CreateElemClass(const bme_ElementClass& model, const cow_List<int>& nodes,
                                                  const cow_List<int>& labels) const {
    const int n = static_cast<int>(model.NumNodesPerElem());
    if (n <= 0 || nodes.Size() < n) return nullptr;
    const int count = nodes.Size() / n;
    std::vector<int> conn(nodes.begin(), nodes.begin() + count * n);
    bme_ElementClass* cls = nex_TranslateBadAlloc(
        [&] { return bme_ElementClass::ConstructObject(count, model.GetElemType(), conn.data(), static_cast<unsigned>(n)); },
        kSource, __LINE__);
    // The new class is labelled only if the model is, so labels passed along with an unlabelled
    // model are not stored.
    if (model.HasLabels() && labels.Size() == count) {
        std::vector<int> l(labels.begin(), labels.end());
        cls->SetLabels(l.data(), static_cast<unsigned>(count));
    }
    // Equal control parameters and type name are what GetMostPopularClassIndex groups by, so this
    // copy makes the new class count together with its model later.
    cls->SetElemControlParams(model.GetElemControlParams());
    cls->SetStringSettings(model.GetStringSettings());
    if (model.GetShape()) cls->SetShape(model.GetShape());
    return cls;
}

// Everything that can be refused is checked on the const mesh first; the mesh is then taken,
// changed, initialised and committed. The new element always ends up last, either in the last
// class or in a class appended behind it, which is why the return value is the element count less
// one.
unsigned gme_MeshEditor::CreateElement(const gme_ElementType& shape, const cow_List<int>& nodes, int instanceId,
                                       int label, bool useLabel, int classIndex, bool checkLabel) {
    const unsigned id = static_cast<unsigned>(instanceId);
    const bme_Mesh* current = m_FeatureList->ConstGetMesh(id);
    if (!current) nex_AssertException(atr_String("the instance has no mesh")).Throw(kSource, __LINE__);
    const int numClasses = static_cast<int>(current->GetElementData().GetNumClasses());
    const int expected = gme_ElementTypeNumNodes(shape.Get());
    if (nodes.Size() != expected) {
        atr_String text = gme_LabelMap::LabelString("gme_CreateElem_NumNodes");
        text.ReplaceNonTranslated("%NUMEXPECTED%", expected).ReplaceNonTranslated("%NUMFOUND%", nodes.Size());
        nex_TextException(text).Throw(kSource, __LINE__);
    }
    const bme_ElementData& ced = current->GetElementData();
    // The search runs over the labels of the whole mesh, not just the target class. Callers that
    // reuse a label still present in the mesh pass checkLabel as false, as CreateQuadToReplaceTris
    // does.
    if (label >= 0 && checkLabel) {
        for (unsigned c = 0; c < ced.GetNumClasses(); ++c) {
            const bme_ElementClass* cls = ced.GetClass(c);
            if (!cls->HasLabels()) continue;
            for (unsigned i = 0; i < cls->GetNumElems(); ++i)
                if (cls->GetLabels()[i] == label)
                    nex_TextException(gme_LabelMap::LabelString("gme_InvalidLabel")).Throw(kSource, __LINE__);
        }
    }
    for (int n : nodes)
        if (n < 0 || static_cast<unsigned>(n) >= current->GetNumNodes())
            nex_AssertException(atr_String("a node of the new element is not a node of the mesh")).Throw(kSource, __LINE__);
    int target = -1;
    int labelToUse = -1;
    // There are three ways to a target: a given class index wins, otherwise useLabel picks the
    // most popular class of the shape, and with neither the target stays -1 and a default class is
    // made. A label of -1 means that the label is chosen further down.
    if (classIndex >= 0) {
        if (classIndex >= numClasses)
            nex_AssertException(atr_String("the class index is not a class of the mesh")).Throw(kSource, __LINE__);
        target = classIndex;
        labelToUse = useLabel ? label : -1;
    } else if (useLabel) {
        target = GetMostPopularClassIndex(current, shape);
        labelToUse = label;
    }
    // Refused before the mesh is taken: a new default class needs a default type.
    if (target < 0 && !HasDefaultElementType(shape, m_FeatureList->GetTheory(id))) ThrowUnknownType();

    bme_Mesh* mesh = m_FeatureList->GetMesh(id);
    cow_List<int> labels;
    if (target >= 0) {
        const bme_ElementClass* tc = mesh->GetElementData().GetClass(static_cast<unsigned>(target));
        // A labelled class needs a label for the added element too, so the next free one is taken
        // when the caller gave none.
        if (labelToUse >= 0) labels.Append(labelToUse);
        else if (tc->HasLabels()) labels.Append(mesh->GetElementData().GetNextAvailableLabel());
        // Only the last class is extended in place. With three classes, target 2 grows, while
        // target 0 or 1 leads to a fourth class modelled on it, so the new element is last in both
        // cases.
        if (target == numClasses - 1) {
            mesh->GetElementDataToModify().AddElements(static_cast<unsigned>(target), nodes, labels);
        } else {
            bme_ElementClass* nc = CreateElemClass(*tc, nodes, labels);
            mesh->GetElementDataToModify().AppendClass(nc);
        }
    } else {
        if (labelToUse >= 0) {
            labels.Append(labelToUse);
        } else {
            // A new default class gets an automatic label only in a mesh whose nodes all carry
            // user labels; with partly labelled or unlabelled nodes it stays unlabelled.
            const bme_NodeData& nd = mesh->GetNodeData();
            if (nd.GetUserNodeLabelCount() > 0 && nd.GetUserNodeLabelCount() == nd.GetNumNodes())
                labels.Append(mesh->GetElementData().GetNextAvailableLabel());
        }
        bme_ElementClass* nc = CreateDefaultClass(id, shape, nodes, labels);
        mesh->GetElementDataToModify().AppendClass(nc);
    }
    // Both branches have changed the element data by now, so Init has to come after them and
    // before Commit.
    mesh->GetElementDataToModify().Init();
    Commit(id, mesh);
    return mesh->GetNumElems() - 1u;
}

// Appends to out without clearing it. A missing mesh, an element index past the end, a class
// without a shape and any primitive other than the two second-order shells add nothing.
void gme_MeshEditor::GetMidsideNodesOfShellElem(unsigned element, int instanceId, cow_List<int>& out) const {
    const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(static_cast<unsigned>(instanceId));
    if (!mesh || element >= mesh->GetNumElems()) return;
    const bme_ElementClass* cls = mesh->GetElementData().GetElemClass(element);
    if (!cls->GetShape()) return;
    const int* row = mesh->GetElementData().GetElemConnectivity(element);
    // The mid-side nodes follow the corners in the row, so they start at position 3 in a six-node
    // triangle and at position 4 in an eight-node quadrilateral.
    const int primitive = cls->GetShape()->Primitive();
    if (primitive == shp_TRI6)
        for (int k = 3; k < 6; ++k) out.Append(row[k]);
    else if (primitive == shp_QUAD8)
        for (int k = 4; k < 8; ++k) out.Append(row[k]);
}
