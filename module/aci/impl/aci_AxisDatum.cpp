/*
 * Builds a datum axis from plain numbers, hands it out as cax_ values and stores it as a kernel
 * record. SavePart and RestorePart must stay in step.
 */
#include "aci/impl/aci_AxisDatum.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_AxisDatum, aci_DatumFeature, aci_DatumFeature::Subtypes())

aci_AxisDatum::aci_AxisDatum() = default;

// Only the direction's orientation survives: (0, 0, 5) is stored as (0, 0, 1).
aci_AxisDatum::aci_AxisDatum(ENTITY* owner, int id, double px, double py, double pz, double dx, double dy,
                             double dz)
    : aci_DatumFeature(owner, id), m_point(px, py, pz), m_direction(normalise(SPAvector(dx, dy, dz))) {}

void aci_AxisDatum::GetAxis(cax_Point* point, cax_Vector* direction) const {
    if (point) *point = cax_Point{m_point.x(), m_point.y(), m_point.z()};
    if (direction) *direction = cax_Vector{m_direction.x(), m_direction.y(), m_direction.z()};
}

// Record part: reserved int, point, direction (written as a plain vector, read back normalised).
void aci_AxisDatum::SavePart() const {
    // The level must equal the 5 given to ACI_ATTRIB_FUNCTIONS in the class.
    write_id_level(TypeId(), 5);
    aci_DatumFeature::SavePart();
    write_int(m_reserved);
    write_position(m_point);
    write_vector(m_direction);
}

// Reads follow the write order exactly; swapping two would misread the later fields.
void aci_AxisDatum::RestorePart() {
    aci_DatumFeature::RestorePart();
    m_reserved = read_int();
    m_point = read_position();
    m_direction = read_unit_vector();
}
