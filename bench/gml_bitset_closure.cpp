// Closures of component bit sets over solids of 10 x 10 and 30 x 30 unit cubes, each cube a 3-D
// cell of its own (420 and 3660 faces, 100 and 900 cells, 8.65 times the components): AddVertices
// on a set holding every cell (cells -> faces -> coedges -> vertices) and AddCells on a set
// holding every face (faces -> front and back cells). Nine times the components must take at
// most eleven times the time. Each runs warm (second argument 0) and with cold caches (1): warm,
// the small grid runs from cache while the large one cannot, so the growth shows the cache size
// as much as the work. Open Cascade collecting the same relations on the converted shape (the
// vertices of every solid, the solids round every face; the converter makes one solid of the
// cells) runs beside it for comparison.
#include <benchmark/benchmark.h>

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <malloc.h>

#include <map>
#include <memory>
#include <vector>

#include "aci/impl/aci_AttribRegistry.h"
#include "fixtures/cell_grid_fixtures.h"
#include "fixtures/sheet_fixtures.h"
#include "gml/impl/gml_GCBitVect.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr gml_CompType kKinds[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};

struct Grid {
    std::unique_ptr<gml_GeometricModel> model;
    TopoDS_Shape shape;
};

// Both grids are built before the first measurement, and the heap the construction left behind
// is handed back, so that each size is measured on the same heap.
Grid* GridOf(int n) {
    static std::map<int, Grid> made;
    if (made.empty()) {
        kernel_fixtures::start_modeller();
        aci_RegisterAttributeRestoreDefs();
        for (int size : {10, 30}) {
            BODY* body = kernel_fixtures::make_cell_grid(size);
            if (!body) continue;
            Grid& g = made[size];
            g.shape = kernel_fixtures::to_occ_shape(body);
            cax_BODY h = CaxBody(body);
            g.model = std::make_unique<gml_GeometricModel>(&h);
        }
        malloc_trim(0);
    }
    auto it = made.find(n);
    return it == made.end() || !it->second.model ? nullptr : &it->second;
}

int ComponentCount(const gml_GeometricModel& m) {
    int n = 0;
    for (gml_CompType k : kKinds) n += m.GetComps(k).length();
    return n;
}

// The set holding every component of the kind.
gml_GCBitVect Every(const gml_GeometricModel& m, gml_CompType kind) {
    gml_GCBitVect set;
    const auto& comps = m.GetComps(kind);
    for (int i = 0; i < comps.length(); ++i) set.Add(comps.at(i));
    return set;
}

void Counters(benchmark::State& st, const gml_GeometricModel& m) {
    const int n = ComponentCount(m);
    st.counters["faces"] = m.GetComps(FACE_TYPE).length();
    st.counters["cells"] = m.GetComps(CELL_TYPE).length();
    st.counters["components"] = n;
    st.counters["s_per_component"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// With cold caches (st.range(1) = 1) every iteration starts after a sweep through a buffer
// larger than the last-level cache, so that the small grid does not run from cache alone while
// the large one cannot: the growth then shows the work, not the cache size.
void Evict(benchmark::State& st) {
    if (st.range(1) == 0) return;
    static std::vector<char> sweep(64u << 20, 1);
    st.PauseTiming();
    long sum = 0;
    for (size_t i = 0; i < sweep.size(); i += 64) sum += ++sweep[i];
    benchmark::DoNotOptimize(sum);
    st.ResumeTiming();
}

void BM_AddVerticesOfEveryCell(benchmark::State& st) {
    Grid* g = GridOf(static_cast<int>(st.range(0)));
    if (!g) return st.SkipWithError("the grid could not be built");
    const gml_GCBitVect cells = Every(*g->model, CELL_TYPE);
    int vertices = 0;
    for (auto _ : st) {
        Evict(st);
        gml_GCBitVect set(cells);
        set.AddVertices();
        vertices = set.NumVertices();
        benchmark::DoNotOptimize(vertices);
    }
    if (vertices != g->model->GetComps(VERTEX_TYPE).length()) return st.SkipWithError("a vertex was missed");
    Counters(st, *g->model);
}
BENCHMARK(BM_AddVerticesOfEveryCell)->ArgsProduct({{10, 30}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_AddCellsOfEveryFace(benchmark::State& st) {
    Grid* g = GridOf(static_cast<int>(st.range(0)));
    if (!g) return st.SkipWithError("the grid could not be built");
    const gml_GCBitVect faces = Every(*g->model, FACE_TYPE);
    int cells = 0;
    for (auto _ : st) {
        Evict(st);
        gml_GCBitVect set(faces);
        set.AddCells();
        cells = set.NumCells();
        benchmark::DoNotOptimize(cells);
    }
    if (cells != g->model->GetComps(CELL_TYPE).length()) return st.SkipWithError("a cell was missed");
    Counters(st, *g->model);
}
BENCHMARK(BM_AddCellsOfEveryFace)->ArgsProduct({{10, 30}, {0, 1}})->Unit(benchmark::kMillisecond);

// Open Cascade: the vertices of every solid, collected into one index map.
void BM_OpenCascadeVerticesOfEverySolid(benchmark::State& st) {
    Grid* g = GridOf(static_cast<int>(st.range(0)));
    if (!g || g->shape.IsNull()) return st.SkipWithError("the grid could not be converted");
    int vertices = 0, solids = 0;
    for (auto _ : st) {
        Evict(st);
        TopTools_IndexedMapOfShape found;
        solids = 0;
        for (TopExp_Explorer e(g->shape, TopAbs_SOLID); e.More(); e.Next(), ++solids)
            TopExp::MapShapes(e.Current(), TopAbs_VERTEX, found);
        vertices = found.Extent();
        benchmark::DoNotOptimize(vertices);
    }
    st.counters["solids"] = solids;
    st.counters["vertices"] = vertices;
    Counters(st, *g->model);
}
BENCHMARK(BM_OpenCascadeVerticesOfEverySolid)->ArgsProduct({{10, 30}, {0, 1}})->Unit(benchmark::kMillisecond);

// Open Cascade: the solids round every face.
void BM_OpenCascadeSolidsOfEveryFace(benchmark::State& st) {
    Grid* g = GridOf(static_cast<int>(st.range(0)));
    if (!g || g->shape.IsNull()) return st.SkipWithError("the grid could not be converted");
    int faces = 0;
    for (auto _ : st) {
        Evict(st);
        TopTools_IndexedDataMapOfShapeListOfShape faceSolids;
        TopExp::MapShapesAndAncestors(g->shape, TopAbs_FACE, TopAbs_SOLID, faceSolids);
        faces = faceSolids.Extent();
        benchmark::DoNotOptimize(faces);
    }
    st.counters["occ_faces"] = faces;
    Counters(st, *g->model);
}
BENCHMARK(BM_OpenCascadeSolidsOfEveryFace)->ArgsProduct({{10, 30}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
