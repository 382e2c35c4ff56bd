#pragma once
// The mesh control that seeds edges: one seed record, attached at every regeneration as an
// edge-seed kernel attribute to each edge the control applies to.
//
// A biased seed runs along the curve sense its edge had when the seed was defined. An edge whose
// sense the recovery finds reversed gets the inverse ratio; the stored record keeps the ratio as
// given. The reversed edges are noted per regeneration, keyed by part instance and component
// index: one control may reach the same edge of several instances, whose models number their
// components alike, and only the instance whose edge turned may see the inverse.
//
// Stored as "rgnF_EdgeSeedProp" (component 599, class 10, version 800) after the control record.
#include <cstdint>

#include "cax/impl/cax_SeedControls.h"
#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_EdgeSeedProp : public rgnF_Property {
public:
    // The record is copied without explicit positions.
    rgnF_EdgeSeedProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, const cax_SeedControls& seed,
                      cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance);
    // Own uid kept, position-list uid fresh.
    rgnF_EdgeSeedProp(const rgnF_EdgeSeedProp& other);
    // The target's uids stay.
    rgnF_EdgeSeedProp& operator=(const rgnF_EdgeSeedProp& other);
    // A missing or unknown status, type or creator name fails the read (omu_ValueErrorException).
    explicit rgnF_EdgeSeedProp(const cls_ReadVisitor& visitor);
    ~rgnF_EdgeSeedProp() override;

    ftr_Feature* Copy() const override { return new rgnF_EdgeSeedProp(*this); }
    // Forgets the edges found reversed by the previous edge-seed regeneration first.
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Fails (omu_ValueErrorException) for a status, type or creator outside its table.
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // A biased seed finds its edges by point with the sense check and notes the reversed ones.
    gml_GeometricComponent* RecoverGC(geu_GeomDescriptor* descriptor, const gml_GeometricModel* model) const override;
    // True when the kernel layer took the attribute.
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cax_SeedControls& Seed() const { return m_Seed; }
    const cls_Uid& EdgeSeedUid() const { return m_OwnUid; }
    const cls_Uid& PositionListUid() const { return m_PositionsUid; }

    // Whether the current edge-seed regeneration found the edge of that instance reversed.
    static bool IsFlipped(int instanceId, int componentIndex);

    // Component 599, class 10.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 10u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cax_SeedControls m_Seed;
    cls_Uid m_OwnUid;
    cls_Uid m_PositionsUid;
};
