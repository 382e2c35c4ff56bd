// Point location on a virtual face over the faces of a plate imprinted with an n x n grid of unit
// squares (n = 20: 400 children; n = 40: 1600).
//
// Walk: 100 000 points walking across the 20 x 20 face, each within one grid cell of the last.
// The goal is a mean time of GetChildFaceContainingProjectedPoint at most 3 times that of one
// ProjectOntoFace on a single real child face over the same points, each on the child that
// holds it (BM_RealChildProjectOntoFace_Walk: the kernel's in/out test of a point inside a face
// costs more than that of a point far from it);
// the remembered child and the loosened boxes keep most queries to one child.
// Random points spread over the whole face: the time may grow at most linearly with the number
// of children (40 x 40 against 20 x 20: ratio at most 4.5).
// Open CASCADE's projection and classification of the same points on one square face
// (GeomAPI_ProjectPointOnSurf, BRepClass_FaceClassifier) runs beside them for comparison.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "fixtures/model_start.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Face.h"

// Declared here: its header brings the kernel's entity kinds along, whose names the model's
// component kinds share (fixtures/vtp_grid_bodies.h).
namespace kernel_fixtures {
BODY* make_grid_plate(int n, double c);
}  // namespace kernel_fixtures

namespace {

constexpr int kWalkPoints = 100000;
constexpr int kRandomPoints = 20000;

struct Grid {
    int n = 0;
    std::unique_ptr<gml_GeometricModel> model;
    std::unique_ptr<vtp_Face> face;
    std::vector<gml_FaceGI*> cells;   // the real child of cell (i, j) at i * n + j
    gml_FaceGI* CellAt(const gsl_Point& p) const {
        const int i = std::min(n - 1, static_cast<int>(p.X()));
        const int j = std::min(n - 1, static_cast<int>(p.Y()));
        return cells[static_cast<std::size_t>(i * n + j)];
    }
};

Grid* GridOf(int n) {
    static std::map<int, Grid> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second.face ? &it->second : nullptr;
    Grid& g = made[n];
    kernel_fixtures::start_modeller_with_attributes(true);
    cax_BODY body{kernel_fixtures::make_grid_plate(n, 1.0)};
    if (!body.body) return nullptr;
    g.model = std::make_unique<gml_GeometricModel>(&body);
    g.model->GenerateFacets(g.model->GetFacetLevel(), false, false);
    g.n = n;
    g.cells.assign(static_cast<std::size_t>(n * n), nullptr);
    omu_ObjVarray<gml_FaceGI> children;
    for (int i = 1; gml_FaceGI* f = g.model->GetFace(i); ++i) {
        children.append(f);
        const gsl_Point c = f->GetBBox().Center();
        g.cells[static_cast<std::size_t>(static_cast<int>(c.X()) * n + static_cast<int>(c.Y()))] = f;
    }
    if (children.length() != n * n) return nullptr;
    for (const gml_FaceGI* f : g.cells)
        if (!f) return nullptr;
    g.face = std::make_unique<vtp_Face>(children);
    return &g;
}

// Points walking over [0, n]^2 in z = 0.0002: each step at most one cell in x and in y,
// reflected at the sides.
const std::vector<gsl_Point>& WalkOf(int n) {
    static std::map<int, std::vector<gsl_Point>> made;
    std::vector<gsl_Point>& points = made[n];
    if (!points.empty()) return points;
    std::mt19937 rng(810);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    double x = 0.5 * n, y = 0.5 * n;
    auto reflect = [n](double v) { return v < 0 ? -v : v > n ? 2.0 * n - v : v; };
    points.reserve(kWalkPoints);
    for (int i = 0; i < kWalkPoints; ++i) {
        x = reflect(x + step(rng));
        y = reflect(y + step(rng));
        points.emplace_back(x, y, 0.0002);
    }
    return points;
}

const std::vector<gsl_Point>& RandomOf(int n) {
    static std::map<int, std::vector<gsl_Point>> made;
    std::vector<gsl_Point>& points = made[n];
    if (!points.empty()) return points;
    std::mt19937 rng(811);
    std::uniform_real_distribution<double> at(0.0, n);
    points.reserve(kRandomPoints);
    for (int i = 0; i < kRandomPoints; ++i) points.emplace_back(at(rng), at(rng), 0.0002);
    return points;
}

// GetChildFaceContainingProjectedPoint over the points, one per iteration, on the n x n grid.
void RunChildSearch(benchmark::State& state, int n, const std::vector<gsl_Point>& points) {
    Grid* g = GridOf(n);
    if (!g) {
        state.SkipWithError("could not build the grid plate");
        return;
    }
    std::size_t i = 0;
    int wrong = 0;
    for (auto _ : state) {
        gsl_Point projection;
        const gml_FaceGI* child = g->face->GetChildFaceContainingProjectedPoint(points[i], projection, 0.001);
        // Checked by the box (a unit square), outside the kernel's work.
        const gsl_BBox b = child ? child->GetBBox() : gsl_BBox();
        if (!child || !b.Contains(projection, 1e-6)) ++wrong;
        i = (i + 1) % points.size();
    }
    state.counters["children"] = g->face->ChildCount();
    state.counters["wrong"] = wrong;
}

void BM_VirtualChildContainingPoint_Walk(benchmark::State& state) { RunChildSearch(state, 20, WalkOf(20)); }
BENCHMARK(BM_VirtualChildContainingPoint_Walk)->Iterations(kWalkPoints)->Unit(benchmark::kMicrosecond);

void BM_RealChildProjectOntoFace_Walk(benchmark::State& state) {
    Grid* g = GridOf(20);
    if (!g) {
        state.SkipWithError("could not build the grid plate");
        return;
    }
    const std::vector<gsl_Point>& points = WalkOf(20);
    std::size_t i = 0;
    for (auto _ : state) {
        gsl_Point foot;
        const bool on = g->CellAt(points[i])->ProjectOntoFace(points[i], foot);
        benchmark::DoNotOptimize(on);
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_RealChildProjectOntoFace_Walk)->Iterations(kWalkPoints)->Unit(benchmark::kMicrosecond);

void BM_VirtualChildContainingPoint_Random(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunChildSearch(state, n, RandomOf(n));
}
BENCHMARK(BM_VirtualChildContainingPoint_Random)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(kRandomPoints)
    ->Unit(benchmark::kMicrosecond);

// Open CASCADE on one unit square: the projection of the walk's points and their in/out test.
void BM_OccProjectAndClassify_Walk(benchmark::State& state) {
    BRepBuilderAPI_MakePolygon poly(gp_Pnt(10, 10, 0), gp_Pnt(11, 10, 0), gp_Pnt(11, 11, 0), gp_Pnt(10, 11, 0), true);
    const TopoDS_Face square = BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(square);
    const std::vector<gsl_Point>& points = WalkOf(20);
    std::size_t i = 0;
    for (auto _ : state) {
        const gp_Pnt p(points[i].X(), points[i].Y(), points[i].Z());
        GeomAPI_ProjectPointOnSurf projection(p, surface);
        TopAbs_State where = TopAbs_OUT;
        if (projection.NbPoints() > 0) {
            BRepClass_FaceClassifier classify(square, projection.NearestPoint(), 1e-7);
            where = classify.State();
        }
        benchmark::DoNotOptimize(where);
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_OccProjectAndClassify_Walk)->Iterations(kWalkPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
