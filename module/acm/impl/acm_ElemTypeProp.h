#pragma once
// acm_ElemTypeProp: the element types and formulation settings of a region (cax_ElemControls),
// one control per layer id on an edge, face or cell.

#include "aci/impl/aci_Property.h"
#include "cax/impl/cax_ElemControls.h"
#include "cax/impl/cax_String.h"

class acm_ElemTypeProp : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(acm_ElemTypeProp, aci_Property, 6, "ElemAttrib")
public:
    static constexpr int kCurrentVersion = 5;

    acm_ElemTypeProp();
    acm_ElemTypeProp(ENTITY* owner, int firstFeatureId, int splitRule, int mergeRule, int propertyKind,
                     unsigned dominanceLevel, const cax_ElemCtrlParams& lineQuadHex, const cax_ElemCtrlParams& triWedge,
                     const cax_ElemCtrlParams& tet, int layerId);

    int Version() const { return m_version; }
    int LayerId() const { return m_layerId; }
    const cax_ElemControls& Controls() const { return m_controls; }

    // The entity's element-type controls in attribute order.
    static acm_ElemTypeProp* First(const ENTITY* entity);
    static acm_ElemTypeProp* Next(const acm_ElemTypeProp* control);
    // The first control of the layer, or null.
    static acm_ElemTypeProp* FindLayer(const ENTITY* entity, int layerId);

    // One control per layer: see the .cpp file.
    bool AttachTo(ENTITY* target, const cax_IntArray* featureIds) override;
    // Removes the target's controls of this layer, then puts a copy of this one there.
    AttribWPJ* CopyOnto(ENTITY* target) override;
    bool ClassFlag() const override { return true; }
    void* GetData() override;
    void CustomMerge(ENTITY* owner, ENTITY* absorbing, void* data, bool& keep) override;

private:
    int m_version = kCurrentVersion;
    cax_ElemControls m_controls;
    int m_layerId = 0;
};
ENTITY_IS_FUNCTION(acm_ElemTypeProp)

// Old element names: CGPE5.., CGPE6.., CGPE8.., CGPE10.. become CPEG3.., CPEG4.., CPEG6..,
// CPEG8..; any other name comes back unchanged.
cax_String acm_ConvertCGPEName(const cax_String& name);
