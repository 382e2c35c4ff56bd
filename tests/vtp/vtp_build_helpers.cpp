#include "vtp_build_helpers.h"

#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_VirtualDomain.h"
#include "vtp_test_support.h"

namespace vtp_build {

gml_CoedgeGI* SplitCoedge(const gml_GeometricModel& model) {
    return vtp_test_support::Between(model, gsl_Point(3, 0, 10), gsl_Point(3, 10, 10));
}

gml_VertexGI* SplitStart(const gml_GeometricModel& model) { return vtp_fixtures::VertexAt(model, gsl_Point(3, 0, 10)); }
gml_VertexGI* SplitEnd(const gml_GeometricModel& model) { return vtp_fixtures::VertexAt(model, gsl_Point(3, 10, 10)); }

void FillSplitDomain(const gml_GeometricModel& model, vtp_VirtualDomain& domain) {
    vtp_fixtures::FillSplitDomain(model, domain);
}

std::unique_ptr<gml_GeometricModel> VirtualTopBlock(unsigned featureId, bool facets) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockTopSplit(false, facets);
    if (!model) return model;
    vtp_VirtualDomain domain(0);
    FillSplitDomain(*model, domain);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), featureId);
    return model;
}

std::vector<gml_GeometricComponent*> Comps(const gml_GeometricModel& model, int kind) {
    const auto& list = model.GetComps(static_cast<gml_CompType>(kind));
    return std::vector<gml_GeometricComponent*>(list.begin(), list.end());
}

std::vector<vtp_Face*> VirtualFaces(const gml_GeometricModel& model) {
    std::vector<vtp_Face*> out;
    for (gml_GeometricComponent* c : Comps(model, FACE_TYPE))
        if (auto* f = dynamic_cast<vtp_Face*>(c)) out.push_back(f);
    return out;
}

std::vector<vtp_Coedge*> VirtualCoedges(const gml_GeometricModel& model) {
    std::vector<vtp_Coedge*> out;
    for (gml_GeometricComponent* c : Comps(model, COEDGE_TYPE))
        if (auto* v = dynamic_cast<vtp_Coedge*>(c)) out.push_back(v);
    return out;
}

}  // namespace vtp_build
