// One connected chain of n segments (lengths and angles to the previous segment, the first
// point fixed) solved from a perturbed start, by our solver and by libslvs.
#include <benchmark/benchmark.h>

#include "solver2d_BenchModel.h"

using namespace bench2d;

namespace {

void Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Sketch s;
        AddChain(s, n);
        state.ResumeTiming();
        if (DCM_evaluate_mode(s.sys, 0, nullptr, 1) != 0) state.SkipWithError("not solved");
    }
    state.SetComplexityN(n);
}

void Libslvs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Slvs s;
        s.Chain(n);
        state.ResumeTiming();
        if (s.Solve() != SLVS_RESULT_OKAY) state.SkipWithError("libslvs did not solve");
    }
}

} // namespace

BENCHMARK(Ours)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(Libslvs)->Arg(100)->Arg(250)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
