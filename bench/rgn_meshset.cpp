// A mesh set of n members, half elements and half element faces, on one instance whose mesh is
// a hexahedral grid of n / 2 elements, n = 1 000 000 and 2 000 000: removing a tenth of the
// elements (RemoveEntitiesAndUpdate), following a rebuilt mesh that numbers its elements in
// reverse (UpdateByLabels), and writing a set whose members were not known valid (ValidateEntries
// through DBWrite, into a model database). Each may grow at most as n log n: the time for 2 000 000
// at most 2.3 times that for 1 000 000.
//
// Beside them, the floor any implementation pays for the renumbering: the same removal done on a
// plain vector of ascending element values (a walk beside the removed indices shifts each by the
// number removed below it, then the removed are compacted away).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/rgn_part_list.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_RegenerationData.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"

namespace {

// n / 2 hexahedra (a grid 100 x 100 x n / 20000).
struct Fixture {
    explicit Fixture(int n) : list(std::make_unique<ftr_FeatureList>()) {
        rgn_fixtures::Start();
        list->AddInstance(1000, bdo_Theory());
        mesh_grids::Grid grid(mesh_grids::Cell::kHex, 100, 100, n / 20000);
        mesh = new gme_Mesh(grid.Mesh(), 0u);
        list->SetMesh(1000, mesh);
        const int elements = static_cast<int>(mesh->GetNumElems());
        for (int e = 0; e < elements; ++e) {
            members.insert(members.end(), {bme_ELEMENT, 1000, e, 116});
            members.insert(members.end(), {bme_ELEMENT_FACE, 1000, e * 8 + e % 6, 100 + e % 6});
        }
    }
    std::unique_ptr<ftr_FeatureList> list;
    gme_Mesh* mesh = nullptr;
    std::vector<int> members;
};

void BM_RemoveEntitiesAndUpdate(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    gdy_BitVecCompHit hit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SurfType(gdy_SURF_NONE), 1000);
    const int elements = static_cast<int>(f.mesh->GetNumElems());
    for (int e = 3; e < elements; e += 10) hit.AddHit(e);
    for (auto _ : state) {
        state.PauseTiming();
        rgnF_MeshSet set(f.list.get(), "S", f.members, 0, 3);
        state.ResumeTiming();
        set.RemoveEntitiesAndUpdate(hit);
        benchmark::DoNotOptimize(set.GetNumEntities());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveEntitiesAndUpdate)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The floor: the element values of the members renumbered past the removed ones on plain vectors.
void BM_PlainVectorRemove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<unsigned> removed;
    for (int e = 3; e < n / 2; e += 10) removed.push_back(static_cast<unsigned>(e));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<long long> value(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) value[static_cast<std::size_t>(i)] = i / 2;
        state.ResumeTiming();
        std::size_t r = 0;
        for (long long& v : value) {
            while (r < removed.size() && removed[r] < v) ++r;
            v = r < removed.size() && removed[r] == v ? -1 : v - static_cast<long long>(r);
        }
        value.erase(std::remove(value.begin(), value.end(), -1LL), value.end());
        benchmark::DoNotOptimize(value.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVectorRemove)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_UpdateByLabels(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    const gme_RegenerationData data(*f.mesh);
    auto* rebuilt = new gme_Mesh(*f.mesh, 0u);
    const unsigned elements = rebuilt->GetNumElems();
    std::vector<int> labels(elements);
    for (unsigned e = 0; e < elements; ++e) labels[e] = static_cast<int>(elements - e);
    rebuilt->GetElementDataToModify().GetClassToModify(0)->SetLabels(labels.data(), elements);
    f.list->SetMesh(1000, rebuilt);
    for (auto _ : state) {
        state.PauseTiming();
        rgnF_MeshSet set(f.list.get(), "S", f.members, 0, 3);
        state.ResumeTiming();
        set.UpdateByLabels(1000, rebuilt, &data);
        benchmark::DoNotOptimize(set.GetNumEntities());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateByLabels)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_ValidateThroughWrite(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    // A missing element first: the regeneration stops there and leaves the members untested.
    std::vector<int> members = {bme_ELEMENT, 1000, static_cast<int>(f.mesh->GetNumElems()), 116};
    members.insert(members.end(), f.members.begin(), f.members.end());
    const std::string path = "/tmp/cae_bench_rgn_meshset_" + std::to_string(::getpid()) + ".mdb";
    rgnF_MeshSet set(f.list.get(), "S", members, 0, 3);
    for (auto _ : state) {
        state.PauseTiming();
        set.ReplaceSetData(members);
        set.Regenerate(f.list.get(), false);
        std::filesystem::remove(path);
        state.ResumeTiming();
        bas_Mdb::Create(path)->Save("s", set);
        benchmark::DoNotOptimize(set.GetNumEntities());
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateThroughWrite)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
