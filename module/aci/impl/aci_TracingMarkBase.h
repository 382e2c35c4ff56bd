#pragma once
// aci_TracingMarkBase<Mark>: what the two tracing marks share. A tracing mark is put by one
// kernel operation on the entities it watches and carries a key and a caller-owned trace list;
// the marks keep the list up to date on every copy, split and loss of their owners, so that after
// the operation the caller reads from the list what exists. Key and list are not written into
// kernel data.
//
// Mark is the concrete class (aci_TracingMark, aci_TracingMark1). It names what its list holds
// through `static void* TraceItem(Mark* mark)` (the owner, or the mark itself) and adds the first
// item from its own constructors (AddToTraceList). This class adds no level to the attribute
// chain: the stored type name, level and record part stay those of Mark.

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_DynArray.h"

template <class Mark>
class aci_TracingMarkBase : public AttribWPJ {
public:
    static Mark* Create(ENTITY* owner, aci_DynArray<void*>* traceList, int key);
    // Inside one modifying bracket: the first mark of the class on the entity is lost when its
    // key equals the given one (true); otherwise nothing (false).
    static bool RemoveMark(ENTITY* entity, int key);

    int Key() const { return m_key; }
    aci_DynArray<void*>* TraceList() const { return m_list; }
    void SetTraceList(aci_DynArray<void*>* traceList);   // backup

    // Equal when the same mark or equal keys.
    bool operator==(const Mark& other) const { return this == &other || m_key == other.Key(); }
    bool operator!=(const Mark& other) const { return !(*this == other); }

    ENTITY* copy_data() const override;
    void lose() override;
    // The new piece gets a mark with the same list and key; this mark is not backed up.
    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override {}
    AttribWPJ* CopyOnto(ENTITY* target) override;

protected:
    aci_TracingMarkBase() = default;
    aci_TracingMarkBase(ENTITY* owner, aci_DynArray<void*>* traceList, int key)
        : AttribWPJ(owner), m_key(key), m_list(traceList) {}

    // Appends a null-checked item without looking for it first (a new mark's first item).
    void AddToTraceList(void* item) const {
        if (m_list && item) m_list->Append(item);
    }

private:
    void Track(void* item) const;     // appends the item when it is not in the list yet
    void Untrack(void* item) const;   // removes its first occurrence

    int m_key = 0;
    aci_DynArray<void*>* m_list = nullptr;
};
