#pragma once
// aci_Property: a set that carries a value (in its leaf classes), with a property kind and an
// unsigned dominance level that decide which of two properties of one kind stays on an entity.

#include "aci/impl/aci_Set.h"
#include "cax/impl/cax_Types.h"

class aci_Property : public aci_Set {
    ACI_ATTRIB_FUNCTIONS(aci_Property, aci_Set, 5, "aci_Property")
public:
    aci_Property();
    aci_Property(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                 unsigned dominanceLevel);

    int PropertyKind() const { return m_kind; }
    unsigned DominanceLevel() const { return m_dominance; }

    // The last id of the list for every index from 0 to count - 1; 0 otherwise.
    int GetFeatureId(int index) const override;
    // The base makes no copy on a copied owner (the leaves decide).
    AttribWPJ* CopyOnto(ENTITY* target) override;

    // Applies a property made without owner from featureIds' first id: the remaining ids are
    // appended in order; when the dominance rules allow, the property moves onto the target
    // (true); otherwise it is lost (false).
    virtual bool AttachTo(ENTITY* target, const cax_IntArray* featureIds);
    // Address of the leaf's value record (null in the base).
    virtual void* GetData() { return nullptr; }
    // Custom rules of the leaves; the keep answers start true and the base leaves them so.
    virtual void CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) {}
    virtual void CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData, bool& keepOwn,
                             bool& keepCopy) {}

    // Whether this property may go onto the target; properties of the same kind that it
    // dominates are removed from the target on the way.
    bool ResolveDominance(ENTITY* target);

    // The properties of an entity, in chain order.
    static aci_Property* FirstProperty(const ENTITY* entity);
    static aci_Property* NextProperty(const aci_Property* property);

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;

private:
    int m_reserved = 0;
    int m_kind = 0;
    unsigned m_dominance = 0;
};
ENTITY_IS_FUNCTION(aci_Property)
