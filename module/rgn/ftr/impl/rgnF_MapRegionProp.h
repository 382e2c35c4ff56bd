#pragma once
// The mesh control that meshes one region by mapping, with its corner vertices held as vertex
// descriptors (a slot may be empty). A corner that is no longer found keeps the attribute off the
// region; a region without corners gets it with an empty corner list.
//
// Stored as "rgnF_MapRegionProp" (component 599, class 11, version 800) after the control record:
// "_vx_descriptors", one entry per corner slot (a null entry for an empty slot).
#include <cstdint>
#include <memory>
#include <vector>

#include "geu/impl/geu_VtxDescriptor.h"
#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_MapRegionProp : public rgnF_Property {
public:
    rgnF_MapRegionProp(ftr_FeatureList* list, const gml_InstanceGC& region, const cow_List<gml_InstanceGC>& corners,
                       cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance);
    // Own uid kept, descriptors deep-copied, corner-list uid fresh.
    rgnF_MapRegionProp(const rgnF_MapRegionProp& other);
    // Descriptors replaced by deep copies; the target's uids stay.
    rgnF_MapRegionProp& operator=(const rgnF_MapRegionProp& other);
    explicit rgnF_MapRegionProp(const cls_ReadVisitor& visitor);
    ~rgnF_MapRegionProp() override;

    ftr_Feature* Copy() const override { return new rgnF_MapRegionProp(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    int NumCorners() const { return static_cast<int>(m_Corners.size()); }
    const geu_VtxDescriptor* Corner(int i) const { return m_Corners.at(static_cast<std::size_t>(i)).get(); }
    const cls_Uid& OwnUid() const { return m_OwnUid; }
    const cls_Uid& CornerListUid() const { return m_CornersUid; }

    // Component 599, class 11.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 11u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::vector<std::unique_ptr<geu_VtxDescriptor>> m_Corners;
    cls_Uid m_OwnUid;
    cls_Uid m_CornersUid;
};
