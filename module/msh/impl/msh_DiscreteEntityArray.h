#pragma once
// msh_DiscreteEntityArray: the owning, growable table of the discrete entities of one kind of a
// mesh (the vertex, coedge, face and cell arrays derive from it; the merger uses the base as a
// plain list). It forwards renumbering, re-association and back-pointer updates to every entity,
// deletes the entities a renumbering empties, and answers on which component a node or element
// lies through reverse maps built on demand and emptied by every change.
//
// Persistent (800:5, version 800): the entities are stored as the list "dEntities" (attribute 1).

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_FeatureList;
class msh_DiscreteEntity;
class omu_VaryMatrixUint;

class msh_DiscreteEntityArray : public mem_AllocationOperators {
public:
    // A table of `capacity` null entries (no table for 0).
    explicit msh_DiscreteEntityArray(unsigned capacity);
    explicit msh_DiscreteEntityArray(const cls_ReadVisitor& visitor);
    msh_DiscreteEntityArray(const msh_DiscreteEntityArray&) = delete;
    msh_DiscreteEntityArray& operator=(const msh_DiscreteEntityArray&) = delete;

    // --- virtual operations, in their fixed order
    virtual ~msh_DiscreteEntityArray();
    // Rewire of every entity in order; false at the first failure (later ones untouched).
    virtual bool Rewire(const ftr_FeatureList* features, unsigned evalIndex);
    virtual void UpdateIdsFromPtrs();
    virtual bool UpdateBackPointers();
    virtual bool RewireNodeIds(const cow_List<int>& oldToNew);
    virtual void RewireElemIds(const cow_List<int>& oldToNew);
    // Renumbers both lists of every entity; an entity that lost any node or element is deleted.
    virtual void RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap);
    virtual void RemoveAndRewireNodeIds(const cow_List<int>& oldToNew);
    virtual void RemoveAndRewireElemIds(const cow_List<int>& oldToNew);
    // Component index -> position of the (last) entity on it, -1 elsewhere; caller frees it
    // with mem_Free. Null here and for an empty array.
    virtual int* GetMapGCIndexToDE() const;
    // Row k: the positions of the entities on component k. False here.
    virtual bool BuildLookupTable(omu_VaryMatrixUint& table) const;
    virtual void DebugPrint();
    // Entities that hold elements of their own (not sides of higher-dimensional elements).
    virtual unsigned NumDomainDEntities() const;
    virtual std::uint32_t DynTypeId() const;
    // A copy made through the stored form (every object and record id new) of the object's own
    // class (each subclass gives it typed as itself); the caller owns it.
    msh_DiscreteEntityArray* DeepCopy() const;
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x03200005u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    msh_DiscreteEntity* const* DEntities() const { return m_Table; }
    unsigned NumDEntities() const { return m_Count; }
    unsigned Capacity() const { return m_Capacity; }
    msh_DiscreteEntity* operator[](unsigned i) const { return DEntity(i); }
    msh_DiscreteEntity* DEntity(unsigned i) const { return i < m_Count ? m_Table[i] : nullptr; }

    // Takes the entity; grows to twice the count (40 from empty) when full.
    void Append(msh_DiscreteEntity* entity);
    // Grows the table to n entries; a size that does not grow it changes nothing.
    void Resize(unsigned n);
    void ClearReverseMaps();
    // Node (element) index -> component index of the entity listing it; built when empty.
    void GetReverseNodeMap(cow_Map<int, int>& map);
    void GetReverseElemMap(cow_Map<int, int>& map);
    // Every slot null and the count 0 (capacity kept); the entities deleted only with the flag.
    void ReleaseEntities(bool deleteEntities);
    // Deletes the entities without nodes and elements, keeping the order of the rest.
    void RemoveEmptyEntities();

    bool operator==(const msh_DiscreteEntityArray& other) const;
    bool operator!=(const msh_DiscreteEntityArray& other) const { return !(*this == other); }

    const cls_Uid& Uid() const { return m_Uid; }

protected:
    // Copies capacity and count; the subclass fills the table with copies of its entities.
    msh_DiscreteEntityArray(const msh_DiscreteEntityArray& other, bool);
    msh_DiscreteEntity** Table() { return m_Table; }
    // Fills the table with copies (copy constructor of E) of the other array's entities.
    template <class E>
    void CopyEntities(const msh_DiscreteEntityArray& other) {
        for (unsigned i = 0; i < other.m_Count; ++i) {
            const auto* e = static_cast<const E*>(other.m_Table[i]);
            m_Table[i] = e ? new E(*e) : nullptr;
            m_Count = i + 1;
        }
    }
    // Same count and pairwise equal entities (operator== of E).
    template <class E>
    bool SameEntities(const msh_DiscreteEntityArray& other) const {
        if (this == &other) return true;
        if (m_Count != other.m_Count) return false;
        for (unsigned i = 0; i < m_Count; ++i) {
            const auto* a = static_cast<const E*>(m_Table[i]);
            const auto* b = static_cast<const E*>(other.m_Table[i]);
            if (a != b && (!a || !b || *a != *b)) return false;
        }
        return true;
    }
    void SetCount(unsigned n) { m_Count = n; }
    // Deletes the entities whose flag is false, closing up the rest in order.
    void DropUnflagged(const char* keep);
    // The lookups of the subclasses over numComponents components of their kind (indices 1 ..
    // numComponents): the index map, and the table with the given per-row growth value.
    int* MapGCIndexToDE(int numComponents) const;
    bool FillLookupTable(omu_VaryMatrixUint& table, int numComponents, unsigned rowGrowth) const;
    // The base level of a subclass record, inside the subclass's DBWrite.
    void DBWriteBase(const cls_WriteVisitor& visitor) const;

private:
    void DBWriteData(const cls_WriteVisitor& visitor) const;

    msh_DiscreteEntity** m_Table = nullptr;
    unsigned m_Capacity = 0;
    unsigned m_Count = 0;
    cow_Map<int, int> m_NodeMap;
    cow_Map<int, int> m_ElemMap;
    cls_Uid m_Uid;
    cls_Uid m_ListUid;
};
