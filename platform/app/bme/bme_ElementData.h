#pragma once
// The elements of a mesh record: element classes in order, elements numbered from 0 over the
// classes (class k's elements follow those of classes 0..k-1). Owns its classes. Shared between
// mesh copies through the record's counted holder (bme_Mesh::GetElementDataToModify).
#include <cstdint>
#include <map>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/cow/cow_List.h"

class bme_FEMElemList;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

// Replacement classes by class index (ReplaceElemClasses).
using bme_ClassReplacementMap = std::map<int, std::vector<bme_ElementClass*>>;

class bme_ElementData : public cow_IntrusiveCountedBase {
public:
    bme_ElementData() = default;
    // Takes over the classes (the array itself stays the caller's); null entries are refused.
    bme_ElementData(unsigned numClasses, bme_ElementClass** classes);
    bme_ElementData(const bme_ElementData& other);
    explicit bme_ElementData(const cls_ReadVisitor& visitor);
    bme_ElementData& operator=(const bme_ElementData&) = delete;
    ~bme_ElementData() override;
    virtual bme_ElementData* Clone() const;

    unsigned GetNumElems() const { return m_NumElems; }
    unsigned NumElements() const { return m_NumElems; }
    unsigned GetNumClasses() const { return static_cast<unsigned>(m_Classes.size()); }
    // Class by index (nex_AssertException out of range).
    const bme_ElementClass* GetClass(unsigned i) const;
    bme_ElementClass* GetClassToModify(unsigned i);
    // Index of a class of this data, -1 when it is not one.
    int GetClassIndex(const bme_ElementClass* cls) const;
    // The class of a global element index (nex_AssertException out of range).
    const bme_ElementClass* GetElemClass(unsigned element) const;
    // Class index and index within the class of a global element; false out of range.
    bool GetClassAndElemIndex(unsigned element, unsigned& classIndex, unsigned& indexInClass) const;
    // Connectivity row of a global element.
    const int* GetElemConnectivity(unsigned element) const;
    // Element label of a global element, and the global index of a label (-1 when absent).
    int GetElemLabel(unsigned element) const;
    int GetMeshElemIndexFromLabel(int label) const;
    // One above the largest element label (1 for no elements).
    int GetNextAvailableLabel() const;

    // Recomputes the first element index of every class and the element count; called after
    // any change of the classes.
    void Init();
    // Appends a class (taken over).
    void AppendClass(bme_ElementClass* cls);
    // Appends elements to class classIndex: nodes holds whole rows; labels one per element or
    // none (then the class must have none).
    void AddElements(unsigned classIndex, const cow_List<int>& nodes, const cow_List<int>& labels);
    // Removes the listed elements; later elements move down. Classes left empty stay.
    void RemoveElements(const bme_FEMElemList& elements);
    void RemoveElements(const std::vector<char>& flags);
    // Renumbers node references by an old-to-new map (numNodes entries); an element that refers
    // to a node outside the map or mapped below 0 is refused (nex_AssertException) before
    // anything changes.
    void UpdateConnectivity(const int* oldToNew, unsigned numNodes);
    // Replaces each listed class by its replacement classes (taken over), in place; the old
    // classes are deleted.
    void ReplaceElemClasses(const bme_ClassReplacementMap& map);
    void InvertElementsConnectivities();
    // Largest node index used + 1 (0 without elements).
    unsigned NodeBound() const;

    std::size_t MemoryBytes() const;
    const cls_Uid& Uid() const { return m_Uid; }
    static constexpr std::uint32_t TypeId() { return 0x00250003u; }
    static constexpr std::uint32_t ClassVersion() { return 1u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    void DBWrite(const cls_WriteVisitor& visitor) const;

private:
    void Clear();
    std::vector<bme_ElementClass*> m_Classes;
    std::vector<unsigned> m_Firsts;  // first element index per class, plus the total at the end
    unsigned m_NumElems = 0;
    cls_Uid m_Uid;
    cls_Uid m_ListUid;
};
