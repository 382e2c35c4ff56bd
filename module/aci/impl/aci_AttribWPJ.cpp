#include "aci/impl/aci_AttribWPJ.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(AttribWPJ, ATTRIB, attrib_subtypes())

AttribWPJ::AttribWPJ(ENTITY* owner) : ATTRIB(owner) {}

void AttribWPJ::copy_owner(ENTITY* copy) {
    backup();
    CopyOnto(copy);
}

AttribWPJ* AttribWPJ::CopyOnto(ENTITY* target) { return nullptr; }

// Record part: the literal 1 is written whatever the field holds; a restore keeps what it reads.
void AttribWPJ::SavePart() const {
    write_id_level(TypeId(), 2);
    attrib_save_common(this);
    write_int(1);
}

void AttribWPJ::RestorePart() {
    attrib_restore_common(this);
    m_formatVersion = read_int();
}
