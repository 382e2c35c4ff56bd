/*
 * Builds, stores and reads back a feature's record of how recent its inputs were. A new object
 * takes the current kernel version and, when it has a list, fresh stamps; an object read from a
 * record takes its values from there. Subclasses later hand in stamps to compare with the stored
 * ones. The field handles tie the reading constructor, DBWrite and the registered metadata
 * together, so a changed field has to be changed in all three.
 */
#include "gmu/impl/gmu_Boolean.h"

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListDouble.h"
#include "app/ftr/ftr_FeatureList.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {
const cls_FieldHandle kAcisVersion(0, "m_acisVersion");
const cls_FieldHandle kPartName(1, "m_scPartName");
const cls_FieldHandle kOk(2, "m_qOk");
const cls_FieldHandle kStamps(3, "m_adTimeStamp");
}  // namespace

gmu_Boolean::gmu_Boolean(ftr_FeatureList* list, const cow_String& partName)
    : ftr_Feature(list), m_acisVersion(gml_GeometricModel::GetCurrentAcisVersion()), m_scPartName(partName) {
    if (list) UpdateStoredTimeStamps(*list);
}

gmu_Boolean::gmu_Boolean(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)),
      m_acisVersion(visitor.Read(kAcisVersion, 0)),
      m_scPartName(visitor.Read(kPartName, cow_String("0"))),
      m_qOk(visitor.Read(kOk, false)),
      m_Uid(visitor.GetUid()) {
    // Without a stored list the stamps keep their initial zeros, so a given stamp 1, 2 or 3 above
    // zero then counts as newer.
    if (visitor.IsNull(kStamps)) return;
    const cls_xp1DArrayListDouble stamps(cls_ReadVisitor(visitor, kStamps), &m_StampListUid);
    for (int i = 0; i < kNumStamps; ++i) m_adTimeStamp[i] = stamps.Items().at(static_cast<std::size_t>(i));
}

gmu_Boolean::~gmu_Boolean() = default;

void gmu_Boolean::UpdateStoredTimeStamps(ftr_FeatureList& list) {
    for (double& s : m_adTimeStamp) s = list.GetTime();
}

bool gmu_Boolean::IsTimeStampsOutOfDate(const double* stamps) const {
    if (!stamps) return false;
    // The comparison is strict: a stored 5.0 is still up to date against a given 5.0, but not
    // against 5.1.
    for (int i = 1; i <= 3; ++i)
        if (m_adTimeStamp[i] < stamps[i]) return true;
    return false;
}

void gmu_Boolean::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    visitor.Write(kOk, m_qOk);
    visitor.Write(kPartName, m_scPartName);
    visitor.Write(kAcisVersion, m_acisVersion);
    cls_WriteVisitor list(visitor, kStamps);
    // Passing the id that the reading constructor filled in lets the list keep its identity from
    // one read to the next write.
    cls_xp1DArrayListDouble(m_adTimeStamp, kNumStamps, m_StampListUid).DBWrite(list);
}

void gmu_Boolean::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<gmu_Boolean>("gmu_Boolean", ClassVersion(), ftr_Feature::TypeId()))
        .AddAttribute(kOk, cls_AttrBool, 1, 0)
        .AddAttribute(kAcisVersion, cls_AttrInt, 1, 0)
        .AddAttribute(kPartName, cls_AttrString, 1, 0)
        .AddAttribute(kStamps, cls_AttrObject, cls_ListTypeId, 52);
}
