#include "brp/impl/brp_EvaluatedDatum.h"

#include "aci/impl/aci_caxDatum.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

enum { kPoint = 1, kAxis = 2, kPlane = 3, kCsys = 4 };

cax_Point ToCax(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }
cax_Vector ToCax(const gsl_Vector& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }
gsl_Point FromCax(const cax_Point& p) { return {p.x, p.y, p.z}; }
gsl_Vector FromCax(const cax_Vector& v) { return {v.x, v.y, v.z}; }

}  // namespace

brp_EvaluatedDatum::brp_EvaluatedDatum(unsigned instanceId, brp_EvaluatedGeom* geometry)
    : ftr_EvaluatedDatum(instanceId), m_Geometry(geometry) {}

brp_EvaluatedDatum::~brp_EvaluatedDatum() = default;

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

int brp_EvaluatedDatum::AddCsysDatum(const dtu_DatumCsys& datum) {
    BRP_WRITABLE_BODY(body);
    const cax_Point o = ToCax(datum.Origin());
    const cax_Vector z = ToCax(datum.ZAxis());
    const cax_Vector x = ToCax(datum.XAxis());
    return cax_DatumHolder_CreateDatumCsys(&body, static_cast<int>(datum.CsysType()), static_cast<int>(datum.DatumId()),
                                           &o, &z, &x);
}

#undef BRP_WRITABLE_BODY

const dtu_Datum* brp_EvaluatedDatum::GetDatum(unsigned datumId) const {
    m_Held.reset(MakeDatumRecord(datumId, InstanceId(), gsl_Matrix::Identity(), 0));
    return m_Held.get();
}

void brp_EvaluatedDatum::DeleteDatum(unsigned datumId, bool) {
    gml_GeometricModel* model = m_Geometry ? m_Geometry->GetGM() : nullptr;
    if (!model) return;
    cax_BODY body = model->GetCaxBody();
    if (body.body) cax_DatumHolder_DeleteDatum(&body, static_cast<int>(datumId));
}

int brp_EvaluatedDatum::NumDatums() const {
    const gml_GeometricModel* model = m_Geometry ? m_Geometry->ConstGetGM() : nullptr;
    return model ? model->NmrDatums() : 0;
}

dtu_Datum* brp_EvaluatedDatum::MakeDatumRecord(unsigned datumId, unsigned owner, const gsl_Matrix& transform,
                                               int csysAxis) const {
    const gml_GeometricModel* model = m_Geometry ? m_Geometry->ConstGetGM() : nullptr;
    if (!model) return nullptr;
    cax_BODY body = model->GetCaxBody();
    if (!body.body) return nullptr;
    cax_ENTITY entity = CaxEntity(body);
    const int id = static_cast<int>(datumId);
    int type = 0, storedId = 0;
    if (cax_DatumHolder_GetDatumType(&body, id, &type) != 0 || cax_DatumHolder_GetDatumId(&body, id, &storedId) != 0)
        return nullptr;
    cax_Point p{};
    cax_Vector a{}, b{}, c{};
    std::unique_ptr<dtu_Datum> record;
    switch (type) {
        case kPoint:
            if (cax_PointDatum_FillOut(&entity, storedId, &p) == 0)
                record = std::make_unique<dtu_DatumPoint>(datumId, owner, FromCax(p));
            break;
        case kAxis:
            if (cax_AxisDatum_FillOut(&entity, storedId, &p, &a) == 0)
                record = std::make_unique<dtu_DatumAxis>(datumId, owner, FromCax(p), FromCax(a));
            break;
        case kPlane:
            if (cax_PlaneDatum_FillOut(&entity, storedId, &p, &a) == 0)
                record = std::make_unique<dtu_DatumPlane>(datumId, owner, FromCax(p), FromCax(a));
            break;
        case kCsys: {
            // The holder keeps the third axis first and the first axis second.
            int csysType = 0;
            if (cax_CoordSysDatum_FillOut(&body, storedId, &p, &c, &a, &b, &csysType) != 0) break;
            const gsl_Vector x = FromCax(a), y = FromCax(b), z = FromCax(c);
            if (csysAxis >= 1 && csysAxis <= 3) {
                record = std::make_unique<dtu_DatumAxis>(datumId, owner, FromCax(p), csysAxis == 1 ? x : csysAxis == 2 ? y : z);
            } else {
                record = std::make_unique<dtu_DatumCsys>(datumId, owner, FromCax(p), x, y, z,
                                                         static_cast<dtu_DatumCsysType>(csysType));
            }
            break;
        }
        default: break;
    }
    if (record) record->TransformData(transform);
    return record.release();
}

brp_EvaluatedDatum* brp_InstallEvaluatedDatum(ftr_EvaluatedRep& rep, unsigned instanceId) {
    brp_EvaluatedGeom* geometry = brp_EvaluatedGeom::Cast(rep.GetGeom(instanceId));
    if (!geometry) return nullptr;
    auto* store = new brp_EvaluatedDatum(instanceId, geometry);
    rep.SetData(instanceId, store);
    return store;
}
