// n independent, fully defined rectangles solved by one full evaluation from a perturbed start,
// by our solver and by libslvs on the same rectangles; and the degree-of-freedom balance.
// Against gives both times from one run, our share of libslvs's time and the growth of each
// with size; libslvs is measured up to 250 rectangles (it takes seconds there), ours beyond.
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

// Ours and libslvs on the same rectangles in one run: the median CPU time of three solves each.
void Against(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool ok = true;
        std::unique_ptr<Sketch> s;
        const double ours = MedianCpu(
            3,
            [&] {
                s = std::make_unique<Sketch>();
                Item& h = FixedHorizontal(*s);
                for (int i = 0; i < n; ++i) AddRectangle(*s, h, i);
            },
            [&] { return DCM_evaluate_mode(s->sys, 0, nullptr, 1) == 0; }, ok);
        std::unique_ptr<Slvs> l;
        const double theirs = MedianCpu(
            3,
            [&] {
                l = std::make_unique<Slvs>();
                for (int i = 0; i < n; ++i) l->Rectangle(i);
            },
            [&] { return l->Solve() == SLVS_RESULT_OKAY; }, ok);
        if (!ok) state.SkipWithError("not solved");
        SideBySide(state, "rectangles", n, ours, theirs);
    }
}

} // namespace

BENCHMARK(Ours)->Arg(10)->Arg(100)->Arg(250)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(OursBalance)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Against)->Arg(10)->Arg(100)->Arg(250)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
