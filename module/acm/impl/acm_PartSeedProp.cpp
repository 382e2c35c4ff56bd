/*
 * Stores a part's global seed values on a holder entity, finds them again, copies them and saves
 * them. SavePart and RestorePart must keep the same field order, with the status between the size
 * and the sag.
 */
#include "acm/impl/acm_PartSeedProp.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(acm_PartSeedProp, aci_PartProperty, aci_PartProperty::Subtypes())

acm_PartSeedProp::acm_PartSeedProp() = default;

acm_PartSeedProp::acm_PartSeedProp(ENTITY* owner, int featureId, double partSeedSize, double maxRelativeSag,
                                   double minElemSizeFactor, int seedStatus)
    : aci_PartProperty(owner, featureId, PART_PROPERTY_SEED),
      m_size(partSeedSize),
      m_sag(maxRelativeSag),
      m_factor(minElemSizeFactor),
      m_status(seedStatus) {}

acm_PartSeedProp* acm_PartSeedProp::Find(const ENTITY* holder) {
    return static_cast<acm_PartSeedProp*>(find_leaf_attrib(holder, TypeNumber()));
}

AttribWPJ* acm_PartSeedProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    // The duplicate starts without an owner, and move() then attaches it to the target.
    acm_PartSeedProp* c = DuplicateUnowned<acm_PartSeedProp>();
    c->move(target);
    return c;
}

// Record part: version 1, size, status, sag, factor.
void acm_PartSeedProp::SavePart() const {
    write_id_level(TypeId(), 5);
    aci_PartProperty::SavePart();
    // The layout written is the current one, so its number goes out even if m_version was restored
    // as 0.
    write_int(kCurrentVersion);
    write_real(m_size);
    write_int(m_status);
    write_real(m_sag);
    write_real(m_factor);
}

void acm_PartSeedProp::RestorePart() {
    aci_PartProperty::RestorePart();
    m_version = read_int();
    m_size = read_real();
    m_status = read_int();
    // A version 0 record ends after the status. Reading on would take data of whatever follows, so
    // sag and factor get -1.0, their "not set" value.
    if (m_version > 0) {
        m_sag = read_real();
        m_factor = read_real();
    } else {
        m_sag = -1.0;
        m_factor = -1.0;
    }
}
