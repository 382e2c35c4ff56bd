#pragma once
// The mesh control that sets how a region is meshed (topology, technique, algorithm, transition,
// structured-algorithm permission, growth ratio), attached as a mesh-style kernel attribute to
// every entity it finds under the coexistence rules of the mesh controls.
//
// Stored as "rgnF_MeshStyleProp" (component 599, class 9, version 842) after the control record;
// version 800 records are read with the structured algorithm disallowed.
#include <cstdint>

#include "cax/impl/cax_MeshControls.h"
#include "rgn/ftr/impl/rgnF_Property.h"

class cls_ClassMetadata;
class dbc_Row;

class rgnF_MeshStyleProp : public rgnF_Property {
public:
    rgnF_MeshStyleProp(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                       const cax_MeshControls& controls, cax_MigrationType split, cax_MigrationType merge,
                       cax_PropertyKind kind, unsigned dominance);
    // Own uid kept.
    rgnF_MeshStyleProp(const rgnF_MeshStyleProp& other);
    // The target's uids stay.
    rgnF_MeshStyleProp& operator=(const rgnF_MeshStyleProp& other);
    // A missing or unknown enumeration name fails the read (omu_ValueErrorException).
    explicit rgnF_MeshStyleProp(const cls_ReadVisitor& visitor);
    ~rgnF_MeshStyleProp() override;

    ftr_Feature* Copy() const override { return new rgnF_MeshStyleProp(*this); }
    // Stamps 0, 3 and 4.
    void UpdateTimeStamps() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Fails (omu_ValueErrorException) at the first enumeration value outside its table.
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    const cax_MeshControls& Controls() const { return m_Controls; }
    const cls_Uid& MeshStyleUid() const { return m_OwnUid; }

    // Component 599, class 9.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 9u; }
    static constexpr std::uint32_t ClassVersion() { return 842u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    // The six attributes (the same in versions 800 and 842).
    static void AddAttributes(cls_ClassMetadata& md);
    // 800 to 842: the structured algorithm disallowed, whatever the row held.
    static void* Upgrade800(const dbc_Row& oldRow, dbc_Row& newRow, int);
    // Registers the reader of version 800 (once).
    static void RegisterOldVersions();

private:
    cax_MeshControls m_Controls;
    cls_Uid m_OwnUid;
};
