#pragma once
// acm_MapRegionProp: a face to be meshed by mapping, with its corner vertices (referred to, not
// owned; the control owns its array of them).

#include <vector>

#include "aci/impl/aci_Property.h"

class acm_MapRegionProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(acm_MapRegionProp, aci_Property, 6, "MapRegionAttrib")
public:
    acm_MapRegionProp();
    // A count of 0 or less gives no corners.
    acm_MapRegionProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                      unsigned dominanceLevel, ENTITY* const* corners, int count);

    int Version() const { return m_version; }
    int CornerCount() const { return static_cast<int>(m_corners.size()); }
    ENTITY* Corner(int i) const { return m_corners[static_cast<std::size_t>(i)]; }

    static acm_MapRegionProp* Find(const ENTITY* entity);

    bool ClassFlag() const override { return false; }
    // Restored and copied controls redirect their corners through the map.
    void fix_copy(const entity_copy_map& map) override;

private:
    int m_version = 0;
    std::vector<ENTITY*> m_corners;
};
ENTITY_IS_FUNCTION(acm_MapRegionProp)
