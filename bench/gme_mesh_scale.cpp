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
#include "gme_BenchMeshes.h"

namespace {

using namespace bench_gme;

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
