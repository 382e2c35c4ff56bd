/*
 * Finds, copies, saves and restores the attribute on a body that part properties hang on.
 */
#include "aci/impl/aci_PartPropHolder.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_PartPropHolder, AttribWPJ, AttribWPJ::Subtypes())

aci_PartPropHolder::aci_PartPropHolder(ENTITY* owner) : AttribWPJ(owner) {}

aci_PartPropHolder* aci_PartPropHolder::Find(const ENTITY* body) {
    return static_cast<aci_PartPropHolder*>(find_leaf_attrib(body, TypeNumber()));
}

AttribWPJ* aci_PartPropHolder::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    // The duplicate has no owner until move() hangs it on the target. This explicit copy is
    // separate from copy_owner, which does nothing.
    aci_PartPropHolder* c = DuplicateUnowned<aci_PartPropHolder>();
    c->move(target);
    return c;
}

// Record part: reserved.
void aci_PartPropHolder::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(m_reserved);
}

// Reads in the order SavePart writes, base part first.
void aci_PartPropHolder::RestorePart() {
    AttribWPJ::RestorePart();
    m_reserved = read_int();
}
