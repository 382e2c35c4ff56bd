/*
 * Keeps the list of corner entities of a mapped face as part of a property attribute, and carries
 * it through lookup, copying, saving and restoring. SavePart and RestorePart must handle the same
 * fields in the same order, after the base class part.
 */
#include "acm/impl/acm_MapRegionProp.h"

#include <cstring>

#include "kernel/io/io_errors.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(acm_MapRegionProp, aci_Property, aci_Property::Subtypes())

acm_MapRegionProp::acm_MapRegionProp() = default;

acm_MapRegionProp::acm_MapRegionProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule,
                                     int propertyKind, unsigned dominanceLevel, ENTITY* const* corners, int count)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel) {
    // The pointers are copied into the vector, so the caller's array may go away afterwards.
    if (corners && count > 0) m_corners.assign(corners, corners + count);
}

acm_MapRegionProp* acm_MapRegionProp::Find(const ENTITY* entity) {
    return static_cast<acm_MapRegionProp*>(find_leaf_attrib(entity, TypeNumber()));
}

void acm_MapRegionProp::fix_copy(const entity_copy_map& map) {
    aci_Property::fix_copy(map);
    for (ENTITY*& c : m_corners) c = map.find(c);
}

// Record part: version 0, corner count, corners.
void acm_MapRegionProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(0);
    write_int(CornerCount());
    for (const ENTITY* c : m_corners) write_ptr(c);
}

void acm_MapRegionProp::RestorePart() {
    aci_Property::RestorePart();
    m_version = read_int();
    const int n = read_int();
    // Zero is a valid count and leaves the list empty; only a negative one is rejected.
    if (n < 0) kernel_io_error(kernel_io_err::BAD_VALUE, "negative corner count");
    m_corners.clear();
    for (int i = 0; i < n; ++i) m_corners.push_back(read_ptr());
}
