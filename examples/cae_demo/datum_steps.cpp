/*
 * Keeps a one-feature list over a body's geometric model, so that a new offset can be run through
 * the list and the resulting plane read back. The constructor puts the model and the datum store
 * in place under instance 1000 before it inserts the feature. Regenerate then writes the
 * parameter, regenerates the list and looks up the feature's record in that store by the feature's
 * ID.
 */
#include "datum_steps.h"

#include <cstdio>

#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "gml/impl/gml_GeometricModel.h"

struct DemoDatumPlane::Impl {
    ftr_FeatureList list;
    // Points at the feature inserted into list; nothing here deletes it.
    dtmF_FeatDatumPlane* plane = nullptr;
};

DemoDatumPlane::DemoDatumPlane(cax_BODY body) : m(std::make_unique<Impl>()) {
    ftr_EvaluatedRep& rep = m->list.GetEvaluatedRep();
    // The number 1000 ties the pieces together: geometry, datum store, feature and the lookup in
    // Regenerate must all use the same one.
    rep.SetGeom(1000, new brp_EvaluatedGeom(1000, new gml_GeometricModel(&body)));
    brp_InstallEvaluatedDatum(rep, 1000);
    m->plane = static_cast<dtmF_FeatDatumPlane*>(
        m->list.Insert(new dtmF_FeatDatumPlane(&m->list, dtmF_PrincipalPlaneEnm(dtmF_YZPLANE), 0.0, 1000)));
}

DemoDatumPlane::~DemoDatumPlane() = default;

bool DemoDatumPlane::Regenerate(double offset, double point[3], double normal[3]) {
    m->plane->GetParamByName("offset").value = offset;
    m->list.Regenerate();
    const ftr_EvaluatedDatum* store = ftr_GetEvalDatum(1000, m->list.ConstEvaluatedRep());
    // A missing store, a missing record and a record of another type all end up as null, so one
    // test covers them. On that path point and normal are left untouched.
    const auto* record = store ? dynamic_cast<const dtu_DatumPlane*>(store->GetDatum(m->plane->GetID())) : nullptr;
    if (!m->plane->IsOk(false) || !record) {
        std::printf("datum plane %s: no plane\n", m->plane->GetName().c_str());
        return false;
    }
    const gsl_Point& p = record->Point();
    const gsl_Vector& n = record->Normal();
    point[0] = p.X(), point[1] = p.Y(), point[2] = p.Z();
    normal[0] = n.GetX(), normal[1] = n.GetY(), normal[2] = n.GetZ();
    std::printf("datum plane %s (%s, offset %.1f): point (%.4f, %.4f, %.4f), normal (%.4f, %.4f, %.4f)\n",
                m->plane->GetName().c_str(), m->plane->GetSpecDescription().c_str(), offset, point[0], point[1],
                point[2], normal[0], normal[1], normal[2]);
    return true;
}
