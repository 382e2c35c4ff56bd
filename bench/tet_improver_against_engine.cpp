// Our improver against TetGen's own optimisation on the same mesh. TetGen optimises as the last
// step of a meshing run, after its refinement, and does nothing of it on a mesh it reads back
// (-r: no node moves, no flips; with -q it refines that mesh first, adding nodes): so the mesh
// both start from is TetGen's own with no optimisation (-O0), TetGen's optimisation is the same
// run at the level the kit meshes with (-O7/7, dihedral aim 140 degrees), timed by TetGen's own
// clock round that step (its verbose report), and ours is tet_MeshImprover on the -O0 mesh. The
// job's road, TetGen's optimisation and then ours, is measured too, and the same road with the
// improver's first phase run to its pass cap (stallPasses 0, no stall rule: what the rule
// saves). Two surfaces: a sphere (curved sides, as most parts) and a thin box (k x k squares top
// and bottom, a twentieth as thick as wide: slivers between held nodes, as on thin parts).
// Reported per surface and size: the tetrahedra, the seconds of each and ours over TetGen's, and
// the worst scaled Jacobian and share below 0.2 after each. The growth with size is read across
// k. Seconds are the least of the iterations.
//   bench_tet_improver_against_engine
#include <benchmark/benchmark.h>
#include <tetgen.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tetkit/tetkit_Worker.h"

namespace {

struct Quality {
    double worst = 1.0;
    double below = 0.0;  // the share below 0.2
};

Quality Measure(const std::vector<float>& xyz, const std::vector<int>& tets) {
    Quality q;
    const std::size_t count = tets.size() / 4;
    std::size_t below = 0;
    for (std::size_t t = 0; t < count; ++t) {
        double p[4][3];
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c) p[k][c] = xyz[3 * static_cast<std::size_t>(tets[4 * t + static_cast<std::size_t>(k)]) + static_cast<std::size_t>(c)];
        const double value = tet_MeshImprover::ScaledJacobian(p[0], p[1], p[2], p[3]);
        q.worst = std::min(q.worst, value);
        below += value < 0.2;
    }
    q.below = count ? static_cast<double>(below) / static_cast<double>(count) : 0.0;
    return q;
}

// TetGen's mesh of s with the given optimisation switches (s's nodes first, as the kit gives
// them); the seconds its optimisation took by its own report (0 with none), or -1 for no mesh.
double EngineMesh(const tet_fixtures::Surface& s, const char* optimisation, std::vector<float>& xyz, std::vector<int>& tets) {
    // The surface as the kit's worker hands it to TetGen.
    const tetkit::detail::WorkerInput input{s.nodes(), s.xyz.data(), s.triangles(), s.tris.data(), 0, nullptr, "", "",
                                            tetkit::kWorkerNormal};
    tetgenio in, out;
    tetkit::detail::Fill(input, in, false);
    std::string switches = std::string("pYzVq1.414/18") + optimisation;
    // The report goes to standard output: read from a scratch file in its place.
    std::fflush(stdout);
    std::FILE* report = std::tmpfile();
    const int saved = ::dup(STDOUT_FILENO);
    if (report) ::dup2(::fileno(report), STDOUT_FILENO);
    tetrahedralize(switches.data(), &in, &out);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    double seconds = 0.0;
    if (report) {
        std::rewind(report);
        char line[256];
        while (std::fgets(line, sizeof line, report))
            if (std::sscanf(line, "Optimization seconds: %lf", &seconds) == 1) break;
        std::fclose(report);
    }
    xyz.clear();
    tets.clear();
    if (out.numberoftetrahedra <= 0 || out.numberofpoints < s.nodes()) return -1.0;
    xyz.assign(out.pointlist, out.pointlist + 3 * static_cast<std::size_t>(out.numberofpoints));
    tets.clear();
    for (int i = 0; i < out.numberoftetrahedra; ++i)
        for (int k = 0; k < 4; ++k) tets.push_back(out.tetrahedronlist[i * out.numberofcorners + k]);
    return seconds;
}

void BM_ImproverAgainstEngine(benchmark::State& state) {
    const bool thin = state.range(0) == 1;
    tet_fixtures::Surface s =
        thin ? tet_fixtures::Cube(static_cast<int>(state.range(1))) : tet_fixtures::Sphere(static_cast<int>(state.range(1)));
    if (thin)
        for (std::size_t i = 2; i < s.xyz.size(); i += 3) s.xyz[i] *= 0.05;
    std::vector<float> xyz, optimisedXyz;
    std::vector<int> tets, optimisedTets;
    if (EngineMesh(s, "O0", xyz, tets) < 0.0 || EngineMesh(s, "O7/7o/140", optimisedXyz, optimisedTets) < 0.0) {
        state.SkipWithError("TetGen gave no mesh");
        return;
    }
    state.SetLabel(thin ? "thin box" : "sphere");
    double oursSeconds = 1e300, engineSeconds = 1e300, roadSeconds = 1e300, fullSeconds = 1e300;
    Quality ours, engine, road, unstalled;
    for (auto _ : state) {
        std::vector<float> x = xyz;
        std::vector<int> t = tets;
        const auto begin = std::chrono::steady_clock::now();
        tet_MeshImprover().Improve(x, t, s.nodes());
        oursSeconds = std::min(oursSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        ours = Measure(x, t);
        std::vector<float> ex;
        std::vector<int> et;
        engineSeconds = std::min(engineSeconds, EngineMesh(s, "O7/7o/140", ex, et));
        engine = Measure(ex, et);
        const auto after = std::chrono::steady_clock::now();
        tet_MeshImprover().Improve(ex, et, s.nodes());
        roadSeconds = std::min(roadSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - after).count());
        road = Measure(ex, et);
        // The same road with the first phase run to its pass cap (no stall rule).
        std::vector<float> fx = optimisedXyz;
        std::vector<int> ft = optimisedTets;
        tet_MeshImprover::Settings running;
        running.stallPasses = 0;
        const auto full = std::chrono::steady_clock::now();
        tet_MeshImprover(running).Improve(fx, ft, s.nodes());
        fullSeconds = std::min(fullSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - full).count());
        unstalled = Measure(fx, ft);
    }
    const Quality before = Measure(xyz, tets);
    state.counters["tetrahedra"] = static_cast<double>(tets.size() / 4);
    state.counters["ours_s"] = oursSeconds;
    state.counters["engine_s"] = engineSeconds;
    state.counters["ours_over_engine"] = engineSeconds > 0.0 ? oursSeconds / engineSeconds : 0.0;
    state.counters["ours_after_engine_s"] = roadSeconds;
    state.counters["ours_after_engine_no_stall_s"] = fullSeconds;
    state.counters["worst_before"] = before.worst;
    state.counters["worst_ours"] = ours.worst;
    state.counters["worst_engine"] = engine.worst;
    state.counters["worst_engine_ours"] = road.worst;
    state.counters["below02_before"] = before.below;
    state.counters["below02_ours"] = ours.below;
    state.counters["below02_engine"] = engine.below;
    state.counters["below02_engine_ours"] = road.below;
    state.counters["below02_engine_ours_no_stall"] = unstalled.below;
}

}  // namespace

BENCHMARK(BM_ImproverAgainstEngine)
    ->ArgsProduct({{0}, {8, 16, 32}})
    ->ArgsProduct({{1}, {8, 16, 24}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
