#pragma once
// A point taken from a datum: the point of a datum point (method 2) or the origin of a datum
// coordinate system (method 12), named by the datum feature's id (the base's entity id) and the
// instance it lies in, read again from the instance's evaluated datums at every regeneration.
// Its one parent is the datum feature, or the instance when the datum lies in another instance.
// A copy keeps the persistent id.
//
// Stored as "dtmF_Dot" (component 587, class 7, version 800) after the gsl_Dot record:
// "parent_ids" (a list of unsigned ints).
#include <cstdint>

#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/gsl/gsl_References.h"

class dtu_DatumCsys;
class dtu_DatumPoint;

class dtmF_Dot : public gsl_Dot {
public:
    dtmF_Dot(const dtu_DatumPoint& datum, unsigned instanceId);
    dtmF_Dot(const dtu_DatumCsys& datum, unsigned instanceId);
    dtmF_Dot(const dtmF_Dot& other) = default;
    explicit dtmF_Dot(const cls_ReadVisitor& visitor);
    ~dtmF_Dot() override;

    gsl_Dot* Copy() const override { return new dtmF_Dot(*this); }
    // Method 2 reads the datum point, 12 the coordinate system's origin; any other method, or a
    // datum no longer in the store, answers false and keeps the point.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    // A datum hit: a point (kind 1), or a coordinate system (kind 4) with its origin flag.
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    int NumParentIds() const override { return static_cast<int>(m_ParentIds.Count()); }
    // Outside the list: std::out_of_range.
    unsigned GetParentId(int index) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 587u * 65536u + 7u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_xp1DArrayListUint m_ParentIds;
    cls_Uid m_Uid;
};
