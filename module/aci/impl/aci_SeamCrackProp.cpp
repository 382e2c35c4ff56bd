/*
 * Carries a seam-crack record as a property on an entity, together with the feature ids and rules
 * of its base class. CopyOnto strips a target's existing properties of this class before adding
 * the new one, so the target does not end up with two.
 */
#include "aci/impl/aci_SeamCrackProp.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_SeamCrackProp, aci_Property, aci_Property::Subtypes())

aci_SeamCrackProp::aci_SeamCrackProp() = default;

aci_SeamCrackProp::aci_SeamCrackProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
       unsigned dominanceLevel, const cax_SeamCrack& record)
    : aci_Property(owner, firstFeatureId, splitRule, mergeRule, propertyKind, dominanceLevel), m_record(record) {}

aci_SeamCrackProp* aci_SeamCrackProp::Find(const ENTITY* entity) { return static_cast<aci_SeamCrackProp*>(find_leaf_attrib(entity, TypeNumber())); }

AttribWPJ* aci_SeamCrackProp::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    while (aci_SeamCrackProp* old = Find(target)) old->lose();
    // The constructor takes a single id, 0 when there is none; with ids 7, 8 and 9 it gets 7, and
    // AppendIdsAfterFirst then brings 8 and 9.
    auto* c = new aci_SeamCrackProp(target, GetFeatureIdCount() > 0 ? FeatureIds()[0] : 0, SplitRule(), MergeRule(), PropertyKind(),
                     DominanceLevel(), m_record);
    c->AppendIdsAfterFirst(this);
    return c;
}

void* aci_SeamCrackProp::GetData() {
    // The caller writes through the returned pointer, so the old state must be recorded for
    // rollback before the pointer is handed out.
    backup();
    return &m_record;
}

// Record part: version, flag.
void aci_SeamCrackProp::SavePart() const {
    write_id_level(TypeId(), 6);
    aci_Property::SavePart();
    write_int(m_version);
    write_int(m_record.m_seamCrack ? 1 : 0);
}

void aci_SeamCrackProp::RestorePart() {
    aci_Property::RestorePart();
    m_version = read_int();
    // Any nonzero integer reads as true.
    m_record.m_seamCrack = read_int() != 0;
}
