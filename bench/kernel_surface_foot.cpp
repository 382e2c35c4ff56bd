// Feet of points on a wavy bicubic spline patch, as the mesher asks them: every node by position
// alone for its parameters, its normal and its curvature in turn (three asks of one point), for
// n = 500, 2 000 and 8 000 nodes. Beside it, the engine's own projection over the same patch
// (one projection made once, each ask a search over the whole surface), for the same asks and
// for one ask per node (the floor a single search per node costs). Our time should grow
// linearly with n and stay near the engine's one-ask floor, well under its three asks.
// A node moved a little from a foot whose parameters are known, its new foot found from there
// (the remesher's and the front's asks) by us and by the engine's own iteration from a start
// point: both should grow linearly, far under a search per node, ours within a small factor of
// the engine's.
// A part's faces asked in turn: each node projected onto the patch and then onto each of 100
// planes (more surfaces than the projections kept), for n = 250, 1 000 and 4 000 nodes, by us
// and by the engine with one projection kept per surface. The planes' feet, in closed form, must
// not push out the patch's search grid: ours should grow linearly and stay within a small factor
// of the engine's, not pay a new grid for every node.
// On a torus, whose feet the engine finds in closed form, the same three asks of every node by
// us and by the engine: ours should stay within a small factor of the engine's and grow as it.
#include <benchmark/benchmark.h>

#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <vector>

#include "kernel/geom/geom_surface.h"

