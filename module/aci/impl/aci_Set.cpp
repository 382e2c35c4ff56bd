/*
 * Records set membership on an entity and decides, from two stored rules, what becomes of it when
 * the owner is split or merged. Both callbacks back the attribute up first, then drop it, copy it,
 * move it or leave it. A set that outlives such a change is no longer marked original, which lets
 * FindSameSet refuse it on request.
 */
#include "aci/impl/aci_Set.h"

#include <cstring>

#include "cax/impl/cax_Enums.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_Set, aci_Feature, aci_Feature::Subtypes())

aci_Set::aci_Set() = default;

aci_Set::aci_Set(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule)
    : aci_Feature(owner, firstFeatureId), m_splitRule(splitRule), m_mergeRule(mergeRule) {}

bool aci_Set::IsSameSet(const aci_Set* other) const {
    if (!other) return false;
    if (other == this) return true;
    // The reserved field plays no part in the comparison, but two sets with equal ids and
    // different rules count as different.
    return HasSameIds(other) && m_mergeRule == other->m_mergeRule && m_splitRule == other->m_splitRule;
}

aci_Set* aci_Set::FirstSet(const ENTITY* entity) {
    return static_cast<aci_Set*>(
        find_attrib(entity, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_Set::TypeNumber(), -1));
}

aci_Set* aci_Set::NextSet(const aci_Set* set) {
    return static_cast<aci_Set*>(
        find_next_attrib(set, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_Set::TypeNumber(), -1));
}

aci_Set* aci_Set::FindSameSet(const ENTITY* entity, bool originalOnly) const {
    for (aci_Set* s = FirstSet(entity); s; s = NextSet(s)) {
        if (!IsSameSet(s)) continue;
        if (originalOnly && !s->IsOriginal()) return nullptr;
        return s;
    }
    return nullptr;
}

void aci_Set::split_owner(ENTITY* newPiece) {
    backup();
    if (m_splitRule == SPLIT_VOLATILE) {
        // The new piece gets no set either, so a volatile membership ends on both pieces.
        lose();
        return;
    }
    // SPLIT_COPY, and SPLIT_CUSTOM, which a plain set treats as a copy.
    aci_Set* piece = new aci_Set(newPiece, GetFeatureId(0), m_splitRule, m_mergeRule);
    piece->AppendIdsAfterFirst(this);
    // Neither piece is the whole entity that was first marked, so both give up the original flag.
    SetOriginal(false);
    piece->SetOriginal(false);
}

void aci_Set::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    if (m_mergeRule == MERGE_VOLATILE) {
        lose();
        return;
    }
    SetOriginal(false);
    if (FindSameSet(other, false)) return;   // the absorbing entity has it: this one goes with its owner
    // A stable set does not spread: if the other entity lacks it, it is removed even when
    // deleteOwner is false and its own owner lives on.
    if (m_mergeRule == MERGE_STABLE) {
        lose();
        return;
    }
    // MERGE_EXPAND, MERGE_CUSTOM and any other value.
    if (deleteOwner) move(other);
}

// Record part: reserved, split rule, merge rule.
void aci_Set::SavePart() const {
    write_id_level(TypeId(), 4);
    aci_Feature::SavePart();
    write_int(m_reserved);
    write_int(m_splitRule);
    write_int(m_mergeRule);
}

void aci_Set::RestorePart() {
    aci_Feature::RestorePart();
    // The order must stay that of SavePart, since these are bare integers and a swap would
    // exchange the rules unnoticed.
    m_reserved = read_int();
    m_splitRule = read_int();
    m_mergeRule = read_int();
}
