// n independent, fully defined rectangles solved by one full evaluation from a perturbed start,
// by our solver and by libslvs on the same rectangles; and the degree-of-freedom balance.
#include <benchmark/benchmark.h>

#include "solver2d_BenchModel.h"

using namespace bench2d;

namespace {

void Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Sketch s;
        Item& h = FixedHorizontal(s);
        for (int i = 0; i < n; ++i) AddRectangle(s, h, i);
        state.ResumeTiming();
        if (DCM_evaluate_mode(s.sys, 0, nullptr, 1) != 0) state.SkipWithError("not solved");
        state.PauseTiming();
        int f = -1;
        DCM_constraint_balance(s.sys, &f, nullptr, nullptr);
        if (f != 0) state.SkipWithError("freedom left");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void OursBalance(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sketch s;
    Item& h = FixedHorizontal(s);
    for (int i = 0; i < n; ++i) AddRectangle(s, h, i);
    DCM_evaluate_mode(s.sys, 0, nullptr, 1);
    for (auto _ : state) {
        int f = -1, r = -1, o = -1;
        DCM_constraint_balance(s.sys, &f, &r, &o);
        benchmark::DoNotOptimize(f);
    }
    state.SetComplexityN(n);
}

void Libslvs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Slvs s;
        for (int i = 0; i < n; ++i) s.Rectangle(i);
        state.ResumeTiming();
        if (s.Solve() != SLVS_RESULT_OKAY) state.SkipWithError("libslvs did not solve");
    }
}

} // namespace

BENCHMARK(Ours)->Arg(10)->Arg(100)->Arg(250)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(OursBalance)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Libslvs)->Arg(10)->Arg(100)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
