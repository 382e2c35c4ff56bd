// Point location along a virtual coedge: FootParam of 100 000 points walking along a chain of
// straight children (the bottom edge of a sheet of n unit squares, n = 50 and 200), each point
// a little further on than the last, against FootParam of the same points on one real straight
// coedge of the same length (the bottom edge of the block [0, 200] x [0, 10] x [0, 10]). The foot
// search starts at the child that answered last, so its cost should not grow with the number of
// children: the goal is the virtual coedge within 3 times the real one. Open CASCADE's projection
// of the same points on a line edge (GeomAPI_ProjectPointOnCurve) runs beside them.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/gsl/gsl_Point.h"
#include "fixtures/sheet_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Coedge.h"

// Declared here: kernel_fixtures.h brings the kernel's entity kinds along, whose names the
// model's component kinds share.
namespace kernel_fixtures {
BODY* make_block(double x0, double x1);
}  // namespace kernel_fixtures

namespace {

constexpr int kPoints = 100000;
constexpr double kLength = 200.0;

// The walk: kPoints points along y = 0, z = 0 from just after x = 0 to just before x = length.
const std::vector<gsl_Point>& Walk() {
    static std::vector<gsl_Point> points;
    if (points.empty()) {
        points.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) points.emplace_back((i + 0.5) * kLength / kPoints, 0.0, 0.0);
    }
    return points;
}

struct Chain {
    std::unique_ptr<gml_GeometricModel> model;
    std::unique_ptr<vtp_Coedge> coedge;
};

// A virtual coedge over the n bottom coedges of a sheet of n unit squares (the chain is n long:
// the walk is scaled onto it).
Chain* ChainOf(int n) {
    static std::map<int, Chain> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second.coedge ? &it->second : nullptr;
    Chain& c = made[n];
    vtp_fixtures::Start();
    c.model = vtp_fixtures::ModelOf(Cax(kernel_fixtures::make_square_sheet(n, 1)));
    if (!c.model) return nullptr;
    vtp_Coedge::ChildList children;
    for (int i = 0; i < n; ++i) {
        gml_CoedgeGI* piece = vtp_fixtures::CoedgeFromTo(*c.model, gsl_Point(i, 0, 0), gsl_Point(i + 1, 0, 0));
        if (!piece) return nullptr;
        children.append(piece);
    }
    c.coedge = std::make_unique<vtp_Coedge>(children);
    return &c;
}

struct Real {
    std::unique_ptr<gml_GeometricModel> model;
    gml_CoedgeGI* coedge = nullptr;
};

Real* RealCoedge() {
    static Real r;
    if (!r.model) {
        vtp_fixtures::Start();
        r.model = vtp_fixtures::ModelOf(Cax(kernel_fixtures::make_block(0, kLength)));
        if (!r.model) return nullptr;
        r.coedge = vtp_fixtures::CoedgeFromTo(*r.model, gsl_Point(0, 0, 0), gsl_Point(kLength, 0, 0));
        if (!r.coedge) r.coedge = vtp_fixtures::CoedgeFromTo(*r.model, gsl_Point(kLength, 0, 0), gsl_Point(0, 0, 0));
    }
    return r.coedge ? &r : nullptr;
}

// One FootParam per iteration, the walk's points in turn; the foot must lie on the point.
template <class Coedge>
void RunWalk(benchmark::State& state, const Coedge& coedge, double scale) {
    const std::vector<gsl_Point>& points = Walk();
    std::vector<gsl_Point> mapped;
    mapped.reserve(points.size());
    for (const gsl_Point& p : points) mapped.emplace_back(p.X() * scale, p.Y(), p.Z());
    const gsl_Point guess;
    gsl_Point foot;
    double t = 0.0;
    std::size_t i = 0;
    int misses = 0;
    for (auto _ : state) {
        const gsl_Point& p = mapped[i];
        if (!coedge.FootParam(p, guess, foot, t, false) || foot.GetDistance(p) > 1e-6) ++misses;
        benchmark::DoNotOptimize(t);
        if (++i == mapped.size()) i = 0;
    }
    if (misses) state.SkipWithError("a foot was not found on its point");
    state.counters["points"] = static_cast<double>(mapped.size());
}

void BM_VirtualCoedgeFootParam(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Chain* c = ChainOf(n);
    if (!c) {
        state.SkipWithError("could not build the chain");
        return;
    }
    vtp_Coedge::SetCachedChildIndex(0);
    RunWalk(state, *c->coedge, n / kLength);
    state.counters["children"] = c->coedge->ChildCount();
}
BENCHMARK(BM_VirtualCoedgeFootParam)->Arg(50)->Arg(200)->Iterations(kPoints)->Unit(benchmark::kMicrosecond);

void BM_RealCoedgeFootParam(benchmark::State& state) {
    Real* r = RealCoedge();
    if (!r) {
        state.SkipWithError("could not build the block");
        return;
    }
    RunWalk(state, *r->coedge, 1.0);
}
BENCHMARK(BM_RealCoedgeFootParam)->Iterations(kPoints)->Unit(benchmark::kMicrosecond);

// The same points projected by Open CASCADE on a line edge of the same length.
void BM_OccProjectPointOnLineEdge(benchmark::State& state) {
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(kLength, 0, 0)).Edge();
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    const std::vector<gsl_Point>& points = Walk();
    std::size_t i = 0;
    int misses = 0;
    for (auto _ : state) {
        const gsl_Point& p = points[i];
        GeomAPI_ProjectPointOnCurve projection(gp_Pnt(p.X(), p.Y(), p.Z()), curve, first, last);
        if (projection.NbPoints() == 0 || projection.LowerDistance() > 1e-6) ++misses;
        benchmark::DoNotOptimize(projection);
        if (++i == points.size()) i = 0;
    }
    if (misses) state.SkipWithError("a projection was not found on its point");
}
BENCHMARK(BM_OccProjectPointOnLineEdge)->Iterations(kPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
