#include "aci/impl/aci_TracingMark1.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

// Registration exists but nothing calls it: marks of this class are never saved (the operation
// that uses them removes them before it ends).
ACI_ATTRIB_DEFINE(aci_TracingMark1, AttribWPJ, AttribWPJ::Subtypes())

aci_TracingMark1::aci_TracingMark1() = default;

aci_TracingMark1::aci_TracingMark1(ENTITY* owner, aci_DynArray<void*>* traceList, int key)
    : aci_TracingMarkBase(owner, traceList, key) {
    AddToTraceList(this);
}

// Record part: the chain and the base's part only.
void aci_TracingMark1::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
}

void aci_TracingMark1::RestorePart() { AttribWPJ::RestorePart(); }
