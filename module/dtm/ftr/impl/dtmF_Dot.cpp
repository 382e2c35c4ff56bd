/*
 * Builds a dot from a datum point or a coordinate system's origin, recording the method and ids
 * needed to find the datum again. Regenerate follows them through dtmF_FetchDatum and replaces
 * only the position, while CreateHitRecord turns them into a hit. The reading constructor, DBWrite
 * and BuildClassMetadata share one field handle and have to stay in agreement.
 */
#include "dtm/ftr/impl/dtmF_Dot.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "dtm/ftr/impl/dtmF_DatumLookup.h"

namespace {
const cls_FieldHandle kParentIds(0, "parent_ids");
constexpr std::uint32_t kUintList = 0x00230001u;
}  // namespace

dtmF_Dot::dtmF_Dot(const dtu_DatumPoint& datum, unsigned instanceId) {
    SetMethod(gsl_DOT_DATUM_POINT);
    SetEntityId(datum.DatumId());
    SetOwnerId(instanceId);
    m_ParentIds.Items().push_back(dtmF_ParentFeatureId(datum.DatumId(), instanceId));
    SetPoint(datum.Point());
}

dtmF_Dot::dtmF_Dot(const dtu_DatumCsys& datum, unsigned instanceId) {
    SetMethod(gsl_DOT_CSYS_ORIGIN);
    SetEntityId(datum.DatumId());
    SetOwnerId(instanceId);
    m_ParentIds.Items().push_back(dtmF_ParentFeatureId(datum.DatumId(), instanceId));
    SetPoint(datum.Origin());
}

dtmF_Dot::dtmF_Dot(const cls_ReadVisitor& visitor) : gsl_Dot(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {
    // A null field is skipped, which leaves the parent list as it was default-constructed.
    if (!visitor.IsNull(kParentIds)) m_ParentIds = cls_xp1DArrayListUint(cls_ReadVisitor(visitor, kParentIds));
}

dtmF_Dot::~dtmF_Dot() = default;

bool dtmF_Dot::Regenerate(const ftr_FeatureList* featureList) {
    const int method = GetMethod();
    if (method != gsl_DOT_DATUM_POINT && method != gsl_DOT_CSYS_ORIGIN) return false;
    std::unique_ptr<dtu_Datum> record = dtmF_FetchDatum(featureList, GetInstanceId(), GetEntityId());
    if (!record) return false;
    // The kind is checked first because static_cast does not check it. The fetched copy already
    // carries the instance's placement, so its point is used as it is.
    if (method == gsl_DOT_DATUM_POINT && record->Type() == dtu_DATUM_POINT) {
        SetPoint(static_cast<const dtu_DatumPoint&>(*record).Point());
        return true;
    }
    if (method == gsl_DOT_CSYS_ORIGIN && record->Type() == dtu_DATUM_CSYS) {
        SetPoint(static_cast<const dtu_DatumCsys&>(*record).Origin());
        return true;
    }
    return false;  // the id now names a datum of another kind
}

gdy_HitRecord* dtmF_Dot::CreateHitRecord(const ftr_FeatureList*) const {
    if (GetMethod() == gsl_DOT_CSYS_ORIGIN) {
        auto* hit = new dtf_HitRecord(dtu_DATUM_CSYS, GetEntityId(), GetInstanceId());
        hit->SetOrigin(true);
        return hit;
    }
    return new dtf_HitRecord(dtu_DATUM_POINT, GetEntityId(), GetInstanceId());
}

// A negative index turns into a huge std::size_t and so falls outside the list as well.
unsigned dtmF_Dot::GetParentId(int index) const { return m_ParentIds[static_cast<std::size_t>(index)]; }

void dtmF_Dot::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The braces end the base visitor's life before the visitor for the parent list is made.
        cls_WriteVisitor base(visitor, gsl_Dot::TypeId());
        gsl_Dot::DBWrite(base);
    }
    cls_WriteVisitor parents(visitor, kParentIds);
    m_ParentIds.DBWrite(parents);
}

void dtmF_Dot::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<dtmF_Dot>("dtmF_Dot", ClassVersion(), gsl_Dot::TypeId()))
        .AddAttribute(kParentIds, cls_AttrObject, kUintList, cls_CollUintList);
}
