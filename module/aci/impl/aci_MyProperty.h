#pragma once
// aci_MyProperty: the kernel side of a user-defined property of a region feature: a property
// carrying two ints, given at creation and carried unchanged.

#include "aci/impl/aci_Property.h"

class aci_MyProperty : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(aci_MyProperty, aci_Property, 6, "aci_MyProperty")
public:
    aci_MyProperty();
    // values: pointer to the two values (null: 0, 0).
    aci_MyProperty(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                   unsigned dominanceLevel, const int* values);

    // Creation: a property without owner with ids[0] as first feature id, handed to AttachTo
    // with the entity and the whole id list, in a modifying bracket. True when attached; false
    // when it was lost, the bracket failed or no id was given.
    static bool FirstCreation(ENTITY* entity, const cax_IntArray* ids, int splitRule, int mergeRule, int propertyKind,
                              int dominanceLevel, int first, int second);

    int FirstValue() const { return m_values[0]; }
    int SecondValue() const { return m_values[1]; }
    int PropertyReserved() const { return m_reserved; }

    // Backs up and gives the address of the first value (the second follows it).
    void* GetData() override;
    // Runs the creation on the target with this property's ids, rules and values; the same set
    // found on the target afterwards, or null.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    // Keep, after a backup of this property and of the same set on the absorbing entity.
    void CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) override;
    // Keep both, after a backup.
    void CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData, bool& keepOwn,
                     bool& keepCopy) override;

private:
    int m_reserved = 0;
    int m_values[2] = {0, 0};
};
ENTITY_IS_FUNCTION(aci_MyProperty)
