#pragma once
// The global seed of a part instance: element size, maximum relative sag, minimum element size
// factor and seed status, attached as the part-seed attribute of the instance's body (replacing
// the one there).
//
// Stored as "rgnF_PartSeedProp" (component 599, class 15, version 800) after the part-control
// record.
#include "rgn/ftr/impl/rgnF_PartProperty.h"

class rgnF_PartSeedProp : public rgnF_PartProperty {
public:
    rgnF_PartSeedProp(ftr_FeatureList* list, unsigned instanceId, double size, double maxRelativeSag,
                      double minElemSizeFactor, cax_SeedStatus status, cax_PartPropKind kind);
    rgnF_PartSeedProp(const rgnF_PartSeedProp& other);
    rgnF_PartSeedProp& operator=(const rgnF_PartSeedProp& other);
    // A missing or unknown status fails the read; missing reals read 0.0.
    explicit rgnF_PartSeedProp(const cls_ReadVisitor& visitor);
    ~rgnF_PartSeedProp() override;

    ftr_Feature* Copy() const override { return new rgnF_PartSeedProp(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    int ApplyToModel(gml_GeometricModel* model, int instanceId) override;

    double Size() const { return m_Size; }
    double MaxRelativeSag() const { return m_MaxRelativeSag; }
    double MinElemSizeFactor() const { return m_MinElemSizeFactor; }
    cax_SeedStatus Status() const { return m_Status; }
    const cls_Uid& PartSeedUid() const { return m_OwnUid; }

    // Component 599, class 15.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 15u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    double m_Size = 0.0;
    double m_MaxRelativeSag = 0.0;
    double m_MinElemSizeFactor = 0.0;
    cax_SeedStatus m_Status = SDSTATUS_UNKNOWN;
    cls_Uid m_OwnUid;
};
