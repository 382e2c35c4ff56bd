/*
 * Stores a part instance's datums in the cax body of its geometric model and reads them back as
 * records. The body is the only lasting store: a lookup builds a fresh record from it, and this
 * object holds on to just the last one handed out by GetDatum or RebuildDatum. Code that changes
 * datums takes the model from GetGM, code that only reads takes it from ConstGetGM, and both stop
 * early when there is no geometry or model. RecordOf does the conversion for single lookups and
 * for the full list, which in turn feeds the bounding box and the display.
 */
#include "brp/impl/brp_EvaluatedDatum.h"

#include "aci/impl/aci_caxDatum.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtf/dtf_DisplayDatum.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cax/impl/cax_Arrays.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The kind numbers also give the bits of the skip masks, 1 << (kind - 1): 1 for points, 2 for
// axes, 4 for planes and 8 for coordinate systems.
enum { kPoint = 1, kAxis = 2, kPlane = 3, kCsys = 4 };

cax_Point ToCax(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }
cax_Vector ToCax(const gsl_Vector& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }
gsl_Point FromCax(const cax_Point& p) { return {p.x, p.y, p.z}; }
gsl_Vector FromCax(const cax_Vector& v) { return {v.x, v.y, v.z}; }

const cls_FieldHandle kEvalGeom(0, "_evalGeom");

// A record of the stored kind filled from the body's datum of the stored id; for a coordinate
// system and an axis number 1 to 3, the axis at its origin along that axis. Null when the kind
// is unknown or the datum is not of that kind.
std::unique_ptr<dtu_Datum> RecordOf(cax_BODY body, int type, int storedId, unsigned recordId, unsigned owner,
                                    int csysAxis) {
    cax_ENTITY entity = CaxEntity(body);
    cax_Point p{};
    cax_Vector a{}, b{}, c{};
    switch (type) {
        case kPoint:
            if (cax_PointDatum_FillOut(&entity, storedId, &p) == 0)
                return std::make_unique<dtu_DatumPoint>(recordId, owner, FromCax(p));
            break;
        case kAxis:
            if (cax_AxisDatum_FillOut(&entity, storedId, &p, &a) == 0)
                return std::make_unique<dtu_DatumAxis>(recordId, owner, FromCax(p), FromCax(a));
            break;
        case kPlane:
            if (cax_PlaneDatum_FillOut(&entity, storedId, &p, &a) == 0)
                return std::make_unique<dtu_DatumPlane>(recordId, owner, FromCax(p), FromCax(a));
            break;
        case kCsys: {
            // The holder keeps the third axis first and the first axis second.
            int csysType = 0;
            if (cax_CoordSysDatum_FillOut(&body, storedId, &p, &c, &a, &b, &csysType) != 0) break;
            const gsl_Vector x = FromCax(a), y = FromCax(b), z = FromCax(c);
            // Number 2 gives the y axis through the origin. Zero, or a number above 3, gives the
            // whole system. The other kinds ignore csysAxis.
            if (csysAxis >= 1 && csysAxis <= 3)
                return std::make_unique<dtu_DatumAxis>(recordId, owner, FromCax(p),
                                                       csysAxis == 1 ? x : csysAxis == 2 ? y : z);
            return std::make_unique<dtu_DatumCsys>(recordId, owner, FromCax(p), x, y, z,
                                                   static_cast<dtu_DatumCsysType>(csysType));
        }
        default: break;
    }
    return nullptr;
}

// Copies a record into one of the same kind.
void Assign(dtu_Datum& to, const dtu_Datum& from) {
    // The casts are unchecked, so both records must be of the same kind; FillDatumRecord compares
    // the kinds before it calls this.
    switch (to.Type()) {
        case dtu_DATUM_POINT: static_cast<dtu_DatumPoint&>(to) = static_cast<const dtu_DatumPoint&>(from); break;
        case dtu_DATUM_AXIS: static_cast<dtu_DatumAxis&>(to) = static_cast<const dtu_DatumAxis&>(from); break;
        case dtu_DATUM_PLANE: static_cast<dtu_DatumPlane&>(to) = static_cast<const dtu_DatumPlane&>(from); break;
        case dtu_DATUM_CSYS: static_cast<dtu_DatumCsys&>(to) = static_cast<const dtu_DatumCsys&>(from); break;
    }
}

}  // namespace

