// The improver with its shortcuts against the full work, on what the kit leaves in a thin box
// (k x k squares top and bottom, a twentieth as thick as wide: slivers between held nodes that
// stay poor for many passes, as on thin parts). Both run on the same mesh in each iteration;
// reported per size: the tetrahedra, each one's seconds, the full work's time over the
// shortcuts', and whether the two meshes came out the same (they must). The growth with size
// is read across k = 8, 16, 24.
//   bench_tet_improver_shortcuts
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tetkit/tetkit_Engine.h"

namespace {

void BM_ShortcutsAgainstFullWork(benchmark::State& state) {
    tet_fixtures::Surface s = tet_fixtures::Cube(static_cast<int>(state.range(0)));
    for (std::size_t i = 2; i < s.xyz.size(); i += 3) s.xyz[i] *= 0.05;
    tetkit::Options o;
    o.sizeFactor = 1.0;
    tet_fixtures::KitHooks hooks;
    tetkit::Result r;
    tetkit::Run(tet_fixtures::KitSurface(s), o, hooks, r);
    if (r.status != tetkit::kOk) {
        state.SkipWithError("kit run failed");
        return;
    }
    const std::vector<float> xyz(r.xyz, r.xyz + 3 * static_cast<std::size_t>(r.nodeCount));
    const std::vector<int> tets(r.tets, r.tets + 4 * static_cast<std::size_t>(r.tetCount));
    hooks.arrays.ReleaseAll();
    tet_MeshImprover::Settings quick, full;
    full.shortcuts = false;
    double quickSeconds = 0.0, fullSeconds = 0.0;
    bool same = true;
    for (auto _ : state) {
        std::vector<float> xa = xyz, xb = xyz;
        std::vector<int> ta = tets, tb = tets;
        auto start = std::chrono::steady_clock::now();
        tet_MeshImprover(quick).Improve(xa, ta, s.nodes());
        quickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        tet_MeshImprover(full).Improve(xb, tb, s.nodes());
        fullSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        same = same && xa == xb && ta == tb;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tetrahedra"] = static_cast<double>(tets.size() / 4);
    state.counters["shortcuts_s"] = quickSeconds / n;
    state.counters["full_s"] = fullSeconds / n;
    state.counters["full_over_shortcuts"] = quickSeconds > 0.0 ? fullSeconds / quickSeconds : 0.0;
    state.SetLabel(same ? "the same mesh" : "MESHES DIFFER");
}

}  // namespace

BENCHMARK(BM_ShortcutsAgainstFullWork)->Arg(8)->Arg(16)->Arg(24)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
