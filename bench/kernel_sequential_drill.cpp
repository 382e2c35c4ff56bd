// Holes drilled one after another, as a user models: a 100 x 100 x 5 plate less N cylinders of
// radius 1.5, one Boolean each, through our layer and as the same sequence of Open CASCADE cuts
// on the same shapes (the plate and the cylinders as our layer converts them). The ratio of the
// two sides at each N and its growth with N are the figures to watch.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepAlgoAPI_Cut.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

// The N drills, on a 20 x 20 grid of pitch 5 inside the plate, each through it along z.
std::vector<BODY*> drills(int n) {
    std::vector<BODY*> out;
    for (int i = 0; i < n; ++i) {
        BODY* c = kernel_fixtures::make_cylinder(1.5, 10);
        api_apply_transf(c, translate_transf(SPAvector(-47.5 + 5.0 * (i % 20), -47.5 + 5.0 * (i / 20), -5)));
        out.push_back(c);
    }
    return out;
}

void BM_SequentialDrillOurLayer(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    const int n = static_cast<int>(st.range(0));
    for (auto _ : st) {
        st.PauseTiming();
        BODY* plate = kernel_fixtures::make_cuboid(100, 100, 5);
        std::vector<BODY*> tools = drills(n);
        st.ResumeTiming();
        for (BODY* t : tools)
            if (!api_boolean(t, plate, SUBTRACTION).ok()) st.SkipWithError("Boolean failed");
        st.PauseTiming();
        api_del_entity(plate);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SequentialDrillOurLayer)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SequentialDrillOpenCascade(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    const int n = static_cast<int>(st.range(0));
    BODY* plate = kernel_fixtures::make_cuboid(100, 100, 5);
    std::vector<BODY*> tools = drills(n);
    occ_body_converter conv;
    const TopoDS_Shape start = conv.to_shape(plate);
    std::vector<TopoDS_Shape> cyls;
    for (BODY* t : tools) cyls.push_back(conv.to_shape(t));
    for (auto _ : st) {
        TopoDS_Shape cur = start;
        for (const TopoDS_Shape& c : cyls) {
            BRepAlgoAPI_Cut cut(cur, c);
            if (!cut.IsDone() || cut.HasErrors()) st.SkipWithError("Boolean failed");
            cur = cut.Shape();
        }
        benchmark::DoNotOptimize(cur);
    }
}
BENCHMARK(BM_SequentialDrillOpenCascade)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
