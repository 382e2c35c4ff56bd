#pragma once
// The reinforcements of a mesh: owned gme_Reinforcement entries (an entry may be null).
// Persistent (835:3, version 800) with the entries as one list record.
#include <cstdint>
#include <vector>

#include "app/bme/bme_ReinforcementData.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gme_Reinforcement;
class omi_BlkBitVect;

class gme_ReinforcementData : public bme_ReinforcementData, public mem_AllocationOperators {
public:
    explicit gme_ReinforcementData(unsigned capacity = 0);
    // Copies both ids and a copy of every entry.
    gme_ReinforcementData(const gme_ReinforcementData& other);
    explicit gme_ReinforcementData(const cls_ReadVisitor& visitor);
    gme_ReinforcementData& operator=(const gme_ReinforcementData&) = delete;
    ~gme_ReinforcementData() override;

    // Names of the reinforcement elements among `elems`: element index to the name of its
    // record's id, skins into the first map and stringers into the second, as the session's
    // primary object lists them (maps untouched without a primary object). `flag` is passed on
    // to the primary object's look-up.
    virtual void GetReinforcementNames(const cow_List<int>& elems, unsigned flag,
                                       cow_Map<int, cow_String>& firstKindNames,
                                       cow_Map<int, cow_String>& secondKindNames) const;
    using bme_ReinforcementData::GetReinforcementNames;
    // Sets the bit of every element index of every record.
    virtual void MarkReinforcementElements(omi_BlkBitVect& elems) const;
    // The element indices of every record whose id the primary object lists under `name`, in
    // record order; empty for an unlisted name.
    virtual cow_List<int> GetElementIdsFromName(unsigned flag, cow_String name) const;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    // Appends an entry (ownership passes to the data; null allowed).
    void AppendReinforcement(gme_Reinforcement* r);
    unsigned GetNumReinforcements() const { return static_cast<unsigned>(m_Items.size()); }
    // Entry at an index (nex_AssertException out of range).
    const gme_Reinforcement* GetReinforcement(unsigned index) const;
    gme_Reinforcement* GetReinforcementNonConst(unsigned index);
    // Appends to `out`, in list order, every record with the id (still owned by the list).
    void FindReinforcements(unsigned id, omu_Varray<void*>& out) const;
    // Takes entry i out of the list when i is below the number of records (the caller then
    // owns it); does nothing otherwise.
    void DeleteReinforcement(unsigned i);
    // Whether some record holds the element index.
    bool ContainsElement(unsigned element) const;
    // Deletes every entry.
    void ClearAll();
    // Renumbers the elements of every entry (last to first); an entry left without elements is
    // removed and deleted.
    void RemoveAndRewireElemIds(const cow_List<int>& oldToNew);
    // The largest element index any entry refers to + 1 (0 for none).
    unsigned ElementBound() const;

    const cls_Uid& Uid() const { return m_Uid; }
    const cls_Uid& ListUid() const { return m_ListUid; }
    static constexpr std::uint32_t TypeId() { return 0x03430003u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    // The id under which the primary object lists the name (skins first), -1 when it is not
    // listed or there is no primary object.
    int GetReinforcementIdFromName(unsigned flag, cow_String name) const;
    std::vector<gme_Reinforcement*> m_Items;
    cls_Uid m_Uid;
    cls_Uid m_ListUid;
};
