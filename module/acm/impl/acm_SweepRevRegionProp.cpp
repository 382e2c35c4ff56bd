/*
 * Ties a path coedge and a flag to an entity on top of the base property, and carries both through
 * copying, saving and restoring. Each of these steps runs the base class part first, so base data
 * stands ahead of this class's data in a record. SavePart and RestorePart must keep the same field
 * order, as fields are read back by position.
 */
#include "acm/impl/acm_SweepRevRegionProp.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(acm_SweepRevRegionProp, aci_Property, aci_Property::Subtypes())

acm_SweepRevRegionProp::acm_SweepRevRegionProp() = default;

acm_SweepRevRegionProp::acm_SweepRevRegionProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule,
                                               int propertyKind, unsigned dominanceLevel, ENTITY* pathCoedge,
                                               bool edgeAligned)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel),
      m_path(pathCoedge),
      m_edgeAligned(edgeAligned) {}

acm_SweepRevRegionProp* acm_SweepRevRegionProp::Find(const ENTITY* entity) {
    return static_cast<acm_SweepRevRegionProp*>(find_leaf_attrib(entity, TypeNumber()));
}

void acm_SweepRevRegionProp::fix_copy(const entity_copy_map& map) {
    aci_Property::fix_copy(map);
    // After a copy the pointer still names the source's coedge; the map exchanges it for the
    // matching copy.
    m_path = map.find(m_path);
}

// Record part: version 0, edge-aligned flag, path coedge.
void acm_SweepRevRegionProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(0);
    write_int(m_edgeAligned ? 1 : 0);
    write_ptr(m_path);
}

void acm_SweepRevRegionProp::RestorePart() {
    aci_Property::RestorePart();
    m_version = read_int();
    m_edgeAligned = read_int() != 0;
    m_path = read_ptr();
}
