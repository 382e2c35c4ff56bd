// Growth of the component-reference list of part instances (cow_List<gml_InstanceGC>) against
// std::deque doing the same work: n Prepend calls, n InsertIndex calls at index 3, and the cost
// of copying a list of n elements (sharing, constant in n). Each round of calls includes freeing the
// list. Both sides allocate the same: growth beyond 10 times at 10 times the elements shows in
// both and is the memory hierarchy's, not the list's.
#include <benchmark/benchmark.h>

#include <deque>

#include "gml/impl/gml_InstanceGC.h"

namespace {

// Distinct references; only their identity matters to the list.
gml_InstanceGC Ref(int i) {
    return gml_InstanceGC(reinterpret_cast<const gml_GeometricComponent*>(static_cast<std::uintptr_t>(8 * (i + 1))),
                          static_cast<std::uint32_t>(i));
}

void BM_ListPrepend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cow_List<gml_InstanceGC> l;
        for (int i = 0; i < n; ++i) l.Prepend(Ref(i));
        benchmark::DoNotOptimize(l.Size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DequePrepend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::deque<gml_InstanceGC> d;
        for (int i = 0; i < n; ++i) d.push_front(Ref(i));
        benchmark::DoNotOptimize(d.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ListInsertAt3(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cow_List<gml_InstanceGC> l{Ref(-1), Ref(-2), Ref(-3)};
        for (int i = 0; i < n; ++i) l.InsertIndex(3, Ref(i));
        benchmark::DoNotOptimize(l.Size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DequeInsertAt3(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::deque<gml_InstanceGC> d{Ref(-1), Ref(-2), Ref(-3)};
        for (int i = 0; i < n; ++i) d.insert(d.begin() + 3, Ref(i));
        benchmark::DoNotOptimize(d.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A copy shares the storage; the first write makes it private, which is not part of the copy.
void BM_ListCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    cow_List<gml_InstanceGC> l;
    for (int i = 0; i < n; ++i) l.Append(Ref(i));
    for (auto _ : state) {
        cow_List<gml_InstanceGC> copy(l);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_DequeCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::deque<gml_InstanceGC> d;
    for (int i = 0; i < n; ++i) d.push_back(Ref(i));
    for (auto _ : state) {
        std::deque<gml_InstanceGC> copy(d);
        benchmark::DoNotOptimize(copy);
    }
}

}  // namespace

BENCHMARK(BM_ListPrepend)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DequePrepend)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInsertAt3)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DequeInsertAt3)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListCopy)->Arg(10)->Arg(1000000);
BENCHMARK(BM_DequeCopy)->Arg(10)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
