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

#include "tri/impl/tri_MeshRefiner.h"

namespace {

struct Square {
    std::unique_ptr<btr_Mesh> mesh;
    std::unique_ptr<tri_MeshRefiner> refiner;
};

// The seeded square for element size h.
Square Seeded(double h) {
    Square s;
    s.mesh = std::make_unique<btr_Mesh>();
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) s.mesh->AddNode(new btr_Node(c[0], c[1], 0));
    s.mesh->AddElement(new btr_Element(0, 1, 2));
    s.mesh->AddElement(new btr_Element(0, 2, 3));
    s.refiner = std::make_unique<tri_MeshRefiner>();
    tri_MeshRefiner& r = *s.refiner;
    r.Initialize(s.mesh.get(), true, nullptr);
    for (int n = 0; n < 4; ++n) r.SetNodeType(n, bgm_BOUNDARY_NODE);
    const int steps = static_cast<int>(std::lround(1.0 / h));
    for (int c = 0; c < 4; ++c) {
        const int to = (c + 1) % 4;
        int prev = c;
        for (int k = 1; k < steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            const gsl_Point p(corners[c][0] + t * (corners[to][0] - corners[c][0]),
                              corners[c][1] + t * (corners[to][1] - corners[c][1]), 0);
            prev = r.InsertExteriorEdgeNode(prev, to, &p);
        }
    }
    for (int n = 0; n <= r.LastNode(); ++n) r.SetElemSize(n, h);
    return s;
}

double SmallestAngle(const tri_MeshRefiner& r) {
    double smallest = 180.0;
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        for (int k = 0; k < 3; ++k) smallest = std::min(smallest, r.TriMesh()->ElementAngle(e, k) * 180.0 / M_PI);
    }
    return smallest;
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
        smallest = SmallestAngle(*s.refiner);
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
