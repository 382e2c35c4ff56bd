#pragma once
// A part instance of an assembly's feature list: a feature of type 55 whose id is the instance
// id, with the instance's placement and lock bits. Regenerating it files the placement in the
// list's evaluated representation, where ftr_EvaluatedRep::GetTransform answers it. Stored as
// "ftr_PartInstance" (component 769, class 4) with its sixteen matrix values and the lock bits.
#include "app/ftr/ftr_Feature.h"
#include "app/gsl/gsl_Matrix.h"

class ftr_PartInstance : public ftr_Feature {
public:
    explicit ftr_PartInstance(ftr_FeatureList* list, const gsl_Matrix& transform = gsl_Matrix());
    ftr_PartInstance(const ftr_PartInstance& other) = default;
    explicit ftr_PartInstance(const cls_ReadVisitor& visitor);

    const gsl_Matrix& Transform() const { return m_Transform; }
    void SetTransform(const gsl_Matrix& transform) { m_Transform = transform; }
    // Lock bits (4: the instance's geometry may not be edited).
    unsigned LockBits() const { return m_Lock; }
    void SetLockBits(unsigned bits) { m_Lock = bits; }

    ftr_Feature* Copy() const override { return new ftr_PartInstance(*this); }
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 769u * 65536u + 4u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    gsl_Matrix m_Transform;
    unsigned m_Lock = 0;
    cls_Uid m_OwnUid;
};

// The id of the list's part instance of that name (a feature of the instance type, 55): 0 when
// the list has none of that name, or the feature of that name is no instance.
unsigned ftr_InstIdFromName(const ftr_FeatureList& list, const std::string& name);
