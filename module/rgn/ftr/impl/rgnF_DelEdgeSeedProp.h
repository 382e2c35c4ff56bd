#pragma once
// The mesh control that removes edge seeds: each regeneration takes one edge-seed attribute off
// every edge it applies to and attaches nothing.
//
// Stored as "rgnF_DelEdgeSeedProp" (component 599, class 17, version 800): the control record only.
#include <cstdint>

#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_DelEdgeSeedProp : public rgnF_Property {
public:
    rgnF_DelEdgeSeedProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, cax_MigrationType split,
                         cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance);
    rgnF_DelEdgeSeedProp(const rgnF_DelEdgeSeedProp& other);
    rgnF_DelEdgeSeedProp& operator=(const rgnF_DelEdgeSeedProp& other);
    explicit rgnF_DelEdgeSeedProp(const cls_ReadVisitor& visitor);
    ~rgnF_DelEdgeSeedProp() override;

    ftr_Feature* Copy() const override { return new rgnF_DelEdgeSeedProp(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // It cancels edge seeds.
    bool IsOccludeProp(unsigned& typeId) const override;
    // Removes the first edge-seed attribute of the edge (a coedge stands for its edge); true.
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cls_Uid& DelEdgeSeedUid() const { return m_OwnUid; }

    // Component 599, class 17.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 17u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_OwnUid;
};
