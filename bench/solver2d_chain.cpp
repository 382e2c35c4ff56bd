// One connected chain of n segments (lengths and angles to the previous segment, the first
// point fixed) solved from a perturbed start, by our solver and by libslvs. Against gives both
// times from one run, our share of libslvs's time and the growth of each with size.
#include <benchmark/benchmark.h>

#include "solver2d_BenchModel.h"

#include <memory>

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

// Ours and libslvs on the same chain in one run: the median CPU time of three solves each.
void Against(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool ok = true;
        std::unique_ptr<Sketch> s;
        const double ours = MedianCpu(
            3,
            [&] {
                s = std::make_unique<Sketch>();
                AddChain(*s, n);
            },
            [&] { return DCM_evaluate_mode(s->sys, 0, nullptr, 1) == 0; }, ok);
        std::unique_ptr<Slvs> l;
        const double theirs = MedianCpu(
            3,
            [&] {
                l = std::make_unique<Slvs>();
                l->Chain(n);
            },
            [&] { return l->Solve() == SLVS_RESULT_OKAY; }, ok);
        if (!ok) state.SkipWithError("not solved");
        SideBySide(state, "chain", n, ours, theirs);
    }
}

} // namespace

BENCHMARK(Ours)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(Against)->Arg(100)->Arg(250)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
