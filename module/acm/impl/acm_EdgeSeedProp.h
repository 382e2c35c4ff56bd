#pragma once
// acm_EdgeSeedProp: the seed of an edge (cax_SeedControls without explicit positions). When its
// edge is split the seed is divided between the pieces in proportion to their lengths (a biased
// seed so that both pieces continue one geometric progression); when the edge is merged into
// another, the two seeds are combined.

#include "aci/impl/aci_Property.h"
#include "cax/impl/cax_SeedControls.h"

class EDGE;

class acm_EdgeSeedProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(acm_EdgeSeedProp, aci_Property, 6, "EdgeSeedAttrib")
public:
    acm_EdgeSeedProp();
    acm_EdgeSeedProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                     unsigned dominanceLevel, const cax_SeedControls& seed);
    acm_EdgeSeedProp(const acm_EdgeSeedProp& other);
    acm_EdgeSeedProp& operator=(const acm_EdgeSeedProp& other) = default;

    int Version() const { return m_version; }
    // A copy of the seed (the copy recomputes the minimum element size).
    cax_SeedControls SeedControls() const { return cax_SeedControls(m_seed); }
    const cax_SeedControls& Seed() const { return m_seed; }

    static acm_EdgeSeedProp* Find(const ENTITY* edge);
    // Arc length of the edge between its parameters (0 for anything but an edge with a curve).
    static double EdgeLength(const EDGE* edge);

    // Removes the target's edge seeds, then puts a copy of this one there.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }
    void* GetData() override;
    void CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) override;
    void CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData, bool& keepOwn,
                     bool& keepCopy) override;

    // The division itself: own and copy are the seeds of the owner and of the new piece;
    // ownerLength is the owner's length before the split, newLength the new piece's;
    // newAtStart: the new piece starts at the owner's start vertex; newAlongOwner: the new piece
    // runs in the owner's direction.
    static void DivideSeed(cax_SeedControls& own, cax_SeedControls& copy, double ownerLength, double newLength,
                           bool newAtStart, bool newAlongOwner, bool& keepOwn, bool& keepCopy);
    // The combination of a merged seed S into the absorbing edge's seed T.
    static void CombineSeeds(const cax_SeedControls& s, cax_SeedControls& t);

private:
    int m_version = 0;
    cax_SeedControls m_seed;
};
ENTITY_IS_FUNCTION(acm_EdgeSeedProp)
