// In a system of n solved rectangles, one corner moved by the caller and re-evaluated with its
// node listed, beside the full evaluation of the same system; and beside libslvs solving the
// same move (Against: both times from one run, our share and the growth of each with size; libslvs
// is measured up to 250 rectangles, where one solve takes seconds).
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

// One corner moved and the system solved again, by ours (re-evaluation with the corner's node
// listed) and by libslvs (a full solve with the corner's parameters as the dragged ones, its way
// of keeping a moved point where the caller put it), in one run: medians of five moves each.
void Against(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kMoves = 5;
    for (auto _ : state) {
        bool ok = true;
        Sketch s;
        Item& h = FixedHorizontal(s);
        std::vector<Item*> corner;
        for (int i = 0; i < n; ++i) corner.push_back(AddRectangle(s, h, i)[2]);
        ok = DCM_evaluate_mode(s.sys, 0, nullptr, 1) == 0;
        int k = 0;
        Item* c = nullptr;
        const double ours = MedianCpu(
            kMoves,
            [&] {
                c = corner[(k++ * 7919) % n];
                c->x += 0.5;
                c->y += 0.25;
            },
            [&] {
                DCM_node listed[] = {c->node};
                return DCM_re_evaluate_mode(s.sys, 1, listed, 1, 1) == 0;
            },
            ok);
        Slvs l;
        std::vector<Slvs_hEntity> lcorner;
        for (int i = 0; i < n; ++i) lcorner.push_back(l.Rectangle(i)[2]);
        ok = l.Solve() == SLVS_RESULT_OKAY && ok;
        k = 0;
        const double theirs = MedianCpu(
            kMoves,
            [&] {
                const Slvs_hEntity p = lcorner[(k++ * 7919) % n];
                l.ParamOf(p, 0).val += 0.5;
                l.ParamOf(p, 1).val += 0.25;
                l.dragged[0] = l.ParamOf(p, 0).h;
                l.dragged[1] = l.ParamOf(p, 1).h;
            },
            [&] { return l.Solve() == SLVS_RESULT_OKAY; }, ok);
        if (!ok) state.SkipWithError("not solved");
        SideBySide(state, "move one corner", n, ours, theirs);
    }
}

} // namespace

BENCHMARK(Full)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(MoveOneCorner)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(Against)->Arg(10)->Arg(100)->Arg(250)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
