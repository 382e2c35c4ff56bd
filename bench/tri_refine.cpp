// Refining a planar face to a uniform target size with the triangle refiner: the unit square of
// two triangles, boundary nodes every h (InsertExteriorEdgeNode), every size h, then RefineMesh
// and SmoothAllInteriorNodes, at about 100 000 and 1 000 000 triangles. The goal is
// time(1M) / time(100k) <= 12 (linear growth). Counters: the triangles made, triangles per
// second and the smallest element angle in degrees. BM_CheckMesh times the consistency check on
// about 100 000 and 1 000 000 nodes.
//
// No installed open engine does this work: Open CASCADE's BRepMesh_IncrementalMesh leaves a
// planar square as its two boundary triangles (it has no target size on planes), and TetGen
// meshes volumes. The benchmark therefore measures the refiner alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "fixtures/tri_square.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace {

struct Square {
    std::unique_ptr<btr_Mesh> mesh;
    std::unique_ptr<tri_MeshRefiner> refiner;
};

Square Seeded(double h) {
    Square s{tri_fixtures::UnitSquare(), std::make_unique<tri_MeshRefiner>()};
    s.refiner->Initialize(s.mesh.get(), true, nullptr);
    tri_fixtures::SeedBoundary(*s.refiner, h);
    return s;
}

// Element size for about `triangles` equilateral triangles in the unit square.
double SizeFor(long triangles) { return std::sqrt(4.0 / (std::sqrt(3.0) * static_cast<double>(triangles))); }

void BM_RefineSquare(benchmark::State& state) {
    const double h = SizeFor(state.range(0));
    double triangles = 0.0, smallest = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Square s = Seeded(h);
        state.ResumeTiming();
        s.refiner->RefineMesh(100000);
        s.refiner->SmoothAllInteriorNodes();
        state.PauseTiming();
        triangles = s.refiner->NumElements();
        smallest = tri_fixtures::SmallestAngle(*s.refiner);
        s.refiner.reset();
        s.mesh.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    state.counters["triangles_per_second"] =
        benchmark::Counter(triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["smallest_angle_deg"] = smallest;
}

// The consistency check on an n x n grid of nodes (2 (n - 1)^2 triangles): close node pairs come
// from a grid of cells, so the check grows linearly (a million nodes at n = 1000).
void BM_CheckMesh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto mesh = std::make_unique<btr_Mesh>(n * n, 2 * (n - 1) * (n - 1));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) mesh->AddNode(new btr_Node(i, j, 0));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            mesh->AddElement(new btr_Element(a, b, d));
            mesh->AddElement(new btr_Element(a, d, c));
        }
    tri_MeshRefiner refiner;
    refiner.Initialize(mesh.get(), true, nullptr);
    bool ok = false;
    for (auto _ : state) ok = refiner.CheckMesh();
    state.counters["nodes"] = n * n;
    state.counters["valid"] = ok ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_CheckMesh)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefineSquare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
