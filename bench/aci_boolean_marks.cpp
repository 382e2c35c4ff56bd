// The cube-minus-cylinder subtraction (a 20-cube less a cylinder of radius 5 through it) through
// the Boolean with marks and clean-up (marking both bodies, the kernel Boolean, internal-face
// removal, edge and vertex merging, seam merge, mark removal), beside the kernel layer's plain
// Boolean and Open CASCADE's own cut on the shapes the layer converts the same bodies to. Goal:
// the Boolean with marks at most 2 times Open CASCADE's cut.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>

#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_Boolean.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

void Operands(BODY*& cube, BODY*& cyl) {
    cube = kernel_fixtures::make_cuboid(20, 20, 20);
    cyl = kernel_fixtures::make_cylinder(5, 30);
    api_apply_transf(cyl, translate_transf(SPAvector(0, 0, -15)));
}

// Drops the recorded history so that the runs do not pile it up.
void Prune() {
    DELTA_STATE* noted = nullptr;
    api_note_state(noted, nullptr, FALSE);
    if (noted) api_delete_ds(noted);
}

// Times the subtraction only: the operands are made, and the result deleted, outside the timing.
template <class Subtract>
void TimeSubtraction(benchmark::State& st, Subtract subtract) {
    kernel_fixtures::start_modeller();
    for (auto _ : st) {
        st.PauseTiming();
        BODY* cube = nullptr;
        BODY* cyl = nullptr;
        Operands(cube, cyl);
        st.ResumeTiming();
        const bool ok = subtract(cyl, cube);
        benchmark::DoNotOptimize(ok);
        st.PauseTiming();
        if (!ok) st.SkipWithError("Boolean failed");
        api_del_entity(cube);
        Prune();
        st.ResumeTiming();
    }
}

void BM_BooleanWithMarks(benchmark::State& st) {
    TimeSubtraction(st, [](BODY* cyl, BODY* cube) {
        aci_BodyWrapper blank(cube), tool(cyl);
        return aci_DoBoolean(&tool, &blank, 1, true, true, true);
    });
}
BENCHMARK(BM_BooleanWithMarks)->Unit(benchmark::kMillisecond);

void BM_KernelBoolean(benchmark::State& st) {
    TimeSubtraction(st, [](BODY* cyl, BODY* cube) { return api_boolean(cyl, cube, SUBTRACTION).ok(); });
}
BENCHMARK(BM_KernelBoolean)->Unit(benchmark::kMillisecond);

void BM_OpenCascadeCut(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* cube = nullptr;
    BODY* cyl = nullptr;
    Operands(cube, cyl);
    occ_body_converter conv;
    const TopoDS_Shape a = conv.to_shape(cube);
    const TopoDS_Shape b = conv.to_shape(cyl);
    for (auto _ : st) {
        BRepAlgoAPI_Cut cut(a, b);
        if (!cut.IsDone() || cut.HasErrors()) st.SkipWithError("Boolean failed");
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_OpenCascadeCut)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
