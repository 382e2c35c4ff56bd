#pragma once
// aci_TracingMark: a mark that one kernel operation of the kernel layer puts on the entities it
// watches, with a caller-owned trace list. The list holds the marked entities: the marks add
// them on every split and copy and remove them when they are lost, so that after the operation
// the caller reads from the list what exists. Key and list are not written into kernel data.

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_DynArray.h"

class aci_TracingMark : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_TracingMark, AttribWPJ, 3, "TracingMark")
public:
    aci_TracingMark();   // no owner, null list, key 0
    aci_TracingMark(ENTITY* owner, aci_DynArray<void*>* traceList, int key);

    static aci_TracingMark* Create(ENTITY* owner, aci_DynArray<void*>* traceList, int key);
    // Inside one modifying bracket: the first mark of the class on the entity is lost when its
    // key equals the given one (true); otherwise nothing (false).
    static bool RemoveMark(ENTITY* entity, int key);

    int Key() const { return m_key; }
    aci_DynArray<void*>* TraceList() const { return m_list; }
    void SetTraceList(aci_DynArray<void*>* traceList);   // backup

    // Equal when the same mark or equal keys.
    bool operator==(const aci_TracingMark& other) const { return this == &other || m_key == other.m_key; }
    bool operator!=(const aci_TracingMark& other) const { return !(*this == other); }

    ENTITY* copy_data() const override;
    void lose() override;
    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override {}
    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    void Track(void* item) const;     // appends the item when it is not in the list yet
    void Untrack(void* item) const;   // removes its first occurrence

    int m_key = 0;
    aci_DynArray<void*>* m_list = nullptr;
};
ENTITY_IS_FUNCTION(aci_TracingMark)
