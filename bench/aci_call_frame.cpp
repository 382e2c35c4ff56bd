// Cost of the flat interface's call shapes: a nested call frame (two counter updates and a
// version span, no hooks) must add little to its caller; the outermost frame adds the two hook
// calls; the modifying and read-only brackets add a bulletin board each.
#include <benchmark/benchmark.h>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/kernel_start.h"

namespace {
int g_hookCalls = 0;
void Hook() { ++g_hookCalls; }

void Setup() {
    if (!is_modeller_started()) api_start_modeller(0);
    cax_ZelInfo_SetFPEFunctions(Hook, Hook);
}
}  // namespace

static void BM_NestedCallFrame(benchmark::State& state) {
    Setup();
    aci_CallFrame outer;
    for (auto _ : state) {
        aci_CallFrame inner;
        benchmark::DoNotOptimize(cax_GetApiDepth());
    }
}
BENCHMARK(BM_NestedCallFrame);

static void BM_OutermostCallFrame(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        aci_CallFrame frame;
        benchmark::DoNotOptimize(cax_GetApiDepth());
    }
}
BENCHMARK(BM_OutermostCallFrame);

static void BM_FlatInterfaceGetter(benchmark::State& state) {
    Setup();
    int n = 0;
    for (auto _ : state) {
        cax_GetErrorNumber(&n);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FlatInterfaceGetter);

static void BM_ModifyingBracket(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        const outcome o = aci_InModifyBracket([](outcome&) {});
        benchmark::DoNotOptimize(o.ok());
    }
}
BENCHMARK(BM_ModifyingBracket);

static void BM_ReadOnlyBracket(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        const outcome o = aci_InQueryBracket([](outcome&) {});
        benchmark::DoNotOptimize(o.ok());
    }
}
BENCHMARK(BM_ReadOnlyBracket);
BENCHMARK_MAIN();
