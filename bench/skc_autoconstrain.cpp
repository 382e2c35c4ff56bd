// Automatic constraining of sketches of 100 to 2 000 curves: rows of lines and half-circle
// arcs drawn end to end, each end a little off the next curve's start (within the search's
// linear tolerance, beyond the geometric one, so that the factory keeps the vertices apart) and
// each line a little off the horizontal (within the angular tolerance). The run (the solver's
// search over positions, its independence test of every proposal and the creation of every
// proposed coincidence and parallel) should grow at most as n log n: the time for the double
// size at most 2.3 times the single, at 1 000 and 2 000 curves. The independence test is
// incremental (small blocks factorised once, accepted rows kept as links with the Cholesky
// factor of their Gram matrix), no longer a factorisation of the merged component per proposal.
// Beside it, the same coincidences found by testing all pairs of curve ends, which grows as n
// squared. Counters: constraints made, time per curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "skc/impl/skc_AutoConstraint.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr double kGap = 1e-4;  // ends apart by this much; the search's tolerance is 1e-3

struct Quiet : cmdC_WIPSink {
    void Post(const cmdC_WIPEvent&) override {}
};

std::unique_ptr<skc_Sketch> Drawn(int curves) {
    auto s = std::make_unique<skc_Sketch>();
    skc_GeomFactory f(s.get(), skc_NotBackground);
    const int perRow = 50;
    for (int i = 0; i < curves; i += 2) {
        const int row = (i / 2) / perRow, col = (i / 2) % perRow;
        const double x = col * 3.0, y = row * 4.0;
        const double tilt = ((i / 2) % 3 - 1) * 1e-6;  // near-parallel, not exactly
        f.CreateLine(gsl_Point(x + kGap, y, 0), gsl_Point(x + 1.5, y + 1.5 * tilt, 0), skc_DrawType::FG, false);
        f.CreateArcCSE(gsl_Point(x + 1.5 + kGap, y, 0), gsl_Point(x + 3.0, y, 0), gsl_Point(x + 2.25 + kGap / 2, y, 0),
                       true, skc_DrawType::FG, false);
    }
    return s;
}

void Options() {
    skc_SessionOptions& o = omi_Singleton<skc_SessionOptions>::Instance();
    o.m_AutoConstraintKinds = cow_List<int>{0, 2};  // parallel lines, coincident points
    o.m_LinearTolerance = 1e-3;
    o.m_AngularTolerance = 0.01;
}

void BM_AutoConstrain(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    Options();
    Quiet quiet;
    cmdC_WIP::Get().SetSink(&quiet);
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<skc_Sketch> s = Drawn(curves);
        const int before = s->NmrConstraints(true);
        cow_Map<int, cow_List<int>> groups;
        groups.Insert(0, s->GetGeomIds(true));
        skc_AutoConstraint& a = omi_Singleton<skc_AutoConstraint>::Instance();
        a.SetSketch(s.get());
        state.ResumeTiming();
        a.AutoConstrain(groups, nullptr);
        state.PauseTiming();
        made = s->NmrConstraints(true) - before;
        a.SetSketch(nullptr);
        s.reset();
        state.ResumeTiming();
    }
    cmdC_WIP::Get().SetSink(nullptr);
    state.counters["constraints"] = made;
    state.counters["per_curve"] = benchmark::Counter(
        static_cast<double>(curves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(curves);
}

// The same coincidences found by testing every pair of vertices: what a search without an
// index over positions costs.
void BM_AllPairsEnds(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    std::unique_ptr<skc_Sketch> s = Drawn(curves);
    std::vector<gsl_Point> points;
    for (int id : s->GetVertexIds()) points.push_back(s->ConstGetVertex(id)->Coords());
    int pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        for (std::size_t i = 0; i < points.size(); ++i)
            for (std::size_t j = i + 1; j < points.size(); ++j)
                if (points[i].GetDistance(points[j]) <= 1e-3) ++pairs;
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = pairs;
    state.SetComplexityN(curves);
}

}  // namespace

BENCHMARK(BM_AutoConstrain)->Arg(100)->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();
BENCHMARK(BM_AllPairsEnds)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
