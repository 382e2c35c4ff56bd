#pragma once
// A generic mesh control made from pick results: a density and a bias that are kept and stored
// only. Its kernel attribute carries the control's feature id, the instance id and two zero
// values.
//
// Stored as "rgnF_MyProperty" (component 599, class 4, version 800) after the control record;
// the module does not register its metadata.
#include <cstdint>

#include "rgn/ftr/impl/rgnF_Property.h"

class rgnF_MyProperty : public rgnF_Property {
public:
    rgnF_MyProperty(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                    const rgnF_HitArray* faces, const rgnF_HitArray* cells, omu_Varray<int>& setIds,
                    const cow_String& name, cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind,
                    unsigned density, double bias, unsigned dominance);
    rgnF_MyProperty(const rgnF_MyProperty& other);
    rgnF_MyProperty& operator=(const rgnF_MyProperty& other);
    explicit rgnF_MyProperty(const cls_ReadVisitor& visitor);
    ~rgnF_MyProperty() override;

    ftr_Feature* Copy() const override { return new rgnF_MyProperty(*this); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool AttachAttribute(gml_GeometricComponent* component, int instanceId) override;

    unsigned Density() const { return m_Density; }
    double Bias() const { return m_Bias; }
    const cls_Uid& OwnUid() const { return m_OwnUid; }

    // Component 599, class 4.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 4u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    unsigned m_Density = 0;
    double m_Bias = 0.0;
    cls_Uid m_OwnUid;
};
