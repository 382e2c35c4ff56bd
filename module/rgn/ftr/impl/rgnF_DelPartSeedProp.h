#pragma once
// The part control that removes the global seed of a part instance.
//
// Stored as "rgnF_DelPartSeedProp" (component 599, class 16, version 800): the part-control
// record only.
#include "rgn/ftr/impl/rgnF_PartProperty.h"

class rgnF_DelPartSeedProp : public rgnF_PartProperty {
public:
    rgnF_DelPartSeedProp(ftr_FeatureList* list, unsigned instanceId, cax_PartPropKind kind);
    rgnF_DelPartSeedProp(const rgnF_DelPartSeedProp& other);
    rgnF_DelPartSeedProp& operator=(const rgnF_DelPartSeedProp& other);
    explicit rgnF_DelPartSeedProp(const cls_ReadVisitor& visitor);
    ~rgnF_DelPartSeedProp() override;

    ftr_Feature* Copy() const override { return new rgnF_DelPartSeedProp(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // It cancels part seeds.
    bool IsOccludeProp(unsigned& typeId) const override;
    int ApplyToModel(gml_GeometricModel* model, int instanceId) override;

    const cls_Uid& DelPartSeedUid() const { return m_OwnUid; }

    // Component 599, class 16.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 16u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_OwnUid;
};
