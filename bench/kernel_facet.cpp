// Faceting a sphere to about 100 000 triangles: through the kernel layer (conversion, BRepMesh,
// our refinement checks and the global mesh-manager protocol into a plain node and triangle
// store) against Open CASCADE directly (BRepMesh on a sphere shape and reading its triangulation
// out into the same store, on the very shape the layer's conversion makes, and on Open CASCADE's
// own sphere for reference). The goal: the kernel layer costs at most 1.2 times the direct call.
// BRepMesh dominates and the machine's load moves it by seconds: compare with
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <BRepPrimAPI_MakeSphere.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel_facet_store.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"

namespace {

using bench_facet::mesh_direct;
using bench_facet::store;
using bench_facet::store_manager;

constexpr double kRadius = 10.0;
constexpr double kTol = 0.001;       // surface tolerance giving about 100 000 triangles
constexpr double kAngleDeg = 90.0;   // the tolerance decides

void BM_FacetSphereKernelLayer(benchmark::State& state) {
    kernel_fixtures::start_modeller();
    BODY* sphere = nullptr;
    api_make_sphere(kRadius, sphere);
    REFINEMENT* ref = nullptr;
    api_create_refinement(ref);
    ref->set_surface_tol(kTol);
    ref->set_normal_tol(kAngleDeg);
    api_set_entity_refinement(sphere, ref);
    store s;
    store_manager mm(s);
    MESH_MANAGER* prev = nullptr;
    api_get_mesh_manager(prev);
    api_set_mesh_manager(&mm);
    api_facet_entity(sphere);   // the first faceting of a process pays Open CASCADE's start-up: untimed
    for (auto _ : state) {
        s.clear();
        if (!api_facet_entity(sphere).ok()) state.SkipWithError("faceting failed");
        benchmark::DoNotOptimize(s.tri.data());
    }
    state.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
    state.counters["nodes"] = static_cast<double>(s.xyz.size() / 3);
    api_set_mesh_manager(prev);
    api_del_entity(sphere);
}
BENCHMARK(BM_FacetSphereKernelLayer)->Unit(benchmark::kMillisecond)->Iterations(2);

void facet_direct(benchmark::State& state, const TopoDS_Shape& shape) {
    store s;
    mesh_direct(shape, s, kTol, kAngleDeg);   // the first faceting of a process pays Open CASCADE's start-up: untimed
    for (auto _ : state) {
        mesh_direct(shape, s, kTol, kAngleDeg);
        benchmark::DoNotOptimize(s.tri.data());
    }
    state.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
    state.counters["nodes"] = static_cast<double>(s.xyz.size() / 3);
}

// The same Open CASCADE shape the kernel layer meshes (converted once, outside the timing).
void BM_FacetSphereOpenCascadeDirect(benchmark::State& state) {
    kernel_fixtures::start_modeller();
    BODY* sphere = nullptr;
    api_make_sphere(kRadius, sphere);
    TopoDS_Shape shape;
    {
        occ_body_converter conv;
        shape = conv.to_shape(sphere, true);
    }
    facet_direct(state, shape);
    api_del_entity(sphere);
}
BENCHMARK(BM_FacetSphereOpenCascadeDirect)->Unit(benchmark::kMillisecond)->Iterations(2);

// Open CASCADE's own sphere primitive, for reference.
void BM_FacetSphereOpenCascadePrimitive(benchmark::State& state) {
    facet_direct(state, BRepPrimAPI_MakeSphere(kRadius).Shape());
}
BENCHMARK(BM_FacetSphereOpenCascadePrimitive)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
