#pragma once
// aci_BackPointer: the way back from a kernel entity to the interface objects of the part's
// geometric model: the current interface object that stands for the entity and the original one
// of the entity it descends from. The objects are held as untyped pointers: referred to, never
// owned, called or released. Back pointers live only in memory (never written into kernel data);
// the geometric model sets them again when it builds its interface objects.

#include "aci/impl/aci_AttribWPJ.h"

class aci_BackPointer : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_BackPointer, AttribWPJ, 3, "BackPointerAttrib")
public:
    aci_BackPointer();   // no owner, null pointers, flag false
    aci_BackPointer(ENTITY* owner, void* current, bool changed, void* original);

    // The entity's back pointer (the first), or null.
    static aci_BackPointer* Find(const ENTITY* entity);
    // Sets both pointers of the entity's back pointer (backed up), or makes one (flag false).
    static aci_BackPointer* SetOnEntity(ENTITY* entity, void* current, void* original);
    // The current (original: the original) interface object; null for a null entity or one
    // without a back pointer.
    static void* GetGC(const ENTITY* entity, bool original);
    // The current interface objects of the entity and of the connected entities of the same
    // kind that descend from the same original one (the entity's own first). The array comes
    // from mem_OperatorNewThrowBuiltin and is released by the caller with mem_Free. Errors are
    // recorded as the current error text and give count 0.
    static void GetSplitGCs(ENTITY* entity, int* count, void*** array);

    void* Current() const { return m_current; }
    void* Original() const { return m_original; }
    bool Changed() const { return m_changed; }
    void SetCurrent(void* current);   // backup
    void ClearChanged();              // backup

    // Equal only when the same attribute.
    bool operator==(const aci_BackPointer& other) const { return this == &other; }
    bool operator!=(const aci_BackPointer& other) const { return this != &other; }

    logical savable() const override { return FALSE; }
    // Onto a tolerant replacement of a vertex, coedge or edge the current object is dropped.
    void move(ENTITY* target) override;
    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    void* m_current = nullptr;
    void* m_original = nullptr;
    bool m_changed = false;
};
ENTITY_IS_FUNCTION(aci_BackPointer)
