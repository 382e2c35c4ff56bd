#pragma once
// acm_SweepRevRegionProp: a face or 3-D cell to be swept or revolved along a path coedge
// (referred to, not owned), with the edge-aligned flag.

#include "aci/impl/aci_Property.h"

class acm_SweepRevRegionProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(acm_SweepRevRegionProp, aci_Property, 6, "SweepRevRegionAttrib")
public:
    acm_SweepRevRegionProp();
    acm_SweepRevRegionProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                           unsigned dominanceLevel, ENTITY* pathCoedge, bool edgeAligned);

    int Version() const { return m_version; }
    ENTITY* PathCoedge() const { return m_path; }
    bool EdgeAligned() const { return m_edgeAligned; }

    static acm_SweepRevRegionProp* Find(const ENTITY* entity);

    bool ClassFlag() const override { return false; }
    void fix_copy(const entity_copy_map& map) override;

private:
    int m_version = 0;
    ENTITY* m_path = nullptr;
    bool m_edgeAligned = false;
};
ENTITY_IS_FUNCTION(acm_SweepRevRegionProp)
