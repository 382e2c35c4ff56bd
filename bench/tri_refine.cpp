// Refining a planar face to a uniform target size with the triangle refiner: the unit square of
// two triangles, boundary nodes every h (InsertExteriorEdgeNode), every size h, then RefineMesh
// and SmoothAllInteriorNodes, at about 100 000 and 1 000 000 triangles. The goal is
// time(1M) / time(100k) <= 12 (linear growth). Counters: the triangles made, triangles per
// second and the smallest element angle in degrees.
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

}  // namespace

BENCHMARK(BM_RefineSquare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
