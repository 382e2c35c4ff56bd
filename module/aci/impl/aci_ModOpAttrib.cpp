#include "aci/impl/aci_ModOpAttrib.h"

#include <cstdint>
#include <cstring>

#include "aci/impl/aci_PersAttrib.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_ModOp, AttribWPJ, AttribWPJ::Subtypes())

namespace {
// The serial counters start at 1, as SetCurrent sets them: serial 0 is what an entity without an
// identifier reads as, so an entity numbered 0 would be renumbered at every sync.
struct ModificationState {
    int operation = 0;
    int faces = 1;
    int coedges = 1;
    int vertices = 1;
    int cells = 1;
};
ModificationState& State() {
    static ModificationState s;
    return s;
}
}  // namespace

aci_ModOp::aci_ModOp() = default;

aci_ModOp::aci_ModOp(ENTITY* owner, int value) : AttribWPJ(owner), m_value(value) {}

aci_ModOp* aci_ModOp::Find(const ENTITY* entity) {
    return static_cast<aci_ModOp*>(find_attrib(entity, AttribWPJ::TypeNumber(), TypeNumber()));
}

int aci_ModOp::CurrentValue() {
    const std::uint32_t op = static_cast<std::uint32_t>(State().operation);
    return static_cast<int>(op * 2u + (aci_PersAttrib::GetCurrentContext() != 0 ? 1u : 0u));
}

aci_ModOp* aci_ModOp::Create(ENTITY* entity) { return new aci_ModOp(entity, CurrentValue()); }

void aci_ModOp::Update(aci_ModOp* mark) {
    if (!mark) return;
    mark->backup();
    mark->m_value = CurrentValue();
}

void aci_ModOp::SetCurrent(int operationNumber) {
    ModificationState& s = State();
    s.operation = operationNumber;
    s.faces = s.coedges = s.vertices = s.cells = 1;
}

void aci_ModOp::GetGlobalCounters(int* operationNumber, int* context, int** faces, int** coedges, int** vertices,
                                  int** cells) {
    ModificationState& s = State();
    if (operationNumber) *operationNumber = s.operation;
    if (context) *context = aci_PersAttrib::GetCurrentContext();
    if (faces) *faces = &s.faces;
    if (coedges) *coedges = &s.coedges;
    if (vertices) *vertices = &s.vertices;
    if (cells) *cells = &s.cells;
}

void aci_ModOp::split_owner(ENTITY* newPiece) {
    backup();
    new aci_ModOp(newPiece, m_value);
}

void aci_ModOp::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    if (deleteOwner && !Find(other)) move(other);
}

AttribWPJ* aci_ModOp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    aci_ModOp* c = DuplicateUnowned<aci_ModOp>();
    c->move(target);
    return c;
}

// Record part: the constant version 2, the value.
void aci_ModOp::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(2);
    write_int(m_value);
}

// Older records hold an old single-int identifier; its feature part is taken (feature id in the
// bits from 21 up, the flag in bit 20).
void aci_ModOp::RestorePart() {
    AttribWPJ::RestorePart();
    m_version = read_int();
    std::uint32_t value = static_cast<std::uint32_t>(read_int());
    if (m_version == 0) {
        const bool flag = (value & 0x40000u) != 0;
        value = (value & 0xFFF00000u) * 2u;
        if (flag) value |= 0x100000u;
    }
    int v = static_cast<int>(value);
    if (m_version < 2) v >>= 20;   // arithmetic shift: the sign stays
    m_value = v;
}
