#pragma once
// aci_SeamCrackProp: the seam-crack property: marks an edge or face along which the mesh is opened into a seam (flag true: a crack).
// It shares the family shape of the mesh-control properties: a copied owner gets a copy (which
// replaces the copy's own), a split under SPLIT_COPY or SPLIT_CUSTOM leaves both pieces with it.

#include "aci/impl/aci_Property.h"
#include "cax/impl/cax_MeshControlRecords.h"

class aci_SeamCrackProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(aci_SeamCrackProp, aci_Property, 6, "SeamCrackAttrib")
public:
    aci_SeamCrackProp();   // version 0, flag true
    aci_SeamCrackProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
       unsigned dominanceLevel, const cax_SeamCrack& record);

    int Version() const { return m_version; }
    bool Flag() const { return m_record.m_seamCrack; }
    const cax_SeamCrack& Record() const { return m_record; }

    // The first property of this class on the entity, or null.
    static aci_SeamCrackProp* Find(const ENTITY* entity);

    // Removes the target's properties of this class, then puts a copy of this one there.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }
    // Backs the property up and gives its record for change in place.
    void* GetData() override;

private:
    int m_version = 0;
    cax_SeamCrack m_record;
};
ENTITY_IS_FUNCTION(aci_SeamCrackProp)