brp_EvaluatedDatum::brp_EvaluatedDatum(unsigned instanceId, brp_EvaluatedGeom* geometry)
    : ftr_EvaluatedDatum(instanceId), m_Geometry(geometry) {}

// m_ReadGeometry holds the geometry that was read back and m_Geometry points to the same object,
// so the other methods need not know whether the store was read or built.
brp_EvaluatedDatum::brp_EvaluatedDatum(const cls_ReadVisitor& visitor)
    : ftr_EvaluatedDatum(visitor.BaseVisitor()),
      m_Geometry(nullptr),
      m_ReadGeometry(visitor.ReadObject<brp_EvaluatedGeom>(kEvalGeom)),
      m_Uid(visitor.GetUid()) {
    m_Geometry = m_ReadGeometry.get();
}

brp_EvaluatedDatum::~brp_EvaluatedDatum() = default;

// The copy points to the same geometry, which must outlive it. The held record and the uid are not
// carried over, and the time stamp is set separately because the constructor does not take it.
ftr_EvaluatedData* brp_EvaluatedDatum::Copy(const ftr_FeatureList&) const {
    auto* copy = new brp_EvaluatedDatum(InstanceId(), m_Geometry);
    copy->SetTimeStamp(TimeStamp());
    return copy;
}

// The writers need a model they may change: one the geometry owns.
#define BRP_WRITABLE_BODY(body)                                                    \
    gml_GeometricModel* model = m_Geometry ? m_Geometry->GetGM() : nullptr;        \
    if (!model) return 1;                                                          \
    cax_BODY body = model->GetCaxBody();                                           \
    if (!body.body) return 1

// The macro declares model and body and returns 1 from the function itself when either is missing,
// so the four writers report that case alike. Otherwise the result is that of the cax call.
int brp_EvaluatedDatum::AddPointDatum(const dtu_DatumPoint& datum) {
    BRP_WRITABLE_BODY(body);
    const cax_Point p = ToCax(datum.Point());
    return cax_DatumHolder_CreateDatumPoint(&body, static_cast<int>(datum.DatumId()), &p);
}

int brp_EvaluatedDatum::AddAxisDatum(const dtu_DatumAxis& datum) {
    BRP_WRITABLE_BODY(body);
    const cax_Point p = ToCax(datum.Point());
    const cax_Vector d = ToCax(datum.Direction());
    return cax_DatumHolder_CreateDatumAxis(&body, static_cast<int>(datum.DatumId()), &p, &d);
}

int brp_EvaluatedDatum::AddPlaneDatum(const dtu_DatumPlane& datum) {
    BRP_WRITABLE_BODY(body);
    const cax_Point p = ToCax(datum.Point());
    const cax_Vector n = ToCax(datum.Normal());
    return cax_DatumHolder_CreateDatumPlane(&body, static_cast<int>(datum.DatumId()), &p, &n);
}

// Only the z and x axes are passed on, z first; the record's y axis is not sent.
int brp_EvaluatedDatum::AddCsysDatum(const dtu_DatumCsys& datum) {
    BRP_WRITABLE_BODY(body);
    const cax_Point o = ToCax(datum.Origin());
    const cax_Vector z = ToCax(datum.ZAxis());
    const cax_Vector x = ToCax(datum.XAxis());
    return cax_DatumHolder_CreateDatumCsys(&body, static_cast<int>(datum.CsysType()), static_cast<int>(datum.DatumId()),
                                           &o, &z, &x);
}

#undef BRP_WRITABLE_BODY

