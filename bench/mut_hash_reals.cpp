// Throughput of the hash table of reals as the structured side meshes use it: a table of 1.4
// times the number of values, step 1e-8, every value inserted once and then looked up again
// slightly perturbed.
#include <benchmark/benchmark.h>

#include <vector>

#include "mut/impl/mut_HashTableReals.h"

static void BM_HashTableRealsInsertAndFind(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = (i * 7919 % n) / static_cast<double>(n);
    for (auto _ : state) {
        mut_HashTableReals table(static_cast<int>(n * 1.4), 1e-8);
        int found = 0;
        for (int i = 0; i < n; ++i) {
            int index = i;
            found += table.Insert(values[static_cast<std::size_t>(i)], index) ? 1 : 0;
        }
        for (int i = 0; i < n; ++i) {
            int index = -1;
            found += table.Insert(values[static_cast<std::size_t>(i)] + 2e-9, index) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_HashTableRealsInsertAndFind)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
