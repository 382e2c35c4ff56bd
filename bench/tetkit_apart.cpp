// The kit's quick proof that no triangles of a surface meet against TetGen's own
// self-intersection check (switches p d z Q, called in this process) on the same surface: a thin
// box of k x k squares top and bottom (flat faces of coplanar fans, as on boards and pads),
// 12 k^2 triangles. Both run in each iteration, one after the other; reported per size: the
// triangles, each one's seconds and the check's time over the proof's (the gain where the proof
// holds; where it does not, the check runs as before). The growth with size is read across
// k = 20, 40, 80. On the same box with a node pushed through, the kit's whole check (the proof,
// then TetGen's check on the triangles of the pairs it leaves) against TetGen's check of the
// whole surface.
//   bench_tetkit_apart
#include <benchmark/benchmark.h>

#include <tetgen.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tetkit/tetkit_Apart.h"
#include "tetkit/tetkit_Engine.h"
#include "tetkit/tetkit_Worker.h"

namespace {

tet_fixtures::Surface ThinBox(int k) {
    tet_fixtures::Surface s = tet_fixtures::Cube(k);
    for (std::size_t i = 2; i < s.xyz.size(); i += 3) s.xyz[i] *= 0.02;
    return s;
}

double CheckSeconds(const tet_fixtures::Surface& s, bool& crossed) {
    char switches[] = "pdzQ";
    const tetkit::detail::WorkerInput input{s.nodes(), s.xyz.data(), s.triangles(), s.tris.data(), 0, nullptr,
                                            switches,  switches,      tetkit::kWorkerNormal};
    tetgenio in, out;
    tetkit::detail::Fill(input, in, false);
    const auto start = std::chrono::steady_clock::now();
    tetrahedralize(switches, &in, &out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    crossed = out.numberoftrifaces > 0;
    return seconds;
}

void BM_ApartAgainstCheck(benchmark::State& state) {
    const tet_fixtures::Surface s = ThinBox(static_cast<int>(state.range(0)));
    const tetkit::Surface surface = tet_fixtures::KitSurface(s);
    std::vector<double> boxes(6 * static_cast<std::size_t>(s.triangles()));
    std::vector<int> order(3 * static_cast<std::size_t>(s.triangles()));
    double proof = 0.0, check = 0.0;
    bool apart = false, crossed = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        apart = tetkit::ShownApart(surface, boxes.data(), order.data());
        proof += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        check += CheckSeconds(s, crossed);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["triangles"] = s.triangles();
    state.counters["proof_s"] = proof / n;
    state.counters["check_s"] = check / n;
    state.counters["check_over_proof"] = proof > 0.0 ? check / proof : 0.0;
    state.SetLabel(apart && !crossed ? "shown apart, the check agrees" : "NOT shown apart or the check found crossings");
}

// A crossing surface: the thin box with a node of its top pushed through its bottom. The kit's
// check (the proof, then TetGen's check in a worker on the triangles of the pairs the proof
// leaves, with every node) against TetGen's check on the whole surface in this process; both
// name the crossing.
void BM_CrossingCheckOnUnprovenPairs(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    tet_fixtures::Surface s = ThinBox(k);
    // The top node nearest the middle, pushed to under the bottom.
    std::size_t pushed = 0;
    double best = 1e300;
    for (std::size_t n = 0; 3 * n + 2 < s.xyz.size(); ++n) {
        const double dx = s.xyz[3 * n] - 0.5, dy = s.xyz[3 * n + 1] - 0.5, z = s.xyz[3 * n + 2];
        if (z > 0.01 && dx * dx + dy * dy < best) best = dx * dx + dy * dy, pushed = n;
    }
    s.xyz[3 * pushed + 2] = -0.01;
    const tetkit::Surface surface = tet_fixtures::KitSurface(s);
    double kit = 0.0, check = 0.0;
    bool kitFound = true, checkFound = true;
    for (auto _ : state) {
        tetkit::Options o;
        o.checkOnly = true;
        tet_fixtures::KitHooks hooks;
        tetkit::Result r;
        const auto start = std::chrono::steady_clock::now();
        tetkit::Run(surface, o, hooks, r);
        kit += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        hooks.arrays.ReleaseAll();
        kitFound = kitFound && r.status == tetkit::kSurfaceFault && r.fault.triangleCount > 0;
        bool crossed = false;
        check += CheckSeconds(s, crossed);
        checkFound = checkFound && crossed;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["triangles"] = s.triangles();
    state.counters["kit_s"] = kit / n;
    state.counters["whole_check_s"] = check / n;
    state.counters["whole_check_over_kit"] = kit > 0.0 ? check / kit : 0.0;
    state.SetLabel(kitFound && checkFound ? "both name the crossing" : "a check MISSED the crossing");
}

}  // namespace

BENCHMARK(BM_CrossingCheckOnUnprovenPairs)->Arg(20)->Arg(40)->Arg(80)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApartAgainstCheck)->Arg(20)->Arg(40)->Arg(80)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
