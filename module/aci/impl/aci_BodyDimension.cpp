/*
 * Carries one int through copying, saving and restoring, on top of what AttribWPJ handles for its
 * own part of the record.
 */
#include "aci/impl/aci_BodyDimension.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_BodyDimension, AttribWPJ, AttribWPJ::Subtypes())

aci_BodyDimension::aci_BodyDimension() = default;

aci_BodyDimension::aci_BodyDimension(ENTITY* owner, int dimension) : AttribWPJ(owner), m_dimension(dimension) {}

AttribWPJ* aci_BodyDimension::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    aci_BodyDimension* c = DuplicateUnowned<aci_BodyDimension>();
    c->move(target);
    return c;
}

// Record part: the dimension.
void aci_BodyDimension::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(m_dimension);
}

void aci_BodyDimension::RestorePart() {
    // The base part comes first, as SavePart writes it before the dimension; the reading order
    // must match.
    AttribWPJ::RestorePart();
    m_dimension = read_int();
}
