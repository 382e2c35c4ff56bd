// Filling a cube surface (40 x 40 squares a side, 19 200 triangles) with about 1 000 000
// tetrahedra at uniform size: TetGen called directly in this process with the same surface and
// switches, then the same request through the kit layer (surface checks, forked worker,
// self-intersection check, result checks and copying) and through each bridge. The goal: the
// kit layer costs at most 1.1 times the direct call, and each bridge at most 1.1 times the kit
// making the same tetrahedra (the GHS3D bridge's size factor is 1.05). Reported per run: seconds, tetrahedra,
// peak resident memory of the process that ran TetGen, and the share of tetrahedra whose
// scaled Jacobian is below 0.2, and the CPU time of the kit's workers (with the caller's CPU
// time, what the run costs whatever the machine's load). Run one at a time, in one process:
//   bench_tet_kit --benchmark_filter=. (each benchmark runs once)
#include <benchmark/benchmark.h>

#include <tetgen.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_SimulogMesher.h"
#include "tetkit/tetkit_Engine.h"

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

class BenchHooks : public tetkit::Hooks {
public:
    tetkit::Allocator& Arrays() override { return arrays; }
    tetkit::PlainAllocator arrays;
};

// range(0): the size factor in hundredths (100: the TGrid kit's 1.0; 105: the 1.05 the GHS3D
// bridge hands its kit, so that its run makes the same tetrahedra).
void BM_KitLayer(benchmark::State& state) {
    const auto& s = Box();
    tetkit::Options options = KitOptions();
    options.sizeFactor = state.range(0) / 100.0;
    tetkit::Surface surface;
    surface.nodeCount = s.nodes();
    surface.xyz = s.xyz.data();
    surface.triangleCount = s.triangles();
    surface.triangles = s.tris.data();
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

BENCHMARK(BM_TetGenDirect)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_KitLayer)->Arg(100)->Arg(105)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Bridge, tet_FluentMesher)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Bridge, tet_SimulogMesher)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
