// The sketch display at scale: loading the display lists and drafting the whole sketch into the
// recording renderer, and pre-selecting at 100 cursor positions, for sketches of 5 000 and 10 000 curves (1 250 and 2 500 rectangles: 16 250
// and 32 500 constraints, 8 of 13 of them internal, and 2 500 and 5 000 dimensions). All should
// grow linearly: the per-curve time should stay flat from the smaller sketch to the larger. There
// is no open engine drawing sketches to set beside it: the figures stand alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_Sketch.h"
#include "skc_rectangles.h"

namespace {

std::unique_ptr<skc_Sketch> MakeSketch(int curves) {
    auto s = std::make_unique<skc_Sketch>();
    skc_bench::AddRectangles(*s, curves / 4, 0.0, true);
    return s;
}

gdr_Camera View() {
    gdr_Camera c;
    c.SetView(g3d_Point(500, 125, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    c.SetWindow(1000, 800);
    c.SetPixelSize(1.0);
    return c;
}

void BM_Load(benchmark::State& state) {
    const int curves = int(state.range(0));
    auto s = MakeSketch(curves);
    skc_PDO pdo(s.get(), skc_PDO::kSketchEditor);
    for (auto _ : state) {
        pdo.Load();
        benchmark::DoNotOptimize(pdo.DisplayLists().Geoms().size());
    }
    state.counters["us_per_curve"] =
        benchmark::Counter(double(curves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// With symbols (argument 1) or without (0): the constraint symbols locate crossings and
// tangencies through the kernel, the rest of the drawing only reads the display lists.
void BM_Draft(benchmark::State& state) {
    const int curves = int(state.range(0));
    bool& symbols = omi_Singleton<skc_SessionOptions>::Instance().m_ShowConstraints;
    const bool old = symbols;
    symbols = state.range(1) != 0;
    auto s = MakeSketch(curves);
    skc_PDO pdo(s.get(), skc_PDO::kSketchEditor);
    gdr_Renderer r;
    r.SetCamera(View());
    for (auto _ : state) {
        r.ClearRecording();
        pdo.Draft(r);
        benchmark::DoNotOptimize(r.Batches().size());
    }
    symbols = old;
    state.counters["us_per_curve"] =
        benchmark::Counter(double(curves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Pre-selection of vertices, curves, dimensions and constraints at 100 cursor positions spread
// over the sketch.
void BM_PreSelect(benchmark::State& state) {
    const int curves = int(state.range(0));
    auto s = MakeSketch(curves);
    skc_PDO pdo(s.get(), skc_PDO::kSketchEditor);
    pdo.SetPickFilter(1 | 2 | 4 | 16, 0, true);
    gdr_ASelector selector;
    selector.SetCamera(View());
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            selector.ClearRecording();
            selector.SetCursor(g3d_Point(float(7 * i % 1000), float(13 * i % 800), 0));
            pdo.PreSelect(selector);
        }
        benchmark::DoNotOptimize(pdo.HasPreSelection());
    }
    state.counters["us_per_curve"] =
        benchmark::Counter(double(curves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_PreSelect)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draft)->Args({5000, 1})->Args({10000, 1})->Args({5000, 0})->Args({10000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
