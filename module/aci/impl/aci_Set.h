#pragma once
// aci_Set: membership of an entity in a region feature's set, with the rules that say what a
// split or a merge of the owner does to it (cax_MigrationType: split rule SPLIT_VOLATILE,
// SPLIT_COPY or SPLIT_CUSTOM; merge rule MERGE_VOLATILE, MERGE_STABLE, MERGE_EXPAND or
// MERGE_CUSTOM).

#include "aci/impl/aci_Feature.h"
#include "cax/impl/cax_Enums.h"

class aci_Set : public aci_Feature {
    ACI_ATTRIB_FUNCTIONS(aci_Set, aci_Feature, 4, "aci_Set")
public:
    aci_Set();   // split rule SPLIT_COPY, merge rule MERGE_EXPAND until a record is read
    aci_Set(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule);

    int SplitRule() const { return m_splitRule; }
    int MergeRule() const { return m_mergeRule; }

    // Same attribute, or same ids and equal merge and split rules.
    bool IsSameSet(const aci_Set* other) const;
    bool operator==(const aci_Set& other) const { return IsSameSet(&other); }
    bool operator!=(const aci_Set& other) const { return !IsSameSet(&other); }

    // The first of the entity's sets (plain sets, sided sets, properties and their leaves) that
    // is the same set as this one; with originalOnly, null when that first one is not original.
    aci_Set* FindSameSet(const ENTITY* entity, bool originalOnly) const;

    // The sets of an entity, in chain order (find_attrib by the family's numbers down to
    // aci_Set at level 4, any class at level 5).
    static aci_Set* FirstSet(const ENTITY* entity);
    static aci_Set* NextSet(const aci_Set* set);

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;

private:
    int m_reserved = 0;
    int m_splitRule = 1;
    int m_mergeRule = 5;
};
ENTITY_IS_FUNCTION(aci_Set)
