#include "aci/impl/aci_TracingMark1.h"

#include <cstring>

#include "aci/impl/aci_CallFrame.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

// Registration exists but nothing calls it: marks of this class are never saved (the operation
// that uses them removes them before it ends).
ACI_ATTRIB_DEFINE(aci_TracingMark1, AttribWPJ, AttribWPJ::Subtypes())

aci_TracingMark1::aci_TracingMark1() = default;

aci_TracingMark1::aci_TracingMark1(ENTITY* owner, aci_DynArray<void*>* traceList, int key)
    : AttribWPJ(owner), m_key(key), m_list(traceList) {
    if (m_list) m_list->Append(this);
}

aci_TracingMark1* aci_TracingMark1::Create(ENTITY* owner, aci_DynArray<void*>* traceList, int key) {
    return new aci_TracingMark1(owner, traceList, key);
}

bool aci_TracingMark1::RemoveMark(ENTITY* entity, int key) {
    bool removed = false;
    aci_InModifyBracket([&](outcome&) {
        aci_TracingMark1* mark = static_cast<aci_TracingMark1*>(find_leaf_attrib(entity, TypeNumber()));
        if (mark && mark->m_key == key) {
            mark->lose();
            removed = true;
        }
    });
    return removed;
}

void aci_TracingMark1::SetTraceList(aci_DynArray<void*>* traceList) {
    backup();
    m_list = traceList;
}

void aci_TracingMark1::Track(void* item) const {
    if (m_list && item && m_list->Find(item) == m_list->Count()) m_list->Append(item);
}

void aci_TracingMark1::Untrack(void* item) const {
    if (!m_list) return;
    const int i = m_list->Find(item);
    if (i < m_list->Count()) m_list->RemoveAt(i, nullptr);
}

ENTITY* aci_TracingMark1::copy_data() const {
    aci_TracingMark1* c = DuplicateUnowned<aci_TracingMark1>();
    c->Track(c);
    return c;
}

void aci_TracingMark1::lose() {
    if (is_deleted()) return;
    Untrack(this);
    ATTRIB::lose();
}

void aci_TracingMark1::split_owner(ENTITY* newPiece) { new aci_TracingMark1(newPiece, m_list, m_key); }

AttribWPJ* aci_TracingMark1::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    aci_TracingMark1* c = DuplicateUnowned<aci_TracingMark1>();
    c->move(target);
    if (c->m_list) c->m_list->Append(c);
    return c;
}

// Record part: the chain and the base's part only.
void aci_TracingMark1::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
}

void aci_TracingMark1::RestorePart() { AttribWPJ::RestorePart(); }
