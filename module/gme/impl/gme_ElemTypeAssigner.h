#pragma once
// Assigning an element type to chosen elements of a mesh: the classes that hold them are split
// where only some of their elements are chosen, converted to the order or gasket form of the new
// type, and given the type name and element-control parameters of their element family
// (0 lines, quadrilaterals and hexahedra; 1 triangles and wedges; 2 tetrahedra).
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mdl/mdl_MapInt2ObjCow.h"

class bme_ElementClass;
class gme_Mesh;

// Some elements (indices within the class) of one element class of a mesh.
class gme_ScopedElemSelection {
public:
    gme_ScopedElemSelection() = default;
    gme_ScopedElemSelection(int classIndex, const cow_List<int>& indices) : m_Class(classIndex), m_Indices(indices) {}
    gme_ScopedElemSelection(const gme_ScopedElemSelection&) = default;
    // From an unequal selection: its class and indices, and its replacement classes after the
    // ones held; from an equal one nothing changes.
    gme_ScopedElemSelection& operator=(const gme_ScopedElemSelection& other);
    bool operator==(const gme_ScopedElemSelection& other) const {
        return this == &other || (m_Class == other.m_Class && m_Indices.Size() == other.m_Indices.Size() &&
                                  std::equal(m_Indices.begin(), m_Indices.end(), other.m_Indices.begin()));
    }
    bool operator!=(const gme_ScopedElemSelection& other) const { return !(*this == other); }

    int ClassIndex() const { return m_Class; }
    cow_List<int>& GetClassIndices() { return m_Indices; }
    const cow_List<int>& ClassIndices() const { return m_Indices; }
    mdl_MapInt2ObjCow<bme_ElementClass>& ReplacementClasses() { return m_Replacements; }
    const mdl_MapInt2ObjCow<bme_ElementClass>& ReplacementClasses() const { return m_Replacements; }
    bool IsEmpty() const { return m_Indices.IsEmpty(); }
    void Empty() {
        m_Indices = cow_List<int>();
        m_Replacements.Clear();
    }

private:
    int m_Class = -1;
    cow_List<int> m_Indices;
    mdl_MapInt2ObjCow<bme_ElementClass> m_Replacements;
};

class gme_ElemTypeAssigner {
public:
    gme_ElemTypeAssigner() = default;
    gme_ElemTypeAssigner(int tag, gme_Mesh* mesh, cow_List<gme_ScopedElemSelection>& selections)
        : m_Tag(tag), m_Mesh(mesh), m_Selections(selections) {}
    gme_ElemTypeAssigner(const gme_ElemTypeAssigner&) = default;
    gme_ElemTypeAssigner& operator=(const gme_ElemTypeAssigner&) = default;
    bool operator==(const gme_ElemTypeAssigner& other) const { return this == &other; }
    bool operator!=(const gme_ElemTypeAssigner& other) const { return this != &other; }

    // Adds an element to the last selection of its class, or a new selection of it.
    void AddToSelection(int classIndex, int elementInClass);
    // Gives every selected element names[family] and params[family]. firstOrder: the targets
    // are first-order types; gasketTarget: they are gasket types. A failure of a conversion
    // leaves the mesh as it was.
    void AssignElemType(const cow_String names[3], const bme_ElemCtrlParams params[3], bool firstOrder,
                        bool gasketTarget);

    const cow_List<gme_ScopedElemSelection>& Selections() const { return m_Selections; }
    // Nodes the last assignment's conversion deleted (old indices, ascending).
    const cow_List<int>& GetDeletedNodes() const { return m_DeletedNodes; }
    int Tag() const { return m_Tag; }

    // The element family of a shape primitive: 0, 1, 2, or -1 for none.
    static int Family(int primitive);
    static bool IsMarked(const bme_ElemCtrlParams& params);

private:
    void Assign(const cow_String names[3], const bme_ElemCtrlParams params[3], bool firstOrder, bool gasketTarget);

    int m_Tag = 0;
    gme_Mesh* m_Mesh = nullptr;
    cow_List<gme_ScopedElemSelection> m_Selections;
    cow_List<int> m_DeletedNodes;
};
