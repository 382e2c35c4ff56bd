#pragma once
// The mesh control that assigns element types and element controls to a region: three parameter
// groups (line/quad/hex, tri/wedge, tet) attached as an element-type kernel attribute to every
// entity the control finds. A non-zero layer id ties the assignment to another feature of the
// list: on the part's own geometry it applies only while that feature exists. An entity keeps one
// element-type attribute per layer id, the later feature winning whatever its dominance level.
//
// Stored as "rgnF_ElemTypeProp" (component 599, class 8, version 1052) after the control record:
// 32 attributes per group ("lineQuadHexParams_", "triWedgeParams_", "tetParams_" followed by the
// field name), then "_layerId". Versions 800 and 868 are upgraded (rgnF_ElemTypePropOldVersions).
#include <cstdint>

#include "cax/impl/cax_ElemControls.h"
#include "rgn/ftr/impl/rgnF_Property.h"

class cls_ClassMetadata;

class rgnF_ElemTypeProp : public rgnF_Property {
public:
    // Split copy, merge custom, level 0. With a layer id, a first component of the part's own
    // geometry makes the layer feature a permanent parent.
    rgnF_ElemTypeProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                      const cax_ElemControls& controls, unsigned layerId);
    // Own uid kept.
    rgnF_ElemTypeProp(const rgnF_ElemTypeProp& other);
    // The target's uids stay.
    rgnF_ElemTypeProp& operator=(const rgnF_ElemTypeProp& other);
    // A missing or unknown enumeration name fails the read (omu_ValueErrorException).
    explicit rgnF_ElemTypeProp(const cls_ReadVisitor& visitor);
    ~rgnF_ElemTypeProp() override;

    ftr_Feature* Copy() const override { return new rgnF_ElemTypeProp(*this); }
    // Stamp 4 only.
    void UpdateTimeStamps() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Fails (omu_ValueErrorException) at the first enumeration value outside its table.
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // False, with nothing attached, for the part's own geometry while the layer feature is
    // missing, and when the kernel layer keeps the attribute off.
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cax_ElemControls& Controls() const { return m_Controls; }
    unsigned LayerId() const { return m_LayerId; }
    const cls_Uid& ElemTypeUid() const { return m_OwnUid; }

    // Component 599, class 8.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 8u; }
    static constexpr std::uint32_t ClassVersion() { return 1052u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    // The attributes of a schema version (800, 868 or the current one) in index order.
    static void AddAttributes(cls_ClassMetadata& md, std::uint32_t version);

private:
    cax_ElemControls m_Controls;
    unsigned m_LayerId = 0;
    cls_Uid m_OwnUid;
};
