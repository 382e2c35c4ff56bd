/*
 * Implements a kernel attribute that adds a virtual-topology kind to the feature ids and rules
 * held by aci_Property. Find and FirstCreation go through Carrier, so a coedge's mark is placed
 * and sought on its edge, while CopyOnto and merge_owner use the entity exactly as given. Edits of
 * an existing mark call backup() before the change, so that the kernel can roll it back.
 */
#include "aci/impl/aci_VirtualTopoProp.h"

#include <cstring>

#include "aci/impl/aci_CallFrame.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/topology.h"

ACI_ATTRIB_DEFINE(aci_VirtualTopoProp, aci_Property, aci_Property::Subtypes())

aci_VirtualTopoProp::aci_VirtualTopoProp() = default;

aci_VirtualTopoProp::aci_VirtualTopoProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule,
                                         int propertyKind, unsigned dominanceLevel, const int* kind)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel),
      m_kind(kind ? *kind : 0) {}

ENTITY* aci_VirtualTopoProp::Carrier(ENTITY* entity) {
    if (entity && entity->identity(1) == COEDGE_TYPE) return static_cast<COEDGE*>(entity)->edge();
    return entity;
}

aci_VirtualTopoProp* aci_VirtualTopoProp::Find(ENTITY* entity) {
    ENTITY* carrier = Carrier(entity);
    if (!carrier) return nullptr;
    return static_cast<aci_VirtualTopoProp*>(find_leaf_attrib(carrier, TypeNumber()));
}

bool aci_VirtualTopoProp::FirstCreation(ENTITY* entity, const cax_IntArray* ids, int splitRule, int mergeRule,
                                        int propertyKind, int dominanceLevel, int kind) {
    if (!ids || ids->count < 1 || !ids->items) return false;
    ENTITY* carrier = Carrier(entity);
    bool attached = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        aci_VirtualTopoProp* mark = new aci_VirtualTopoProp(nullptr, ids->items[0], splitRule, mergeRule, propertyKind,
                                                            static_cast<unsigned>(dominanceLevel), &kind);
        attached = mark->AttachTo(carrier, ids);
    });
    // AttachTo may have succeeded before the bracket failed, so both results are needed.
    return attached && !bracket.Failed();
}

void aci_VirtualTopoProp::SetVirtTopoKind(int kind) {
    backup();
    m_kind = kind;
}

void* aci_VirtualTopoProp::GetData() {
    // The caller can write through the returned address, so the backup has to be taken before it
    // is handed out.
    backup();
    return &m_kind;
}

void aci_VirtualTopoProp::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    // Done even when the owner stays, ahead of the early return.
    ClearOriginal();
    if (!deleteOwner) return;
    if (other && find_leaf_attrib(other, TypeNumber()))
        lose();
    else
        move(other);
}

AttribWPJ* aci_VirtualTopoProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    while (ATTRIB* old = find_leaf_attrib(target, TypeNumber())) old->lose();
    const aci_DynArray<int>& ids = FeatureIds();
    const int first = ids.Count() > 0 ? ids[0] : 0;
    // The constructor takes a single id and the loop adds the others: ids 4 and 9 give a mark
    // built with 4, then AddFeatureId(9). An empty list gives first id 0.
    aci_VirtualTopoProp* copy =
        new aci_VirtualTopoProp(target, first, SplitRule(), MergeRule(), PropertyKind(), DominanceLevel(), &m_kind);
    for (int i = 1; i < ids.Count(); ++i) copy->AddFeatureId(ids[i]);
    return copy;
}

// Record part: reserved int, kind.
void aci_VirtualTopoProp::SavePart() const {
    // The level 6 matches the one declared in the class macro.
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(m_reserved);
    write_int(m_kind);
}

// The reading order must mirror SavePart: base part, reserved int, kind. The reserved value is
// kept so that it can be written back unchanged.
void aci_VirtualTopoProp::RestorePart() {
    aci_Property::RestorePart();
    m_reserved = read_int();
    m_kind = read_int();
}
