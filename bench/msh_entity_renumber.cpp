// Renumbering the discrete faces of a mesh after elements and nodes were deleted: one boundary
// face of n element faces (codes kept aligned) and n / 2 nodes, every tenth element and node
// removed, against the same compaction done on plain std::vector lists (the floor any
// implementation pays). Also the growth of an entity array appended to one entity at a time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"

namespace {

struct Maps {
    cow_List<int> nodes, elements;
};

Maps RemoveEveryTenth(unsigned numNodes, unsigned numElements) {
    Maps m;
    int next = 0;
    for (unsigned i = 0; i < numNodes; ++i) m.nodes.Append(i % 10 == 3 ? -1 : next++);
    next = 0;
    for (unsigned i = 0; i < numElements; ++i) m.elements.Append(i % 10 == 7 ? -1 : next++);
    return m;
}

void BM_FaceRemoveAndRewire(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    std::vector<unsigned> nodes(n / 2), elements(n);
    std::vector<signed char> codes(n);
    for (unsigned i = 0; i < n; ++i) {
        elements[i] = i;
        codes[i] = static_cast<signed char>(1 + i % 6);
        if (i < n / 2) nodes[i] = i;
    }
    const Maps maps = RemoveEveryTenth(n / 2, n);
    for (auto _ : state) {
        state.PauseTiming();
        msh_DiscreteFace face(nullptr, nullptr, n / 2, n, nodes.data(), elements.data(), codes.data());
        state.ResumeTiming();
        face.RemoveAndRewireNodeIds(maps.nodes);
        face.RemoveAndRewireElemIds(maps.elements);
        benchmark::DoNotOptimize(face.NumElements());
    }
    state.SetItemsProcessed(state.iterations() * (n + n / 2));
}
BENCHMARK(BM_FaceRemoveAndRewire)->Arg(10000)->Arg(100000)->Arg(1000000);

// The floor: the same maps applied to plain vectors (no duplicate check, no map bounds check).
void BM_PlainVectorRewire(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    const Maps maps = RemoveEveryTenth(n / 2, n);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<unsigned> nodes(n / 2), elements(n);
        std::vector<signed char> codes(n, 1);
        for (unsigned i = 0; i < n; ++i) {
            elements[i] = i;
            if (i < n / 2) nodes[i] = i;
        }
        state.ResumeTiming();
        std::size_t kept = 0;
        for (unsigned v : nodes) {
            const int to = maps.nodes[static_cast<int>(v)];
            if (to >= 0) nodes[kept++] = static_cast<unsigned>(to);
        }
        nodes.resize(kept);
        kept = 0;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const int to = maps.elements[static_cast<int>(elements[i])];
            if (to < 0) continue;
            codes[kept] = codes[i];
            elements[kept++] = static_cast<unsigned>(to);
        }
        elements.resize(kept);
        benchmark::DoNotOptimize(elements.data());
    }
    state.SetItemsProcessed(state.iterations() * (n + n / 2));
}
BENCHMARK(BM_PlainVectorRewire)->Arg(10000)->Arg(100000)->Arg(1000000);

// Appending n entities one by one: amortised constant time through doubling.
void BM_ArrayAppend(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        msh_DiscreteFaceArray faces(0);
        for (unsigned i = 0; i < n; ++i) faces.Append(new msh_DiscreteFace());
        benchmark::DoNotOptimize(faces.NumDEntities());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayAppend)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
