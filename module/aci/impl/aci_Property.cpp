/*
 * Decides whether a property stays, moves or is lost when it is attached or when its entity is
 * split or merged. AttachTo and the expanding merge both ask ResolveDominance, which compares the
 * property with those of its kind on the target and removes the ones it beats. The split and merge
 * rules held by the set choose the path, and the custom paths leave the decision to the leaf's
 * CustomSplit or CustomMerge.
 */
#include "aci/impl/aci_Property.h"

#include <cstring>

#include "cax/impl/cax_Enums.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_Property, aci_Set, aci_Set::Subtypes())

aci_Property::aci_Property() = default;

aci_Property::aci_Property(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                           unsigned dominanceLevel)
    : aci_Set(owner, firstFeatureId, splitRule, mergeRule), m_kind(propertyKind), m_dominance(dominanceLevel) {}

int aci_Property::GetFeatureId(int index) const {
    const int count = GetFeatureIdCount();
    if (index < 0 || index >= count) return 0;
    // The index is only range-checked: with ids 4, 9, 12, index 0 gives 12. ResolveDominance
    // relies on this to compare last ids.
    return aci_Feature::GetFeatureId(count - 1);
}

AttribWPJ* aci_Property::CopyOnto(ENTITY* target) { return nullptr; }

aci_Property* aci_Property::FirstProperty(const ENTITY* entity) {
    return static_cast<aci_Property*>(find_attrib(entity, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(),
                                                  aci_Set::TypeNumber(), aci_Property::TypeNumber()));
}

aci_Property* aci_Property::NextProperty(const aci_Property* property) {
    return static_cast<aci_Property*>(find_next_attrib(property, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(),
                                                       aci_Set::TypeNumber(), aci_Property::TypeNumber()));
}

bool aci_Property::ResolveDominance(ENTITY* target) {
    backup();
    aci_Property* p = FirstProperty(target);
    while (p) {
        aci_Property* next = NextProperty(p);   // fetched before p may be lost
        if (p != this && p->m_kind == m_kind) {
            // Tested before the levels, so equal ids keep the existing property even when this one
            // has the higher level.
            if (p->HasSameIds(this)) return false;   // the target has it already
            if (p->m_dominance > m_dominance) return false;
            if (p->m_dominance < m_dominance) {
                p->lose();
            } else {
                if (m_dominance == 0) return true;   // both stay
                // At equal nonzero levels the greater last id wins: theirs 7 against ours 12 loses
                // theirs. The comparison is unsigned, so a negative id would rank above the
                // positive ones.
                const unsigned theirs = static_cast<unsigned>(p->GetFeatureId(0));
                const unsigned ours = static_cast<unsigned>(GetFeatureId(0));
                if (theirs < ours) {
                    p->lose();
                    return true;
                }
                return false;   // a greater or equal feature id: the one already there stays
            }
        }
        p = next;
    }
    return true;
}

bool aci_Property::AttachTo(ENTITY* target, const cax_IntArray* featureIds) {
    // Starts at 1 because the constructor already took the first id.
    if (featureIds && featureIds->items)
        for (int i = 1; i < featureIds->count; ++i) AddFeatureId(featureIds->items[i]);
    if (target && ResolveDominance(target)) {
        move(target);
        return true;
    }
    lose();
    return false;
}

void aci_Property::split_owner(ENTITY* newPiece) {
    backup();
    if (SplitRule() == SPLIT_VOLATILE) {
        lose();
        return;
    }
    SetOriginal(false);
    AttribWPJ* made = CopyOnto(newPiece);
    if (SplitRule() == SPLIT_COPY) return;
    // SPLIT_CUSTOM and any other rule: the leaf decides which pieces keep their property.
    aci_Property* copy = dynamic_cast<aci_Property*>(made);
    bool keepOwn = true;
    bool keepCopy = true;
    // Both data records are handed over before either property is lost, so the leaf can still read
    // and change them.
    CustomSplit(entity(), newPiece, GetData(), copy ? copy->GetData() : nullptr, keepOwn, keepCopy);
    if (!keepOwn) lose();
    if (!keepCopy && copy) copy->lose();
}

void aci_Property::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    if (MergeRule() == MERGE_VOLATILE) {
        lose();
        return;
    }
    SetOriginal(false);
    if (MergeRule() == MERGE_STABLE) {
        if (!FindSameSet(other, false)) lose();
        return;
    }
    if (MergeRule() == MERGE_EXPAND) {
        if (FindSameSet(other, false)) return;
        if (ResolveDominance(other)) {
            // When the owner survives the merge, the property stays on it instead of moving.
            if (deleteOwner) move(other);
        } else {
            lose();
        }
        return;
    }
    // MERGE_CUSTOM and any other rule.
    bool keep = true;
    CustomMerge(entity(), other, GetData(), keep);
    if (!keep) {
        lose();
        return;
    }
    if (deleteOwner) move(other);
}

// Record part: reserved, property kind, dominance level.
void aci_Property::SavePart() const {
    write_id_level(TypeId(), 5);
    aci_Set::SavePart();
    write_int(m_reserved);
    write_int(m_kind);
    // The cast keeps the bits: level 4294967295 is written as -1 and RestorePart turns it back
    // into 4294967295.
    write_int(static_cast<int>(m_dominance));
}

void aci_Property::RestorePart() {
    aci_Set::RestorePart();
    m_reserved = read_int();
    m_kind = read_int();
    m_dominance = static_cast<unsigned>(read_int());
}
