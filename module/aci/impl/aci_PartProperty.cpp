/*
 * Builds, saves and restores a part-wide property, adding its kind and creating feature to the
 * base feature's data.
 */
#include "aci/impl/aci_PartProperty.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_PartProperty, aci_Feature, aci_Feature::Subtypes())

aci_PartProperty::aci_PartProperty() = default;

// The same id goes to the base as first feature id and is kept here as the creating one.
aci_PartProperty::aci_PartProperty(ENTITY* owner, int firstFeatureId, int partPropertyKind)
    : aci_Feature(owner, firstFeatureId), m_kind(partPropertyKind), m_creatingFeatureId(firstFeatureId) {}

// Record part: reserved, part-property kind, creating feature id.
void aci_PartProperty::SavePart() const {
    write_id_level(TypeId(), 4);
    aci_Feature::SavePart();
    write_int(m_reserved);
    write_int(m_kind);
    write_int(m_creatingFeatureId);
}

// The three reads must follow the order of SavePart.
void aci_PartProperty::RestorePart() {
    aci_Feature::RestorePart();
    m_reserved = read_int();
    m_kind = read_int();
    m_creatingFeatureId = read_int();
}