namespace {

constexpr int kPoles = 6;
constexpr int kAsksPerNode = 3;

double Height(int i, int j) { return 0.6 * std::sin(1.3 * i) * std::cos(0.9 * j); }

// The patch over [0, 5]^2, both ways cubic, clamped, with a knot at 1/3 and 2/3.
spline OurPatch() {
    std::vector<SPAposition> cps;
    for (int i = 0; i < kPoles; ++i)
        for (int j = 0; j < kPoles; ++j) cps.emplace_back(i, j, Height(i, j));
    const double k[] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    bs3_surface bs = bs3_surface_from_ctrlpts(3, false, kPoles, 3, false, kPoles, cps.data(), nullptr, 10, k, 10, k);
    spline s(bs);
    bs3_surface_delete(bs);
    return s;
}

Handle(Geom_BSplineSurface) EnginePatch() {
    TColgp_Array2OfPnt poles(1, kPoles, 1, kPoles);
    for (int i = 0; i < kPoles; ++i)
        for (int j = 0; j < kPoles; ++j) poles.SetValue(i + 1, j + 1, gp_Pnt(i, j, Height(i, j)));
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    const double k[] = {0, 1.0 / 3, 2.0 / 3, 1};
    const int m[] = {4, 1, 1, 4};
    for (int i = 0; i < 4; ++i) {
        knots.SetValue(i + 1, k[i]);
        mults.SetValue(i + 1, m[i]);
    }
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// Nodes a little off the patch, spread over it.
std::vector<SPAposition> Nodes(const spline& s, int n) {
    std::vector<SPAposition> out;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    for (int a = 0; a < side && static_cast<int>(out.size()) < n; ++a)
        for (int b = 0; b < side && static_cast<int>(out.size()) < n; ++b) {
            const SPApar_pos uv((a + 0.5) / side, (b + 0.5) / side);
            out.push_back(s.eval_position(uv) + 1e-3 * std::sin(double(a * side + b)) * s.eval_normal(uv));
        }
    return out;
}

void BM_OurFeet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<SPAposition> nodes = Nodes(OurPatch(), n);
    for (auto _ : state) {
        const spline s = OurPatch();  // nothing kept from an earlier round
        double sum = 0.0;
        for (const SPAposition& p : nodes)
            for (int ask = 0; ask < kAsksPerNode; ++ask) sum += s.param(p).u;
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

// The engine's projection over the surface within the bounds, made once a round, asked `asks`
// times for every node.
void EngineAsks(benchmark::State& state, const Handle(Geom_Surface)& h, const double bounds[4],
                const std::vector<SPAposition>& nodes, int asks) {
    for (auto _ : state) {
        GeomAPI_ProjectPointOnSurf proj;
        proj.Init(h, bounds[0], bounds[1], bounds[2], bounds[3]);
        double sum = 0.0;
        for (const SPAposition& p : nodes)
            for (int ask = 0; ask < asks; ++ask) {
                proj.Perform(gp_Pnt(p.x(), p.y(), p.z()));
                if (proj.NbPoints() > 0) {
                    double U, V;
                    proj.LowerDistanceParameters(U, V);
                    sum += U;
                }
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}

void EngineFeet(benchmark::State& state, int asks) {
    const double bounds[4] = {0.0, 1.0, 0.0, 1.0};
    EngineAsks(state, EnginePatch(), bounds, Nodes(OurPatch(), static_cast<int>(state.range(0))), asks);
}
void BM_EngineFeetEveryAsk(benchmark::State& state) { EngineFeet(state, kAsksPerNode); }
void BM_EngineFeetOncePerNode(benchmark::State& state) { EngineFeet(state, 1); }

// Nodes on the patch with their parameters, each with a point moved from it by a tenth of the
// spacing, along the surface and off it.
struct Moved {
    SPApar_pos near;
    SPAposition p;
};
std::vector<Moved> MovedNodes(const spline& s, int n) {
    std::vector<Moved> out;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    const double step = 5.0 / side;
    for (int a = 0; a < side && static_cast<int>(out.size()) < n; ++a)
        for (int b = 0; b < side && static_cast<int>(out.size()) < n; ++b) {
            const SPApar_pos uv((a + 0.5) / side, (b + 0.5) / side);
            const double w = double(a * side + b);
            const SPAvector by(0.1 * step * std::cos(w), 0.1 * step * std::sin(w), 0.0);
            out.push_back({uv, s.eval_position(uv) + by + 0.05 * step * s.eval_normal(uv)});
        }
    return out;
}

void BM_OurFeetNearKnownFoot(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const spline s = OurPatch();
    const std::vector<Moved> nodes = MovedNodes(s, n);
    int declined = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (const Moved& m : nodes) {
            SPAposition foot;
            SPApar_pos uv;
            if (s.point_perp_near(m.p, m.near, foot, uv)) sum += uv.u;
            else ++declined;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["declined"] = declined;
    state.SetComplexityN(n);
}

void BM_EngineFeetNearKnownFoot(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Moved> nodes = MovedNodes(OurPatch(), n);
    const GeomAdaptor_Surface adaptor(EnginePatch(), 0.0, 1.0, 0.0, 1.0);
    for (auto _ : state) {
        Extrema_GenLocateExtPS locate(adaptor);
        double sum = 0.0;
        for (const Moved& m : nodes) {
            locate.Perform(gp_Pnt(m.p.x(), m.p.y(), m.p.z()), m.near.u, m.near.v);
            if (locate.IsDone()) {
                double U, V;
                locate.Point().Parameter(U, V);
                sum += U;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

constexpr int kPlanesAmong = 100;

SPAunit_vector PlaneNormal(int k) {
    const double a = 0.07 * k, b = 0.6 + 0.01 * k;
    return SPAunit_vector(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
}

void BM_OurFeetAmongPlanes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<SPAposition> nodes = Nodes(OurPatch(), n);
    for (auto _ : state) {
        const spline s = OurPatch();
        std::vector<plane> planes;
        for (int k = 0; k < kPlanesAmong; ++k) planes.emplace_back(SPAposition(0.1 * k, 0, 0), PlaneNormal(k));
        double sum = 0.0;
        for (const SPAposition& p : nodes) {
            sum += s.param(p).u;
            for (const plane& pl : planes) sum += pl.param(p).u;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

void BM_EngineFeetAmongPlanes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<SPAposition> nodes = Nodes(OurPatch(), n);
    const Handle(Geom_BSplineSurface) patch = EnginePatch();
    for (auto _ : state) {
        GeomAPI_ProjectPointOnSurf onPatch;
        onPatch.Init(patch, 0.0, 1.0, 0.0, 1.0);
        std::vector<GeomAPI_ProjectPointOnSurf> onPlanes(kPlanesAmong);
        for (int k = 0; k < kPlanesAmong; ++k) {
            const SPAunit_vector d = PlaneNormal(k);
            const Handle(Geom_Plane) h = new Geom_Plane(gp_Pnt(0.1 * k, 0, 0), gp_Dir(d.x(), d.y(), d.z()));
            onPlanes[static_cast<std::size_t>(k)].Init(h, -1e100, 1e100, -1e100, 1e100);
        }
        double sum = 0.0;
        for (const SPAposition& p : nodes) {
            const gp_Pnt P(p.x(), p.y(), p.z());
            onPatch.Perform(P);
            double U = 0.0, V = 0.0;
            if (onPatch.NbPoints() > 0) onPatch.LowerDistanceParameters(U, V);
            sum += U;
            for (GeomAPI_ProjectPointOnSurf& proj : onPlanes) {
                proj.Perform(P);
                if (proj.NbPoints() > 0) proj.LowerDistanceParameters(U, V);
                sum += U;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

constexpr double kMajor = 3.0, kMinor = 1.0;

// Nodes a little off the torus, spread over it.
std::vector<SPAposition> TorusNodes(int n) {
    std::vector<SPAposition> out;
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    for (int a = 0; a < side && static_cast<int>(out.size()) < n; ++a)
        for (int b = 0; b < side && static_cast<int>(out.size()) < n; ++b) {
            const double u = 2 * M_PI * (a + 0.5) / side, v = 2 * M_PI * (b + 0.5) / side;
            const double r = kMinor * (1.0 + 1e-3 * std::sin(double(a * side + b)));
            const double ring = kMajor + r * std::cos(v);
            out.emplace_back(ring * std::cos(u), ring * std::sin(u), r * std::sin(v));
        }
    return out;
}

void BM_OurTorusFeet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<SPAposition> nodes = TorusNodes(n);
    for (auto _ : state) {
        const torus s(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), kMajor, kMinor);
        double sum = 0.0;
        for (const SPAposition& p : nodes)
            for (int ask = 0; ask < kAsksPerNode; ++ask) sum += s.param(p).u;
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

void BM_EngineTorusFeet(benchmark::State& state) {
    const Handle(Geom_ToroidalSurface) h = new Geom_ToroidalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), kMajor, kMinor);
    const double bounds[4] = {0.0, 2 * M_PI, 0.0, 2 * M_PI};
    EngineAsks(state, h, bounds, TorusNodes(static_cast<int>(state.range(0))), kAsksPerNode);
}

}  // namespace

BENCHMARK(BM_OurFeet)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EngineFeetEveryAsk)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EngineFeetOncePerNode)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OurFeetNearKnownFoot)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EngineFeetNearKnownFoot)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OurFeetAmongPlanes)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EngineFeetAmongPlanes)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OurTorusFeet)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EngineTorusFeet)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
