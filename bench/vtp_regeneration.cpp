// Building and regenerating virtual topology on a plate imprinted with an n x n grid of unit
// squares whose inner grid lines and inner vertices are all softened: one virtual face of n * n
// children (the boundary edges, between vertices that stay, become one-child virtual coedges).
//
// First creation: the component builder from a filled domain (marks, analysis, construction,
// integration), n = 8 and n = 16 (four times the faces): the time may grow at most
// quadratically with the number of faces (ratio at most 16; the domain's membership tests are
// list scans).
// Regeneration: release, regenerate an unchanged body (the virtual components are claimed back)
// beside the plain regeneration of the same body without virtual topology; the ratio of the two
// is the cost virtual topology adds to a regeneration (validating every soft edge and vertex,
// claiming the children back, integrating from the body).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "fixtures/model_start.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_VirtualDomain.h"

// Declared here: its header brings the kernel's entity kinds along, whose names the model's
// component kinds share (fixtures/vtp_grid_bodies.h).
namespace kernel_fixtures {
BODY* make_grid_plate(int n, double c);
}  // namespace kernel_fixtures

namespace {

std::unique_ptr<gml_GeometricModel> Plate(int n) {
    kernel_fixtures::start_modeller_with_attributes(true);
    cax_BODY body{kernel_fixtures::make_grid_plate(n, 1.0)};
    if (!body.body) return nullptr;
    return std::make_unique<gml_GeometricModel>(&body);
}

// Every inner edge (two faces) and every inner vertex (four edges) soft, with their support.
void FillGrid(const gml_GeometricModel& model, vtp_VirtualDomain& domain) {
    for (int i = 1; gml_CoedgeGI* c = model.GetCoedge(i); ++i) {
        gml_CoedgeGI* p = c->NextOnEdge();
        if (p && p != c && p->GetFacePtr() && c->GetFacePtr() && p->GetFacePtr() != c->GetFacePtr())
            domain.AppendSoftCoedgeAndPartner(c);
    }
    for (int i = 1; gml_VertexGI* v = model.GetVertex(i); ++i)
        if (v->CircuitCount() == 4) domain.AppendComponent(v, cax_VirtTopoSoft);
    const auto soft = domain.SoftCoedges();
    for (int i = 0; i < soft.Size(); ++i) domain.AppendChildSuppSoftEdge(static_cast<const gml_CoedgeGI*>(soft[i]));
    const auto vertices = domain.SoftVertices();
    for (int i = 0; i < vertices.Size(); ++i)
        domain.AppendChildSuppSoftVtx(static_cast<const gml_VertexGI*>(vertices[i]));
}

void BM_FirstCreation(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = Plate(n);
        if (!model) {
            state.SkipWithError("could not build the grid plate");
            return;
        }
        vtp_VirtualDomain domain(0);
        FillGrid(*model, domain);
        state.ResumeTiming();
        vtp_ComponentBuilder builder;
        builder.BuildVirtualComps(domain, model.get(), 7);
        built = builder.BuiltComps().length();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["faces"] = n * n;
    state.counters["built"] = built;
}
BENCHMARK(BM_FirstCreation)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The model of the n x n plate, with (virtual) or without its virtual face, made once.
gml_GeometricModel* ModelOf(int n, bool virtualTopology) {
    static std::map<std::pair<int, bool>, std::unique_ptr<gml_GeometricModel>> made;
    auto& model = made[{n, virtualTopology}];
    if (!model) {
        model = Plate(n);
        if (model && virtualTopology) {
            vtp_VirtualDomain domain(0);
            FillGrid(*model, domain);
            vtp_ComponentBuilder builder;
            builder.BuildVirtualComps(domain, model.get(), 7);
        }
    }
    return model.get();
}

void BM_RegenerateVirtual(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    gml_GeometricModel* model = ModelOf(n, true);
    if (!model || !model->GetVirtualCompIntegrator()) {
        state.SkipWithError("could not build the virtual plate");
        return;
    }
    for (auto _ : state) {
        model->ReleaseVirtualEntities();
        model->GenerateComponents(false, false, false);
    }
    state.counters["integrated"] = model->GetVirtualCompIntegrator()->HasVirtualComps() ? 1 : 0;
    state.counters["faces"] = model->NumberOfFaces();
}
BENCHMARK(BM_RegenerateVirtual)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_RegeneratePlain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    gml_GeometricModel* model = ModelOf(n, false);
    if (!model) {
        state.SkipWithError("could not build the grid plate");
        return;
    }
    for (auto _ : state) model->GenerateComponents(false, false, false);
    state.counters["faces"] = model->NumberOfFaces();
}
BENCHMARK(BM_RegeneratePlain)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
