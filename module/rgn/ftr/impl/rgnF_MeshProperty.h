#pragma once
// The base of mesh controls held on mesh members: a mesh set with a property type, a dominance
// level (precedence among properties on the same members) and the ids of the sets it refers to.
// Its regeneration keeps every member as it is, those of a mesh that is gone included. Copy is
// the mesh set's: a copy made through it is a plain mesh set with the same members.
//
// Stored as "rgnF_MeshProperty" (component 599, class 7, version 800) after the mesh-set record:
// "_set_ids", "_property_type", "_dominance_level"; abstract (records are read as the base part
// of a derived control).
#include "rgn/ftr/impl/rgnF_MeshSet.h"

class rgnF_MeshProperty : public rgnF_MeshSet {
public:
    rgnF_MeshProperty(ftr_FeatureList* list, const std::string& name, const std::vector<int>& members,
                      const std::vector<int>& setIds, int space, unsigned propertyType, unsigned dominance, int dim);
    // Own uid kept, set-id list uid fresh.
    rgnF_MeshProperty(const rgnF_MeshProperty& other);
    rgnF_MeshProperty& operator=(const rgnF_MeshProperty&) = delete;
    explicit rgnF_MeshProperty(const cls_ReadVisitor& visitor);
    ~rgnF_MeshProperty() override;

    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // What the property does to its members: defined by each kind of property.
    virtual bool ApplyProperty(ftr_FeatureList* list) = 0;

    const std::vector<int>& SetIds() const { return m_SetIds; }
    unsigned PropertyType() const { return m_PropertyType; }
    unsigned DominanceLevel() const { return m_Dominance; }
    const cls_Uid& MeshPropertyUid() const { return m_OwnUid; }

    // Component 599, class 7.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 7u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::vector<int> m_SetIds;
    unsigned m_PropertyType = 0;
    unsigned m_Dominance = 0;
    cls_Uid m_OwnUid;
    cls_Uid m_SetIdsUid;
};
