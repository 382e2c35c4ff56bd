/*
 * Keeps an untyped in-memory pointer on a kernel entity by means of an attribute. Change and
 * CopyOnto first look for an attribute already on the entity and repoint it, so neither adds a
 * second one. Both repoint through SetVirtualChild.
 */
#include "acm/impl/acm_VirtualChildBPA.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(acm_VirtualChildBPA, AttribWPJ, AttribWPJ::Subtypes())

acm_VirtualChildBPA::acm_VirtualChildBPA() : AttribWPJ(nullptr) {}

acm_VirtualChildBPA::acm_VirtualChildBPA(ENTITY* owner, void* virtualChild)
    : AttribWPJ(owner), m_child(virtualChild) {}

void acm_VirtualChildBPA::SetVirtualChild(void* child) {
    // Must come before the write, so that the kernel's history records the old pointer and a roll
    // back can bring it back.
    backup();
    m_child = child;
}

acm_VirtualChildBPA* acm_VirtualChildBPA::Find(const ENTITY* entity) {
    if (!entity) return nullptr;
    return static_cast<acm_VirtualChildBPA*>(find_attrib(entity, AttribWPJ::TypeNumber(), TypeNumber()));
}

void* acm_VirtualChildBPA::GetBP(const ENTITY* entity) {
    acm_VirtualChildBPA* a = Find(entity);
    return a ? a->m_child : nullptr;
}

void acm_VirtualChildBPA::Change(ENTITY* entity, void* virtualChild) {
    if (!entity) return;
    // The new attribute is not kept in a variable: its constructor attaches it to the entity.
    if (acm_VirtualChildBPA* a = Find(entity))
        a->SetVirtualChild(virtualChild);
    else
        new acm_VirtualChildBPA(entity, virtualChild);
}

AttribWPJ* acm_VirtualChildBPA::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    if (acm_VirtualChildBPA* a = Find(target)) {
        a->SetVirtualChild(m_child);
        return a;
    }
    // The duplicate has no owner until move attaches it to the target.
    acm_VirtualChildBPA* c = DuplicateUnowned<acm_VirtualChildBPA>();
    c->move(target);
    return c;
}

// Record part: nothing of its own (the pointer lives only in memory).
void acm_VirtualChildBPA::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
}

void acm_VirtualChildBPA::RestorePart() { AttribWPJ::RestorePart(); }
