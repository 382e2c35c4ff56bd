/*
 * Carries a sided set through splits and merges of its owner and through save and restore. The
 * split and merge rules kept by the base class decide whether it is copied, moved or lost, and a
 * set that survives either event is no longer original. Each change starts with backup(), so that
 * a rollback can bring the old state back.
 */
#include "aci/impl/aci_SidedSet.h"

#include <cstring>

#include "cax/impl/cax_Enums.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_SidedSet, aci_Set, aci_Set::Subtypes())

aci_SidedSet::aci_SidedSet() = default;

aci_SidedSet::aci_SidedSet(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int side)
    : aci_Set(owner, firstFeatureId, splitRule, mergeRule),
      m_side(side),
      m_onCoedge(owner && owner->identity(1) == COEDGE_TYPE) {}

void aci_SidedSet::ClearOnCoedge() {
    if (!m_onCoedge) return;
    backup();
    m_onCoedge = false;
}

void aci_SidedSet::split_owner(ENTITY* newPiece) {
    backup();
    if (SplitRule() == SPLIT_VOLATILE) {
        lose();
        return;
    }
    // The constructor takes only the first id, so the others are appended after it; the on-coedge
    // flag is worked out afresh from the new piece.
    aci_SidedSet* piece = new aci_SidedSet(newPiece, GetFeatureId(0), SplitRule(), MergeRule(), m_side);
    piece->AppendIdsAfterFirst(this);
    SetOriginal(false);
    piece->SetOriginal(false);
}

void aci_SidedSet::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    ClearOnCoedge();
    if (MergeRule() == MERGE_VOLATILE) {
        lose();
        return;
    }
    SetOriginal(false);
    if (FindSameSet(other, false)) return;
    if (MergeRule() == MERGE_STABLE) {
        lose();
        return;
    }
    if (deleteOwner) move(other);
}

// Record part: reserved, side, on-coedge flag.
void aci_SidedSet::SavePart() const {
    write_id_level(TypeId(), 5);
    aci_Set::SavePart();
    write_int(m_reserved);
    write_int(m_side);
    write_int(m_onCoedge ? 1 : 0);
}

void aci_SidedSet::RestorePart() {
    aci_Set::RestorePart();
    // Read order must match the write order in SavePart.
    m_reserved = read_int();
    m_side = read_int();
    m_onCoedge = read_int() != 0;
}
