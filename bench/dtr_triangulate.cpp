// Triangulating a planar face alone (dtr_Triang2D::Triangulate after Triangable) on a
// regular polygon of many straight edges: the generator puts five pieces on each edge, so E edges
// give about 5 E boundary points. The goal is time(10x points) / time(points) <= 12 (O(n log n)
// insertion). Counters: the points and triangles made, points per second and the peak resident
// memory per point (bytes, measured as the growth of the process's peak over the run).
//
// BM_BoundaryPointsPolygon times the generator's share (Triangable) on the same polygons.
//
// The kernel builds the polygon face once per size, outside the timing (its validity check
// grows quadratically with the edge count, so the sizes stop at 20 000 edges).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Polygon {
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
};

Polygon MakePolygon(int edges) {
    std::vector<double> xy;
    for (int i = 0; i < edges; ++i) {
        const double a = 2.0 * M_PI * i / edges;
        // A slightly wavy circle of radius 100, so that no four points are cocircular.
        const double r = 100.0 * (1.0 + 0.05 * std::sin(7.0 * a));
        xy.push_back(r * std::cos(a));
        xy.push_back(r * std::sin(a));
    }
    Polygon p;
    cax_BODY body = dtr_fixtures::PolygonSheet(xy);
    if (!body.body) return p;
    p.model = std::make_unique<gml_GeometricModel>(&body);
    const auto& faces = p.model->GetComps(FACE_TYPE);
    if (faces.length() > 0) p.face = static_cast<gml_FaceGI*>(faces.at(0));
    return p;
}

void BM_TriangulatePolygon(benchmark::State& state) {
    Polygon polygon = MakePolygon(static_cast<int>(state.range(0)));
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
    Polygon polygon = MakePolygon(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_TriangulatePolygon)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
