// Quad-dominant meshing of one large planar face: the QMorph mesher (the fronts, its smoother's
// clean-up and global passes) side by side with Gmsh's recombination (`gmsh -2 -algo front2d`
// with Mesh.RecombineAll: its frontal triangles paired by its default Blossom recombination)
// when gmsh is on the PATH; when it is not, that is said so and the mesher's figures stay,
// without a ratio. (Gmsh 4.8's -algo delquad, its frontal mesher meant for quads, crashes on
// this square: the frontal one is the nearest that runs.)
//
// Workload: the unit square at uniform size 1/N (its boundary seeded every 1/N), N = 50, 100,
// 200: about 2 500, 10 000 and 40 000 quads, the last as many nodes as the largest faces of the
// component models whose --quad road was slow.
//
// The mesher's time is the CPU time of the whole road as the part job runs it on a face: the
// boundary seeds, the refinement to the size, QMorph and SmoothAndCleanup (counter
// qmorph_seconds: the last two alone). Gmsh's is the CPU time of its 1-D and 2-D meshing from
// its own log (recombination included), and its whole process's (start-up, writing the file).
// Each figure is the median of three rounds, the two run in turn. ratio: Gmsh's meshing time
// over ours (above 1, ours faster).
//
// Counters: quads and triangles made, the largest quad corner angle and the share of quads with
// a corner above 135 degrees, for both.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_programs.h"
#include "btr/impl/btr_Mesh.h"
#include "fixtures/tri_square.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"

namespace {

constexpr double kWideCorner = 135.0;

struct Quality {
    long quads = 0, triangles = 0, wide = 0;
    double largest = 0.0;
    void Corner(double degrees) {
        largest = std::max(largest, degrees);
        if (degrees > kWideCorner) ++wide;
    }
};

// --- the QMorph road

struct RoadRun {
    double seconds = 0.0, qmorph = 0.0;
    Quality q;
};

bool RunRoad(int n, RoadRun& run) {
    const double t0 = bench_programs::CpuSeconds();
    std::unique_ptr<btr_Mesh> mesh = tri_fixtures::UnitSquare();
    tri_QMorphMesher m;
    const double h = 1.0 / n;
    if (!m.Initialize(mesh.get(), true, nullptr) || !tri_fixtures::SeedBoundary(m, h)) return false;
    for (int i = 0; i <= m.LastNode(); ++i)
        if (m.Node(i)) m.SetFixedNode(i, m.BackgroundMesh()->NodeType(i) != bgm_INTERIOR_NODE);
    if (!m.RefineMesh(100 * n * n)) return false;
    const double t1 = bench_programs::CpuSeconds();
    if (!m.QMorph(true)) return false;
    m.SmoothAndCleanup(true);
    const double t2 = bench_programs::CpuSeconds();
    run.seconds = t2 - t0;
    run.qmorph = t2 - t1;
    run.q = Quality();
    for (int e = 0; e <= m.LastElement(); ++e) {
        const tri_QMorphElemInfo* info = m.QElemInfo(e);
        if (!m.Element(e) || !info) continue;
        if (info->Partner() < 0) {
            ++run.q.triangles;
        } else if (info->Partner() > e) {
            ++run.q.quads;
            double angles[4];
            m.QuadAngles(e, info->Partner(), angles);
            for (double a : angles) run.q.Corner(a * 180.0 / M_PI);
        }
    }
    return run.q.quads > 0;
}

// --- Gmsh

// The quads (type 3) and triangles (type 2) of a version 2.2 mesh file, measured.
bool ReadMsh(const std::string& file, Quality& q) {
    bench_programs::Msh22 mesh;
    if (!bench_programs::ReadMsh22(file, mesh)) return false;
    q = Quality();
    for (std::size_t i = 0; i < mesh.types.size(); ++i) {
        const auto& c = mesh.corners[i];
        if (mesh.types[i] == 2) ++q.triangles;
        if (mesh.types[i] != 3) continue;
        if (c.size() < 4 || *std::min_element(c.begin(), c.begin() + 4) < 0) return false;
        ++q.quads;
        for (int k = 0; k < 4; ++k) {
            const auto &p = mesh.nodes[c[k]], &a = mesh.nodes[c[(k + 1) % 4]], &b = mesh.nodes[c[(k + 3) % 4]];
            const double ux = a[0] - p[0], uy = a[1] - p[1], vx = b[0] - p[0], vy = b[1] - p[1];
            // The interior angle of a counter-clockwise quad, up to 360 degrees.
            double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / M_PI;
            if (angle < 0.0) angle += 360.0;
            q.Corner(angle);
        }
    }
    return q.quads > 0;
}

struct GmshRun {
    double meshing = 0.0, whole = 0.0, peak = 0.0;
    Quality q;
};

bool RunGmsh(const std::string& dir, int n, GmshRun& run) {
    const std::string geo = dir + "/square.geo", out = dir + "/square.msh", log = dir + "/log.txt";
    bench_programs::WriteSquareGeo(geo, 1.0 / n);
    const std::vector<std::string> args = {"gmsh", "-2", "-nt", "1", "-algo", "front2d", "-setnumber",
                                           "Mesh.RecombineAll", "1", "-format", "msh22", "-o", out, geo};
    if (!bench_programs::RunChild(args, log, run.whole, run.peak)) return false;
    run.meshing = bench_programs::MeshingSeconds(log);
    return run.meshing > 0.0 && ReadMsh(out, run.q);
}

void Report(benchmark::State& state, const Quality& q, const std::string& prefix) {
    state.counters[prefix + "quads"] = static_cast<double>(q.quads);
    state.counters[prefix + "triangles"] = static_cast<double>(q.triangles);
    state.counters[prefix + "largest_corner_deg"] = q.largest;
    state.counters[prefix + "share_corner_above_135"] = q.quads > 0 ? static_cast<double>(q.wide) / (4.0 * q.quads) : 0.0;
}

void BM_SideBySideSquare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RoadRun road;
    GmshRun other;
    bench_programs::SquareInTurn(
        state, "tri_qmorph_face", "the QMorph road failed on the square",
        [&](double& seconds, double& qmorph) { return RunRoad(n, road) && ((seconds = road.seconds), (qmorph = road.qmorph), true); },
        [&](const std::string& dir, double& meshing, double& process) {
            return RunGmsh(dir, n, other) && ((meshing = other.meshing), (process = other.whole), true);
        },
        [&](const bench_programs::InTurnTimes& t) {
            state.counters["seconds"] = bench_programs::Median(t.ours);
            state.counters["qmorph_seconds"] = bench_programs::Median(t.part);
            Report(state, road.q, "");
        },
        [&](const bench_programs::InTurnTimes& t) {
            state.counters["gmsh_seconds"] = bench_programs::Median(t.theirs);
            state.counters["gmsh_process_seconds"] = bench_programs::Median(t.whole);
            state.counters["gmsh_peak_mb"] = other.peak / 1e6;
            state.counters["ratio"] = t.Ratio();
            Report(state, other.q, "gmsh_");
        });
}

}  // namespace

BENCHMARK(BM_SideBySideSquare)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
