// Saves and loads a model of 100 000 small persistent objects through the model database.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

namespace {

constexpr int kObjects = 100000;

class bench_Item {
public:
    explicit bench_Item(int id) : id(id), x(id * 0.5), y(-id * 0.25), flag(id % 3 == 0) {}
    explicit bench_Item(const cls_ReadVisitor& v)
        : id(v.Read(cls_FieldHandle(0, "id"), 0)),
          x(v.Read(cls_FieldHandle(1, "x"), 0.0)),
          y(v.Read(cls_FieldHandle(2, "y"), 0.0)),
          flag(v.Read(cls_FieldHandle(3, "flag"), false)),
          uid(v.GetUid()) {}
    void DBWrite(const cls_WriteVisitor& v) const {
        if (!v.StartWrite(TypeId(), uid)) return;
        v.Write(cls_FieldHandle(0, "id"), id);
        v.Write(cls_FieldHandle(1, "x"), x);
        v.Write(cls_FieldHandle(2, "y"), y);
        v.Write(cls_FieldHandle(3, "flag"), flag);
    }
    static constexpr std::uint32_t TypeId() { return 0x7F100001u; }

    int id;
    double x, y;
    bool flag;
    cls_Uid uid;
};

class bench_Model {
public:
    explicit bench_Model(int n) {
        items.reserve(n);
        for (int i = 0; i < n; ++i) items.push_back(std::make_unique<bench_Item>(i));
    }
    explicit bench_Model(const cls_ReadVisitor& v) : uid(v.GetUid()) {
        cls_ListReader reader(cls_ReadVisitor(v, cls_FieldHandle(0, "items")));
        listUid = reader.GetUid();
        items.reserve(reader.Count());
        while (reader.More()) items.emplace_back(reader.NextObject<bench_Item>());
    }
    void DBWrite(const cls_WriteVisitor& v) const {
        if (!v.StartWrite(TypeId(), uid)) return;
        cls_WriteVisitor list(v, cls_FieldHandle(0, "items"));
        if (!list.StartWrite(cls_ListTypeId, listUid)) return;
        list.CheckCollectionType(1);
        cls_ListWriter writer(list);
        for (const auto& item : items) writer.WriteObject(item.get());
    }
    static constexpr std::uint32_t TypeId() { return 0x7F100002u; }

    std::vector<std::unique_ptr<bench_Item>> items;
    cls_Uid uid, listUid;
};

void BuildMetadata(cls_ClassRegistrar& r) {
    r.AddClassMD(new cls_TypeAdapter<bench_Item>("bench_Item", 800, 1))
        .AddAttribute(cls_FieldHandle(0, "id"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "x"), 10, 1, 0)
        .AddAttribute(cls_FieldHandle(2, "y"), 10, 1, 0)
        .AddAttribute(cls_FieldHandle(3, "flag"), 13, 1, 0);
    r.AddClassMD(new cls_TypeAdapter<bench_Model>("bench_Model", 800, 1))
        .AddAttribute(cls_FieldHandle(0, "items"), 15, 0x230001, 1);
}

struct RemoveAtExit {
    std::string path;
    ~RemoveAtExit() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(path + "-journal", ec);
    }
};

std::string BenchPath() {
    static const std::string path = [] {
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&BuildMetadata, 3);
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("cae_bench_persist_" + std::to_string(::getpid()) + ".mdb"))
                                  .string();
        std::filesystem::remove(p);
        return p;
    }();
    static const RemoveAtExit cleanup{path};
    return path;
}

void BM_SaveModel(benchmark::State& state) {
    const std::string path = BenchPath();
    const bench_Model model(kObjects);
    auto mdb = bas_Mdb::Create(path);
    for (auto _ : state) mdb->Save("model", model);
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_LoadModel(benchmark::State& state) {
    const std::string path = BenchPath();
    {
        const bench_Model model(kObjects);
        bas_Mdb::Create(path)->Save("model", model);
    }
    for (auto _ : state) {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<bench_Model> read(mdb->LoadRoot<bench_Model>("model"));
        if (!read || read->items.size() != static_cast<std::size_t>(kObjects)) state.SkipWithError("incomplete load");
        benchmark::DoNotOptimize(read->items.back()->x);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
