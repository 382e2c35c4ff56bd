#pragma once
// The mesh control that puts a seam crack on its edges (a coedge stands for its edge).
// Neither may be edited in a locked list.
//
// Stored as "rgnF_SeamCrackCreateProp" (component 599, class 19, version 800): the control record only.
#include <cstdint>

#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_SeamCrackCreateProp : public rgnF_Property {
public:
    rgnF_SeamCrackCreateProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, cax_MigrationType split,
                             cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance);
    rgnF_SeamCrackCreateProp(const rgnF_SeamCrackCreateProp& other);
    rgnF_SeamCrackCreateProp& operator=(const rgnF_SeamCrackCreateProp& other);
    explicit rgnF_SeamCrackCreateProp(const cls_ReadVisitor& visitor);
    ~rgnF_SeamCrackCreateProp() override;

    ftr_Feature* Copy() const override { return new rgnF_SeamCrackCreateProp(*this); }
    bool EditableInLockedList() const override { return false; }
    // Stamp 3 only.
    void UpdateTimeStamps() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cls_Uid& OwnUid() const { return m_OwnUid; }

    // Component 599, class 19.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 19u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_OwnUid;
};
