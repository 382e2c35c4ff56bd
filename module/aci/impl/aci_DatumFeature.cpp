/*
 * Gives datum attributes their shared id, handed to the feature base, and one stored int, saved
 * after the base's own data.
 */
#include "aci/impl/aci_DatumFeature.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_DatumFeature, aci_Feature, aci_Feature::Subtypes())

aci_DatumFeature::aci_DatumFeature() = default;

aci_DatumFeature::aci_DatumFeature(ENTITY* owner, int id) : aci_Feature(owner, id) {}

// Record part: the reserved int.
void aci_DatumFeature::SavePart() const {
    write_id_level(TypeId(), 4);
    aci_Feature::SavePart();
    write_int(m_reserved);
}

// The base reads first, as SavePart writes its part first.
void aci_DatumFeature::RestorePart() {
    aci_Feature::RestorePart();
    m_reserved = read_int();
}
