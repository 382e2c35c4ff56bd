// The geometric model over sheet bodies of 20 x 20 and 60 x 60 unit squares (400 and 3600 faces):
// generating every interface object (GenerateComponents), and then finding every component again
// by its persistent id (ComponentByPersId). The time per component of the generation and the time
// per lookup must grow at most 1.5 times from the small to the large sheet (lookup tables sized
// to the body, near-constant lookup). Open Cascade indexing the same topology (its faces, edges
// and vertices with the faces round each edge) and finding each sub-shape in those maps runs
// beside it for comparison.
#include <benchmark/benchmark.h>

#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <malloc.h>

#include <map>
#include <memory>

#include "aci/impl/aci_AttribRegistry.h"
#include "fixtures/sheet_fixtures.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr gml_CompType kKinds[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};

struct Sheet {
    std::unique_ptr<gml_GeometricModel> model;
    TopoDS_Shape shape;
};

// Both sheets are built before the first measurement, and the heap the construction left behind
// is handed back, so that each size is measured on the same heap.
Sheet* SheetOf(int n) {
    static std::map<int, Sheet> made;
    if (made.empty()) {
        kernel_fixtures::start_modeller();
        aci_RegisterAttributeRestoreDefs();
        for (int size : {20, 60}) {
            BODY* body = kernel_fixtures::make_square_sheet(size, size);
            if (!body) continue;
            Sheet& s = made[size];
            s.shape = kernel_fixtures::to_occ_shape(body);
            cax_BODY h = CaxBody(body);
            s.model = std::make_unique<gml_GeometricModel>(&h);
            s.model->AddAndSynchPersIds(nullptr);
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

void PerItem(benchmark::State& st, const char* name, int items) {
    st.counters[name] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// Every interface object made anew over the body (the old ones are deleted).
void BM_GenerateComponents(benchmark::State& st) {
    Sheet* s = SheetOf(static_cast<int>(st.range(0)));
    if (!s) return st.SkipWithError("the sheet could not be built");
    for (auto _ : st) s->model->GenerateComponents(true, false, false);
    const int n = ComponentCount(*s->model);
    st.counters["faces"] = s->model->GetComps(FACE_TYPE).length();
    st.counters["components"] = n;
    PerItem(st, "s_per_component", n);
    // Leave the model with its ids and tables for the lookups.
    s->model->AddAndSynchPersIds(nullptr);
}
BENCHMARK(BM_GenerateComponents)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

// Every component found by its own persistent id.
void BM_ComponentByPersId(benchmark::State& st) {
    Sheet* s = SheetOf(static_cast<int>(st.range(0)));
    if (!s) return st.SkipWithError("the sheet could not be built");
    std::vector<std::pair<cax_PersId, gml_CompType>> keys;
    for (gml_CompType k : kKinds) {
        const auto& list = s->model->GetComps(k);
        for (int i = 0; i < list.length(); ++i) keys.push_back({list.at(i)->GetPersId(), k});
    }
    int found = 0;
    for (auto _ : st) {
        found = 0;
        for (const auto& [id, kind] : keys) found += s->model->ComponentByPersId(id, kind, false) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    if (found != static_cast<int>(keys.size())) return st.SkipWithError("a component was not found");
    PerItem(st, "s_per_lookup", static_cast<int>(keys.size()));
}
BENCHMARK(BM_ComponentByPersId)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

// Open Cascade indexing the same topology: faces, edges, vertices and the faces round each edge.
void BM_OpenCascadeIndex(benchmark::State& st) {
    Sheet* s = SheetOf(static_cast<int>(st.range(0)));
    if (!s || s->shape.IsNull()) return st.SkipWithError("the sheet could not be converted");
    int n = 0;
    for (auto _ : st) {
        TopTools_IndexedMapOfShape faces, edges, vertices;
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapes(s->shape, TopAbs_FACE, faces);
        TopExp::MapShapes(s->shape, TopAbs_EDGE, edges);
        TopExp::MapShapes(s->shape, TopAbs_VERTEX, vertices);
        TopExp::MapShapesAndAncestors(s->shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        n = faces.Extent() + edges.Extent() + vertices.Extent();
        benchmark::DoNotOptimize(edgeFaces.Extent());
    }
    st.counters["faces"] = s->model->GetComps(FACE_TYPE).length();
    PerItem(st, "s_per_subshape", n);
}
BENCHMARK(BM_OpenCascadeIndex)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

// Open Cascade finding every face, edge and vertex in its index maps.
void BM_OpenCascadeLookup(benchmark::State& st) {
    Sheet* s = SheetOf(static_cast<int>(st.range(0)));
    if (!s || s->shape.IsNull()) return st.SkipWithError("the sheet could not be converted");
    TopTools_IndexedMapOfShape maps[3];
    const TopAbs_ShapeEnum kinds[3] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX};
    for (int k = 0; k < 3; ++k) TopExp::MapShapes(s->shape, kinds[k], maps[k]);
    int n = 0;
    for (auto _ : st) {
        int found = 0;
        n = 0;
        for (const auto& map : maps)
            for (int i = 1; i <= map.Extent(); ++i, ++n) found += map.FindIndex(map.FindKey(i)) == i;
        benchmark::DoNotOptimize(found);
    }
    PerItem(st, "s_per_lookup", n);
}
BENCHMARK(BM_OpenCascadeLookup)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
