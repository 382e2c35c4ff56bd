// The sketch display at scale: loading the display lists, drafting the whole sketch into the
// recording renderer, and pre-selecting at 100 cursor positions, for sketches of 5 000 and
// 10 000 curves (1 250 and 2 500 rectangles with 10 000 and 20 000 constraints and 2 500 and
// 5 000 dimensions). All should grow linearly: the per-curve time should stay flat from the
// smaller sketch to the larger. The curves count their evaluations (display points and kernel
// edges): drafting reads the display lists only, so its counter stays at 0. There is no open
// engine drawing sketches to set beside it: the figures stand alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// A line that counts how often it is evaluated.
long long g_Evaluations = 0;
class CountedLine : public skc_Line {
public:
    using skc_Line::skc_Line;
    int GetDisplayPoints(double* points, const skc_Sketch& sketch) const override {
        ++g_Evaluations;
        return skc_Line::GetDisplayPoints(points, sketch);
    }
    cax_EDGE* MakeEdge(int extension) const override {
        ++g_Evaluations;
        return skc_Line::MakeEdge(extension);
    }
};

// n rectangles of 4 x 2 on a grid of 10 (100 to a row), each with two horizontal, two vertical,
// two parallel, one perpendicular and one fixing constraint, and a width and a height dimension.
std::unique_ptr<skc_Sketch> MakeSketch(int curves) {
    auto s = std::make_unique<skc_Sketch>();
    static const double xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 2, 2};
    for (int i = 0; i < curves / 4; ++i) {
        skc_Vertex* v[4];
        skc_Line* l[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = new skc_Vertex(gsl_Point(10.0 * (i % 100) + xs[k], 10.0 * (i / 100) + ys[k], 0));
            s->AddVertex(v[k]);
        }
        for (int k = 0; k < 4; ++k) {
            l[k] = new CountedLine(*v[k], *v[(k + 1) % 4]);
            s->AddGeom(l[k]);
            v[k]->AddOwner(l[k]->GetID(), l[k]);
            v[(k + 1) % 4]->AddOwner(l[k]->GetID(), l[k]);
        }
        using T = skc_ConstraintType;
        s->AddConstraint(new skc_Constraint(l[0], nullptr, T::HORIZONTAL));
        s->AddConstraint(new skc_Constraint(l[2], nullptr, T::HORIZONTAL));
        s->AddConstraint(new skc_Constraint(l[1], nullptr, T::VERTICAL));
        s->AddConstraint(new skc_Constraint(l[3], nullptr, T::VERTICAL));
        s->AddConstraint(new skc_Constraint(l[0], l[2], T::PARALLEL));
        s->AddConstraint(new skc_Constraint(l[1], l[3], T::PARALLEL));
        s->AddConstraint(new skc_Constraint(l[0], l[1], T::PERPENDICULAR));
        s->AddConstraint(new skc_Constraint(v[0], T::FIXED));
        s->AddDimension(new skc_DimHor(*v[0], *v[1], gsl_Point(v[0]->Coords().X() + 2, v[0]->Coords().Y() - 1, 0), false));
        s->AddDimension(new skc_DimVer(*v[1], *v[2], gsl_Point(v[1]->Coords().X() + 1, v[1]->Coords().Y() + 1, 0), false));
    }
    return s;
}

gdr_Camera View() {
    gdr_Camera c;
    c.SetView(g3d_Point(500, 125, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    c.SetWindow(1000, 800);
    c.SetPixelSize(1.0);
    return c;
}

void Counters(benchmark::State& state, int curves) {
    state.counters["us_per_curve"] =
        benchmark::Counter(double(curves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Load(benchmark::State& state) {
    const int curves = int(state.range(0));
    auto s = MakeSketch(curves);
    skc_PDO pdo(s.get(), skc_PDO::kSketchEditor);
    state.counters["constraints"] = double(s->NmrConstraints(true));
    state.counters["dimensions"] = double(s->NmrDimensions());
    for (auto _ : state) {
        pdo.Load();
        benchmark::DoNotOptimize(pdo.DisplayLists().Geoms().size());
    }
    Counters(state, curves);
}

// With symbols (argument 1) or without (0).
void BM_Draft(benchmark::State& state) {
    const int curves = int(state.range(0));
    bool& symbols = omi_Singleton<skc_SessionOptions>::Instance().m_ShowConstraints;
    const bool old = symbols;
    symbols = state.range(1) != 0;
    auto s = MakeSketch(curves);
    skc_PDO pdo(s.get(), skc_PDO::kSketchEditor);
    gdr_Renderer r;
    r.SetCamera(View());
    const long long before = g_Evaluations;
    for (auto _ : state) {
        r.ClearRecording();
        pdo.Draft(r);
        benchmark::DoNotOptimize(r.Batches().size());
    }
    state.counters["curve_evaluations"] = double(g_Evaluations - before);
    symbols = old;
    Counters(state, curves);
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
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < 100; ++i) {
            selector.ClearRecording();
            selector.SetCursor(g3d_Point(float(7 * i % 1000), float(13 * i % 800), 0));
            pdo.PreSelect(selector);
            found += pdo.HasPreSelection();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits_of_100"] = found;
    Counters(state, curves);
}

}  // namespace

BENCHMARK(BM_PreSelect)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draft)->Args({5000, 1})->Args({10000, 1})->Args({5000, 0})->Args({10000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
