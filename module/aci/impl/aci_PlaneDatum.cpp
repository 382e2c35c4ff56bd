/*
 * Builds a datum plane from raw coordinates, hands it out as cax values, and saves and restores it
 * behind the fields of its aci_DatumFeature base.
 */
#include "aci/impl/aci_PlaneDatum.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_PlaneDatum, aci_DatumFeature, aci_DatumFeature::Subtypes())

aci_PlaneDatum::aci_PlaneDatum() = default;

aci_PlaneDatum::aci_PlaneDatum(ENTITY* owner, int id, double px, double py, double pz, double nx, double ny,
                             double nz)
    : aci_DatumFeature(owner, id), m_point(px, py, pz), m_normal(normalise(SPAvector(nx, ny, nz))) {}

void aci_PlaneDatum::GetPlane(cax_Point* point, cax_Vector* normal) const {
    // Either output may be null when the caller wants only the other one.
    if (point) *point = cax_Point{m_point.x(), m_point.y(), m_point.z()};
    if (normal) *normal = cax_Vector{m_normal.x(), m_normal.y(), m_normal.z()};
}

// Record part: reserved int, point, normal (written as a plain vector, read back normalised).
void aci_PlaneDatum::SavePart() const {
    write_id_level(TypeId(), 5);
    aci_DatumFeature::SavePart();
    write_int(m_reserved);
    write_position(m_point);
    write_vector(m_normal);
}

// Reads must follow the write order of SavePart exactly, base part first, because the fields are
// read back by position.
void aci_PlaneDatum::RestorePart() {
    aci_DatumFeature::RestorePart();
    m_reserved = read_int();
    m_point = read_position();
    m_normal = read_unit_vector();
}
