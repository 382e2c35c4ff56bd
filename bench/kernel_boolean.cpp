// The cube-minus-cylinder Boolean (a 20-cube less a cylinder of radius 5 through it) through our
// layer (conversion, Boolean, result applied back onto the entity model with its history) and
// directly through Open CASCADE on the shapes the layer converts the same bodies to.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

void BM_CubeMinusCylinderOurLayer(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    for (auto _ : st) {
        st.PauseTiming();
        BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
        BODY* cyl = kernel_fixtures::make_cylinder(5, 30);
        api_apply_transf(cyl, translate_transf(SPAvector(0, 0, -15)));
        st.ResumeTiming();
        outcome o = api_boolean(cyl, cube, SUBTRACTION);
        benchmark::DoNotOptimize(o.ok());
        st.PauseTiming();
        if (!o.ok()) st.SkipWithError("Boolean failed");
        api_del_entity(cube);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_CubeMinusCylinderOurLayer)->Unit(benchmark::kMillisecond);

// Open CASCADE's cut on the very shapes our layer converts the two bodies to (the conversion is
// outside the timing), so that the two sides differ only by what the layer adds.
void BM_CubeMinusCylinderOpenCascade(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* cyl = kernel_fixtures::make_cylinder(5, 30);
    api_apply_transf(cyl, translate_transf(SPAvector(0, 0, -15)));
    occ_body_converter conv;
    const TopoDS_Shape a = conv.to_shape(cube);
    const TopoDS_Shape b = conv.to_shape(cyl);
    for (auto _ : st) {
        BRepAlgoAPI_Cut cut(a, b);
        if (!cut.IsDone() || cut.HasErrors()) st.SkipWithError("Boolean failed");
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_CubeMinusCylinderOpenCascade)->Unit(benchmark::kMillisecond);

void BM_ConvertOnly(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* cyl = kernel_fixtures::make_cylinder(5, 30);
    api_apply_transf(cyl, translate_transf(SPAvector(0, 0, -15)));
    for (auto _ : st) {
        occ_body_converter conv;
        benchmark::DoNotOptimize(conv.to_shape(cube));
        benchmark::DoNotOptimize(conv.to_shape(cyl));
    }
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