// The record belongs to this object and lives until the next GetDatum or RebuildDatum. A caller
// that needs two datums at once can use MakeDatumRecord, which hands over ownership. An unknown id
// gives null and still frees the previous record.
const dtu_Datum* brp_EvaluatedDatum::GetDatum(unsigned datumId) const {
    m_Held.reset(MakeDatumRecord(datumId, InstanceId(), gsl_Matrix::Identity(), 0));
    return m_Held.get();
}

// The current model comes first, then the state models when allStates is set. Without a writable
// current model nothing is deleted, not even in the states.
void brp_EvaluatedDatum::DeleteDatum(unsigned datumId, bool allStates) {
    gml_GeometricModel* model = m_Geometry ? m_Geometry->GetGM() : nullptr;
    if (!model) return;
    std::vector<gml_GeometricModel*> models{model};
    if (allStates)
        for (gml_GeometricModel* state : m_Geometry->StateModelsForWrite()) models.push_back(state);
    for (gml_GeometricModel* m : models) {
        cax_BODY body = m->GetCaxBody();
        if (body.body) cax_DatumHolder_DeleteDatum(&body, static_cast<int>(datumId));
    }
}

void brp_EvaluatedDatum::RemoveRefPoint(int refPointId, bool allStates) {
    gml_GeometricModel* model = m_Geometry ? m_Geometry->GetGM() : nullptr;
    if (!model) return;
    model->RemoveRefPoint(refPointId);
    if (allStates)
        for (gml_GeometricModel* state : m_Geometry->StateModelsForWrite()) state->RemoveRefPoint(refPointId);
}

// The old record is freed before the new one is built, whereas GetDatum frees it afterwards.
const dtu_Datum* brp_EvaluatedDatum::RebuildDatum(unsigned datumId) {
    m_Held.reset();
    m_Held.reset(MakeDatumRecord(datumId, InstanceId(), gsl_Matrix::Identity(), 0));
    return m_Held.get();
}

int brp_EvaluatedDatum::NumDatums() const {
    const gml_GeometricModel* model = m_Geometry ? m_Geometry->ConstGetGM() : nullptr;
    return model ? model->NmrDatums() : 0;
}

void brp_EvaluatedDatum::GetDatumRecords(unsigned owner, int skipMask,
                                         std::vector<std::unique_ptr<dtu_Datum>>& records) const {
    const gml_GeometricModel* model = m_Geometry ? m_Geometry->ConstGetGM() : nullptr;
    if (!model) return;
    cax_BODY body = model->GetCaxBody();
    if (!body.body) return;
    // The holder lists its datum entities and their ids in opposite orders, so each id is asked
    // for its own kind rather than paired with an entity by position.
    cax_IntArray ids{0, nullptr};
    cax_DatumHolder_GetDatumIds(&body, &ids);
    // An id that fails a lookup, has an unknown kind or is masked out is passed over, and the rest
    // are still delivered. Type 3 tests bit 1 << 2, so a mask of 4 leaves out the planes.
    for (int i = 0; i < ids.count; ++i) {
        const int id = ids.items[i];
        int type = 0, storedId = 0;
        if (cax_DatumHolder_GetDatumType(&body, id, &type) != 0 || type < kPoint || type > kCsys) continue;
        if (skipMask & (1 << (type - 1))) continue;
        if (cax_DatumHolder_GetDatumId(&body, id, &storedId) != 0) continue;
        if (auto record = RecordOf(body, type, storedId, static_cast<unsigned>(storedId), owner, 0))
            records.push_back(std::move(record));
    }
    // The loop passes over ids with continue rather than return, so that the array filled above is
    // cleared here.
    cax_ClearIntArray(&ids);
}

