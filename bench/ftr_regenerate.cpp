// Regenerates feature lists of 100 000 and 200 000 features whose Regenerate does nothing, each
// feature with up to three parents among earlier and later features of the list (no cycles: the
// parents come first in a hidden order, a shuffle of the list): building the dependency graph
// and ordering the run should grow linearly. Saves and reads back a list of 10 000 such features
// through the model database, per object comparable with bench_persist_roundtrip's
// BM_SaveModel/BM_LoadModel at 10 000 objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"

namespace {

class bench_Feature : public ftr_Feature {
public:
    explicit bench_Feature(ftr_FeatureList* list) : ftr_Feature(list) {}
    explicit bench_Feature(const cls_ReadVisitor& v) : ftr_Feature(cls_ReadVisitor(v)), m_Uid(v.GetUid()) {}
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        cls_WriteVisitor base(v, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    static constexpr std::uint32_t TypeId() { return 0x7F400001u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<bench_Feature>("bench_Feature", 800u, ftr_Feature::TypeId()));
    }

private:
    cls_Uid m_Uid;
};

std::unique_ptr<ftr_FeatureList> MakeList(int n) {
    auto list = std::make_unique<ftr_FeatureList>();
    std::vector<unsigned> ids(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ids[static_cast<std::size_t>(i)] = list->Insert(new bench_Feature(list.get()))->GetID();
    // A hidden order: a feature's parents are features before it there, anywhere in the list.
    std::mt19937 rng(12345);
    std::vector<unsigned> hidden = ids;
    std::shuffle(hidden.begin(), hidden.end(), rng);
    for (int k = 1; k < n; ++k) {
        const int parents = static_cast<int>(rng() % 4);
        for (int p = 0; p < parents; ++p)
            list->Get(hidden[static_cast<std::size_t>(k)])
                ->AppendParentID(hidden[rng() % static_cast<unsigned>(k)], p == 0);
    }
    return list;
}

void BM_RegenerateList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<ftr_FeatureList> list = MakeList(n);
    for (auto _ : state) {
        const ftr_RegenerationResult r = list->Regenerate();
        if (r.order.size() != static_cast<std::size_t>(n)) state.SkipWithError("features left out");
        benchmark::DoNotOptimize(r.order.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RegenerateList)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

std::string Path() {
    static const std::string path = [] {
        ftr_EvaluatedData::RegisterClasses();
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&bench_Feature::Build, 3);
        return (std::filesystem::temp_directory_path() / ("cae_bench_ftr_" + std::to_string(::getpid()) + ".mdb"))
            .string();
    }();
    return path;
}

void Remove(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + "-journal", ec);
}

void BM_SaveList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = Path();
    std::unique_ptr<ftr_FeatureList> list = MakeList(n);
    for (auto _ : state) {
        state.PauseTiming();
        Remove(path);
        state.ResumeTiming();
        bas_Mdb::Create(path)->Save("features", *list);
    }
    state.SetItemsProcessed(state.iterations() * n);
    Remove(path);
}
BENCHMARK(BM_SaveList)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = Path();
    Remove(path);
    bas_Mdb::Create(path)->Save("features", *MakeList(n));
    for (auto _ : state) {
        std::unique_ptr<ftr_FeatureList> read(bas_Mdb::Open(path)->LoadRoot<ftr_FeatureList>("features"));
        if (!read || read->GetIds().size() != static_cast<std::size_t>(n)) state.SkipWithError("incomplete load");
    }
    state.SetItemsProcessed(state.iterations() * n);
    Remove(path);
}
BENCHMARK(BM_LoadList)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
