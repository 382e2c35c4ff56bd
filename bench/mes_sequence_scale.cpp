// Mesh sequences over rows of 2 000 and 20 000 hexahedra (8 004 and 80 004 nodes): pick data of
// the whole-mesh node sequence (four integers per node), the position of the last element
// (index), and the mask text of every node written and read back. Ten times the entities must
// take at most about eleven times the time. A plain loop writing the same pick records from the
// node count runs beside the pick data for comparison: the ratio is the sequence's own cost per
// item.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/gdy/gdy_CommandSequence.h"
#include "app/omi/omi_BlkBitVect.h"
#include "cae/impl/CAE_Module.h"
#include "gme/gme_TestMeshes.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_Module.h"
#include "mes/impl/mes_SeqIntObj.h"

namespace {

std::unique_ptr<gme_Mesh> HexRow(int n) {
    std::vector<float> xyz;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < 4; ++j)
            xyz.insert(xyz.end(), {static_cast<float>(i), static_cast<float>(j == 1 || j == 2), static_cast<float>(j >= 2)});
    tst_ClassSpec s{"C3D8R", {}};
    for (int e = 0; e < n; ++e) {
        const int a = 4 * e, b = 4 * (e + 1);
        s.connectivity.insert(s.connectivity.end(), {a, b, b + 1, a + 1, a + 3, b + 3, b + 2, a + 2});
    }
    return tst_GmeMesh(xyz, {s});
}

// One part holding a mesh of each size under the size as instance id.
struct Setup {
    int counter = 0;
    std::string path;
    ftr_FeatureList list;
    std::shared_ptr<ftr_PrimaryObject> part;
    mes_Owner owner;
    Setup() {
        gme_initialize(counter);
        mes_initialize(counter);
        path = (std::filesystem::temp_directory_path() / ("cae_bench_seq_" + std::to_string(::getpid()) + ".mdb")).string();
        std::filesystem::remove(path);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(path));
        part = std::make_shared<ftr_PrimaryObject>(&list);
        bas_Basis::Instance().Fetch()->SetLiveObject("part", part);
        owner = mes_Owner("part", "mdb.models['M'].parts['P']", "mdb.models['M']");
        for (int n : {2000, 20000}) {
            list.AddInstance(static_cast<unsigned>(n), bdo_Theory());
            list.EvaluatedRep().SetData(static_cast<unsigned>(n), new mes_EvaluatedMesh(n));
            mes_SetMesh(list, n, HexRow(n).release());
        }
    }
    ~Setup() {
        bas_Basis::Instance().SetCurrent(nullptr);
        std::filesystem::remove(path);
    }
};

Setup& Shared() {
    static Setup s;
    return s;
}

void BM_PickData(benchmark::State& state) {
    Setup& s = Shared();
    const int n = static_cast<int>(state.range(0));
    const mes_SeqIntObj nodes(omu_Shortcut(), s.owner, static_cast<unsigned>(n), bme_NODE);
    for (auto _ : state) {
        omu_Varray<int> data;
        int space = 0, dim = 0;
        benchmark::DoNotOptimize(nodes.PopulatePickData(data, 0, space, dim));
    }
    state.SetItemsProcessed(state.iterations() * nodes.Length());
}

void BM_PlainPickRecords(benchmark::State& state) {
    Setup& s = Shared();
    const int n = static_cast<int>(state.range(0));
    const int count = static_cast<int>(mes_ConstGetMesh(s.list, n)->GetNumNodes());
    for (auto _ : state) {
        omu_Varray<int> data;
        for (int i = 0; i < count; ++i)
            for (int v : {1000, n, i, 116}) data.append(v);
        benchmark::DoNotOptimize(data.length());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_IndexOfLast(benchmark::State& state) {
    Setup& s = Shared();
    const int n = static_cast<int>(state.range(0));
    const mes_SeqIntObj elems(omu_Shortcut(), s.owner, static_cast<unsigned>(n), bme_ELEMENT);
    const bmg_HitRecord last(bme_ELEMENT, static_cast<unsigned>(n), static_cast<std::uint32_t>(n - 1), 116);
    for (auto _ : state) benchmark::DoNotOptimize(elems.GetIndex(last));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_MaskRoundTrip(benchmark::State& state) {
    Setup& s = Shared();
    const int n = static_cast<int>(state.range(0));
    const int count = static_cast<int>(mes_ConstGetMesh(s.list, n)->GetNumNodes());
    omi_BlkBitVect bits;
    for (int i = 0; i < count; i += 3) bits.Set(i);  // no runs to compress
    for (auto _ : state) {
        const std::string text = gdy_createCommandSequenceInMask("", bits, 0).AsStdString();
        cow_List<cow_String> strings;
        for (std::size_t p = text.find('\''); p != std::string::npos; p = text.find('\'', p + 1)) {
            const std::size_t e = text.find('\'', p + 1);
            strings.Append(cow_String(text.substr(p + 1, e - p - 1)));
            p = e;
        }
        omi_BlkBitVect back;
        gdy_GetMaskFromString(strings, back);
        benchmark::DoNotOptimize(back.Count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_PickData)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPickRecords)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexOfLast)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskRoundTrip)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
