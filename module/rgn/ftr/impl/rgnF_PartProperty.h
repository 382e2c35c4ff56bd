#pragma once
// The base of the part-level mesh controls: a feature that names a part instance (1000 for the
// part itself) and the kind of part control, and at every regeneration hands the instance's
// geometric model to ApplyToModel. A locked instance, or one without a model, is left alone.
//
// Stored as "rgnF_PartProperty" (component 599, class 14, version 800) after the feature record;
// abstract.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/ftr/ftr_Feature.h"
#include "cax/impl/cax_Enums.h"

class cls_ClassRegistrar;
class gml_GeometricModel;

class rgnF_PartProperty : public ftr_Feature {
public:
    // Feature type 52, flags cleared, the instance a permanent parent.
    rgnF_PartProperty(ftr_FeatureList* list, unsigned instanceId, cax_PartPropKind kind);
    rgnF_PartProperty(const rgnF_PartProperty& other);
    // Instance and kind; the feature part and the own uid stay.
    rgnF_PartProperty& operator=(const rgnF_PartProperty& other);
    // A missing or unknown kind fails the read (omu_ValueErrorException).
    explicit rgnF_PartProperty(const cls_ReadVisitor& visitor);
    ~rgnF_PartProperty() override;

    bool IsDetachable() const override { return true; }
    bool IsOk(bool /*okFlag*/) const override { return true; }
    bool EditableInLockedList() const override { return true; }
    // Stamps 0 and 3 of the list, with the feature's name.
    void UpdateTimeStamps() override;
    // Always true.
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    // The largest int for true, the instance otherwise.
    unsigned GetEditedInstance(bool flag) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Fails (omu_ValueErrorException) for a kind outside its table.
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // A control that cancels controls of another class answers true with that class's type id.
    virtual bool IsOccludeProp(unsigned& /*typeId*/) const { return false; }
    virtual int ApplyToModel(gml_GeometricModel* model, int instanceId) = 0;

    unsigned InstanceId() const { return m_InstanceId; }
    cax_PartPropKind Kind() const { return m_Kind; }
    const cls_Uid& PartPropertyUid() const { return m_OwnUid; }

    // Component 599, class 14.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 14u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    unsigned m_InstanceId = 0;
    cax_PartPropKind m_Kind = PART_PROPERTY_NONE;
    cls_Uid m_OwnUid;
};
