// The triangle refiner's road on a face beside Gmsh's 2-D Delaunay mesher on the same face.
//
// BM_SquareAgainstGmsh: the unit square at uniform size 1/N (its boundary seeded every 1/N),
// N = 50, 100, 200 (about 5 800, 23 000 and 92 000 triangles). Ours: the boundary seeds, the
// refinement to the size, then the rounds of smoothing and swaps to Delaunay that finish a face
// (SmoothAllInteriorNodes, MakeAllNodesOptimal, three rounds at most, as the fit of a face runs
// them); counter finish_seconds: those rounds alone. Gmsh: `gmsh -2 -nt 1 -algo del2d` on the same
// square and size, the CPU time of its 1-D and 2-D meshing from its own log, and its whole
// process's. Each figure is the median of three rounds, the two run in turn; ratio: Gmsh's meshing
// time over ours (above 1, ours faster). When gmsh is not on the PATH that is said so and our
// figures stay, without a ratio. Counters: triangles and the smallest corner angle of both.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_programs.h"
#include "btr/impl/btr_Mesh.h"
#include "fixtures/tri_square.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace {

// The smallest corner angle (degrees) of the triangle a, b, c in the plane.
double SmallestCorner(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
    const std::array<double, 2>* p[3] = {&a, &b, &c};
    double smallest = 180.0;
    for (int k = 0; k < 3; ++k) {
        const auto &o = *p[k], &u = *p[(k + 1) % 3], &w = *p[(k + 2) % 3];
        const double ux = u[0] - o[0], uy = u[1] - o[1], wx = w[0] - o[0], wy = w[1] - o[1];
        smallest = std::min(smallest, std::fabs(std::atan2(ux * wy - uy * wx, ux * wx + uy * wy)) * 180.0 / M_PI);
    }
    return smallest;
}

struct Made {
    long triangles = 0;
    double smallest = 180.0;
};

// --- ours

struct RoadRun {
    double seconds = 0.0, finish = 0.0;
    Made made;
};

bool RunRoad(int n, RoadRun& run) {
    const double t0 = bench_programs::CpuSeconds();
    std::unique_ptr<btr_Mesh> mesh = tri_fixtures::UnitSquare();
    tri_MeshRefiner r;
    if (!r.Initialize(mesh.get(), true, nullptr) || !tri_fixtures::SeedBoundary(r, 1.0 / n)) return false;
    if (!r.RefineMesh(100 * n * n)) return false;
    const double t1 = bench_programs::CpuSeconds();
    for (int round = 0; round < 3; ++round) {
        r.SmoothAllInteriorNodes();
        if (r.MakeAllNodesOptimal(tri_DELAUNAY) == 0) break;
    }
    const double t2 = bench_programs::CpuSeconds();
    run.seconds = t2 - t0;
    run.finish = t2 - t1;
    run.made = Made();
    run.made.triangles = r.NumElements();
    run.made.smallest = tri_fixtures::SmallestAngle(r);
    return run.made.triangles > 0;
}

// --- Gmsh

struct GmshRun {
    double meshing = 0.0, whole = 0.0, peak = 0.0;
    Made made;
};

bool RunGmsh(const std::string& dir, int n, GmshRun& run) {
    const std::string geo = dir + "/square.geo", out = dir + "/square.msh", log = dir + "/log.txt";
    bench_programs::WriteSquareGeo(geo, 1.0 / n);
    const std::vector<std::string> args = {"gmsh", "-2", "-nt", "1", "-algo", "del2d", "-format", "msh22", "-o", out, geo};
    if (!bench_programs::RunChild(args, log, run.whole, run.peak)) return false;
    run.meshing = bench_programs::MeshingSeconds(log);
    bench_programs::Msh22 mesh;
    if (run.meshing <= 0.0 || !bench_programs::ReadMsh22(out, mesh)) return false;
    run.made = Made();
    for (std::size_t i = 0; i < mesh.types.size(); ++i) {
        const auto& c = mesh.corners[i];
        if (mesh.types[i] != 2 || c.size() < 3 || *std::min_element(c.begin(), c.begin() + 3) < 0) continue;
        ++run.made.triangles;
        auto at = [&](int k) { return std::array<double, 2>{mesh.nodes[c[k]][0], mesh.nodes[c[k]][1]}; };
        run.made.smallest = std::min(run.made.smallest, SmallestCorner(at(0), at(1), at(2)));
    }
    return run.made.triangles > 0;
}

void BM_SquareAgainstGmsh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RoadRun road;
    GmshRun other;
    bench_programs::SquareInTurn(
        state, "tri_delaunay_square", "the refiner failed on the square",
        [&](double& seconds, double& finish) { return RunRoad(n, road) && ((seconds = road.seconds), (finish = road.finish), true); },
        [&](const std::string& dir, double& meshing, double& process) {
            return RunGmsh(dir, n, other) && ((meshing = other.meshing), (process = other.whole), true);
        },
        [&](const bench_programs::InTurnTimes& t) {
            state.counters["seconds"] = bench_programs::Median(t.ours);
            state.counters["finish_seconds"] = bench_programs::Median(t.part);
            state.counters["triangles"] = static_cast<double>(road.made.triangles);
            state.counters["smallest_angle_deg"] = road.made.smallest;
        },
        [&](const bench_programs::InTurnTimes& t) {
            state.counters["gmsh_seconds"] = bench_programs::Median(t.theirs);
            state.counters["gmsh_process_seconds"] = bench_programs::Median(t.whole);
            state.counters["gmsh_triangles"] = static_cast<double>(other.made.triangles);
            state.counters["gmsh_smallest_angle_deg"] = other.made.smallest;
            state.counters["ratio"] = t.Ratio();
        });
}

}  // namespace

BENCHMARK(BM_SquareAgainstGmsh)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
