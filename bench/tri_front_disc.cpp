// The advancing front (tri_FrontFaceRoad) on a disc of radius 1 whose boundary has n equal
// seeds, n = 260, 1 000 and 3 900, the inside's size a quarter of the radius: the triangles grade
// up from the boundary's spacing, so their count, and the front's steps, grow as n. A step looks
// at the front about its side only, so the time should grow about as n (a walk over the whole
// front at each step grows as n squared). (At n = 250 and 4 000 on this disc the front does not
// close: a side near the boundary finds no triangle that fits.) Beside it the same disc and seeds
// through the parameter plane's road (tri_FreeFaceMesher, a Delaunay refiner), the engine's own
// 2-D mesher: it grades up from the boundary far more slowly, so it makes many more triangles.
// Counters: the triangles made and triangles per second.
//
// No installed open engine meshes a face from given boundary nodes at a graded size: Open
// CASCADE's BRepMesh puts no points inside a planar face, and TetGen meshes volumes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FreeFaceMesher.h"
#include "tri/impl/tri_FrontFaceRoad.h"

namespace {

constexpr double kInside = 0.25;

// The disc's boundary coedge and n + 1 seeds round it (the first again at the end).
struct Disc {
    gml_fixtures::PlainFace plain;
    const gml_CoedgeGI* coedge = nullptr;
    std::vector<gsl_Point> seeds;
};

Disc MakeDisc(int n) {
    Disc d;
    d.plain = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::Frustum(1.0)}, 1);
    int count = 0;
    gml_CoedgeGI** coedges = d.plain.face->Coedges(count);
    d.coedge = count == 1 ? coedges[0] : nullptr;
    if (coedges) mem_Free(coedges);
    if (!d.coedge) return d;
    gsl_Point range;
    d.coedge->ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    for (int j = 0; j <= n; ++j) {
        gsl_Point p;
        d.coedge->EvaluatePosition(p, j == n ? lo : lo + (hi - lo) * j / n);
        d.seeds.push_back(p);
    }
    return d;
}

template <class Road>
void Run(benchmark::State& state) {
    const Disc d = MakeDisc(static_cast<int>(state.range(0)));
    if (!d.coedge) {
        state.SkipWithError("the disc has not one boundary coedge");
        return;
    }
    double triangles = 0.0;
    for (auto _ : state) {
        Road road(d.plain.face, 0.1);
        road.SetSeeds(d.coedge, d.seeds);
        std::string why;
        if (!road.Mesh(kInside, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        triangles = static_cast<double>(road.Triangles().size());
    }
    state.counters["triangles"] = triangles;
    state.counters["triangles_per_second"] =
        benchmark::Counter(triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrontDisc(benchmark::State& state) { Run<tri_FrontFaceRoad>(state); }
void BM_PlaneDisc(benchmark::State& state) { Run<tri_FreeFaceMesher>(state); }

BENCHMARK(BM_FrontDisc)->Arg(260)->Arg(1000)->Arg(3900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneDisc)->Arg(260)->Arg(1000)->Arg(3900)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
