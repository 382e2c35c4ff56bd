// The kit against TetGen's own program, and the quality after the job's improver.
//
// BM_KitAgainstProgram fills a closed cube or sphere surface (of about one volume, triangles of
// about one size) with about 100 k, 1 M or 4 M tetrahedra at uniform size: TetGen's program
// (`tetgen`, from the distribution; the run is skipped, saying so, when it is not installed)
// reading the surface from a .smesh file and writing its .node/.ele/.face files, and the kit
// (surface checks, forked workers, the self-intersection check, result checks and copying) on
// the same surface with the same switches. Three rounds, the two interleaved in each; the
// medians are reported (real and CPU seconds of each, their ratios, the load average), then
// the kit's result goes through tet_MeshImprover as the job runs it and the share of tetrahedra
// whose scaled Jacobian is below 0.2 is given before and after, with the improver's time.
// The goals: the kit at most 1.05 times the program; at most 0.01 % below 0.2 after the improver.
//
// BM_TetGenDirect, BM_KitLayer and BM_Bridge: the 1 M cube (40 x 40 squares a side) by TetGen's
// library called in this process, through the kit layer and through each bridge. The goals
// there: the kit layer at most 1.1 times the direct call, each bridge at most 1.1 times the kit
// making the same tetrahedra (the GHS3D bridge's size factor is 1.05: BM_KitLayer/105). Reported
// per run: seconds, tetrahedra, the peak resident memory of the process that ran TetGen, the
// share below 0.2, and the CPU time of the kit's workers (with the caller's, what the run costs
// whatever the machine's load). Run one at a time, in one process:
//   bench_tet_kit --benchmark_filter=KitAgainstProgram (each benchmark runs once)
#include <benchmark/benchmark.h>

#include <tetgen.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_SimulogMesher.h"
#include "tetkit/tetkit_Engine.h"

extern char** environ;

namespace {

constexpr int kSquares = 40;

const tet_fixtures::Surface& Box() {
    static const tet_fixtures::Surface s = tet_fixtures::Cube(kSquares, kSquares);
    return s;
}

// The kit's options for a TGrid run and the volume bound the engine derives from them.
tetkit::Options KitOptions() {
    tetkit::Options o;
    o.sizeFactor = 1.0;
    return o;
}

double MeanEdge(const tet_fixtures::Surface& s) {
    double sum = 0;
    for (int t = 0; t < s.triangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const double* a = &s.xyz[3 * s.tris[3 * t + k]];
            const double* b = &s.xyz[3 * s.tris[3 * t + (k + 1) % 3]];
            sum += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        }
    return sum / (3.0 * s.triangles());
}

// Share (percent) of tetrahedra whose scaled Jacobian (smallest over the corners) is below 0.2.
template <class R>
double BadShare(const R* xyz, const int* tets, int count, int base) {
    if (count == 0) return 0;
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        const R* x[4];
        for (int j = 0; j < 4; ++j) x[j] = xyz + 3 * (tets[4 * i + j] - base);
        double worst = 1e9;
        for (int j = 0; j < 4; ++j) {
            double e[3][3], len = 1;
            // The three edges at corner j, in an order of the same orientation for every corner.
            static const int kOther[4][3] = {{1, 2, 3}, {0, 3, 2}, {3, 0, 1}, {2, 1, 0}};
            for (int m = 0; m < 3; ++m) {
                for (int q = 0; q < 3; ++q) e[m][q] = double(x[kOther[j][m]][q]) - double(x[j][q]);
                len *= std::sqrt(e[m][0] * e[m][0] + e[m][1] * e[m][1] + e[m][2] * e[m][2]);
            }
            double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
            worst = std::min(worst, std::sqrt(2.0) * det / len);
        }
        bad += worst < 0.2;
    }
    return 100.0 * bad / count;
}

