#pragma once
// A feature with nothing to regenerate: what a list makes for a bare id (AddFeature), such as
// the list's base feature or the features that only carry a name, suppression or persistent-id
// maps for the geometric model. Stored as "ftr_PlainFeature" (component 769, class 2).
#include "app/ftr/ftr_Feature.h"

class ftr_PlainFeature : public ftr_Feature {
public:
    explicit ftr_PlainFeature(ftr_FeatureList* list) : ftr_Feature(list) {}
    ftr_PlainFeature(const ftr_PlainFeature& other) = default;
    explicit ftr_PlainFeature(const cls_ReadVisitor& visitor);

    ftr_Feature* Copy() const override { return new ftr_PlainFeature(*this); }
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 769u * 65536u + 2u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_OwnUid;
};
