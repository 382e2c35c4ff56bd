/*
 * Builds block models whose soft topology has already been turned into virtual components, and
 * picks the resulting faces and coedges out of them. Both model builders take the same path: start
 * the fixtures, make a block, hand back the null model if that failed, fill a vtp_VirtualDomain
 * with soft entries and their child support, and pass it with the feature id to
 * vtp_ComponentBuilder. The domain and the builder are locals, so the caller receives only the
 * model and owns it. The lookups filter the model's component arrays by dynamic type.
 */
#include "vtp_build_helpers.h"

#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"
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

std::unique_ptr<gml_GeometricModel> AutoSquareBlock(unsigned featureId, std::vector<gml_GeometricComponent*>* chosen) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockTopSquare(true);
    if (!model) return model;
    vtp_AutoVirtualTopoBuilder auto_(model.get(), 1, false, true, false, false, false, false, 1, 1, 10, 30, 30, 30, 1);
    auto_.IdentifyEntitiesToSoften();
    omu_ObjVarray<gml_GeometricComponent> soft;
    auto_.GetSoftGCs(soft);
    vtp_VirtualDomain domain(0);
    for (int i = 0; i < soft.length(); ++i) {
        if (chosen) chosen->push_back(soft.at(i));
        // The choice lists one coedge per soft edge, so the partner has to be added along with it;
        // a soft vertex goes in by itself.
        if (auto* c = dynamic_cast<gml_CoedgeGI*>(soft.at(i)))
            domain.AppendSoftCoedgeAndPartner(c);
        else
            domain.AppendComponent(soft.at(i), cax_VirtTopoSoft);
    }
    // This is a separate pass so that the domain holds the soft components before any child
    // support is asked for.
    for (int i = 0; i < soft.length(); ++i)
        if (auto* c = dynamic_cast<gml_CoedgeGI*>(soft.at(i)))
            domain.AppendChildSuppSoftEdge(c);
        else if (auto* v = dynamic_cast<gml_VertexGI*>(soft.at(i)))
            domain.AppendChildSuppSoftVtx(v);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), featureId);
    return model;
}

std::vector<gml_GeometricComponent*> Comps(const gml_GeometricModel& model, int kind) {
    // The int is cast without a check, so pass a gml_CompType value such as FACE_TYPE.
    const auto& list = model.GetComps(static_cast<gml_CompType>(kind));
    return std::vector<gml_GeometricComponent*>(list.begin(), list.end());
}

std::vector<vtp_Face*> VirtualFaces(const gml_GeometricModel& model) {
    std::vector<vtp_Face*> out;
    // Faces that stayed real fail the cast and drop out.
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
