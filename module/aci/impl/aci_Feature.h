#pragma once
// aci_Feature: an attribute that carries the ids of the features that created it. The first id
// is the creating feature; further ids are appended by AttachTo and AddFeatureId.

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_DynArray.h"

class aci_Feature : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_Feature, AttribWPJ, 3, "aci_Feature")
public:
    aci_Feature();   // empty list, original
    aci_Feature(ENTITY* owner, int firstFeatureId);

    // The id at the index; 0 when the index is negative or not below the count.
    virtual int GetFeatureId(int index) const;
    int GetFeatureIdCount() const { return m_featureIds.Count(); }
    const aci_DynArray<int>& FeatureIds() const { return m_featureIds; }
    void AddFeatureId(int id);          // backup, append
    bool RemoveLastFeatureId();         // backup, remove the last; false when empty

    bool IsOriginal() const { return m_original; }
    void ClearOriginal();               // backup, flag false
    void SetOriginal(bool original);    // backup, flag set
    int Reserved() const { return m_reserved; }
    void SetReserved(int value);        // backup
    int FeaturePartVersion() const { return m_version; }

    // Same attribute, or both id lists equal in count and at every position.
    bool HasSameIds(const aci_Feature* other) const;
    // The id list equals the array in count and at every position.
    bool HasIds(const int* ids, int count) const;
    bool operator==(const aci_Feature& other) const { return HasSameIds(&other); }
    bool operator!=(const aci_Feature& other) const { return !HasSameIds(&other); }

    // Copy of the owner: backup; CopyOnto the copy; a copy that was made is backed up and loses
    // its original flag.
    void copy_owner(ENTITY* copy) override;
    // A copy of every field moved onto the target.
    AttribWPJ* CopyOnto(ENTITY* target) override;

protected:
    // Appends the ids after the first of another attribute (for the pieces of a split).
    void AppendIdsAfterFirst(const aci_Feature* from);

private:
    int m_version = 1;
    int m_reserved = 0;
    aci_DynArray<int> m_featureIds;
    bool m_original = true;
};
ENTITY_IS_FUNCTION(aci_Feature)
