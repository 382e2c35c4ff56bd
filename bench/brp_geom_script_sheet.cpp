// The geometry scripting objects on a sheet of n x n unit squares (n = 20: 400 faces, n = 60:
// 3 600): "getClosest" of 10 000 points spread over the sheet against its face array, and the
// script text of the sequence of every edge in the index form (runs "[a:b]") and in the
// coordinate form ("findAt" calls of at most 254 points). Goal: per query and per element, the
// 60 x 60 sheet costs at most 1.5 times what the 20 x 20 one does (the face octree keeps a
// query local; the texts are linear in the elements). There is no open engine answering these
// scripting queries to set beside them: the ratios are of our own layer.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxCoedge.h"
#include "app/bas/bas_Basis.h"
#include "app/bas/bas_Mdb.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/sheet_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

constexpr int kQueries = 10000;

// One sheet as part 1000 of a live part object of the open model database.
struct Sheet {
    ftr_FeatureList list;
    std::shared_ptr<ftr_PrimaryObject> part;
    brp_Owner owner;
    int faces = 0, edges = 0;
};

// The database and the sheets live as long as the process: the models hold kernel entities
// whose kernel state is gone by the time static objects are destroyed.
Sheet* SheetPart(int n) {
    static auto& made = *new std::map<int, Sheet*>();
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    vtp_fixtures::Start();
    if (!bas_Basis::Instance().Fetch()) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("cae_bench_geom_script_" + std::to_string(::getpid()) + ".mdb")).string();
        std::filesystem::remove(path);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(path));
        std::atexit([] { bas_Basis::Instance().SetCurrent(nullptr); });
    }
    auto sheet = std::make_unique<Sheet>();
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_square_sheet(n, n)), true);
    if (model) {
        sheet->faces = model->NumberOfFaces();
        sheet->edges = model->NumberOfEdges();
        sheet->list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model.release()));
        sheet->part = std::make_shared<ftr_PrimaryObject>(&sheet->list);
        const std::string root = "sheet" + std::to_string(n);
        bas_Basis::Instance().Fetch()->SetLiveObject(root, sheet->part);
        sheet->owner = brp_Owner(root, "mdb.models['M'].parts['" + root + "']", "mdb.models['M']");
    }
    return made.emplace(n, sheet.release()).first->second;
}

// 10 000 points over the sheet's squares, a little above it (a fixed low-discrepancy spread).
omu_PrimTuple* QueryPoints(int n) {
    auto* points = new omu_PrimTuple(0);
    for (int k = 0; k < kQueries; ++k) {
        auto* p = new omu_PrimTuple(3);
        p->Set(0, new omu_PrimFloat(n * std::fmod(0.5 + k * 0.6180339887498949, 1.0)));
        p->Set(1, new omu_PrimFloat(n * std::fmod(0.5 + k * 0.7548776662466927, 1.0)));
        p->Set(2, new omu_PrimFloat(0.1));
        points->Append(p);
    }
    return points;
}

