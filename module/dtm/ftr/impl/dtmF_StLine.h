#pragma once
// A straight line taken from a datum: a datum axis (method 3, `csysAxis` 0) or one axis of a
// datum coordinate system (method 7, `csysAxis` 1 to 3, from its origin), named by the datum
// feature's id and the instance it lies in and read again from the instance's evaluated datums
// at every regeneration; with the flip flag the direction is reversed. A copy keeps the
// persistent id.
//
// Stored as "dtmF_StLine" (component 587, class 8, version 800) after the gsl_StLine record:
// "datum_id", "instId", "csysAxis" (by name).
#include <cstdint>

#include "app/gdy/gdy_HitRecord.h"
#include "app/gsl/gsl_References.h"

class dtf_HitRecord;

class dtmF_StLine : public gsl_StLine {
public:
    // The line of a picked datum; it regenerates against the list at once.
    dtmF_StLine(const ftr_FeatureList& list, const dtf_HitRecord& hit, bool flip);
    dtmF_StLine(const dtmF_StLine& other) = default;
    // Reads the record; a "csysAxis" name outside its table throws omu_ValueErrorException.
    explicit dtmF_StLine(const cls_ReadVisitor& visitor);
    ~dtmF_StLine() override;

    gsl_StLine* Copy() const override { return new dtmF_StLine(*this); }
    // Clears the ok flag, then reads the datum; the ok flag takes the outcome. A failure keeps
    // the point and direction.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    unsigned GetInstanceId() const override { return m_InstId; }
    // An axis hit (kind 2) for method 3, a coordinate-system hit (kind 4) with the axis for
    // method 7, null for any other method.
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    int DatumId() const { return m_DatumId; }
    gdy_CsysAxisType CsysAxis() const { return m_CsysAxis; }
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 587u * 65536u + 8u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    int m_DatumId = 0;
    unsigned m_InstId = 0;
    gdy_CsysAxisType m_CsysAxis = gdy_CSYS_NO_AXIS;
    cls_Uid m_Uid;
};
