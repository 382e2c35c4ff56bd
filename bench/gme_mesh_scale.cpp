// Growth of the mesh record and the mesh-base measures with mesh size: a structured shell mesh of
// quadrilaterals and a tetrahedral mesh (a structured hexahedral grid, each cube cut into six
// tetrahedra), each of about 100 000 and 1 000 000 elements. Steps: building the record from
// coordinates and connectivity, the inverse connectivity, every quality measure, the per-corner
// deviations (shells), and reading one measure for all elements and for every other element;
// then the whole build-and-check sequence. Counters give the memory per element of the record
// alone, with every quality array and with the inverse connectivity.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_Mesh.h"

namespace {

struct Input {
    std::vector<float> xyz;
    std::vector<int> conn;
    const char* type;
    unsigned elements;
};

// Quadrilateral grid of about `target` elements in the plane z = 0.1 x y (slightly warped).
Input QuadGrid(unsigned target) {
    const unsigned nx = static_cast<unsigned>(std::lround(std::sqrt(static_cast<double>(target))));
    const unsigned ny = (target + nx - 1) / nx;
    Input in{{}, {}, "S4R", nx * ny};
    in.xyz.reserve(3u * (nx + 1) * (ny + 1));
    for (unsigned j = 0; j <= ny; ++j)
        for (unsigned i = 0; i <= nx; ++i) {
            const float x = static_cast<float>(i) + 0.2f * static_cast<float>((i * 7 + j * 3) % 5) / 5.0f;
            const float y = static_cast<float>(j);
            in.xyz.insert(in.xyz.end(), {x, y, 0.001f * x * y});
        }
    in.conn.reserve(4u * in.elements);
    for (unsigned j = 0; j < ny; ++j)
        for (unsigned i = 0; i < nx; ++i) {
            const int a = static_cast<int>(j * (nx + 1) + i);
            in.conn.insert(in.conn.end(), {a, a + 1, a + static_cast<int>(nx) + 2, a + static_cast<int>(nx) + 1});
        }
    return in;
}

// Hexahedral grid of about target / 6 cubes, each cut into six tetrahedra around its diagonal.
Input TetGrid(unsigned target) {
    const unsigned n = static_cast<unsigned>(std::lround(std::cbrt(target / 6.0)));
    Input in{{}, {}, "C3D4", 6 * n * n * n};
    const unsigned m = n + 1;
    for (unsigned k = 0; k <= n; ++k)
        for (unsigned j = 0; j <= n; ++j)
            for (unsigned i = 0; i <= n; ++i)
                in.xyz.insert(in.xyz.end(), {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
    auto id = [m](unsigned i, unsigned j, unsigned k) { return static_cast<int>((k * m + j) * m + i); };
    // Cube corners 0..7 (hexahedron order) split along the diagonal 0-6.
    static const int tets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    in.conn.reserve(24u * n * n * n);
    for (unsigned k = 0; k < n; ++k)
        for (unsigned j = 0; j < n; ++j)
            for (unsigned i = 0; i < n; ++i) {
                const int c[8] = {id(i, j, k),         id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                                  id(i, j, k + 1),     id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                for (const auto& t : tets) in.conn.insert(in.conn.end(), {c[t[0]], c[t[2]], c[t[1]], c[t[3]]});
            }
    return in;
}

const Input& Get(int kind, int size) {
    static std::unique_ptr<Input> cache[2][2];
    std::unique_ptr<Input>& slot = cache[kind][size];
    if (!slot) {
        const unsigned target = size == 0 ? 100000u : 1000000u;
        slot = std::make_unique<Input>(kind == 0 ? QuadGrid(target) : TetGrid(target));
    }
    return *slot;
}

std::unique_ptr<gme_Mesh> Build(const Input& in) {
    uti_CoordCont3D coords;
    coords.Adopt(std::vector<float>(in.xyz));
    bme_ElementClass* cls[1] = {bme_ElementClass::ConstructObject(static_cast<int>(in.elements), in.type, in.conn.data())};
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(coords.Size()), coords, 1u, cls, bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

void Label(benchmark::State& state, const Input& in) {
    state.SetLabel(in.type);
    state.counters["elements"] = in.elements;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * in.elements);
}

void BM_BuildRecord(benchmark::State& state) {
    const Input& in = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(Build(in));
    Label(state, in);
}

// The same with the freed memory handed back to the system before each build, so that both sizes
// pay for fresh pages (the warm 100k run reuses memory the allocator keeps; the 1M run cannot).
void BM_BuildRecordCold(benchmark::State& state) {
    const Input& in = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Build(in));
    }
    Label(state, in);
}

void BM_InverseConnectivity(benchmark::State& state) {
    const Input& in = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto mesh = Build(in);
    for (auto _ : state) {
        mesh->InvalidateMeshData();
        benchmark::DoNotOptimize(mesh->CreateInverseConnectivity());
    }
    Label(state, in);
}

void BM_QualityAll(benchmark::State& state) {
    const Input& in = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto mesh = Build(in);
    for (auto _ : state) {
        gme_MeshQualityEvaluator q(mesh->GetElementData());
        q.UpdateQualityMetrics(mesh->GetNodeData(), MQM_ALL, 3);
        benchmark::DoNotOptimize(q.AspectRatio());
    }
    Label(state, in);
}

void BM_AngDevAtNodes(benchmark::State& state) {
    const Input& in = Get(0, static_cast<int>(state.range(1)));
    auto mesh = Build(in);
    for (auto _ : state) {
        gme_MeshQualityEvaluator q(mesh->GetElementData());
        q.UpdateAngDevAtNodes(mesh->GetNodeData());
        benchmark::DoNotOptimize(q.NodalAngDev());
    }
    Label(state, in);
}

void BM_GetQuality(benchmark::State& state) {
    const Input& in = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto mesh = Build(in);
    bme_FEMElemList all(mesh.get());
    all.SetAll();
    bme_FEMElemList half(mesh.get());
    for (unsigned e = 0; e < in.elements; e += 2) half.Set(e);
    cow_List<float> out;
    mesh->GetQuality(MQM_ASPECT_RATIO, all, out);  // computes the array once
    for (auto _ : state) {
        mesh->GetQuality(MQM_ASPECT_RATIO, all, out);
        mesh->GetQuality(MQM_ASPECT_RATIO, half, out);
        benchmark::DoNotOptimize(out.Size());
    }
    Label(state, in);
}

void BM_BuildAndCheck(benchmark::State& state) {
    const Input& in = Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double record = 0, quality = 0, inverse = 0;
    for (auto _ : state) {
        auto mesh = Build(in);
        mesh->CreateInverseConnectivity();
        gme_MeshQualityEvaluator* q = new gme_MeshQualityEvaluator(mesh->GetElementData());
        q->UpdateQualityMetrics(mesh->GetNodeData(), MQM_ALL, 3);
        if (in.type[0] == 'S') q->UpdateAngDevAtNodes(mesh->GetNodeData());
        mesh->SetQualityEvaluator(q);
        bme_FEMElemList all(mesh.get());
        all.SetAll();
        cow_List<float> out;
        mesh->GetQuality(MQM_ANGULAR_DEVIATION, all, out);
        benchmark::DoNotOptimize(out.Size());
        record = static_cast<double>(mesh->RecordBytes());
        quality = static_cast<double>(q->MemoryBytes());
        inverse = static_cast<double>(mesh->DerivedBytes());
    }
    Label(state, in);
    state.counters["B/elem record"] = record / in.elements;
    state.counters["B/elem +quality"] = (record + quality) / in.elements;
    state.counters["B/elem +quality+inverse"] = (record + quality + inverse) / in.elements;
}

// Arguments: kind (0 quadrilateral shell, 1 tetrahedra), size (0 about 100k, 1 about 1M).
void Sizes(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 2; ++kind)
        for (int size = 0; size < 2; ++size) b->Args({kind, size});
    b->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
void ShellSizes(benchmark::internal::Benchmark* b) {
    b->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
}  // namespace

BENCHMARK(BM_BuildRecord)->Apply(Sizes);
BENCHMARK(BM_BuildRecordCold)->Apply(Sizes);
BENCHMARK(BM_InverseConnectivity)->Apply(Sizes);
BENCHMARK(BM_QualityAll)->Apply(Sizes);
BENCHMARK(BM_AngDevAtNodes)->Apply(ShellSizes);
BENCHMARK(BM_GetQuality)->Apply(Sizes);
BENCHMARK(BM_BuildAndCheck)->Apply(Sizes);

BENCHMARK_MAIN();