// The caller owns the result. The datum is read by its stored id, but the record carries the id
// that was asked for, unlike those of GetDatumRecords. The transform changes the record only, not
// the datum in the body.
dtu_Datum* brp_EvaluatedDatum::MakeDatumRecord(unsigned datumId, unsigned owner, const gsl_Matrix& transform,
                                               int csysAxis) const {
    const gml_GeometricModel* model = m_Geometry ? m_Geometry->ConstGetGM() : nullptr;
    if (!model) return nullptr;
    cax_BODY body = model->GetCaxBody();
    if (!body.body) return nullptr;
    const int id = static_cast<int>(datumId);
    int type = 0, storedId = 0;
    if (cax_DatumHolder_GetDatumType(&body, id, &type) != 0 || cax_DatumHolder_GetDatumId(&body, id, &storedId) != 0)
        return nullptr;
    std::unique_ptr<dtu_Datum> record = RecordOf(body, type, storedId, datumId, owner, csysAxis);
    if (record) record->TransformData(transform);
    return record.release();
}

// On false the caller's record is left as it was, whether the datum is missing or of another kind.
// Axis number 0 is passed, so a coordinate system does not fill an axis record.
bool brp_EvaluatedDatum::FillDatumRecord(unsigned datumId, unsigned owner, const gsl_Matrix& transform,
                                         dtu_Datum& record) const {
    std::unique_ptr<dtu_Datum> made(MakeDatumRecord(datumId, owner, transform, 0));
    if (!made || made->Type() != record.Type()) return false;
    Assign(record, *made);
    return true;
}

// Set bits leave kinds out. A mask of 6 drops axes and planes, while bit 1 drops the datum points
// and the model's reference points together.
gsl_BBox brp_EvaluatedDatum::GetBBox(int kindMask) const {
    gsl_BBox box;
    const gml_GeometricModel* model = m_Geometry ? m_Geometry->ConstGetGM() : nullptr;
    if (!model) return box;
    if (NumDatums() > 0) {
        std::vector<std::unique_ptr<dtu_Datum>> records;
        GetDatumRecords(0, kindMask, records);
        for (const auto& record : records) box.Add(record->GetBBox());
    }
    if (!(kindMask & 1)) box.Add(model->GetRefPointsBBox());
    return box;
}

// The key serves as the owner of the records and as the place where they are filed. Each record is
// moved by the transform before it is released to the display datum, which is added even when
// there are no datums.
void brp_EvaluatedDatum::AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList&, unsigned key, gsl_BBox&,
                                           const gsl_Matrix& transform) {
    std::vector<std::unique_ptr<dtu_Datum>> records;
    GetDatumRecords(key, 0, records);
    auto* display = new dtf_DisplayDatum();
    for (auto& record : records) {
        record->TransformData(transform);
        display->AddDatum(record.release());
    }
    rep.AddDisplayData(key, display);
}

// Nothing is written when StartWrite returns false. The inner scope ends the base part's visitor
// before this class's own attribute is written.
void brp_EvaluatedDatum::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, ftr_EvaluatedDatum::TypeId());
        ftr_EvaluatedDatum::DBWrite(base);
    }
    visitor.WriteObject(kEvalGeom, m_Geometry);
}

// The attribute uses the same kEvalGeom handle as DBWrite and the reading constructor, so all
// three must change together.
void brp_EvaluatedDatum::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<brp_EvaluatedDatum>("brp_EvaluatedDatum", ClassVersion(),
                                                            ftr_EvaluatedDatum::TypeId()))
        .AddAttribute(kEvalGeom, cls_AttrObject, brp_EvaluatedGeom::TypeId(), 0);
}

// The instance's geometry must already be in the rep and be a brp_EvaluatedGeom; otherwise nothing
// is installed and the result is null.
brp_EvaluatedDatum* brp_InstallEvaluatedDatum(ftr_EvaluatedRep& rep, unsigned instanceId) {
    brp_EvaluatedGeom* geometry = brp_EvaluatedGeom::Cast(rep.GetGeom(instanceId));
    if (!geometry) return nullptr;
    auto* store = new brp_EvaluatedDatum(instanceId, geometry);
    rep.SetData(instanceId, store);
    return store;
}
