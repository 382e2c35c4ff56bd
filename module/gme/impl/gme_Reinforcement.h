#pragma once
// One embedded-element reinforcement of a mesh: its id ("rnfId") and the indices of the
// reinforcing elements, in order. Persistent (835:2, version 800).
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

class gme_Reinforcement : public mem_AllocationOperators {
public:
    gme_Reinforcement();
    gme_Reinforcement(unsigned id, unsigned count, const unsigned* elementIndices);
    // Copies id, indices and uid.
    gme_Reinforcement(const gme_Reinforcement& other);
    explicit gme_Reinforcement(const cls_ReadVisitor& visitor);
    // Nothing changes when the source compares equal (the uid stays); otherwise id, a copy of
    // the indices and the uid are taken from the source.
    gme_Reinforcement& operator=(const gme_Reinforcement& other);
    virtual ~gme_Reinforcement();
    // A new copy made with the copy constructor.
    virtual gme_Reinforcement* Clone() const;
    // The same as Clone (the name older callers use).
    virtual gme_Reinforcement* Copy() const { return Clone(); }
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    // Equal ids and equal element-index sequences (the uid is not compared).
    bool operator==(const gme_Reinforcement& other) const;
    bool operator!=(const gme_Reinforcement& other) const { return !(*this == other); }

    // Sets the id and takes the index array (from mem_Malloc; released with mem_Free); count 0
    // leaves no indices (the array, if any, is released).
    void Set(unsigned rnfId, unsigned count, unsigned* indices);
    // The same as Set (the name older callers use).
    void SetElementIndices(int rnfId, unsigned count, unsigned* indices) {
        Set(static_cast<unsigned>(rnfId), count, indices);
    }
    // Every index e becomes oldToNew[e]; entries mapped below 0 are dropped, the order kept. An
    // index the map does not cover raises the map's out-of-range failure before any change.
    void RewireElemIds(const cow_List<int>& oldToNew);
    unsigned GetRnfId() const { return m_RnfId; }
    unsigned GetNumElements() const { return m_Count; }
    const unsigned* GetElementIndices() const { return m_Indices; }
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 0x03430002u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Assign(unsigned count, const unsigned* indices);
    unsigned m_Count = 0;
    unsigned* m_Indices = nullptr;
    unsigned m_RnfId = 0;
    cls_Uid m_Uid;
    cls_Uid m_ListUid;
};
