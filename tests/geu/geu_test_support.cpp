/*
 * Builds the models the descriptor tests run on and finds their parts by position. A body goes
 * through Model, which attaches persistent ids, and the soft-split variant then gets its virtual
 * components. The lookups hand back pointers into the model, so the caller keeps it alive.
 */
#include "geu_test_support.h"

#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace geu_test {

std::unique_ptr<gml_GeometricModel> Model(cax_BODY body) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(body);
    if (model) model->AddAndSynchPersIds(nullptr);
    return model;
}

std::unique_ptr<gml_GeometricModel> Block() {
    // Model also calls Start, but its argument is evaluated first, so the body would otherwise be
    // made before Start.
    vtp_fixtures::Start();
    return Model(vtp_fixtures::BlockBody());
}

std::unique_ptr<gml_GeometricModel> SoftSplitBlock() {
    vtp_fixtures::Start();
    auto model = Model(vtp_fixtures::BlockTopSplitBody(false));
    if (!model) return model;
    vtp_VirtualDomain domain(0);
    vtp_fixtures::FillSplitDomain(*model, domain);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    return model;
}

gml_CoedgeGI* Coedge(const gml_GeometricModel& m, const gsl_Point& a, const gsl_Point& b, bool anyWay,
                     const gml_FaceGI* face) {
    gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(m, a, b, face);
    // The reverse lookup keeps the same face filter.
    return (c || !anyWay) ? c : vtp_fixtures::CoedgeFromTo(m, b, a, face);
}

gml_VertexGI* Vertex(const gml_GeometricModel& m, const gsl_Point& p) { return vtp_fixtures::VertexAt(m, p); }
gml_FaceGI* Face(const gml_GeometricModel& m, const gsl_Point& inside) { return vtp_fixtures::FaceContaining(m, inside); }

bool Near(const gsl_Point& a, const gsl_Point& b, double tol) { return a.GetDistance(b) < tol; }

}  // namespace geu_test
