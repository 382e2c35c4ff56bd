#pragma once
// The mesh control that meshes one region by sweeping or revolving along a path edge held as an
// edge descriptor (possibly absent), with an alignment flag. Without a path edge found the region
// gets no attribute.
//
// Stored as "rgnF_SweepRevRegionProp" (component 599, class 12, version 800) after the control
// record: "_edge_descriptor" (a null object when absent) and "_edge_aligned".
#include <cstdint>
#include <memory>

#include "geu/impl/geu_EdgeDescriptor.h"
#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_SweepRevRegionProp : public rgnF_Property {
public:
    rgnF_SweepRevRegionProp(ftr_FeatureList* list, const gml_InstanceGC& region, const gml_InstanceGC& pathEdge,
                            bool aligned, cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind,
                            unsigned dominance);
    // Own uid kept, the descriptor deep-copied (an absent one stays absent).
    rgnF_SweepRevRegionProp(const rgnF_SweepRevRegionProp& other);
    rgnF_SweepRevRegionProp& operator=(const rgnF_SweepRevRegionProp& other);
    explicit rgnF_SweepRevRegionProp(const cls_ReadVisitor& visitor);
    ~rgnF_SweepRevRegionProp() override;

    ftr_Feature* Copy() const override { return new rgnF_SweepRevRegionProp(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // False, with nothing attached, without a path edge found.
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const geu_EdgeDescriptor* PathEdge() const { return m_PathEdge.get(); }
    bool Aligned() const { return m_Aligned; }
    const cls_Uid& OwnUid() const { return m_OwnUid; }

    // Component 599, class 12.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 12u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::unique_ptr<geu_EdgeDescriptor> m_PathEdge;
    bool m_Aligned = false;
    cls_Uid m_OwnUid;
};
