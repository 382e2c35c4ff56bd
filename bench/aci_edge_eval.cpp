// The arc-length point of an edge and the division of edge chains.
//
// EvalPoint: aci_Edge::EvalPoint at 1000 fractions of a cubic B-spline edge of 50 spans, beside
// Open CASCADE's arc-length point (GCPnts_AbscissaPoint) on the same B-spline with the same
// tolerance; the goal is at most 2 times its time.
// DivideChain: a chain of 10 edges cut into 100 pieces and one of 100 edges cut into 1000; the
// goal is at most 11 times the time for ten times the chain.
#include <benchmark/benchmark.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>

#include <cmath>
#include <vector>

#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace {

EDGE* SplineEdge() {
    static EDGE* edge = nullptr;
    if (edge) return edge;
    kernel_fixtures::start_modeller();
    std::vector<SPAposition> pts;
    for (int i = 0; i <= 50; ++i) pts.emplace_back(i, 3.0 * std::sin(0.45 * i), 0.02 * i * i);
    api_mk_ed_cubic(static_cast<int>(pts.size()), pts.data(), SPAvector(), SPAvector(), 0.0, edge);
    return edge;
}

void BM_EvalPoint_Ours(benchmark::State& state) {
    EDGE* edge = SplineEdge();
    state.counters["spans"] = bs3_curve_nspans(static_cast<const intcurve&>(edge->geometry()->equation()).cur());
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            cax_Point p{};
            double t = 0;
            aci_Edge::EvalPoint(edge, (i + 0.5) / 1000.0, &p, &t);
            benchmark::DoNotOptimize(t);
        }
    }
}
BENCHMARK(BM_EvalPoint_Ours)->Unit(benchmark::kMillisecond);

void BM_EvalPoint_OpenCascade(benchmark::State& state) {
    EDGE* edge = SplineEdge();
    const Handle(Geom_BSplineCurve) h = static_cast<const intcurve&>(edge->geometry()->equation()).cur()->h;
    GeomAdaptor_Curve ad(h);
    const double total = GCPnts_AbscissaPoint::Length(ad);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            GCPnts_AbscissaPoint ap(0.5e-6, ad, (i + 0.5) / 1000.0 * total, ad.FirstParameter());
            benchmark::DoNotOptimize(ap.Parameter());
            benchmark::DoNotOptimize(ad.Value(ap.Parameter()));
        }
    }
}
BENCHMARK(BM_EvalPoint_OpenCascade)->Unit(benchmark::kMillisecond);

// A chain of n unit quarter-turn arcs and lines alternating, end to end along x.
ENTITY_LIST* Chain(int n) {
    static std::vector<ENTITY_LIST*> chains(1001, nullptr);
    if (chains[n]) return chains[n];
    kernel_fixtures::start_modeller();
    auto* list = new ENTITY_LIST;
    for (int i = 0; i < n; ++i) {
        EDGE* e = nullptr;
        if (i % 2 == 0) {
            api_mk_ed_line(SPAposition(2 * i, 0, 0), SPAposition(2 * i + 2, 0, 0), e);
        } else {
            api_mk_ed_ellipse(SPAposition(2 * i + 1, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(-1, 0, 0), 1.0, 0,
                              M_PI, e);
        }
        list->add(e);
    }
    chains[n] = list;
    return list;
}

void BM_DivideChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ENTITY_LIST* chain = Chain(n);
    for (auto _ : state) {
        aci_DynArray<void*> points;
        aci_Edge::DivideChain(*chain, 10 * n, points, false);
        benchmark::DoNotOptimize(points.Count());
        for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    }
}
BENCHMARK(BM_DivideChain)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
