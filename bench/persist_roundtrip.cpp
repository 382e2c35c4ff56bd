// Saves and loads models of 10 000, 100 000 and 1 000 000 small persistent objects through the
// model database, each save into a fresh file, beside the raw SQLite insert and select of the same
// number of rows (uid, type, version, checksum, a blob of the record's size) in one transaction:
// the select both row by row by uid and in one pass over the table (as a large load reads).
// Time per object should stay flat from 100 000 to 1 000 000 objects (linear growth). The counter
// peak_rss_MB is the process's peak so far: run one size per process to read it per size, e.g.
//   bench_persist_roundtrip --benchmark_filter='/1000000'
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
#include "app/cls/cls_Uid.h"
#include "app/cls/cls_WriteVisitor.h"

namespace {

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

std::string BenchPath() {
    static const std::string path = [] {
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&BuildMetadata, 3);
        return (std::filesystem::temp_directory_path() / ("cae_bench_persist_" + std::to_string(::getpid()) + ".mdb"))
            .string();
    }();
    return path;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + "-journal", ec);
}

void SetCounters(benchmark::State& state, int n, const std::string& path) {
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_SaveModel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = BenchPath();
    const bench_Model model(n);
    for (auto _ : state) {
        state.PauseTiming();
        RemoveFile(path);   // every sample saves into a fresh file
        state.ResumeTiming();
        bas_Mdb::Create(path)->Save("model", model);
    }
    SetCounters(state, n, path);
    RemoveFile(path);
}

void BM_LoadModel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = BenchPath();
    RemoveFile(path);
    {
        const bench_Model model(n);
        bas_Mdb::Create(path)->Save("model", model);
    }
    for (auto _ : state) {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<bench_Model> read(mdb->LoadRoot<bench_Model>("model"));
        if (!read || read->items.size() != static_cast<std::size_t>(n)) state.SkipWithError("incomplete load");
        benchmark::DoNotOptimize(read->items.back()->x);
    }
    SetCounters(state, n, path);
    RemoveFile(path);
}

// --- the same rows through SQLite alone
constexpr int kRawRowBytes = 40;   // about the size of one encoded bench_Item record

void Check(int rc, sqlite3* db, benchmark::State& state) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

void RawInsert(const std::string& path, int n, benchmark::State& state) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, state);
    Check(sqlite3_exec(db,
                       "CREATE TABLE records(uid INTEGER PRIMARY KEY, type INTEGER NOT NULL, version INTEGER NOT NULL,"
                       " crc INTEGER NOT NULL, data BLOB NOT NULL)",
                       nullptr, nullptr, nullptr),
          db, state);
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, state);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(uid, type, version, crc, data) VALUES (?1, ?2, ?3, ?4, ?5)", -1, &ins,
                       nullptr);
    const std::string data(kRawRowBytes, 'x');
    // Random ids, as objects have, inserted in id order, as the model database does.
    std::vector<sqlite3_int64> uids(static_cast<std::size_t>(n));
    for (auto& u : uids) u = static_cast<sqlite3_int64>(cls_Uid::NewValue());
    std::sort(uids.begin(), uids.end());
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_int64(ins, 1, uids[static_cast<std::size_t>(i)]);
        sqlite3_bind_int64(ins, 2, 0x7F100001);
        sqlite3_bind_int64(ins, 3, 1);
        sqlite3_bind_int64(ins, 4, (i * 7919LL) % n);   // a shuffled order for the reads
        sqlite3_bind_blob(ins, 5, data.data(), kRawRowBytes, SQLITE_STATIC);
        Check(sqlite3_step(ins), db, state);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, state);
    sqlite3_close(db);
}

void BM_RawSqliteInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = BenchPath() + ".raw";
    for (auto _ : state) {
        state.PauseTiming();
        RemoveFile(path);
        state.ResumeTiming();
        RawInsert(path, n, state);
    }
    SetCounters(state, n, path);
    RemoveFile(path);
}

// Every row read by its uid, in the order the rows were written (as a load follows references).
std::size_t LookUpEveryRow(sqlite3* db, int n) {
    std::vector<sqlite3_int64> uids;
    uids.reserve(n);
    {
        sqlite3_stmt* all = nullptr;
        sqlite3_prepare_v2(db, "SELECT uid FROM records ORDER BY crc", -1, &all, nullptr);
        while (sqlite3_step(all) == SQLITE_ROW) uids.push_back(sqlite3_column_int64(all, 0));
        sqlite3_finalize(all);
    }
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, version, crc, data FROM records WHERE uid=?1", -1, &sel, nullptr);
    std::size_t bytes = 0;
    for (sqlite3_int64 uid : uids) {
        sqlite3_bind_int64(sel, 1, uid);
        if (sqlite3_step(sel) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(sel, 3));
        sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    return bytes;
}

// Every row read in one pass over the table, in its order (as a large load reads them).
std::size_t ScanEveryRow(sqlite3* db, int) {
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(db, "SELECT uid, type, version, crc, data FROM records", -1, &all, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(all) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(all, 4));
    sqlite3_finalize(all);
    return bytes;
}

// Reads every row of a fresh table in one transaction; the bytes read are checked.
void RawRead(benchmark::State& state, std::size_t (*read)(sqlite3*, int)) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = BenchPath() + ".raw";
    RemoveFile(path);
    RawInsert(path, n, state);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const std::size_t bytes = read(db, n);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (bytes != static_cast<std::size_t>(n) * kRawRowBytes) state.SkipWithError("rows missing");
    }
    SetCounters(state, n, path);
    RemoveFile(path);
}

void BM_RawSqliteSelect(benchmark::State& state) { RawRead(state, LookUpEveryRow); }
void BM_RawSqliteScan(benchmark::State& state) { RawRead(state, ScanEveryRow); }

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10000, 100000, 1000000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_SaveModel)->Apply(Sizes);
BENCHMARK(BM_RawSqliteInsert)->Apply(Sizes);
BENCHMARK(BM_LoadModel)->Apply(Sizes);
BENCHMARK(BM_RawSqliteSelect)->Apply(Sizes);
BENCHMARK(BM_RawSqliteScan)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
