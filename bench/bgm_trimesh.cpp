// Building the background triangle mesh of a planar face: a btr_Mesh from a display mesh, then
// bgm_TriMesh::Initialize (node-element table, adjacency, parents), on square grids of about
// 100 000 and 1 000 000 triangles. The goal is time(1M) / time(100k) <= 12 (linear growth).
// Open CASCADE does the same work beside it: a Poly_Triangulation filled from the same display
// mesh and its triangle adjacency (Poly_Connect). The counter bytes_per_triangle is the heap that
// the btr_Mesh and the background mesh hold together once built, per triangle.
#include <benchmark/benchmark.h>

#include <Poly_Connect.hxx>
#include <Poly_Triangulation.hxx>
#include <gp_Pnt.hxx>

#include <malloc.h>

#include <cmath>
#include <map>
#include <memory>

#include "app/mem/mem_Alloc.h"
#include "bgm/impl/bgm_TriMesh.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"

namespace {

struct DisplayMeshDeleter {
    void operator()(cax_DisplayMesh* m) const { cax_DisplayMesh_Delete(m); }
};
using DisplayMeshPtr = std::unique_ptr<cax_DisplayMesh, DisplayMeshDeleter>;

// An n x n grid of unit squares in z = 0, two triangles each, as the faceter gives it.
const cax_DisplayMesh& Grid(int n) {
    static std::map<int, DisplayMeshPtr> cache;
    DisplayMeshPtr& slot = cache[n];
    if (slot) return *slot;
    auto* m = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    const int nodes = (n + 1) * (n + 1), triangles = 2 * n * n;
    cax_DisplayMesh_Init(m, nodes, triangles, 0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float* p = m->positions + 3 * (j * (n + 1) + i);
            p[0] = static_cast<float>(i);
            p[1] = static_cast<float>(j);
            p[2] = 0.0f;
        }
    int* e = m->elements;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            *e++ = a, *e++ = b, *e++ = d;
            *e++ = a, *e++ = d, *e++ = c;
        }
    slot.reset(m);
    return *slot;
}

int SideFor(long triangles) { return static_cast<int>(std::lround(std::sqrt(triangles / 2.0))); }

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_BtrMeshAndInitialize(benchmark::State& state) {
    const cax_DisplayMesh& grid = Grid(SideFor(state.range(0)));
    double bytes = 0.0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto background = std::make_unique<bgm_TriMesh>(new btr_Mesh(&grid), true);
        if (!background->Initialize()) state.SkipWithError("Initialize failed");
        bytes = static_cast<double>(HeapInUse() - before);
        benchmark::DoNotOptimize(background->ElemInfo(0));
        state.PauseTiming();
        background.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = grid.elementCount;
    state.counters["bytes_per_triangle"] = bytes / grid.elementCount;
}

void BM_OcctTriangulationAndConnect(benchmark::State& state) {
    const cax_DisplayMesh& grid = Grid(SideFor(state.range(0)));
    for (auto _ : state) {
        Handle(Poly_Triangulation) t = new Poly_Triangulation(grid.nodeCount, grid.elementCount, false);
        for (int i = 0; i < grid.nodeCount; ++i) {
            const float* p = grid.positions + 3 * i;
            t->SetNode(i + 1, gp_Pnt(p[0], p[1], p[2]));
        }
        for (int i = 0; i < grid.elementCount; ++i) {
            const int* e = grid.elements + 3 * i;
            t->SetTriangle(i + 1, Poly_Triangle(e[0] + 1, e[1] + 1, e[2] + 1));
        }
        Poly_Connect connect(t);
        Standard_Integer adj[3];
        connect.Triangles(1, adj[0], adj[1], adj[2]);
        benchmark::DoNotOptimize(adj[0]);
    }
    state.counters["triangles"] = grid.elementCount;
}

}  // namespace

BENCHMARK(BM_BtrMeshAndInitialize)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctTriangulationAndConnect)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
