/*
 * Turns a picked datum axis or coordinate-system axis into a line that can be read again, stored
 * and picked again. The constructor from a hit fixes the ids and the method, and Regenerate uses
 * them to fetch the datum and fill point and direction. CreateHitRecord goes the other way and
 * needs only the ids. Reading, writing and the class metadata share one set of field handles.
 */
#include "dtm/ftr/impl/dtmF_StLine.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "dtm/ftr/impl/dtmF_DatumLookup.h"
#include "dtm/ftr/impl/dtmF_Enums.h"

namespace {
// These handles serve the reading constructor, DBWrite and BuildClassMetadata alike, so a changed
// index or name changes the stored format in all three.
const cls_FieldHandle kDatumId(0, "datum_id");
const cls_FieldHandle kInstId(1, "instId");
const cls_FieldHandle kCsysAxis(2, "csysAxis");
}  // namespace

dtmF_StLine::dtmF_StLine(const ftr_FeatureList& list, const dtf_HitRecord& hit, bool flip)
    : m_DatumId(static_cast<int>(hit.GetDatumId())), m_InstId(hit.GetInstanceId()), m_CsysAxis(hit.GetCsysAxis()) {
    SetDefined(true);
    SetFlip(flip);
    // The method must be set before Regenerate runs, since it decides which kind of datum is
    // accepted.
    SetMethod(m_CsysAxis != gdy_CSYS_NO_AXIS ? gsl_LINE_CSYS_AXIS : gsl_LINE_DATUM_AXIS);
    const unsigned owner = dtmF_ParentFeatureId(hit.GetDatumId(), m_InstId);
    SetOwnerFeatID(owner);
    AppendParentId(owner);
    // The result is not tested here; the defined flag tells the caller whether the datum was
    // found.
    Regenerate(&list);
}

dtmF_StLine::dtmF_StLine(const cls_ReadVisitor& visitor)
    : gsl_StLine(cls_ReadVisitor(visitor)),
      m_DatumId(visitor.Read(kDatumId, 0)),
      m_InstId(visitor.Read(kInstId, 0u)),
      m_CsysAxis(dtmF_CsysAxisEnm::FromStoredName(visitor.Read(kCsysAxis, cow_String("0"))).Get()),
      m_Uid(visitor.GetUid()) {}

dtmF_StLine::~dtmF_StLine() = default;

bool dtmF_StLine::Regenerate(const ftr_FeatureList* featureList) {
    SetDefined(false);
    const int method = GetMethod();
    if (method != gsl_LINE_DATUM_AXIS && method != gsl_LINE_CSYS_AXIS) return false;
    std::unique_ptr<dtu_Datum> record = dtmF_FetchDatum(featureList, m_InstId, static_cast<unsigned>(m_DatumId));
    if (!record) return false;
    gsl_Point point;
    gsl_Vector direction;
    // The record's type must agree with the method before the cast, because the id alone does not
    // tell which class was fetched.
    if (method == gsl_LINE_DATUM_AXIS && record->Type() == dtu_DATUM_AXIS) {
        static_cast<const dtu_DatumAxis&>(*record).Geometry(point, direction);
    } else if (method == gsl_LINE_CSYS_AXIS && record->Type() == dtu_DATUM_CSYS) {
        const auto& csys = static_cast<const dtu_DatumCsys&>(*record);
        point = csys.Origin();
        direction = dtf_GetCsysAxis(csys, m_CsysAxis);
    } else {
        return false;  // the id now names a datum of another kind
    }
    // The flip acts on the direction just read, not on the stored one, so repeated regenerations
    // do not toggle it: (0,0,1) gives (0,0,-1) every time.
    if (IsFlipped()) direction = direction * -1.0;
    SetPointOn(point);
    SetDirection(direction);
    SetDefined(true);
    return true;
}

// Built from the stored ids without looking up the datum, so it also works after a failed
// regeneration. The caller receives a newly allocated record.
gdy_HitRecord* dtmF_StLine::CreateHitRecord(const ftr_FeatureList*) const {
    const unsigned id = static_cast<unsigned>(m_DatumId);
    if (GetMethod() == gsl_LINE_DATUM_AXIS) return new dtf_HitRecord(dtu_DATUM_AXIS, id, m_InstId);
    if (GetMethod() == gsl_LINE_CSYS_AXIS) return new dtf_HitRecord(dtu_DATUM_CSYS, id, m_InstId, m_CsysAxis);
    return nullptr;
}

void dtmF_StLine::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The inner block ends the base visitor's life before this class writes its own fields.
        cls_WriteVisitor base(visitor, gsl_StLine::TypeId());
        gsl_StLine::DBWrite(base);
    }
    visitor.Write(kDatumId, m_DatumId);
    visitor.Write(kInstId, m_InstId);
    visitor.Write(kCsysAxis, dtmF_CsysAxisEnm(m_CsysAxis).GetString());
}

void dtmF_StLine::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<dtmF_StLine>("dtmF_StLine", ClassVersion(), gsl_StLine::TypeId()))
        .AddAttribute(kDatumId, cls_AttrInt, 1, 0)
        .AddAttribute(kInstId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kCsysAxis, cls_AttrEnumName, 1, 0);
}