// CPU seconds (user and system) of the finished child processes so far: the kit's workers. On
// a shared machine the real time follows the load; the CPU time of the caller and its workers
// together is what a run costs.
double ChildrenCpu() {
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

long PeakKB(int who) {
    rusage ru{};
    getrusage(who, &ru);
    return ru.ru_maxrss;
}

void Report(benchmark::State& state, int tets, double share, long peakKB) {
    state.counters["tets"] = tets;
    state.counters["jacobian<0.2 %"] = share;
    state.counters["peak MB"] = peakKB / 1024.0;
}

void BM_TetGenDirect(benchmark::State& state) {
    const auto& s = Box();
    tetkit::Options o = KitOptions();
    double h = o.sizeFactor * MeanEdge(s);
    o.maxVolume = h * h * h / (6.0 * std::sqrt(2.0));
    char switches[128];
    tetkit::Switches(o, false, switches, sizeof switches);
    std::strcat(switches, "Q");
    for (auto _ : state) {
        tetgenio in, out;
        in.firstnumber = 0;
        in.numberofpoints = s.nodes();
        in.pointlist = new REAL[s.xyz.size()];
        std::memcpy(in.pointlist, s.xyz.data(), sizeof(double) * s.xyz.size());
        in.numberoffacets = s.triangles();
        in.facetlist = new tetgenio::facet[s.triangles()];
        for (int i = 0; i < s.triangles(); ++i) {
            tetgenio::facet& f = in.facetlist[i];
            tetgenio::init(&f);
            f.numberofpolygons = 1;
            f.polygonlist = new tetgenio::polygon[1];
            tetgenio::init(&f.polygonlist[0]);
            f.polygonlist[0].numberofvertices = 3;
            f.polygonlist[0].vertexlist = new int[3];
            for (int k = 0; k < 3; ++k) f.polygonlist[0].vertexlist[k] = s.tris[3 * i + k];
        }
        tetrahedralize(switches, &in, &out);
        state.PauseTiming();
        Report(state, out.numberoftetrahedra, BadShare(out.pointlist, out.tetrahedronlist, out.numberoftetrahedra, 0),
               PeakKB(RUSAGE_SELF));
        state.SetLabel(switches);
        state.ResumeTiming();
    }
}

using tet_fixtures::KitSurface;
using BenchHooks = tet_fixtures::KitHooks;

// range(0): the size factor in hundredths (100: the TGrid kit's 1.0; 105: the 1.05 the GHS3D
// bridge hands its kit, so that its run makes the same tetrahedra).
void BM_KitLayer(benchmark::State& state) {
    const auto& s = Box();
    tetkit::Options options = KitOptions();
    options.sizeFactor = state.range(0) / 100.0;
    const tetkit::Surface surface = KitSurface(s);
    for (auto _ : state) {
        BenchHooks hooks;
        tetkit::Result r;
        const double cpu = ChildrenCpu();
        tetkit::Run(surface, options, hooks, r);
        state.PauseTiming();
        state.counters["worker CPU s"] = ChildrenCpu() - cpu;
        if (r.status != tetkit::kOk) state.SkipWithError("kit run failed");
        Report(state, r.tetCount, BadShare(r.xyz, r.tets, r.tetCount, 0), r.workerPeakKB);
        state.ResumeTiming();
    }
}

// The surfaces of BM_KitAgainstProgram: range(0) 0 the cube, 1 the sphere of the cube's volume;
// range(1) the tetrahedra wanted, in thousands. Both have 6 k^2 quadrilaterals; the sphere's k is
// the cube's times the square root of the ratio of their areas, so that edges match.
tet_fixtures::Surface Shape(int shape, int kiloTets) {
    const int cubeK = static_cast<int>(std::lround(40.0 * std::cbrt(kiloTets / 1000.0)));
    if (shape == 0) return tet_fixtures::Cube(cubeK);
    const double r = std::cbrt(3.0 / (16.0 * std::atan(1.0)));
    const double area = 16.0 * std::atan(1.0) * r * r;
    return tet_fixtures::Sphere(static_cast<int>(std::lround(cubeK * std::sqrt(area / 6.0))), r);
}

std::string Program() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t b = 0; b <= dirs.size();) {
        std::size_t e = dirs.find(':', b);
        if (e == std::string::npos) e = dirs.size();
        const std::string file = dirs.substr(b, e - b) + "/tetgen";
        if (e > b && ::access(file.c_str(), X_OK) == 0) return file;
        b = e + 1;
    }
    return {};
}

// The surface as the program's .smesh input: nodes numbered from 0, one facet per triangle,
// marked with its index + 1 as the kit marks them (TetGen merges coplanar facets of one marker,
// so unmarked facets would make a different mesh).
bool WriteSmesh(const tet_fixtures::Surface& s, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%d 3 0 0\n", s.nodes());
    for (int n = 0; n < s.nodes(); ++n) std::fprintf(f, "%d %.17g %.17g %.17g\n", n, s.xyz[3 * n], s.xyz[3 * n + 1], s.xyz[3 * n + 2]);
    std::fprintf(f, "%d 1\n", s.triangles());
    for (int t = 0; t < s.triangles(); ++t)
        std::fprintf(f, "3 %d %d %d %d\n", s.tris[3 * t], s.tris[3 * t + 1], s.tris[3 * t + 2], t + 1);
    std::fprintf(f, "0\n0\n");
    return std::fclose(f) == 0;
}

// Runs the program on the file with the switches, its output thrown away; true when it exited 0.
bool RunProgram(const std::string& program, const std::string& switches, const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string flag = "-" + switches;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()), const_cast<char*>(file.c_str()),
                    nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double SelfCpu() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

