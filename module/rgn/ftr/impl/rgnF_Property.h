#pragma once
// The base of every geometric mesh control: a geometry set with the kind of control, a
// dominance level and the ids of region sets whose members receive the control as well. Every
// regeneration recovers the entities the control was defined on, adds the current members of the
// listed sets and hands each entity with its instance id to AttachAttribute, which the concrete
// controls implement by attaching their kernel attribute. A control is always internal.
//
// Stored as "rgnF_Property" (component 599, class 3, version 800) after the geometry-set record;
// abstract (no plain control is ever created).
#include <vector>

#include "rgn/ftr/impl/rgnF_GeomSet.h"

class rgnF_Property : public rgnF_GeomSet {
public:
    // From picked components: edge descriptors with the lower-dimension flag exactly for
    // PROPERTY_SOFTEN; flag selects building from ignored entities.
    rgnF_Property(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, cax_MigrationType split,
                  cax_MigrationType merge, cax_PropertyKind kind, unsigned dominance, bool flag);
    // From pick results, with the ids of the region sets that receive the control as well.
    rgnF_Property(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                  const rgnF_HitArray* faces, const rgnF_HitArray* cells, const std::vector<int>& setIds,
                  const std::string& name, cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind,
                  unsigned dominance);
    // Own uid kept, set-id list uid fresh.
    rgnF_Property(const rgnF_Property& other);
    // The own uids stay.
    rgnF_Property& operator=(const rgnF_Property& other);
    // A kind missing or outside the table fails the read (omu_ValueErrorException).
    explicit rgnF_Property(const cls_ReadVisitor& visitor);
    ~rgnF_Property() override;

    // Recovers the entities, expands virtual edges and faces for element and mesh controls,
    // adds the listed sets' members and attaches the control; always true. Memory exhaustion and
    // a user interrupt leave it (the regenerating flag cleared, nothing attached); any other
    // failure of the recovery is written into the regeneration message and the control is
    // attached to the entities found before it.
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Fails (omu_ValueErrorException) for a kind outside the table, after the geometry-set record.
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool OkToDeleteInstanceEntities() const override { return true; }

    // A control that cancels controls of another class answers true with that class's type id.
    virtual bool IsOccludeProp(unsigned& /*typeId*/) const { return false; }
    // Attaches the control's kernel attribute to the component's entity; the answer is not used.
    virtual bool AttachAttribute(gml_GeometricComponent* component, int instanceId) = 0;

    // Adds the members of the listed sets (set by set, instance by instance) and attaches the
    // control to every component with the instance id at the same index.
    void RegeneratePostRecover(ftr_FeatureList* list, omu_ObjVarray<gml_GeometricComponent>& components,
                               omu_Varray<int>& instances);

    const std::vector<int>& SetIds() const { return m_SetIds; }
    cax_PropertyKind PropertyKind() const { return m_Kind; }
    unsigned DominanceLevel() const { return m_Dominance; }
    const cls_Uid& PropertyUid() const { return m_OwnUid; }
    const cls_Uid& SetIdListUid() const { return m_SetIdsUid; }

    // Component 599, class 3.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 3u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::vector<int> m_SetIds;
    cax_PropertyKind m_Kind = PROPERTY_NONE;
    unsigned m_Dominance = 0;
    cls_Uid m_OwnUid;
    cls_Uid m_SetIdsUid;
};
