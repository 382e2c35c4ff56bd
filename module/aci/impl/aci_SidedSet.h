#pragma once
// aci_SidedSet: a set with a side, given at creation and carried unchanged; the on-coedge flag
// tells whether the set was put on a coedge.

#include "aci/impl/aci_Set.h"

class aci_SidedSet : public aci_Set {
    ACI_ATTRIB_FUNCTIONS(aci_SidedSet, aci_Set, 5, "aci_SidedSet")
public:
    aci_SidedSet();
    // The on-coedge flag is true when the owner is a coedge.
    aci_SidedSet(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int side);

    int Side() const { return m_side; }
    bool OnCoedge() const { return m_onCoedge; }

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;

private:
    void ClearOnCoedge();

    int m_reserved = 0;
    int m_side = 0;
    bool m_onCoedge = false;
};
ENTITY_IS_FUNCTION(aci_SidedSet)
