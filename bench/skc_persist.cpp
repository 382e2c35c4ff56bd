// Sketches of 5 000 and 10 000 curves (rectangles: four vertices, four lines, eight internal
// coincidences, four perpendiculars, one FIXED corner and a width and a height dimension each)
// written to a fresh model database file and read back from it; beside them raw SQLite writing
// and reading the same number of rows of the same total size (the records of the sketch, as
// stored) in one transaction. Both should grow at most linearly: the time per curve flat from
// 5 000 to 10 000 curves. Counters: records and stored bytes of the sketch.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_Uid.h"
#include "app/cls/cls_WriteSession.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_StoredSchema.h"
#include "skc_rectangles.h"

namespace {

std::string PathFor(const char* stem, int curves) {
    return (std::filesystem::temp_directory_path() /
            ("bench_skc_persist_" + std::string(stem) + "_" + std::to_string(curves) + ".mdb"))
        .string();
}

void Remove(const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
}

std::unique_ptr<skc_Sketch> Sketch(int curves) {
    skc_RegisterClassMetadata();
    auto s = std::make_unique<skc_Sketch>();
    skc_bench::AddRectangles(*s, curves / 4, 0.0, true);
    return s;
}

// The encoded records of the sketch, as a save stores them.
std::vector<std::string> Encoded(const skc_Sketch& s) {
    cls_WriteSession session;
    s.DBWrite(session.RootVisitor("sketch"));
    std::vector<std::string> out;
    for (const cls_Record* r : session.Records()) out.push_back(r->Encode());
    return out;
}

void Counters(benchmark::State& state, int curves, const std::vector<std::string>& records) {
    std::size_t bytes = 0;
    for (const std::string& r : records) bytes += r.size();
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["bytes"] = static_cast<double>(bytes);
    // Seconds per curve (shown with its prefix: u for microseconds).
    state.counters["per_curve"] = benchmark::Counter(
        static_cast<double>(curves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(curves);
}

void BM_SketchWrite(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    const auto s = Sketch(curves);
    const std::string path = PathFor("write", curves);
    for (auto _ : state) {
        state.PauseTiming();
        Remove(path);
        state.ResumeTiming();
        bas_Mdb::Create(path)->Save("sketch", *s);
    }
    Counters(state, curves, Encoded(*s));
    Remove(path);
}

void BM_SketchRead(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    const auto s = Sketch(curves);
    const std::string path = PathFor("read", curves);
    Remove(path);
    bas_Mdb::Create(path)->Save("sketch", *s);
    for (auto _ : state) {
        std::unique_ptr<skc_Sketch> read(bas_Mdb::Open(path)->LoadRoot<skc_Sketch>("sketch"));
        if (!read || read->NmrGeoms(true) != curves) state.SkipWithError("not read back");
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    Counters(state, curves, Encoded(*s));
    Remove(path);
}

bool Ok(int rc) {
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// The same rows through SQLite alone: one table keyed by uid, one transaction.
void RawWrite(const std::string& path, const std::vector<std::string>& records, benchmark::State& state) {
    sqlite3* db = nullptr;
    if (!Ok(sqlite3_open(path.c_str(), &db)) ||
        !Ok(sqlite3_exec(db, "CREATE TABLE records(uid INTEGER PRIMARY KEY, type INTEGER, data BLOB)", nullptr, nullptr,
                         nullptr)) ||
        !Ok(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(uid, type, data) VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (const std::string& r : records) {
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(cls_Uid::NewValue() >> 1));
        sqlite3_bind_int64(insert, 2, 0x3520005);
        sqlite3_bind_blob(insert, 3, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
        if (!Ok(sqlite3_step(insert))) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_RawSqliteWrite(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    const std::vector<std::string> records = Encoded(*Sketch(curves));
    const std::string path = PathFor("raw_write", curves);
    for (auto _ : state) {
        state.PauseTiming();
        Remove(path);
        state.ResumeTiming();
        RawWrite(path, records, state);
    }
    Counters(state, curves, records);
    Remove(path);
}

void BM_RawSqliteRead(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    const std::vector<std::string> records = Encoded(*Sketch(curves));
    const std::string path = PathFor("raw_read", curves);
    Remove(path);
    RawWrite(path, records, state);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* all = nullptr;
        sqlite3_prepare_v2(db, "SELECT uid, type, data FROM records", -1, &all, nullptr);
        std::size_t rows = 0, bytes = 0;
        while (sqlite3_step(all) == SQLITE_ROW) {
            ++rows;
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(all, 2));
        }
        sqlite3_finalize(all);
        sqlite3_close(db);
        if (rows != records.size()) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(bytes);
    }
    Counters(state, curves, records);
    Remove(path);
}

}  // namespace

BENCHMARK(BM_SketchWrite)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SketchRead)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RawSqliteWrite)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RawSqliteRead)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
