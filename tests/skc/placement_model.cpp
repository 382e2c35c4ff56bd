/*
 * Turns a body into a model registered in the feature list, then looks up coedges by curve kind
 * and height; the reference line and kernel edge for equal arguments come from the same search.
 */
#include "placement_model.h"

#include <cmath>

#include "brp/impl/brp_EvaluatedGeom.h"
#include "fixtures/vtp_models.h"
#include "geu/impl/geu_GeomDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu/impl/gmu_StLine.h"

namespace skc_model {

ModelPart::ModelPart(cax_BODY body) {
    vtp_fixtures::Start();
    std::unique_ptr<gml_GeometricModel> m = vtp_fixtures::ModelOf(body, true);
    m->AddAndSynchPersIds(nullptr);
    // Taken before release() empties m; this pointer only observes.
    m_Model = m.get();
    list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, m.release()));
}

const gml_CoedgeGI* ModelPart::Find(int type, double z) const {
    for (int i = 1; gml_CoedgeGI* c = m_Model->GetCoedge(i); ++i) {
        gsl_Point a, b;
        c->StartPoint(a);
        c->EndPoint(b);
        // Both ends must match, so an edge rising from 0 to 5 is found at neither height; the
        // first match wins.
        if (c->Type() == type && std::fabs(a.Z() - z) < 1e-9 && std::fabs(b.Z() - z) < 1e-9) return c;
    }
    return nullptr;
}

gsl_StLine* ModelPart::EdgeLine(int type, double z) {
    const gml_CoedgeGI* c = Find(type, z);
    // The 1000 must equal the instance the constructor registered.
    return c ? new gmu_StLine(gml_BaseIGC<gml_CoedgeGI>{1000, const_cast<gml_CoedgeGI*>(c)}, list, false) : nullptr;
}

cax_EDGE ModelPart::Edge(int type, double z) const {
    const gml_CoedgeGI* c = Find(type, z);
    return c ? c->GetCaxEdge() : cax_EDGE{nullptr};
}

void SetOverRideIndex(bool on) { geu_GeomDescriptor::SetOverRideIndex(on); }

}  // namespace skc_model
