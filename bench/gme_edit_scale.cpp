// Growth of the mesh edits with mesh size, on the quadrilateral and tetrahedral meshes of about
// 100 000 and 1 000 000 elements: deleting every tenth element with one reinforcement over 10 %
// of the elements, deleting 1 % of the nodes with their elements, finding duplicate elements,
// converting to second order and back, the solver checks of the whole mesh and the acceptance
// test. Each edit runs on a fresh copy of the mesh (made outside the timing). The order
// conversion also reports the peak memory growth per element while it runs (measured in a
// forked process: its high-water resident size minus its resident size before).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/omu/omu_Varray.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_MeshOrderConvertor.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"
#include "gme_BenchMeshes.h"

namespace {

using namespace bench_gme;

const Input& In(benchmark::State& state) { return Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))); }

void Label(benchmark::State& state, const Input& in) {
    state.SetLabel(in.type);
    state.counters["elements"] = in.elements;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * in.elements);
}

void BM_DeleteElements(benchmark::State& state) {
    const Input& in = In(state);
    cow_List<int> every10;
    std::vector<unsigned> rnf;
    for (unsigned e = 0; e < in.elements; e += 10) {
        every10.Append(static_cast<int>(e));
        rnf.push_back(e + 5 < in.elements ? e + 5 : e);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(in);
        auto* data = new gme_ReinforcementData();
        data->AppendReinforcement(new gme_Reinforcement(1u, static_cast<unsigned>(rnf.size()), rnf.data()));
        mesh->SetReinforcements(data);
        state.ResumeTiming();
        gme_MeshModifier(mesh.get()).DeleteElements(every10);
        benchmark::DoNotOptimize(mesh->GetNumElems());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    Label(state, in);
}

void BM_DeleteNodesWithElements(benchmark::State& state) {
    const Input& in = In(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(in);
        gme_MeshModifier mod(mesh.get());
        gdy_BitVecCompHit hit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, gdy_SURF_NONE, 0u);
        cow_List<int> nodes, elements;
        for (unsigned n = 0; n < mesh->GetNumNodes(); n += 100) {
            hit.AddHit(static_cast<int>(n));
            nodes.Append(static_cast<int>(n));
        }
        mod.GetAssociatedElements(hit, elements);
        state.ResumeTiming();
        mod.DeleteNodesWithAssociatedElements(nodes, elements);
        benchmark::DoNotOptimize(mesh->GetNumNodes());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    Label(state, in);
}

void BM_IdentifyDuplicates(benchmark::State& state) {
    const Input& in = In(state);
    auto mesh = Build(in);
    std::vector<unsigned> groups(in.elements);
    for (auto _ : state) {
        mesh->InvalidateMeshData();  // the inverse connectivity is built on first use
        bme_FEMElemList dups(mesh.get());
        gme_MeshModifier(mesh.get()).IdentifyDuplicateElements(groups.data(), dups);
        benchmark::DoNotOptimize(dups.Count());
    }
    Label(state, in);
}

void Convert(gme_Mesh& mesh) {
    gme_MeshOrderConvertor up(&mesh, cow_List<int>{0});
    up.ConvertToSecondOrder();
    gme_MeshOrderConvertor down(&mesh, cow_List<int>{0});
    down.ConvertToFirstOrder();
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::stol(line.substr(std::strlen(key) + 1));
    return 0;
}

// Peak resident growth (bytes) while the second-order conversion runs, in a child process.
double PeakSecondOrderBytes(const Input& in) {
    auto mesh = Build(in);
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const long before = StatusKb("VmRSS:");
        gme_MeshOrderConvertor up(mesh.get(), cow_List<int>{0});
        up.ConvertToSecondOrder();
        const long peak = StatusKb("VmHWM:");
        const double bytes = 1024.0 * static_cast<double>(peak - before);
        (void)!write(fd[1], &bytes, sizeof bytes);
        _exit(0);
    }
    close(fd[1]);
    double bytes = -1;
    if (pid > 0) {
        (void)!read(fd[0], &bytes, sizeof bytes);
        waitpid(pid, nullptr, 0);
    }
    close(fd[0]);
    return bytes;
}

void BM_SecondThenFirstOrder(benchmark::State& state) {
    const Input& in = In(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(in);
        state.ResumeTiming();
        Convert(*mesh);
        benchmark::DoNotOptimize(mesh->GetNumNodes());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    Label(state, in);
    state.counters["peak B/elem (2nd order)"] = PeakSecondOrderBytes(in) / in.elements;
}

void BM_SolverChecks(benchmark::State& state) {
    const Input& in = In(state);
    auto mesh = Build(in);
    for (auto _ : state) {
        omu_Varray<int> failures, warnings;
        bool unsupported = false;
        mesh->GetSolverQualityChecks(failures, warnings, unsupported, false, false);
        benchmark::DoNotOptimize(failures.length() + warnings.length());
    }
    Label(state, in);
}

void BM_IsMeshAcceptable(benchmark::State& state) {
    const Input& in = In(state);
    auto mesh = Build(in);
    for (auto _ : state) benchmark::DoNotOptimize(mesh->IsMeshAcceptable(false));
    Label(state, in);
}

// Arguments: kind (0 quadrilateral shell, 1 tetrahedra), size (0 about 100k, 1 about 1M).
void Sizes(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 2; ++kind)
        for (int size = 0; size < 2; ++size) b->Args({kind, size});
    b->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
void Rebuilt(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 2; ++kind)
        for (int size = 0; size < 2; ++size) b->Args({kind, size});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

BENCHMARK(BM_DeleteElements)->Apply(Rebuilt);
BENCHMARK(BM_DeleteNodesWithElements)->Apply(Rebuilt);
BENCHMARK(BM_IdentifyDuplicates)->Apply(Sizes);
BENCHMARK(BM_SecondThenFirstOrder)->Apply(Rebuilt);
BENCHMARK(BM_SolverChecks)->Apply(Sizes);
BENCHMARK(BM_IsMeshAcceptable)->Apply(Sizes);
BENCHMARK_MAIN();
