// In a system of n solved rectangles, one corner moved by the caller and re-evaluated with its
// node listed, beside the full evaluation of the same system.
#include <benchmark/benchmark.h>

#include "solver2d_BenchModel.h"

using namespace bench2d;

namespace {

void Full(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sketch s;
    Item& h = FixedHorizontal(s);
    for (int i = 0; i < n; ++i) AddRectangle(s, h, i);
    DCM_evaluate_mode(s.sys, 0, nullptr, 1);
    for (auto _ : state) {
        if (DCM_evaluate_mode(s.sys, 0, nullptr, 1) != 0) state.SkipWithError("not solved");
    }
    state.SetComplexityN(n);
}

void MoveOneCorner(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sketch s;
    Item& h = FixedHorizontal(s);
    std::vector<Item*> corner;
    for (int i = 0; i < n; ++i) corner.push_back(AddRectangle(s, h, i)[2]);
    DCM_evaluate_mode(s.sys, 0, nullptr, 1);
    int k = 0;
    for (auto _ : state) {
        Item& c = *corner[(k++ * 7919) % n];
        c.x += 0.5;
        c.y += 0.25;
        DCM_node listed[] = {c.node};
        if (DCM_re_evaluate_mode(s.sys, 1, listed, 1, 1) != 0) state.SkipWithError("not solved");
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(Full)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(MoveOneCorner)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
