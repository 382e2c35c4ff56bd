#pragma once
// acm_MeshStyleProp: the mesh style of a region (cax_MeshControls: topology, technique,
// algorithm, transition, structured-algorithm switch, growth ratio) on a face, a cell or an edge.

#include "aci/impl/aci_Property.h"
#include "cax/impl/cax_MeshControls.h"

class acm_MeshStyleProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(acm_MeshStyleProp, aci_Property, 6, "MeshStyleAttrib")
public:
    static constexpr int kCurrentVersion = 4;

    acm_MeshStyleProp();
    acm_MeshStyleProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                      unsigned dominanceLevel, const cax_MeshControls& controls);

    int Version() const { return m_version; }
    const cax_MeshControls& Controls() const { return m_controls; }

    // The first mesh-style control of the entity (attribute order), or null.
    static acm_MeshStyleProp* Find(const ENTITY* entity);

    // Removes the target's mesh-style controls, then puts a copy of this one there.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }
    // Backs the control up and gives its cax_MeshControls for change in place.
    void* GetData() override;
    void CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) override;
    void CustomSplit(ENTITY* owner, ENTITY* newPiece, void* ownData, void* copyData, bool& keepOwn,
                     bool& keepCopy) override;

    // The combination of a merged control's controls S into the absorbing control's T.
    static void MergeControls(const cax_MeshControls& s, cax_MeshControls& t);

private:
    int m_version = kCurrentVersion;
    cax_MeshControls m_controls;
};
ENTITY_IS_FUNCTION(acm_MeshStyleProp)
