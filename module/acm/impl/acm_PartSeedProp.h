#pragma once
// acm_PartSeedProp: the global seed of a part (size, maximum relative sag, minimum element size
// factor, status), hung on the body's part-property holder.

#include "aci/impl/aci_PartProperty.h"
#include "cax/impl/cax_Enums.h"

class acm_PartSeedProp : public aci_PartProperty {
    ACI_ATTRIB_FUNCTIONS(acm_PartSeedProp, aci_PartProperty, 5, "ElemAttrib")
public:
    static constexpr int kCurrentVersion = 1;

    acm_PartSeedProp();
    acm_PartSeedProp(ENTITY* owner, int featureId, double partSeedSize, double maxRelativeSag,
                     double minElemSizeFactor, int seedStatus);

    int Version() const { return m_version; }
    double PartSeedSize() const { return m_size; }
    double MaxRelativeSag() const { return m_sag; }
    double MinElemSizeFactor() const { return m_factor; }
    int SeedStatus() const { return m_status; }

    // The first part seed under the holder, or null.
    static acm_PartSeedProp* Find(const ENTITY* holder);

    // A copy of every field moved onto the target.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }

private:
    int m_version = kCurrentVersion;
    double m_size = 1.0;
    // -1.0: not set, as in the cax_SeedControls these values are copied into.
    double m_sag = -1.0;
    double m_factor = -1.0;
    int m_status = SDSTATUS_UNKNOWN;
};
ENTITY_IS_FUNCTION(acm_PartSeedProp)
