// Appending mesh nodes: node data with one record per node (records grown geometrically from
// a capacity of 1) against the plain node store of the mesh record, one node at a time and as
// one batch. The ratio of the two per node, and its growth with the node count, show what the
// records cost.
#include <benchmark/benchmark.h>

#include "app/bme/bme_NodeData.h"
#include "app/uti/uti_CoordCont3D.h"
#include "msh/impl/msh_NodeData.h"

static void BM_MshNodeDataAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        msh_NodeData nodes(0, 2.0);
        for (int i = 0; i < n; ++i) nodes.Append(static_cast<float>(i), 1.0f, 2.0f, 0.5f, 0.25f, ON_FACE);
        benchmark::DoNotOptimize(nodes.NumNodeRecords());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MshNodeDataAppend)->RangeMultiplier(10)->Range(1000, 1000000);

static void BM_BmeNodeDataAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bme_NodeData nodes;
        for (int i = 0; i < n; ++i) nodes.AppendNode(static_cast<float>(i), 1.0f, 2.0f);
        benchmark::DoNotOptimize(nodes.GetNumNodes());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BmeNodeDataAppend)->RangeMultiplier(10)->Range(1000, 1000000);

static void BM_MshNodeDataAppendBatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    uti_CoordCont3D batch;
    for (int i = 0; i < n; ++i) batch.Append(static_cast<float>(i), 1.0f, 2.0f);
    for (auto _ : state) {
        msh_NodeData nodes(0, 2.0);
        nodes.AppendNodes(batch);
        benchmark::DoNotOptimize(nodes.NumNodeRecords());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MshNodeDataAppendBatch)->RangeMultiplier(10)->Range(1000, 1000000);

static void BM_BmeNodeDataAppendBatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    uti_CoordCont3D batch;
    for (int i = 0; i < n; ++i) batch.Append(static_cast<float>(i), 1.0f, 2.0f);
    for (auto _ : state) {
        bme_NodeData nodes;
        nodes.AppendNodes(batch);
        benchmark::DoNotOptimize(nodes.GetNumNodes());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BmeNodeDataAppendBatch)->RangeMultiplier(10)->Range(1000, 1000000);

BENCHMARK_MAIN();
