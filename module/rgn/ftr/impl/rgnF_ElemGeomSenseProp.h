#pragma once
// The mesh control that sets the element geometric sense of a region, attached as an
// element-sense kernel attribute to every entity it finds.
//
// Stored as "rgnF_ElemGeomSenseProp" (component 599, class 18, version 800) after the control
// record: "tempElemSense", read as false when the record lacks it.
#include <cstdint>

#include "cax/impl/cax_ElemGeomSense.h"
#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_ElemGeomSenseProp : public rgnF_Property {
public:
    rgnF_ElemGeomSenseProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                           const cax_ElemGeomSense& sense, cax_MigrationType split, cax_MigrationType merge,
                           cax_PropertyKind kind, unsigned dominance);
    rgnF_ElemGeomSenseProp(const rgnF_ElemGeomSenseProp& other);
    rgnF_ElemGeomSenseProp& operator=(const rgnF_ElemGeomSenseProp& other);
    explicit rgnF_ElemGeomSenseProp(const cls_ReadVisitor& visitor);
    ~rgnF_ElemGeomSenseProp() override;

    ftr_Feature* Copy() const override { return new rgnF_ElemGeomSenseProp(*this); }
    // Stamp 3 only.
    void UpdateTimeStamps() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cax_ElemGeomSense& Sense() const { return m_Sense; }
    const cls_Uid& OwnUid() const { return m_OwnUid; }

    // Component 599, class 18.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 18u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cax_ElemGeomSense m_Sense;
    cls_Uid m_OwnUid;
};
