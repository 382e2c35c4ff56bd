#pragma once
// One element class of a mesh record: elements of one type name and shape, stored as one
// contiguous connectivity array (NumNodesPerElem node indices per element, corners first),
// with optional labels, element-control parameters and the global index of its first element
// (its elements have consecutive global indices, set by bme_ElementData::Init).
#include <cstdint>
#include <vector>

#include "app/bme/bme_Types.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/shp/shp_Topology.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

class bme_ElementClass {
public:
    // A class of `count` elements with flat connectivity (count * nodesPerElem entries). The
    // shape is the type name's (shp_ShapeDictionary); a name the dictionary does not know leaves
    // the class without a shape. A connectivity of the wrong length throws nex_AssertException.
    bme_ElementClass(const cow_String& typeName, unsigned nodesPerElem, std::vector<int> connectivity,
                     std::vector<int> labels = {});
    bme_ElementClass(const bme_ElementClass& other);
    explicit bme_ElementClass(const cls_ReadVisitor& visitor);
    bme_ElementClass& operator=(const bme_ElementClass&) = delete;
    virtual ~bme_ElementClass();

    // A new class from one row per element. The node count per element is the shape's (type
    // name known) or nodesPerElem (needed for other names). The class takes the rows: each row
    // and the row array must come from mem_Malloc and are released with mem_Free.
    static bme_ElementClass* ConstructObject(int count, const cow_String& typeName, int** rows,
                                             unsigned nodesPerElem = 0);
    // The same from a flat connectivity array (copied).
    static bme_ElementClass* ConstructObject(int count, const cow_String& typeName, const int* connectivity,
                                             unsigned nodesPerElem = 0);
    virtual bme_ElementClass* Clone() const;

    unsigned GetNumElems() const { return m_Count; }
    unsigned GetFirstElemIndex() const { return m_First; }
    void SetFirstElemIndex(unsigned first) { m_First = first; }
    unsigned NumNodesPerElem() const { return m_NodesPerElem; }

    // Connectivity row of element i of the class (nex_AssertException out of range).
    const int* GetElemConnectivity(unsigned i) const;
    int* GetElemConnectivityToModify(unsigned i);
    const int* GetConnectivityArray() const { return m_Conn.data(); }
    int* GetConnectivityArrayToModify() { return m_Conn.data(); }

    // Labels: one per element when present.
    bool HasLabels() const { return !m_Labels.empty(); }
    const int* GetLabels() const { return m_Labels.empty() ? nullptr : m_Labels.data(); }
    // The label of element i of the class; the global index + 1 when the class has no labels.
    int GetLabel(unsigned i) const;
    void SetLabels(const int* labels, unsigned count);
    void ClearLabels() { m_Labels.clear(); }

    const cow_String& GetElemType() const { return m_TypeName; }
    // Sets the type name; the shape follows the name when the dictionary knows it. A name the
    // dictionary knows with another node count throws nex_AssertException and changes nothing;
    // a name it does not know is set and the shape stays.
    void SetElemType(const cow_String& typeName);
    // Names elements that degenerate to a smaller shape of the same dimension (a quadrilateral
    // with a repeated corner named as a triangle, as an edge collapse leaves it): the class keeps
    // its shape and node count. Any other name goes as SetElemType takes it.
    void SetDegenerateElemType(const cow_String& typeName);
    const bme_ElemCtrlParams& GetElemControlParams() const { return m_Params; }
    void SetElemControlParams(const bme_ElemCtrlParams& params) { m_Params = params; }
    // Further settings carried with the class (copied with it).
    const cow_List<cow_String>& GetStringSettings() const { return m_Strings; }
    void SetStringSettings(const cow_List<cow_String>& s) { m_Strings = s; }

    const shp_Topology* GetShape() const { return m_Shape; }
    const shp_Topology* GetTopology() const { return m_Shape; }
    void SetShape(const shp_Topology* shape) { m_Shape = shape; }
    bool IsGasket() const;

    // Sets the node count of every row, keeping the leading entries (new entries are -1).
    void ResetConnectArraySz(unsigned nodesPerElem);
    // Reverses the orientation of element i of the class (its shape's node permutation; a
    // class without a shape reverses the row).
    void InvertElementConnectivity(unsigned i);
    void InvertElementsConnectivities();
    // Appends elements (rows of NumNodesPerElem nodes; labels one per element or none).
    void AppendElements(const int* rows, unsigned count, const int* labels = nullptr);
    // Keeps only the elements whose flag is 0 (flags one per element); returns how many went.
    unsigned RemoveFlagged(const std::vector<char>& flags);
    // Moves the elements into new classes: `selected` gets the listed elements (indices within
    // the class, ascending order kept), `unselected` the others, `all` receives the new classes
    // in order (selected first; an empty part gets no class and its pointer is null). The class
    // is left without elements. Bad indices throw nex_AssertException before anything moves.
    void Split(const cow_List<int>& indices, bme_ElementClass*& selected, bme_ElementClass*& unselected,
               cow_List<bme_ElementClass*>& all);

    std::size_t MemoryBytes() const;
    const cls_Uid& Uid() const { return m_Uid; }
    static constexpr std::uint32_t TypeId() { return 0x00250004u; }
    static constexpr std::uint32_t ClassVersion() { return 1u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    void DBWrite(const cls_WriteVisitor& visitor) const;

private:
    bme_ElementClass* Extract(const std::vector<unsigned>& which) const;
    unsigned m_First = 0;
    unsigned m_Count = 0;
    unsigned m_NodesPerElem = 0;
    std::vector<int> m_Conn;
    std::vector<int> m_Labels;
    cow_String m_TypeName;
    bme_ElemCtrlParams m_Params;
    cow_List<cow_String> m_Strings;
    const shp_Topology* m_Shape = nullptr;
    cls_Uid m_Uid;
};
