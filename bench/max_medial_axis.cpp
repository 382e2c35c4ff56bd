// The medial axis of a long thin band: the band's conforming Delaunay triangulation (every
// boundary piece split until it is an edge, so the band fills with a strip of triangles across
// its width) and ComputeMAT over it, at about 100 000 and 1 000 000 domain triangles (bands
// 35 000 and 350 000 long). The goal is
// time(1M) / time(100k) <= 12. Counters: domain triangles, medial-axis nodes and edges, the time
// of ComputeMAT alone (ms), and the peak resident memory per domain triangle (bytes, the growth
// of the process's peak over the run, triangulation included).
//
// The triangulation dominates and grows about quadratically on this band (it inserts every
// boundary point into its coedge's point list by a linear search): about 9 s of CPU at 100 000
// triangles, more than 25 minutes at 1 000 000 on a loaded machine; the axis alone (axis_ms)
// grows about linearly.
//
// No open engine computes a medial axis from a triangulation, so nothing runs side by side; the
// triangulation's own time is the reference the axis is measured against.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "max/impl/max_MedialAxis.h"

namespace {

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

using Band = gml_fixtures::PlainFace;

// A band `length` long and 1 wide.
Band MakeBand(double length) {
    return gml_fixtures::FirstFaceOf(dtr_fixtures::PolygonSheet({0, 0, length, 0, length, 1, 0, 1}));
}

void BM_MedialAxisOfBand(benchmark::State& state) {
    Band band = MakeBand(static_cast<double>(state.range(0)));
    if (band.face == nullptr) {
        state.SkipWithError("the kernel refused the band");
        return;
    }
    double triangles = 0.0, nodes = 0.0, edges = 0.0, axisMs = 0.0;
    const long before = PeakKb();
    for (auto _ : state) {
        dtr_Triang2D t(band.face, 160, false);
        t.SetAddedPointCap(1LL << 40);
        if (!t.Triangable()) {
            state.SkipWithError("not triangable");
            return;
        }
        t.Triangulate();
        max_MedialAxis axis(*band.face, &t, t.GetDomainTriangles(band.face));
        const auto start = std::chrono::steady_clock::now();
        axis.ComputeMAT();
        axisMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        triangles = static_cast<double>(axis.GetDomainTriangles().size());
        nodes = axis.NumMANodes();
        edges = axis.NumMAEdges();
    }
    state.counters["triangles"] = triangles;
    state.counters["nodes"] = nodes;
    state.counters["edges"] = edges;
    state.counters["axis_ms"] = axisMs;
    state.counters["peak_bytes_per_triangle"] =
        triangles > 0 ? 1024.0 * static_cast<double>(PeakKb() - before) / triangles : 0.0;
}

}  // namespace

BENCHMARK(BM_MedialAxisOfBand)->Arg(35000)->Arg(350000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
