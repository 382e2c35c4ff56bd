// The old sketch's display object over sketches of n separate lines (n = 1 000 and 10 000):
// taking the snapshot (Load), drafting it into the recording renderer (Draft), and pre-selecting
// with the cursor over empty space and over a line (vertices and curves in the filter: both scan
// every record). Goal: the time per record at 10 000 lines is at most 1.5 times that at 1 000 for
// each of them. There is no open engine doing this work to set beside it: the ratios are of our
// own layer.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Camera.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_SketchPDO.h"

namespace {

constexpr int kRow = 100;

// n lines of length 0.5 on a grid of unit cells, each on its own two vertices (built directly:
// the creation's duplicate search would make building the large sketch quadratic). The sketches
// live as long as the process.
const ske_Sketch& Lines(int n) {
    static auto& made = *new std::map<int, ske_Sketch*>();
    auto it = made.find(n);
    if (it != made.end()) return *it->second;
    kernel_fixtures::start_modeller_with_attributes(false);
    const gsl_Matrix placement;
    auto* s = new ske_Sketch(&placement, 400.0, 1.0);
    s->SetIPCalculationsMode(0);
    s->SetGridDisplayOn(false);
    for (int i = 0; i < n; ++i) {
        const double x = i % kRow, y = i / kRow;
        ske_SkVertex* a = s->AddVertex(gsl_Point(x, y, 0), -1);
        ske_SkVertex* b = s->AddVertex(gsl_Point(x + 0.5, y, 0), -2);
        auto* line = new ske_Line(a->PointPtr(), b->PointPtr());
        s->AddGeom(line);
        a->SetOwner(line, 0);
        b->SetOwner(line, 0);
    }
    made.emplace(n, s);
    return *s;
}

gdr_Camera Camera() {
    gdr_Camera camera;
    camera.SetWindow(800, 600);
    camera.SetPixelSize(0.01);
    camera.SetView(g3d_Point(0, 0, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    return camera;
}

void BM_Load(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ske_SketchPDO pdo(Lines(n), ske_SketchPDO::kOrdinary);
    for (auto _ : state) pdo.Load();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Draft(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const ske_SketchPDO pdo(Lines(n), ske_SketchPDO::kOrdinary);
    gdr_Renderer renderer;
    renderer.SetCamera(Camera());
    for (auto _ : state) {
        renderer.ClearRecording();
        pdo.Draft(renderer);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Over empty space (between two rows) or over the middle of the first line.
void PreSelectAt(benchmark::State& state, double x, double y) {
    const int n = static_cast<int>(state.range(0));
    ske_SketchPDO pdo(Lines(n), ske_SketchPDO::kOrdinary);
    pdo.SetPickFilter(1 | 2, 0, 0);
    gdr_ASelector selector;
    selector.SetCamera(Camera());
    pdo._cursor = g3d_Point(float(400 + x / 0.01), float(300 + y / 0.01), 0);
    selector.SetCursor(pdo._cursor);
    bool found = false;
    for (auto _ : state) {
        selector.ClearRecording();
        pdo.PreSelect(selector);
        found = pdo.Preselected();
    }
    if (found != (y == 0.0)) state.SkipWithError("unexpected pre-selection");
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_PreSelectEmpty(benchmark::State& state) { PreSelectAt(state, 0.7, 0.5); }
void BM_PreSelectLine(benchmark::State& state) { PreSelectAt(state, 0.25, 0.0); }

}  // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draft)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreSelectEmpty)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreSelectLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
