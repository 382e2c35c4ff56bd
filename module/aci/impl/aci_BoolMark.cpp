/*
 * Carries three ints and an optional position on an entity and decides what becomes of them when
 * the owner is split, merged, copied, saved or restored. Marks sit in the owner's attribute chain,
 * which First and Next walk, so one entity can hold several. Every change of an attached mark
 * calls backup() first, so that a roll-back can bring the old state back.
 */
#include "aci/impl/aci_BoolMark.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_BoolMark, AttribWPJ, AttribWPJ::Subtypes())

aci_BoolMark::aci_BoolMark() = default;

aci_BoolMark::aci_BoolMark(ENTITY* owner, int value0, int value1, int value2)
    : AttribWPJ(owner), m_values{value0, value1, value2} {}

int aci_BoolMark::GetValue(int index) const { return index >= 0 && index < 3 ? m_values[index] : -1; }

void aci_BoolMark::SetValue(int value, int index) {
    backup();
    if (index >= 0 && index < 3) m_values[index] = value;
}

void aci_BoolMark::SetPosition(const SPAposition& position) {
    backup();
    m_position = position;
    m_hasPosition = true;
}

bool aci_BoolMark::SameValues(const aci_BoolMark& other) const {
    return m_values[0] == other.m_values[0] && m_values[1] == other.m_values[1] && m_values[2] == other.m_values[2];
}

// Stricter than SameValues: two marks (13, -1, -1) differ here when only one has a position, yet
// merge_owner treats them as equal.
bool aci_BoolMark::operator==(const aci_BoolMark& other) const {
    return &other == this || (SameValues(other) && m_hasPosition == other.m_hasPosition);
}

aci_BoolMark* aci_BoolMark::First(const ENTITY* entity) {
    return static_cast<aci_BoolMark*>(find_attrib(entity, AttribWPJ::TypeNumber(), TypeNumber()));
}

aci_BoolMark* aci_BoolMark::Next(const aci_BoolMark* mark) {
    return static_cast<aci_BoolMark*>(find_next_attrib(mark, AttribWPJ::TypeNumber(), TypeNumber()));
}

bool aci_BoolMark::HasValue0(const ENTITY* entity, int value0) {
    for (const aci_BoolMark* m = First(entity); m; m = Next(m))
        if (m->m_values[0] == value0) return true;
    return false;
}

void aci_BoolMark::split_owner(ENTITY* newPiece) {
    backup();
    auto* piece = new aci_BoolMark(newPiece, m_values[0], m_values[1], m_values[2]);
    piece->m_original = false;
}

void aci_BoolMark::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    m_original = false;
    // With (13, -1, -1) here, an equal triple on the other entity ends the merge without a move;
    // if it holds only (14, -1, -1), this mark moves over when its owner is to be deleted.
    for (const aci_BoolMark* m = First(other); m; m = Next(m))
        if (SameValues(*m)) return;   // the absorbing entity has one: this one goes with its owner
    if (deleteOwner) move(other);
}

AttribWPJ* aci_BoolMark::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    // Made without an owner and attached by move() once its position is filled in.
    auto* c = new aci_BoolMark(nullptr, m_values[0], m_values[1], m_values[2]);
    c->m_hasPosition = m_hasPosition;
    c->m_position = m_position;
    c->move(target);
    c->m_original = false;
    return c;
}

// Record part: original flag, the three values, the position, then its flag.
void aci_BoolMark::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(m_original ? 1 : 0);
    write_int(m_values[0]);
    write_int(m_values[1]);
    write_int(m_values[2]);
    write_position(m_position);
    write_int(m_hasPosition ? 1 : 0);
}

// The reads must keep the order of the writes in SavePart, since the values carry no names in the
// record.
void aci_BoolMark::RestorePart() {
    AttribWPJ::RestorePart();
    m_original = read_int() != 0;
    m_values[0] = read_int();
    m_values[1] = read_int();
    m_values[2] = read_int();
    m_position = read_position();
    m_hasPosition = read_int() != 0;
}

