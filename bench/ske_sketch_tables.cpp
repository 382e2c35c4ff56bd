// The old sketch's tables at scale: n lines on shared vertices (a zigzag, each vertex ending one
// line and starting the next) added one at a time as the creation operations add them, then
// every geometry and vertex looked up by id. Beside it the same adds and lookups on a plain
// vector of objects with a hash map from id to object, the standard containers' way. The time
// per addition and per lookup should stay flat from 10 000 to 100 000 lines (amortised constant
// growth, logarithmic bisection).
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace {

gsl_Point Corner(int i) { return gsl_Point(i, (i % 2) ? 1.0 : 0.0, 0.0); }

std::unique_ptr<ske_Sketch> Zigzag(int n) {
    const gsl_Matrix placement;
    auto sketch = std::make_unique<ske_Sketch>(&placement, 1000.0, -1.0);
    sketch->SetIdKind(FOREGROUND);
    ske_SkVertex* previous = sketch->AddVertex(Corner(0), -1);
    for (int i = 0; i < n; ++i) {
        ske_SkVertex* next = sketch->AddVertex(Corner(i + 1), -2);
        auto* line = new ske_Line(previous->PointPtr(), next->PointPtr());
        line->SetDrawType(FOREGROUND);
        sketch->AddGeom(line);
        previous->SetOwner(line, 0);
        next->SetOwner(line, 0);
        next->UseCountIncr(-1);  // the next line starts here
        previous = next;
    }
    return sketch;
}

void BM_SketchAddLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto sketch = Zigzag(n);
        benchmark::DoNotOptimize(sketch->NmrGeoms());
        state.PauseTiming();
        sketch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_line"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_SketchLookups(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto sketch = Zigzag(n);
    std::vector<int> geomIds, vertexIds;
    for (int i = 0; i < sketch->NmrGeoms(); ++i) geomIds.push_back(static_cast<int>(sketch->GeomAt(i)->GetID()));
    for (int i = 0; i < sketch->NmrVertices(); ++i)
        vertexIds.push_back(static_cast<int>(sketch->VertexAt(i)->GetID()));
    for (auto _ : state) {
        long found = 0;
        for (int id : geomIds) found += sketch->GetGeom(id) != nullptr;
        for (int id : vertexIds) found += sketch->GetVert(id) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(geomIds.size() + vertexIds.size()));
}

// Reading every entity's id through its object, in table order: what a lookup that confirmed
// its answer on the entity would pay at least (a cache miss per entity in a long table). The
// lookups search the id arrays beside the tables instead and stay under it.
void BM_SketchReadIds(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto sketch = Zigzag(n);
    for (auto _ : state) {
        unsigned long sum = 0;
        for (int i = 0; i < sketch->NmrGeoms(); ++i) sum += sketch->GeomAt(i)->GetID();
        for (int i = 0; i < sketch->NmrVertices(); ++i) sum += sketch->VertexAt(i)->GetID();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (sketch->NmrGeoms() + sketch->NmrVertices()));
}

// The standard containers doing the same work: objects in vectors, ids in hash maps.
struct PlainVertex {
    gsl_Point point;
    unsigned id;
};
struct PlainLine {
    PlainVertex *a, *b;
    unsigned id;
};

void BM_PlainAddLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<PlainVertex>> vertices;
        std::vector<std::unique_ptr<PlainLine>> lines;
        std::unordered_map<unsigned, PlainVertex*> vertexById;
        std::unordered_map<unsigned, PlainLine*> lineById;
        unsigned next = 0;
        vertices.push_back(std::make_unique<PlainVertex>(PlainVertex{Corner(0), ++next}));
        vertexById[next] = vertices.back().get();
        for (int i = 0; i < n; ++i) {
            vertices.push_back(std::make_unique<PlainVertex>(PlainVertex{Corner(i + 1), ++next}));
            vertexById[next] = vertices.back().get();
            lines.push_back(std::make_unique<PlainLine>(
                PlainLine{vertices[vertices.size() - 2].get(), vertices.back().get(), ++next}));
            lineById[next] = lines.back().get();
        }
        benchmark::DoNotOptimize(lines.size());
        state.PauseTiming();
        lines.clear();
        vertices.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainLookups(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<unsigned, int> byId;
    for (int i = 1; i <= 2 * n + 1; ++i) byId[static_cast<unsigned>(i)] = i;
    for (auto _ : state) {
        long found = 0;
        for (int i = 1; i <= 2 * n + 1; ++i) found += byId.count(static_cast<unsigned>(i));
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * (2L * n + 1));
}

}  // namespace

BENCHMARK(BM_SketchAddLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAddLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SketchLookups)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SketchReadIds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLookups)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
