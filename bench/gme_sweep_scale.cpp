// Extrusion and revolution of a 100 x 100 quadrilateral source into 10, 25, 50 and 100 layers
// (100 000 to 1 000 000 hexahedra; the revolution over 90 degrees about an axis beside the
// source, with the same segment counts): nodes, element sense and elements. The time and the
// memory per hexahedron must stay within 20 % across the range. No open engine makes swept
// meshes; a plain fill of the same coordinates and connectivity into bare arrays runs beside
// them as the floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_Extrude2D.h"
#include "gme/impl/gme_Revolve2D.h"
#include "gme_BenchMeshes.h"

namespace {

using namespace bench_gme;

const gme_Mesh& Source() {
    static const std::unique_ptr<gme_Mesh> mesh = [] {
        Input in = QuadGrid(10000);
        return Build(in);
    }();
    return *mesh;
}

void Report(benchmark::State& state, double hexes, double bytes) {
    state.counters["hexahedra"] = hexes;
    state.counters["B/hex"] = bytes / hexes;
    state.SetItemsProcessed(static_cast<std::int64_t>(hexes) * static_cast<std::int64_t>(state.iterations()));
}

void BM_Extrude(benchmark::State& state) {
    const unsigned n = static_cast<unsigned>(state.range(0));
    const gme_Mesh& src = Source();
    double hexes = 0, bytes = 0;
    for (auto _ : state) {
        gme_Extrude2D ex(n);
        bme_NodeData nodes;
        ex.GenerateNodes(&src, gsl_Vector(0, 0, 10), nodes);
        ex.SetSrcElemSense(&src, &nodes);
        std::unique_ptr<bme_ElementData> ed(ex.GenerateElements(&src));
        hexes = ed->GetNumElems();
        bytes = static_cast<double>(nodes.MemoryBytes() + ed->MemoryBytes());
        benchmark::DoNotOptimize(ed.get());
    }
    Report(state, hexes, bytes);
}

void BM_Revolve(benchmark::State& state) {
    const unsigned n = static_cast<unsigned>(state.range(0));
    const gme_Mesh& src = Source();
    double hexes = 0, bytes = 0;
    for (auto _ : state) {
        gme_Revolve2D rv(gsl_Vector(0, 1, 0), gsl_Point(-5, 0, 0), 90.0, n);
        bme_NodeData nodes;
        rv.GenerateNodes(&src, nodes);
        rv.SetSrcElemSense(&src, &nodes);
        std::unique_ptr<bme_ElementData> ed(rv.GenerateElements(&src));
        hexes = ed->GetNumElems();
        bytes = static_cast<double>(nodes.MemoryBytes() + ed->MemoryBytes());
        benchmark::DoNotOptimize(ed.get());
    }
    Report(state, hexes, bytes);
}

// The floor: the same layer coordinates and hexahedron rows written into bare arrays.
void BM_PlainFill(benchmark::State& state) {
    const unsigned n = static_cast<unsigned>(state.range(0));
    const gme_Mesh& src = Source();
    const unsigned numNodes = src.GetNumNodes();
    const bme_ElementClass* quads = src.GetElementData().GetClass(0);
    double hexes = 0, bytes = 0;
    for (auto _ : state) {
        std::vector<float> xyz;
        xyz.reserve(3u * numNodes * (n + 1));
        const float* c = src.GetNodeData().GetCoordArray();
        for (unsigned j = 0; j <= n; ++j)
            for (unsigned i = 0; i < numNodes; ++i)
                xyz.insert(xyz.end(), {c[3 * i], c[3 * i + 1], c[3 * i + 2] + 10.0f * j / n});
        std::vector<int> conn;
        conn.reserve(8u * quads->GetNumElems() * n);
        for (unsigned j = 0; j < n; ++j)
            for (unsigned k = 0; k < quads->GetNumElems(); ++k) {
                const int* r = quads->GetElemConnectivity(k);
                const int o = static_cast<int>(j * numNodes), m = static_cast<int>(numNodes);
                conn.insert(conn.end(), {o + r[0], o + r[1], o + r[2], o + r[3], o + m + r[0], o + m + r[1],
                                         o + m + r[2], o + m + r[3]});
            }
        hexes = static_cast<double>(conn.size() / 8);
        bytes = static_cast<double>(xyz.capacity() * sizeof(float) + conn.capacity() * sizeof(int));
        benchmark::DoNotOptimize(conn.data());
    }
    Report(state, hexes, bytes);
}

BENCHMARK(BM_Extrude)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Revolve)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