void BM_KitAgainstProgram(benchmark::State& state) {
    const tet_fixtures::Surface s = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string program = Program();
    if (program.empty()) {
        state.SkipWithError("TetGen's program (tetgen) is not installed: no comparison");
        return;
    }
    // The switches the kit's run uses, from the same options.
    tetkit::Options options = KitOptions();
    const double h = options.sizeFactor * MeanEdge(s);
    tetkit::Options sized = options;
    sized.maxVolume = h * h * h / (6.0 * std::sqrt(2.0));
    char switches[128];
    tetkit::Switches(sized, false, switches, sizeof switches);
    char dir[] = "/tmp/bench_tet_kit_XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(dir) + "/surface.smesh";
    if (!WriteSmesh(s, file)) {
        state.SkipWithError("the surface could not be written");
        return;
    }
    const tetkit::Surface surface = KitSurface(s);

    for (auto _ : state) {
        std::vector<double> programReal, programCpu, kitReal, kitCpu;
        BenchHooks hooks;
        tetkit::Result r;
        for (int round = 0; round < 3; ++round) {
            double t0 = Now(), c0 = ChildrenCpu();
            const bool ran = RunProgram(program, switches, file);
            programReal.push_back(Now() - t0);
            programCpu.push_back(ChildrenCpu() - c0);
            if (!ran) {
                state.SkipWithError("TetGen's program failed");
                break;
            }
            hooks.arrays.ReleaseAll();
            t0 = Now();
            c0 = ChildrenCpu() + SelfCpu();
            tetkit::Run(surface, options, hooks, r);
            kitReal.push_back(Now() - t0);
            kitCpu.push_back(ChildrenCpu() + SelfCpu() - c0);
            if (r.status != tetkit::kOk) {
                state.SkipWithError(("kit run failed with status " + std::to_string(r.status)).c_str());
                break;
            }
        }
        if (r.status != tetkit::kOk || kitReal.size() < 3) break;
        state.SetIterationTime(Median(kitReal));
        state.counters["program s"] = Median(programReal);
        state.counters["kit s"] = Median(kitReal);
        state.counters["kit/program"] = Median(kitReal) / Median(programReal);
        state.counters["program CPU s"] = Median(programCpu);
        state.counters["kit CPU s"] = Median(kitCpu);
        state.counters["kit/program CPU"] = Median(kitCpu) / Median(programCpu);
        double load[1] = {0};
        if (::getloadavg(load, 1) == 1) state.counters["load1"] = load[0];
        state.counters["tets"] = r.tetCount;
        state.counters["jacobian<0.2 % kit"] = BadShare(r.xyz, r.tets, r.tetCount, 0);
        // The improver as the job runs it: float coordinates, the surface's nodes held.
        std::vector<float> xyz(r.xyz, r.xyz + 3 * static_cast<std::size_t>(r.nodeCount));
        std::vector<int> tets(r.tets, r.tets + 4 * static_cast<std::size_t>(r.tetCount));
        const double t0 = Now();
        const tet_MeshImprover::Report report = tet_MeshImprover().Improve(xyz, tets, s.nodes());
        state.counters["improver s"] = Now() - t0;
        const int count = static_cast<int>(tets.size() / 4);
        state.counters["jacobian<0.2 % improved"] = BadShare(xyz.data(), tets.data(), count, 0);
        state.counters["worst improved"] = report.worstAfter;
        const double volume = tet_fixtures::TetVolumeSum(xyz.data(), tets.data(), count, 0);
        state.counters["volume error"] = std::fabs(volume - s.volume) / s.volume;
    }
    for (const char* ext : {"smesh", "1.node", "1.ele", "1.face", "1.edge"})
        std::remove((std::string(dir) + "/surface." + ext).c_str());
    ::rmdir(dir);
    state.SetLabel(std::string(state.range(0) == 0 ? "cube " : "sphere ") + switches);
}

std::unique_ptr<bme_Mesh> BoxMesh() {
    const auto& s = Box();
    std::vector<float> xyz(s.xyz.begin(), s.xyz.end());
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(s.triangles(), "S3", s.tris.data(), 3)};
    return std::make_unique<bme_Mesh>(1u, static_cast<unsigned>(s.nodes()), coords, 1u, classes, bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

template <class Mesher>
void BM_Bridge(benchmark::State& state) {
    auto mesh = BoxMesh();
    for (auto _ : state) {
        Mesher m;
        const double cpu = ChildrenCpu();
        bool ok = m.Generate(mesh.get(), true);
        state.PauseTiming();
        state.counters["worker CPU s"] = ChildrenCpu() - cpu;
        if (!ok) state.SkipWithError("bridge failed");
        std::vector<float> x(m.NumNodes()), y(m.NumNodes()), z(m.NumNodes());
        std::vector<int> cells(4 * static_cast<std::size_t>(m.NumElems()));
        std::vector<int*> rows(m.NumElems());
        for (int i = 0; i < m.NumElems(); ++i) rows[i] = &cells[4 * static_cast<std::size_t>(i)];
        m.GetNodeCoords(x.data(), y.data(), z.data());
        m.GetConnectivity(rows.data());
        std::vector<float> xyz;
        for (int i = 0; i < m.NumNodes(); ++i) xyz.insert(xyz.end(), {x[i], y[i], z[i]});
        Report(state, m.NumElems(), BadShare(xyz.data(), cells.data(), m.NumElems(), 0), PeakKB(RUSAGE_CHILDREN));
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_KitAgainstProgram)
    ->ArgsProduct({{0, 1}, {100, 1000, 4000}})
    ->ArgNames({"shape", "ktets"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();
BENCHMARK(BM_TetGenDirect)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_KitLayer)->Arg(100)->Arg(105)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Bridge, tet_FluentMesher)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Bridge, tet_SimulogMesher)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