void BM_GetClosest(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    Sheet* sheet = SheetPart(n);
    if (!sheet->part) return st.SkipWithError("the sheet could not be built");
    brp_FaceArrayIntObj faces(omu_Shortcut(), sheet->owner, 1000);
    const auto query = [&] {
        omu_Arguments args;
        args.Add(QueryPoints(n));
        args.Add("searchTolerance", new omu_PrimFloat(0.5));
        std::unique_ptr<omu_Primitive> found(faces.CallMethod("getClosest", args));
        const auto* d = dynamic_cast<const omu_PrimDictionary*>(found.get());
        return d && d->Get("0") && d->Get(std::to_string(kQueries - 1));
    };
    // Once before measuring: the kernel prepares each face for its first distance query, a cost
    // of the face rather than of the query.
    if (!query()) return st.SkipWithError("getClosest missed a point over the sheet");
    for (auto _ : st)
        if (!query()) return st.SkipWithError("getClosest missed a point over the sheet");
    st.counters["faces"] = sheet->faces;
    st.counters["per_query"] =
        benchmark::Counter(double(st.iterations()) * kQueries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(1): the journal form, 1 by index, 0 by coordinates. range(2): 1 when the model changes
// (untimed) before every print, so that the print reads every edge's point from the kernel
// again, as the first print after a regeneration does; 0 when the points kept from the print
// before serve, as a script printing its selections again finds them.
void BM_EdgeSequenceText(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const int form = static_cast<int>(st.range(1));
    const bool fresh = st.range(2) != 0;
    Sheet* sheet = SheetPart(n);
    if (!sheet->part) return st.SkipWithError("the sheet could not be built");
    brp_EdgeArrayIntObj all(omu_Shortcut(), sheet->owner, 1000, false);
    auto* model = const_cast<gml_GeometricModel*>(brp_ConstGetGM(&sheet->list.ConstEvaluatedRep(), 1000));
    const int old = sesC_JournalOptions::GetRecoverGeometry();
    sesC_JournalOptions::SetRecoverGeometry(form);
    std::size_t length = 0;
    for (auto _ : st) {
        if (fresh) {
            st.PauseTiming();
            // The model's transform set anew (it stays the identity): a change of the model.
            model->ClearTransform();
            st.ResumeTiming();
        }
        // Every edge as an explicit sequence (a slice of the whole array, as a script's
        // selection), made afresh so that no text printed before is reused.
        std::unique_ptr<omu_Primitive> every(all.Slice(0, all.Length()));
        const cow_String text = every->AsString();
        length = text.AsStdString().size();
        benchmark::DoNotOptimize(length);
    }
    sesC_JournalOptions::SetRecoverGeometry(old);
    if (length == 0) return st.SkipWithError("the sequence printed nothing");
    st.counters["edges"] = sheet->edges;
    st.counters["chars"] = static_cast<double>(length);
    st.counters["per_edge"] = benchmark::Counter(double(st.iterations()) * sheet->edges,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The part of the coordinate form that is the kernel's: a point of every edge, as the text's
// elements take them (kept once read), without the scripting objects around them. range(2): 1
// reads each from the kernel through the flat interface (its coedge, edge and curve), as the
// first read does.
void BM_EdgePoints(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    Sheet* sheet = SheetPart(n);
    if (!sheet->part) return st.SkipWithError("the sheet could not be built");
    const gml_GeometricModel* model = brp_ConstGetGM(&sheet->list.ConstEvaluatedRep(), 1000);
    omu_ObjVarray<gml_GeometricComponent> edges;
    model->GetGMComps(COEDGE_TYPE, edges);
    // range(1): how many of the coedges each pass takes (0: all), the first ones in the model's
    // order. Taking as many of the 60 x 60 sheet as the 20 x 20 one has separates the size of the
    // body from the amount of kernel data one pass walks through.
    const int count = st.range(1) > 0 ? std::min<int>(static_cast<int>(st.range(1)), edges.length()) : edges.length();
    const bool kernel = st.range(2) != 0;
    for (auto _ : st)
        for (int i = 0; i < count; ++i) {
            if (kernel) {
                cax_COEDGE c = CaxCoedgeFromEntity(edges[i]->CaxRepresentation().entity);
                double a = 0.0, b = 0.0;
                cax_Point p{0, 0, 0};
                cax_Coedge_GetParamRange(&c, &a, &b);
                cax_Coedge_EvalPosition(&c, &p, a + 0.25 * (b - a));
                benchmark::DoNotOptimize(p);
            } else {
                benchmark::DoNotOptimize(edges[i]->GetArbitraryPointIn());
            }
        }
    st.counters["edges"] = count;
    st.counters["per_edge"] = benchmark::Counter(double(st.iterations()) * count,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_EdgePoints)
    ->ArgsProduct({{20}, {0}, {0, 1}})
    ->ArgsProduct({{60}, {0, 1600}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetClosest)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeSequenceText)
    ->ArgsProduct({{20, 60}, {1}, {0}})
    ->ArgsProduct({{20, 60}, {0}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
