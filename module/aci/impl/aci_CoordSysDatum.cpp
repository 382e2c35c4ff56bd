/*
 * Stores a coordinate system as an origin and two perpendicular unit axes, and hands it out as a
 * full frame. The constructor makes the axes perpendicular and GetFrame builds on that when it
 * derives the third axis.
 */
#include "aci/impl/aci_CoordSysDatum.h"

#include <cstring>

#include "cax/impl/cax_Vector.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_CoordSysDatum, aci_DatumFeature, aci_DatumFeature::Subtypes())

aci_CoordSysDatum::aci_CoordSysDatum() = default;

aci_CoordSysDatum::aci_CoordSysDatum(ENTITY* owner, int type, int id, double ox, double oy, double oz, double ax,
                                     double ay, double az, double bx, double by, double bz)
    : aci_DatumFeature(owner, id), m_csysType(type), m_origin(ox, oy, oz), m_first(normalise(SPAvector(ax, ay, az))) {
    const SPAvector b(bx, by, bz);
    // Takes away the part of b that runs along the first axis. With first (0, 0, 1) and b (3, 0,
    // 4) the dot product is 4, leaving (3, 0, 0), which becomes (1, 0, 0).
    m_second = normalise(b - (b % m_first) * m_first);
}

void aci_CoordSysDatum::GetFrame(cax_Point* origin, cax_Vector* first, cax_Vector* second, cax_Vector* third,
                                 int* type) const {
    const cax_Vector a{m_first.x(), m_first.y(), m_first.z()};
    const cax_Vector b{m_second.x(), m_second.y(), m_second.z()};
    if (origin) *origin = cax_Point{m_origin.x(), m_origin.y(), m_origin.z()};
    if (first) *first = a;
    if (second) *second = b;
    // A unit vector without normalising, since a and b are perpendicular unit vectors.
    if (third) *third = cax_Vector_GetCrossProduct(a, b);
    if (type) *type = m_csysType;
}

// Record part: reserved int, type, origin, first axis, second axis.
void aci_CoordSysDatum::SavePart() const {
    write_id_level(TypeId(), 5);
    aci_DatumFeature::SavePart();
    write_int(m_reserved);
    write_int(m_csysType);
    write_position(m_origin);
    write_vector(m_first);
    write_vector(m_second);
}

// Must read in the order SavePart writes.
void aci_CoordSysDatum::RestorePart() {
    aci_DatumFeature::RestorePart();
    m_reserved = read_int();
    m_csysType = read_int();
    m_origin = read_position();
    m_first = read_unit_vector();
    m_second = read_unit_vector();
}
