#pragma once
// acm_VirtualChildBPA: on a real kernel entity absorbed into a virtual component, the pointer back
// to that component (an interface object of the geometric model, referred to, not owned). It is
// saved without the pointer and restored empty.

#include "aci/impl/aci_AttribWPJ.h"

class acm_VirtualChildBPA : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(acm_VirtualChildBPA, AttribWPJ, 3, "acm_VirtualChildBPA")
public:
    acm_VirtualChildBPA();
    acm_VirtualChildBPA(ENTITY* owner, void* virtualChild);

    void* VirtualChild() const { return m_child; }
    void SetVirtualChild(void* child);   // backup

    static acm_VirtualChildBPA* Find(const ENTITY* entity);
    // The entity's pointer (null for a null entity or one without the attribute).
    static void* GetBP(const ENTITY* entity);
    // Repoints the entity's attribute, or makes one.
    static void Change(ENTITY* entity, void* virtualChild);

    void split_owner(ENTITY* newPiece) override { backup(); }
    void merge_owner(ENTITY* other, logical deleteOwner) override { backup(); }
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }

private:
    void* m_child = nullptr;
};
ENTITY_IS_FUNCTION(acm_VirtualChildBPA)
