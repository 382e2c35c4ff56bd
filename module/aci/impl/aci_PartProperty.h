#pragma once
// aci_PartProperty: a part-wide property (cax_PartPropKind), hung on the body's part-property
// holder (aci_PartPropHolder).

#include "aci/impl/aci_Feature.h"
#include "cax/impl/cax_Types.h"

class aci_PartProperty : public aci_Feature {
    ACI_ATTRIB_FUNCTIONS(aci_PartProperty, aci_Feature, 4, "aci_PartProperty")
public:
    aci_PartProperty();
    aci_PartProperty(ENTITY* owner, int firstFeatureId, int partPropertyKind);

    int PartPropertyKind() const { return m_kind; }
    int CreatingFeatureId() const { return m_creatingFeatureId; }

    // Does nothing and answers false.
    virtual bool AttachTo(ENTITY* target, const cax_IntArray* featureIds) { return false; }

private:
    int m_reserved = 0;
    int m_kind = 0;
    int m_creatingFeatureId = 0;
};
ENTITY_IS_FUNCTION(aci_PartProperty)
