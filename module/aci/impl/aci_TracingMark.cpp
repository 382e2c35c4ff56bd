#include "aci/impl/aci_TracingMark.h"

#include <cstring>

#include "aci/impl/aci_CallFrame.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_TracingMark, AttribWPJ, AttribWPJ::Subtypes())

aci_TracingMark::aci_TracingMark() = default;

aci_TracingMark::aci_TracingMark(ENTITY* owner, aci_DynArray<void*>* traceList, int key)
    : AttribWPJ(owner), m_key(key), m_list(traceList) {
    if (owner && m_list) m_list->Append(owner);
}

aci_TracingMark* aci_TracingMark::Create(ENTITY* owner, aci_DynArray<void*>* traceList, int key) {
    return new aci_TracingMark(owner, traceList, key);
}

bool aci_TracingMark::RemoveMark(ENTITY* entity, int key) {
    bool removed = false;
    aci_InModifyBracket([&](outcome&) {
        aci_TracingMark* mark = static_cast<aci_TracingMark*>(find_leaf_attrib(entity, TypeNumber()));
        if (mark && mark->m_key == key) {
            mark->lose();
            removed = true;
        }
    });
    return removed;
}

void aci_TracingMark::SetTraceList(aci_DynArray<void*>* traceList) {
    backup();
    m_list = traceList;
}

void aci_TracingMark::Track(void* item) const {
    if (m_list && item && m_list->Find(item) == m_list->Count()) m_list->Append(item);
}

void aci_TracingMark::Untrack(void* item) const {
    if (!m_list) return;
    const int i = m_list->Find(item);
    if (i < m_list->Count()) m_list->RemoveAt(i, nullptr);
}

ENTITY* aci_TracingMark::copy_data() const {
    aci_TracingMark* c = DuplicateUnowned<aci_TracingMark>();
    c->Track(c->entity());
    return c;
}

void aci_TracingMark::lose() {
    if (is_deleted()) return;
    Untrack(entity());
    ATTRIB::lose();
}

// The new piece gets a mark with the same list and key; this mark is not backed up.
void aci_TracingMark::split_owner(ENTITY* newPiece) { new aci_TracingMark(newPiece, m_list, m_key); }

AttribWPJ* aci_TracingMark::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    aci_TracingMark* c = DuplicateUnowned<aci_TracingMark>();
    c->move(target);
    if (c->m_list) c->m_list->Append(target);
    return c;
}

// Record part: the chain and the base's part only.
void aci_TracingMark::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
}

void aci_TracingMark::RestorePart() { AttribWPJ::RestorePart(); }
