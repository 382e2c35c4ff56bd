// Growth of the quadrilateral splitter and of the area-coordinate smoother with mesh size: planar
// grids of 316 x 316 and 1000 x 1000 quadrilaterals (about 100 000 and 1 000 000 elements). The
// split runs on a fresh mesh each time; the smoother's set-up (which builds the inverse
// connectivity) and one smoothing call after the boundary was stretched are timed together.
// Beside each runs a plain reference over the raw arrays: the split by the largest corner angle,
// and one Jacobi pass of neighbour averaging. The time per element should stay within 25 %
// between the sizes (linear growth).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/bme/bme_NodeData.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_AreaCoordsMeshSmoother.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_QuadTriMeshConvertor.h"

namespace {

struct Grid {
    int n = 0;
    std::vector<float> xyz;
    std::vector<int> conn;
};

// n x n unit squares in z = 0, each node slightly displaced in the plane.
const Grid& GetGrid(int n) {
    static std::map<int, Grid> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    Grid g;
    g.n = n;
    g.xyz.reserve(3u * static_cast<unsigned>((n + 1) * (n + 1)));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float dx = (i > 0 && i < n) ? 0.2f * float((i * 7 + j * 3) % 5) / 5.f : 0.f;
            g.xyz.insert(g.xyz.end(), {float(i) + dx, float(j), 0.f});
        }
    g.conn.reserve(4u * static_cast<unsigned>(n * n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            g.conn.insert(g.conn.end(), {a, a + 1, a + n + 2, a + n + 1});
        }
    return cache.emplace(n, std::move(g)).first->second;
}

std::unique_ptr<gme_Mesh> Build(const Grid& g) {
    uti_CoordCont3D coords(g.xyz.data(), static_cast<int>(g.xyz.size()), 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(g.n * g.n, "S4R", g.conn.data(), 4u);
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(g.xyz.size() / 3), coords, 1u, &cls, bme_MESH_ORPHAN,
                                      3u, nullptr);
}

void Label(benchmark::State& state, const Grid& g) {
    const double elements = double(g.n) * g.n;
    state.counters["elements"] = elements;
    state.counters["ns_per_element"] =
        benchmark::Counter(elements * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SplitQuads(benchmark::State& state) {
    const Grid& g = GetGrid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(g);
        state.ResumeTiming();
        gme_QuadTriMeshConvertor conv(true);
        benchmark::DoNotOptimize(conv.SplitQuads(mesh.get()));
    }
    Label(state, g);
}

// Reference: the same split over the raw arrays (largest angle from the corner dot products).
void BM_ReferenceSplit(benchmark::State& state) {
    const Grid& g = GetGrid(static_cast<int>(state.range(0)));
    const unsigned elements = static_cast<unsigned>(g.n * g.n);
    for (auto _ : state) {
        std::vector<int> tris;
        tris.reserve(6u * elements);
        for (unsigned e = 0; e < elements; ++e) {
            const int* q = &g.conn[4u * e];
            int best = 0;
            double bestAngle = 0.0;
            for (int c = 0; c < 4; ++c) {
                const float* p = &g.xyz[3u * unsigned(q[c])];
                const float* a = &g.xyz[3u * unsigned(q[(c + 1) % 4])];
                const float* b = &g.xyz[3u * unsigned(q[(c + 3) % 4])];
                double u[3], v[3];
                for (int d = 0; d < 3; ++d) u[d] = double(a[d]) - p[d], v[d] = double(b[d]) - p[d];
                const double cosA = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                                    std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
                const double angle = std::acos(cosA);
                if (angle > bestAngle) bestAngle = angle, best = c;
            }
            if (best & 1) tris.insert(tris.end(), {q[0], q[1], q[3], q[1], q[2], q[3]});
            else tris.insert(tris.end(), {q[0], q[1], q[2], q[2], q[3], q[0]});
        }
        benchmark::DoNotOptimize(tris.data());
    }
    Label(state, g);
}

void StretchBoundary(bme_NodeData& nodes, int n) {
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (i == 0 || j == 0 || i == n || j == n) {
                const float* p = nodes.Coord(unsigned(j * (n + 1) + i));
                nodes.SetNodalCoord(unsigned(j * (n + 1) + i), 1.001f * p[0], p[1], p[2]);
            }
}

void BM_SmoothNodes(benchmark::State& state) {
    const Grid& g = GetGrid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(g);
        bme_NodeData moved(mesh->GetNodeData());
        StretchBoundary(moved, g.n);
        state.ResumeTiming();
        gme_AreaCoordsMeshSmoother smoother(mesh.get());
        smoother.SetNodeData();
        smoother.SmoothNodes(moved, 0, 1e-3);
        state.counters["passes"] = smoother.LastPassCount();
    }
    Label(state, g);
}

// Reference: one Jacobi pass moving every interior node to the mean of its four neighbours.
void BM_ReferenceNeighbourMean(benchmark::State& state) {
    const Grid& g = GetGrid(static_cast<int>(state.range(0)));
    const int n = g.n, m = n + 1;
    for (auto _ : state) {
        std::vector<float> out(g.xyz);
        for (int j = 1; j < n; ++j)
            for (int i = 1; i < n; ++i)
                for (int d = 0; d < 3; ++d) {
                    const auto at = [&](int a, int b) { return g.xyz[3u * unsigned(b * m + a) + unsigned(d)]; };
                    out[3u * unsigned(j * m + i) + unsigned(d)] =
                        0.25f * (at(i - 1, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1));
                }
        benchmark::DoNotOptimize(out.data());
    }
    Label(state, g);
}

}  // namespace

BENCHMARK(BM_SplitQuads)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReferenceSplit)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmoothNodes)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReferenceNeighbourMean)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
