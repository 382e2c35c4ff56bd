#pragma once
// The regenerable point reference of a picked reference point: features take it as input and it
// follows the reference point (the reference node of its id on the instance's body) when the
// part regenerates. Its parent is the instance feature it was picked in, or the reference point
// itself when picked on the part (instance 1000 or 0). Stored as "ref_Dot" (component 837,
// class 1, version 800) over the point reference's own record level.
#include <cstdint>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_References.h"

class brp_RefHitRecord;
class ftr_EvaluatedRep;

class ref_Dot : public gsl_Dot {
public:
    // The method of a reference-point reference.
    static constexpr int kMethod = 10;

    ref_Dot(const brp_RefHitRecord& hit, const ftr_EvaluatedRep* rep);
    ref_Dot(const ref_Dot& other);
    explicit ref_Dot(const cls_ReadVisitor& visitor);
    ref_Dot& operator=(const ref_Dot&) = delete;
    ~ref_Dot() override;

    gsl_Dot* Copy() const override;
    // Moves the point to the reference node of the id in the list's current model (placed by the
    // instance's transform); false, the point unchanged, without a model or such a node.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    // A new reference-point record of the entity and instance, depth 0 (the caller's).
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    brp_RefHitRecord* MakeHitRecord() const;
    int NumParentIds() const override { return static_cast<int>(m_ParentIds.size()); }
    // Out of range: the list's range error.
    unsigned GetParentId(int index) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return (837u << 16) | 1u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::vector<unsigned> m_ParentIds;
    cls_Uid m_ParentIdsUid;
    cls_Uid m_Uid;
};
