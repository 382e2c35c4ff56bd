// The old sketch's interesting points at scale.
//  - Mode 1 over n lines and one temporary guide line: only the guide is intersected, so the
//    recalculation grows linearly (the time at 400 lines should stay within 4.8 times that at
//    100).
//  - Mode 2 over n splines laid out so that no two handle boxes meet: every pair is met, and
//    above 30 geometries the box test spares each kernel intersection, so the time per pair
//    should stay flat from 40 to 160 splines (within 1.5 times).
//  Beside the second, the kernel's own intersection of the same spline pairs, which the box test
//  spares: what one pair would cost without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"

namespace {

std::unique_ptr<ske_Sketch> NewSketch(int mode) {
    const gsl_Matrix placement;
    auto s = std::make_unique<ske_Sketch>(&placement, 10000.0, -1.0);
    s->SetIPCalculationsMode(mode);
    return s;
}

ske_Line* AddLine(ske_Sketch& s, const gsl_Point& a, const gsl_Point& b, DrawType type) {
    s.SetIdKind(type);
    ske_SkVertex* va = s.AddVertex(a, -1);
    ske_SkVertex* vb = s.AddVertex(b, -2);
    auto* line = new ske_Line(va->PointPtr(), vb->PointPtr());
    line->SetDrawType(type);
    s.AddGeom(line);
    va->SetOwner(line, 0);
    vb->SetOwner(line, 0);
    return line;
}

// A guide first (it meets every later line), then n vertical lines it crosses.
std::unique_ptr<ske_Sketch> GuideAndLines(int n) {
    auto s = NewSketch(1);
    AddLine(*s, gsl_Point(-1, 0.5, 0), gsl_Point(n + 1, 0.5, 0), TEMP_CONSTRUCTION);
    for (int i = 0; i < n; ++i) AddLine(*s, gsl_Point(i, 0, 0), gsl_Point(i, 1, 0), FOREGROUND);
    return s;
}

// n small splines on a grid, each in a box of its own.
std::unique_ptr<ske_Sketch> SeparateSplines(int n) {
    auto s = NewSketch(2);
    s->SetIdKind(FOREGROUND);
    for (int i = 0; i < n; ++i) {
        const double x = 10.0 * (i % 20), y = 10.0 * (i / 20);
        std::vector<ske_SkVertex*> vs;
        std::vector<gsl_Point*> points;
        const gsl_Point at[3] = {gsl_Point(x, y, 0), gsl_Point(x + 2, y + 1, 0), gsl_Point(x + 4, y, 0)};
        for (int k = 0; k < 3; ++k) {
            vs.push_back(s->AddVertex(at[k], k));
            points.push_back(vs.back()->PointPtr());
        }
        auto* spline = new ske_Spline(3, points.data());
        s->AddGeom(spline);
        for (ske_SkVertex* v : vs) v->SetOwner(spline, 1);
    }
    return s;
}

void BM_IPsMode1GuideAndLines(benchmark::State& state) {
    kernel_fixtures::start_modeller_with_attributes(false);
    const int n = static_cast<int>(state.range(0));
    auto s = GuideAndLines(n);
    for (auto _ : state) {
        s->RecalculateIPs();
        benchmark::DoNotOptimize(s->NmrInterestingPoints());
    }
    if (s->NmrInterestingPoints() != 4 * n) state.SkipWithError("unexpected number of interesting points");
}

void BM_IPsMode2SeparateSplines(benchmark::State& state) {
    kernel_fixtures::start_modeller_with_attributes(false);
    const int n = static_cast<int>(state.range(0));
    auto s = SeparateSplines(n);
    for (auto _ : state) {
        s->RecalculateIPs();
        benchmark::DoNotOptimize(s->NmrInterestingPoints());
    }
    if (s->NmrInterestingPoints() != 0) state.SkipWithError("separate splines gave interesting points");
    const double pairs = static_cast<double>(n) * (n - 1) / 2.0;
    state.counters["ns_per_pair"] =
        benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The kernel's intersection of the same pairs: the work the box test spares.
void BM_KernelSplinePairs(benchmark::State& state) {
    kernel_fixtures::start_modeller_with_attributes(false);
    const int n = static_cast<int>(state.range(0));
    auto s = SeparateSplines(n);
    std::vector<ske_Geom::EdgeHolder> edges;
    for (int i = 0; i < n; ++i) edges.emplace_back(s->GeomAt(i)->MakeEdge(0));
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                cax_Point* points = nullptr;
                found += cax_Edge_IntersectCurves(edges[i].get(), edges[j].get(), 1, &points);
                mem_Free(points);
            }
        benchmark::DoNotOptimize(found);
    }
    const double pairs = static_cast<double>(n) * (n - 1) / 2.0;
    state.counters["ns_per_pair"] =
        benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_IPsMode1GuideAndLines)->Arg(100)->Arg(400)->MinTime(0.5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IPsMode2SeparateSplines)->Arg(40)->Arg(160)->MinTime(0.5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelSplinePairs)->Arg(40)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
