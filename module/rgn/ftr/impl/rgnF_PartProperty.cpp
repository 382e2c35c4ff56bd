/*
 * Ties a control to a whole part instance instead of picked geometry. The constructor makes the
 * instance a parent of the feature, and Regenerate finds that instance's evaluated geometry in the
 * feature list and passes its model to ApplyToModel. The class is registered through the abstract
 * adapter, so records are created for its derived classes, whose base part is the instance id and
 * the kind written here.
 */
#include "rgn/ftr/impl/rgnF_PartProperty.h"

#include <climits>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cax/impl/cax_PrimEnums.h"

namespace {
const cls_FieldHandle kInstance(0, "_part_inst_id");
const cls_FieldHandle kKind(1, "_part_prop_kind");
constexpr int kPartPropertyFeatureType = 52;
constexpr unsigned kLockBits = 4;
}  // namespace

rgnF_PartProperty::rgnF_PartProperty(ftr_FeatureList* list, unsigned instanceId, cax_PartPropKind kind)
    : ftr_Feature(list), m_InstanceId(instanceId), m_Kind(kind) {
    SetFeatureType(kPartPropertyFeatureType);
    SetFlags(0);
    // Besides being kept in the member, the instance id is recorded as a parent, which makes the
    // dependency known to the feature base.
    AppendParentID(instanceId, true);
}

rgnF_PartProperty::rgnF_PartProperty(const rgnF_PartProperty& other)
    : ftr_Feature(other), m_InstanceId(other.m_InstanceId), m_Kind(other.m_Kind), m_OwnUid(other.m_OwnUid) {}

// Copies the instance id and the kind only; the feature base part and the uid of the target stay
// as they are.
rgnF_PartProperty& rgnF_PartProperty::operator=(const rgnF_PartProperty& other) {
    if (this == &other) return *this;
    m_InstanceId = other.m_InstanceId;
    m_Kind = other.m_Kind;
    return *this;
}

// Without a stored instance the id reads as 0. A missing kind becomes the text "0", which goes
// through the name lookup.
rgnF_PartProperty::rgnF_PartProperty(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)),
      m_InstanceId(visitor.Read(kInstance, 0u)),
      m_Kind(cax_PartPropKind_Enum(visitor.Read(kKind, cow_String("0"))).Get()),
      m_OwnUid(visitor.GetUid()) {}

rgnF_PartProperty::~rgnF_PartProperty() = default;

void rgnF_PartProperty::UpdateTimeStamps() {
    // A feature that belongs to no list has no stamps to move.
    ftr_FeatureList* list = GetFeatureList();
    if (!list) return;
    list->UpdateTimeStamp(0, true, GetName().c_str());
    list->UpdateTimeStamp(3, true, GetName().c_str());
}

bool rgnF_PartProperty::Regenerate(ftr_FeatureList* list, bool /*force*/) {
    // A locked instance is left untouched, and that still counts as success.
    if (!list || list->IsLocked(m_InstanceId, kLockBits)) return true;
    // The cast gives null both for absent geometry and for geometry of another type. The model is
    // first tested through the const getter and fetched for change only when there is one. The
    // outcome of ApplyToModel is dropped, so the result is true on every path.
    auto* geometry = dynamic_cast<brp_EvaluatedGeom*>(list->GetEvaluatedRep().GetGeom(m_InstanceId));
    if (geometry && geometry->ConstGetGM()) (void)ApplyToModel(geometry->GetGM(1), static_cast<int>(m_InstanceId));
    return true;
}

unsigned rgnF_PartProperty::GetEditedInstance(bool flag) const {
    // With the flag set the answer is 2147483647 in place of the real instance id.
    return flag ? static_cast<unsigned>(INT_MAX) : m_InstanceId;
}

void rgnF_PartProperty::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The feature's own record is finished in this block before the two attributes follow.
        cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    visitor.Write(kInstance, m_InstanceId);
    visitor.Write(kKind, cax_PartPropKind_Enum(m_Kind).AsString());
}

void rgnF_PartProperty::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_AbsTypeAdapter<rgnF_PartProperty>("rgnF_PartProperty", ClassVersion(),
                                                              ftr_Feature::TypeId()))
        .AddAttribute(kInstance, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kKind, cls_AttrEnumName, 0, cls_CollNone);
}
