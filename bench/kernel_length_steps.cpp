// A walk along a thread's helix (a cubic spline through points of n/4 turns, n spans) in steps
// of a quarter of a span's length, as the edge seeding's curvature scan walks an edge: ours
// (curve::length_param, each step measured over the step only) beside the engine's own
// inversion from a point at a distance (GCPnts_AbscissaPoint, which measures the whole curve
// at each call) on the same curve. Ours should grow linearly with n (as the steps do), the
// engine's as the square.
#include <benchmark/benchmark.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <cmath>
#include <vector>

#include "kernel/geom/geom_curve.h"

namespace {

std::vector<SPAposition> HelixPoints(int n) {
    std::vector<SPAposition> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 0.5 * M_PI * i / 4.0;
        pts.emplace_back(3.0 * std::cos(a), 3.0 * std::sin(a), 0.05 * i);
    }
    return pts;
}

void BM_OurLengthSteps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<SPAposition> pts = HelixPoints(n);
    bs3_curve bs = bs3_curve_interp(n + 1, pts.data());
    const intcurve c(bs);
    bs3_curve_delete(bs);
    const SPAinterval r = c.param_range();
    const double total = c.length(r.start_pt(), r.end_pt());
    const double step = total / (4.0 * n);
    for (auto _ : state) {
        double t = r.start_pt();
        for (int k = 0; k < 4 * n - 1; ++k) t = c.length_param(t, step);
        benchmark::DoNotOptimize(t);
    }
    state.SetComplexityN(n);
}

void BM_EngineLengthSteps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<SPAposition> pts = HelixPoints(n);
    Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, n + 1);
    for (int i = 0; i <= n; ++i) arr->SetValue(i + 1, gp_Pnt(pts[i].x(), pts[i].y(), pts[i].z()));
    GeomAPI_Interpolate interp(arr, false, 1e-9);
    interp.Perform();
    const GeomAdaptor_Curve ad(interp.Curve());
    const double total = GCPnts_AbscissaPoint::Length(ad, 1e-9);
    const double step = total / (4.0 * n);
    for (auto _ : state) {
        double u = ad.FirstParameter();
        for (int k = 0; k < 4 * n - 1; ++k) u = GCPnts_AbscissaPoint(1e-9, ad, step, u).Parameter();
        benchmark::DoNotOptimize(u);
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_OurLengthSteps)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EngineLengthSteps)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
