#pragma once
// The mesh control that takes one seam crack off each of its edges and attaches nothing.
// Neither may be edited in a locked list.
//
// Stored as "rgnF_SeamCrackDelProp" (component 599, class 20, version 800): the control record only.
#include <cstdint>

#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_SeamCrackDelProp : public rgnF_Property {
public:
    rgnF_SeamCrackDelProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, cax_MigrationType split,
                          cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance);
    rgnF_SeamCrackDelProp(const rgnF_SeamCrackDelProp& other);
    rgnF_SeamCrackDelProp& operator=(const rgnF_SeamCrackDelProp& other);
    explicit rgnF_SeamCrackDelProp(const cls_ReadVisitor& visitor);
    ~rgnF_SeamCrackDelProp() override;

    ftr_Feature* Copy() const override { return new rgnF_SeamCrackDelProp(*this); }
    bool EditableInLockedList() const override { return false; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // It cancels seam cracks.
    bool IsOccludeProp(unsigned& typeId) const override;
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cls_Uid& OwnUid() const { return m_OwnUid; }

    // Component 599, class 20.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 20u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_OwnUid;
};
