// A body's volume, centroid and inertia as the job's model stage takes them (the fixed Gauss rule):
// the kernel layer on 1, 4 and 8 threads (api_body_mass_props: the solid's faces integrated on the
// threads, each face's share summed in the engine's order, so the figures are the engine's to the
// bit), against Open CASCADE's own integration of the same solid on one thread
// (BRepGProp::VolumeProperties of the body's shape). The body is the 100 x 100 x 5 plate with
// n x n holes: n = 4, 8, 12 give 6 + n^2 faces (22, 70, 150). The goal: on one thread the layer
// costs at most 1.1 times the engine's integration (the conversion is kept between calls), and on
// 8 threads at most half of that at n = 12; both grow with the faces.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "kernel_holed_plate.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"

namespace {

BODY* Plate(int n) {
    kernel_fixtures::start_modeller();
    return HoledPlate(n, 2.0);
}

int Faces(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    return faces.iteration_count();
}

void BM_LayerMassProps(benchmark::State& state) {
    BODY* body = Plate(static_cast<int>(state.range(0)));
    if (!body) return state.SkipWithError("the plate could not be drilled");
    mass_props_options options;
    options.set_level(2);
    options.set_threads(static_cast<int>(state.range(1)));
    mass_props props;
    for (auto _ : state) {
        if (!api_body_mass_props(body, props, &options).ok()) return state.SkipWithError("mass properties failed");
        benchmark::DoNotOptimize(props.get_volume());
    }
    state.counters["faces"] = Faces(body);
    state.counters["volume"] = props.get_volume();
}
BENCHMARK(BM_LayerMassProps)
    ->ArgsProduct({{4, 8, 12}, {1, 4, 8}})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);

void BM_EngineVolumeProperties(benchmark::State& state) {
    BODY* body = Plate(static_cast<int>(state.range(0)));
    if (!body) return state.SkipWithError("the plate could not be drilled");
    occ_body_converter conv;
    const TopoDS_Shape shape = conv.to_shape(body, true);
    double volume = 0.0;
    for (auto _ : state) {
        GProp_GProps all;
        for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
            GProp_GProps solid;
            BRepGProp::VolumeProperties(ex.Current(), solid);
            all.Add(solid);
        }
        volume = all.Mass();
        benchmark::DoNotOptimize(volume);
    }
    state.counters["faces"] = Faces(body);
    state.counters["volume"] = volume;
}
BENCHMARK(BM_EngineVolumeProperties)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
