#pragma once
// The base of part features that record the name of a part, an ok flag, the kernel version at
// creation and six time stamps of the feature kernel's clock, and tell their subclasses whether
// given stamps are newer than the stored ones.
//
// Stored as "gmu_Boolean" (component 815, class 5, version 1013) after the feature's base
// record: "m_qOk", "m_scPartName", "m_acisVersion" and "m_adTimeStamp" (a list of six reals).
#include <cstdint>
#include <string>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_String.h"
#include "app/ftr/ftr_Feature.h"

class gmu_Boolean : public ftr_Feature {
public:
    static constexpr int kNumStamps = 6;

    ~gmu_Boolean() override;

    bool IsOk(bool) const override { return m_qOk; }
    int GetAcisVersion() const override { return m_acisVersion; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // Every stamp takes the feature kernel's current time (the list is not consulted).
    void UpdateStoredTimeStamps(ftr_FeatureList& list);
    const cow_String& PartName() const { return m_scPartName; }
    double StoredTimeStamp(int i) const { return m_adTimeStamp[i]; }
    const cls_Uid& ObjectUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 5u; }
    static constexpr std::uint32_t ClassVersion() { return 1013u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    gmu_Boolean(ftr_FeatureList* list, const cow_String& partName);
    gmu_Boolean(const gmu_Boolean& other) = default;
    // A stored stamp list of fewer than six reals fails with the list's out-of-range error.
    explicit gmu_Boolean(const cls_ReadVisitor& visitor);

    // True when stamp 1, 2 or 3 of the given ones (indexed like the stored ones) is newer than
    // the stored one; stamps 0, 4 and 5 are not compared.
    bool IsTimeStampsOutOfDate(const double* stamps) const;
    void SetOk(bool ok) { m_qOk = ok; }

private:
    int m_acisVersion = 0;
    cow_String m_scPartName;
    bool m_qOk = true;
    cls_Uid m_Uid;
    mutable cls_Uid m_StampListUid;
    double m_adTimeStamp[kNumStamps] = {};
};
