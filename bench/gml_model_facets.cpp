// Faceting a whole part: the geometric model's GenerateFacets (the body's refinement set for the
// level, every face faceted into its display mesh through the module's facet manager, wire
// coedges and vertices, the refinement reset) against the kernel layer faceting the same body
// under the same refinement in one run with its own indexed mesh manager. The part is a plate
// with an n x n grid of through holes: n = 10 gives 106 faces, n = 20 gives 406. The goal: the
// model costs at most 1.2 times the kernel layer at about 400 faces.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "acm/impl/acm_FacetManager.h"
#include "app/gsl/gsl_Util.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "fixtures/holed_plate.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr int kLevel = 2;

// One model per grid size, made before the first measurement.
gml_GeometricModel* PlateModel(int n) {
    static std::map<int, std::unique_ptr<gml_GeometricModel>> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second.get();
    kernel_fixtures::start_modeller();
    static const bool installed = [] {
        aci_RegisterAttributeRestoreDefs();
        return acm_InstallFacetManager();
    }();
    (void)installed;
    BODY* body = kernel_fixtures::make_plate_with_holes(n);
    std::unique_ptr<gml_GeometricModel> model;
    if (body) {
        cax_BODY h = CaxBody(body);
        model = std::make_unique<gml_GeometricModel>(&h, true, true, PRECISE, kLevel);
    }
    return made.emplace(n, std::move(model)).first->second.get();
}

void DropFaceMeshes(gml_GeometricModel& m) {
    const auto& faces = m.GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) faces.at(i)->RemoveFacets();
}

void BM_ModelGenerateFacets(benchmark::State& st) {
    gml_GeometricModel* m = PlateModel(static_cast<int>(st.range(0)));
    if (!m) return st.SkipWithError("the plate could not be built");
    for (auto _ : st) {
        st.PauseTiming();
        DropFaceMeshes(*m);
        st.ResumeTiming();
        m->GenerateFacets(kLevel, false, false);
    }
    long triangles = 0;
    const auto& faces = m->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i)
        if (const cax_DisplayMesh* mesh = faces.at(i)->GetDisplayMesh()) triangles += mesh->elementCount;
    st.counters["faces"] = faces.length();
    st.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ModelGenerateFacets)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_KernelFacetBody(benchmark::State& st) {
    gml_GeometricModel* m = PlateModel(static_cast<int>(st.range(0)));
    if (!m) return st.SkipWithError("the plate could not be built");
    cax_BODY body = m->GetCaxBody();
    cax_BBox box = GslToCax(m->GetBBox());
    const double tolerance = gsl_Util::GetTolerance(5 + kLevel);
    int facets = 0;
    for (auto _ : st) {
        cax_Face_SetRefinementTol(&body, &box, tolerance, kLevel);
        facets = kernel_fixtures::facet_body_indexed(body.body);
        cax_Face_SetRefinementTol(&body, &box, -1, -1);
        st.PauseTiming();
        kernel_fixtures::delete_body_facets(body.body);
        st.ResumeTiming();
        if (facets < 0) return st.SkipWithError("the kernel layer could not facet the body");
    }
    st.counters["faces"] = m->GetComps(FACE_TYPE).length();
    st.counters["triangles"] = facets;
}
BENCHMARK(BM_KernelFacetBody)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
