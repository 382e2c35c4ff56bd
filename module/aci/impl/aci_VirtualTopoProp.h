#pragma once
// aci_VirtualTopoProp: the mark of an entity that takes part in virtual topology (saved as
// "VirtualTopoAttrib"). Its feature-id list names the virtual-topology features owning the
// mark; its kind is 1 for a soft entity (an edge or vertex hidden inside a virtual entity),
// 2 for a child entity (a piece of a virtual entity), 0 for a mark switched off.
//
// Marks sit on edges and vertices; wherever an entity is a coedge, its edge carries the mark.

#include "aci/impl/aci_Property.h"

class aci_VirtualTopoProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(aci_VirtualTopoProp, aci_Property, 6, "VirtualTopoAttrib")
public:
    enum { KindDisabled = 0, KindSoft = 1, KindChild = 2 };

    aci_VirtualTopoProp();
    // kind: pointer to the virtual-topology kind (null: 0).
    aci_VirtualTopoProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                        unsigned dominanceLevel, const int* kind);

    // The entity that carries marks for the given one: a coedge's edge, else the entity.
    static ENTITY* Carrier(ENTITY* entity);
    // The carrier's mark (the first of the class on it), or null.
    static aci_VirtualTopoProp* Find(ENTITY* entity);

    // Creation for the builders: a mark without owner with ids[0] as first feature id, handed
    // to AttachTo with the entity's carrier and the whole id list, in a modifying bracket.
    // True when the mark was attached; false when it was lost, the bracket failed or no id
    // was given.
    static bool FirstCreation(ENTITY* entity, const cax_IntArray* ids, int splitRule, int mergeRule, int propertyKind,
                              int dominanceLevel, int kind);

    int GetVirtTopoKind() const { return m_kind; }
    void SetVirtTopoKind(int kind);   // backed up
    int MarkReserved() const { return m_reserved; }

    // Backs up and gives the address of the kind.
    void* GetData() override;
    // The owner merges into another entity: when the owner goes, the mark moves there unless
    // the other entity already has one (then it is lost).
    void merge_owner(ENTITY* other, logical deleteOwner) override;
    // Every mark on the target is lost; a new mark with this one's ids, rules and kind is made
    // there and returned.
    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    int m_reserved = 0;
    int m_kind = 0;
};
ENTITY_IS_FUNCTION(aci_VirtualTopoProp)
