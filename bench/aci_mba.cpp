// Multilevel B-spline approximation of scattered heights in the unit square at six levels with
// a tolerance that is never met: the time should grow linearly with the number of points (the
// lattice stays 35 x 35 whatever the count).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "aci/impl/aci_MbaApproximation.h"

static void BM_MbaRunSixLevels(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.001, 0.999);
    std::vector<double> points;
    for (int k = 0; k < n; ++k) {
        const double x = u(rng), y = u(rng);
        points.insert(points.end(), {x, y, std::sin(7 * x) * std::cos(5 * y) + 0.01 * u(rng)});
    }
    int lattice = 0;
    for (auto _ : state) {
        std::vector<double> work = points;   // the run consumes its points
        aci_MbaApproximation mba(n, work.data(), 6);
        mba.Run(-1.0);
        lattice = mba.Lattice().SizeU();
        benchmark::DoNotOptimize(mba.Error());
    }
    state.counters["lattice"] = lattice;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MbaRunSixLevels)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
