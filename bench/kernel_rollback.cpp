// Cost of the kernel's transactions: creating, changing and rolling back 100 000 entities.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/api_bracket.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_start.h"

namespace {

constexpr int kCount = 100000;

void start() {
    if (!is_modeller_started()) api_start_modeller(0);
}

void forget_history() {
    DELTA_STATE* ds = nullptr;
    api_note_state(ds);
    if (ds) api_delete_ds(ds);
}

// Create 100 000 vertices with points inside a bracket that fails: all are freed again.
void BM_CreateAndRollBack(benchmark::State& state) {
    start();
    for (auto _ : state) {
        API_BEGIN
            for (int i = 0; i < kCount; ++i) new VERTEX(new APOINT(SPAposition(i, 0, 0)));
            sys_error(kernel_err::API_FAILED);
        API_END
        benchmark::DoNotOptimize(result.ok());
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(BM_CreateAndRollBack)->Unit(benchmark::kMillisecond);

// Change 100 000 existing points (one backup each) and roll the changes back.
void BM_ChangeAndRollBack(benchmark::State& state) {
    start();
    std::vector<APOINT*> pts;
    {
        API_BEGIN
            for (int i = 0; i < kCount; ++i) pts.push_back(new APOINT(SPAposition(i, 0, 0)));
        API_END
    }
    forget_history();
    for (auto _ : state) {
        API_BEGIN
            for (APOINT* p : pts) p->set_coords(SPAposition(0, 1, 2));
            sys_error(kernel_err::API_FAILED);
        API_END
        benchmark::DoNotOptimize(result.ok());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    {
        API_BEGIN
            for (APOINT* p : pts) p->lose();
        API_END
    }
    forget_history();
}
BENCHMARK(BM_ChangeAndRollBack)->Unit(benchmark::kMillisecond);

// Create, commit and note 100 000 entities, change them all in a second state, then move
// back over both states and forward again.
void BM_HistoryBackAndForward(benchmark::State& state) {
    start();
    std::vector<APOINT*> pts;
    DELTA_STATE* before = nullptr;
    api_note_state(before);
    {
        API_BEGIN
            for (int i = 0; i < kCount; ++i) pts.push_back(new APOINT(SPAposition(i, 0, 0)));
        API_END
    }
    DELTA_STATE* created = nullptr;
    api_note_state(created);
    {
        API_BEGIN
            for (APOINT* p : pts) p->set_coords(SPAposition(1, 1, 1));
        API_END
    }
    DELTA_STATE* changed = nullptr;
    api_note_state(changed);
    for (auto _ : state) {
        int n = 0;
        api_change_to_state(nullptr, before, n);
        api_change_to_state(nullptr, changed, n);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
    api_delete_ds(changed);
}
BENCHMARK(BM_HistoryBackAndForward)->Unit(benchmark::kMillisecond);

// Build and delete cuboids inside failing brackets (topology, attributes of the layer).
void BM_CuboidsRollBack(benchmark::State& state) {
    start();
    for (auto _ : state) {
        API_BEGIN
            for (int i = 0; i < 1000; ++i) {
                BODY* b = nullptr;
                check_outcome(api_make_cuboid(1, 2, 3, b));
            }
            sys_error(kernel_err::API_FAILED);
        API_END
        benchmark::DoNotOptimize(result.ok());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CuboidsRollBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
