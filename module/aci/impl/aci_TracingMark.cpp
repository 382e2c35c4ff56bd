/*
 * Registers the mark class whose list holds owners and gives it its constructors and record part;
 * later list upkeep comes from the base template.
 */
#include "aci/impl/aci_TracingMark.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_TracingMark, AttribWPJ, AttribWPJ::Subtypes())

aci_TracingMark::aci_TracingMark() = default;

aci_TracingMark::aci_TracingMark(ENTITY* owner, aci_DynArray<void*>* traceList, int key)
    : aci_TracingMarkBase(owner, traceList, key) {
    // The base constructor has stored the list by now; a null owner or list adds nothing.
    AddToTraceList(owner);
}

// Record part: the chain and the base's part only.
void aci_TracingMark::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
}

void aci_TracingMark::RestorePart() { AttribWPJ::RestorePart(); }
