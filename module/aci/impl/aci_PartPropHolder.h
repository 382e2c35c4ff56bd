#pragma once
// aci_PartPropHolder: the attribute of a body on which the part properties hang. It stays only
// on its own body: a copy of the body gets no holder.

#include "aci/impl/aci_AttribWPJ.h"

class aci_PartPropHolder : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_PartPropHolder, AttribWPJ, 3, "aci_PartPropHolder")
public:
    explicit aci_PartPropHolder(ENTITY* owner = nullptr);

    // The body's holder (find_leaf_attrib), or null.
    static aci_PartPropHolder* Find(const ENTITY* body);

    // Equal only when the same attribute.
    bool operator==(const aci_PartPropHolder& other) const { return this == &other; }
    bool operator!=(const aci_PartPropHolder& other) const { return this != &other; }

    // Nothing at all (no backup, no copy).
    void copy_owner(ENTITY* copy) override {}
    AttribWPJ* CopyOnto(ENTITY* target) override;

private:
    int m_reserved = 0;
};
ENTITY_IS_FUNCTION(aci_PartPropHolder)
