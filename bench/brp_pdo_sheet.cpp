// The b-rep display object on a sheet of n x n unit squares (n = 20: 400 faces, n = 60: 3 600):
// painting the page in the shaded style into the recording renderer, first with its display
// list being recorded and then replayed for the unchanged page, and one pick at a cursor
// position over the sheet. Goals: a repeated paint costs at most a tenth of the first; a pick
// costs at most 1.5 times per face on the 60 x 60 sheet what it costs on the 20 x 20 one. There
// is no open engine doing this work to set beside it: the ratios are of our own layer.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "aci/impl/aci_Handles.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/smg/smg_SceneManagerRole.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_PDO.h"
#include "fixtures/sheet_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The sheet displayed on page 1000, built before the first measurement, faces faceted.
struct Page {
    ftr_FeatureList list;
    gdy_DisplayRep rep;
    gml_GeometricModel* model = nullptr;
    brp_DisplayEditor editor;
    brp_PDO* pdo = nullptr;
};

// The pages live as long as the process: their models hold kernel entities whose kernel state
// is gone by the time static objects are destroyed.
Page* SheetPage(int n) {
    static auto& made = *new std::map<int, Page*>();
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    vtp_fixtures::Start();
    auto page = std::make_unique<Page>();
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(CaxBody(kernel_fixtures::make_square_sheet(n, n)), true);
    if (model) {
        page->model = model.get();
        for (int f = 1; gml_FaceGI* face = page->model->GetFace(f); ++f) face->GetFacets(false, nullptr);
        page->list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model.release()));
        gsl_BBox box;
        brp_EvaluatedGeom::Cast(page->list.GetEvaluatedRep().GetGeom(1000))
            ->AppendDisplayData(page->rep, page->list, 1000, box, gsl_Matrix::Identity());
        g3d_Sphere extent;
        page->editor.LoadPage(1000, page->rep, extent);
        page->pdo = page->editor.GetBrpPDO(1000);
    }
    return made.emplace(n, page.release()).first->second;
}

void Lists(bool on) { smg_SceneManagerRole::TheSceneManagerRole().GetCurrentGraphicsOptions().displayLists = on; }

void BM_FirstPaint(benchmark::State& st) {
    Page* page = SheetPage(static_cast<int>(st.range(0)));
    if (!page->pdo) return st.SkipWithError("the sheet could not be built");
    Lists(true);
    gdr_Renderer r;
    for (auto _ : st) {
        page->pdo->DeleteDisplayLists();   // the page drawn afresh, its list recorded
        r.ClearRecording();
        page->pdo->PaintPage(r);
        benchmark::DoNotOptimize(r.Batches().data());
    }
    st.counters["faces"] = page->model->NumberOfFaces();
}

void BM_RepeatPaint(benchmark::State& st) {
    Page* page = SheetPage(static_cast<int>(st.range(0)));
    if (!page->pdo) return st.SkipWithError("the sheet could not be built");
    Lists(true);
    gdr_Renderer r;
    page->pdo->DeleteDisplayLists();
    page->pdo->PaintPage(r);
    for (auto _ : st) {
        r.ClearRecording();
        page->pdo->PaintPage(r);   // replayed: the page is unchanged
        benchmark::DoNotOptimize(r.Batches().data());
    }
    st.counters["faces"] = page->model->NumberOfFaces();
}

void BM_PickAtCursor(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    Page* page = SheetPage(n);
    if (!page->pdo) return st.SkipWithError("the sheet could not be built");
    gdr_Camera camera;
    camera.SetView(g3d_Point(float(n) / 2, float(n) / 2, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    camera.SetPixelSize(double(n) / 500.0);
    const g3d_Point cursor = camera.ProjectToWindow(g3d_Point(float(n) / 3 + 0.5f, float(n) / 4 + 0.5f, 0));
    gdy_CompositeHitSet collected;
    page->editor.SetCurrentHitSet(&collected);
    // The whole pick, or one probe alone: 1 vertices, 2 edges, 3 faces.
    const int probe = static_cast<int>(st.range(1));
    sesC_PickGC pick;
    pick.SetPickVertices(probe == 0 || probe == 1);
    pick.SetPickGeomEdges(probe == 0 || probe == 2);
    pick.SetAllowFaces(probe == 0 || probe == 3);
    page->editor.SetPickGC(pick);
    for (auto _ : st) {
        gdr_ASelector s;
        s.SetCamera(camera);
        s.SetCursor(cursor);
        collected.Clear();
        page->editor.PickPage(1000, s);
        if (probe != 1 && probe != 2 && collected.NumHits() != 1)
            return st.SkipWithError("the pick missed the face under the cursor");
    }
    st.counters["faces"] = page->model->NumberOfFaces();
    st.counters["per_face"] = benchmark::Counter(double(st.iterations()) * page->model->NumberOfFaces(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FirstPaint)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatPaint)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickAtCursor)->ArgsProduct({{20, 60}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
