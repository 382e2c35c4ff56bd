// Triangulating a planar face alone (dtr_Triang2D::Triangulate after Triangable) on a
// regular polygon of many straight edges: the generator puts five pieces on each edge, so E edges
// give about 5 E boundary points. The goal is time(10x points) / time(points) <= 12 (O(n log n)
// insertion). Counters: the points and triangles made, points per second and the peak resident
// memory per point (bytes, measured as the growth of the process's peak over the run).
//
// The second argument divides every piece of the generator's segments into that many before the
// timing (the points the triangulation then inserts as edge points): 20 000 edges give about
// 100 000 points plain and 1 000 000 with every piece in ten.
//
// BM_BoundaryPointsPolygon times the generator's share (Triangable) on the same polygons.
//
// The kernel builds the polygon face once per edge count for the whole run, outside the timing
// (its validity check grows quadratically with the edge count, so the edges stop at 20 000 and
// the million points come from the divided pieces).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

using Polygon = gml_fixtures::PlainFace;

Polygon MakePolygon(int edges) {
    std::vector<double> xy;
    for (int i = 0; i < edges; ++i) {
        const double a = 2.0 * M_PI * i / edges;
        // A slightly wavy circle of radius 100, so that no four points are cocircular.
        const double r = 100.0 * (1.0 + 0.05 * std::sin(7.0 * a));
        xy.push_back(r * std::cos(a));
        xy.push_back(r * std::sin(a));
    }
    return gml_fixtures::FirstFaceOf(dtr_fixtures::PolygonSheet(xy));
}

// One polygon per edge count for the whole run (the kernel takes long to build the large ones).
const Polygon& CachedPolygon(int edges) {
    static std::map<int, Polygon> cache;
    auto it = cache.find(edges);
    if (it == cache.end()) it = cache.emplace(edges, MakePolygon(edges)).first;
    return it->second;
}

// Divides every piece of every segment into `parts` pieces of equal parameter length.
void Densify(dtr_Triang2D& t, int parts) {
    dtr_PointGenerator* g = t.GetPointGenerator();
    const gml_FaceGI* face = g->Face();
    for (int j = 0; j < g->NumEdgeSegments(); ++j) {
        dtr_SegLink* s = g->EdgeSegment(j);
        const gml_CoedgeGI* c = s->GetCoedge();
        gsl_Point range;
        c->ParameterRange(range);
        std::vector<double> params;
        for (int k = 0; k < s->NoPtsOnEdge(); ++k)
            params.push_back(k == 0 ? range.X()
                             : k + 1 == s->NoPtsOnEdge() ? range.Y()
                                                         : g->GetDPoint(s->DelPt(k))->GetCoedgeParam());
        for (std::size_t k = 0; k + 1 < params.size(); ++k)
            for (int i = 1; i < parts; ++i) {
                const double p = params[k] + (params[k + 1] - params[k]) * i / parts;
                gsl_Point position, uv;
                c->EvaluatePosition(position, p);
                face->EvaluateParameters(uv, position);
                g->AddPointOnSegment(uv.X(), uv.Y(), p, position, dtr_DPOnEdge, c, s, true);
            }
    }
}

void BM_TriangulatePolygon(benchmark::State& state) {
    const Polygon& polygon = CachedPolygon(static_cast<int>(state.range(0)));
    const int parts = static_cast<int>(state.range(1));
    if (polygon.face == nullptr) {
        state.SkipWithError("the kernel refused the polygon");
        return;
    }
    double points = 0.0, triangles = 0.0;
    const long before = PeakKb();
    for (auto _ : state) {
        // The generator's check and boundary points (Triangable) stay outside the timing.
        state.PauseTiming();
        dtr_Triang2D t(polygon.face, 40 * static_cast<int>(state.range(0)), false);
        if (!t.Triangable()) {
            state.SkipWithError("not triangable");
            return;
        }
        if (parts > 1) Densify(t, parts);
        state.ResumeTiming();
        t.Triangulate();
        state.PauseTiming();
        points = t.NumOfDPoints();
        triangles = static_cast<double>(t.GetAllTriangles().size());
        state.ResumeTiming();
    }
    state.counters["points"] = points;
    state.counters["triangles"] = triangles;
    state.counters["points_per_second"] =
        benchmark::Counter(points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_bytes_per_point"] = points > 0 ? 1024.0 * static_cast<double>(PeakKb() - before) / points : 0.0;
}

// The generator's part alone (Triangable: the check and the boundary points), which looks up the
// point of each vertex once per coedge end: it must stay linear in the edge count.
void BM_BoundaryPointsPolygon(benchmark::State& state) {
    const Polygon& polygon = CachedPolygon(static_cast<int>(state.range(0)));
    if (polygon.face == nullptr) {
        state.SkipWithError("the kernel refused the polygon");
        return;
    }
    double points = 0.0;
    for (auto _ : state) {
        dtr_Triang2D t(polygon.face, 40 * static_cast<int>(state.range(0)), false);
        if (!t.Triangable()) {
            state.SkipWithError("not triangable");
            return;
        }
        state.PauseTiming();
        points = t.NumOfDPoints();
        state.ResumeTiming();
    }
    state.counters["points"] = points;
    state.counters["points_per_second"] =
        benchmark::Counter(points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_BoundaryPointsPolygon)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TriangulatePolygon)
    ->Args({2000, 1})
    ->Args({20000, 1})
    ->Args({20000, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
