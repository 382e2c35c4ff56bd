/*
 * Builds a datum point, hands it out as a cax_Point, and saves and restores it behind the fields
 * of its aci_DatumFeature base.
 */
#include "aci/impl/aci_PointDatum.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_PointDatum, aci_DatumFeature, aci_DatumFeature::Subtypes())

aci_PointDatum::aci_PointDatum() = default;

aci_PointDatum::aci_PointDatum(ENTITY* owner, int id, double x, double y, double z)
    : aci_DatumFeature(owner, id), m_point(x, y, z) {}

cax_Point aci_PointDatum::GetPoint() const { return cax_Point{m_point.x(), m_point.y(), m_point.z()}; }

// Record part: reserved int, point.
void aci_PointDatum::SavePart() const {
    write_id_level(TypeId(), 5);
    aci_DatumFeature::SavePart();
    write_int(m_reserved);
    write_position(m_point);
}

// The reads mirror SavePart field by field; changing one order without the other would misread
// stored records.
void aci_PointDatum::RestorePart() {
    aci_DatumFeature::RestorePart();
    m_reserved = read_int();
    m_point = read_position();
}
