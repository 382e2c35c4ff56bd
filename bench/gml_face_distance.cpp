// The directional distance between two parallel planar faces 5 apart (the top face of one
// 10 x 10 x 10 block moving up to the bottom face of another placed above it), both faces
// faceted to about 2 000 and then about 20 000 triangles. The search over triangle pairs is
// quadratic, but the analytic reference of two parallel planes ends it at the first pair that
// reaches the plane distance: the goal is the larger case within 2 times the smaller.
// Open CASCADE's minimum distance between the same two faces (BRepExtrema_DistShapeShape on the
// exact faces) runs beside it for comparison.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

// Declared here: their headers bring the kernel's entity kinds along, whose names the model's
// component kinds share (acm_FacetManager.h, fixtures/kernel_fixtures.h).
bool acm_InstallFacetManager();
namespace kernel_fixtures {
void start_modeller();
BODY* make_block(double x0, double x1);
}  // namespace kernel_fixtures

namespace {

struct Pair {
    std::unique_ptr<gml_GeometricModel> lower, upper;
    gml_FaceGI* top = nullptr;
    gml_FaceGI* bottom = nullptr;
    int triangles = 0;
};

gml_FaceGI* PlanarFace(const gml_GeometricModel& model, double nz) {
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i) {
        gsl_Point root;
        gsl_Vector n;
        if (f->Type() != 1 || !f->GetPlaneSurfaceData(root, n)) continue;
        if (!f->Aligned()) n = -n;
        if (n.GetZ() * nz > 0.999) return f;
    }
    return nullptr;
}

// A block model whose faces are faceted with edges at most `edge` long.
std::unique_ptr<gml_GeometricModel> Block(double edge) {
    cax_BODY body{kernel_fixtures::make_block(0, 10)};
    if (!body.body) return nullptr;
    // The refinement's largest edge is the box size / 40.
    const double side = 40.0 * edge / std::sqrt(3.0);
    cax_BBox box{0, 0, 0, side, side, side};
    if (cax_Face_SetRefinementTol(&body, &box, 30.0, 4) != 0) return nullptr;
    return std::make_unique<gml_GeometricModel>(&body);
}

// Edge lengths giving about 2 000 and 20 000 triangles on a 10 x 10 face.
const std::map<int, double> kEdge = {{2000, 1.05}, {20000, 0.44}};

Pair* PairOf(int size) {
    static std::map<int, Pair> made;
    if (made.empty()) {
        kernel_fixtures::start_modeller();
        aci_RegisterAttributeRestoreDefs();
        acm_InstallFacetManager();
        for (const auto& [n, edge] : kEdge) {
            Pair& p = made[n];
            p.lower = Block(edge);
            p.upper = Block(edge);
            if (!p.lower || !p.upper) continue;
            p.top = PlanarFace(*p.lower, 1);
            p.bottom = PlanarFace(*p.upper, -1);
            if (!p.top || !p.bottom || !p.top->GetFacets(true, nullptr) || !p.bottom->GetFacets(true, nullptr)) {
                p.top = nullptr;
                continue;
            }
            p.triangles = p.top->GetDisplayMesh()->elementCount;
        }
    }
    auto it = made.find(size);
    return it == made.end() || !it->second.top ? nullptr : &it->second;
}

void BM_FaceFaceDirectionalDistance(benchmark::State& state) {
    Pair* p = PairOf(static_cast<int>(state.range(0)));
    if (!p) {
        state.SkipWithError("could not build the faceted faces");
        return;
    }
    const gsl_Matrix lift = gsl_Matrix::Translation(gsl_Vector(0, 0, 15));
    const gsl_Vector up(0, 0, 1);
    double dist = 0.0;
    for (auto _ : state) {
        dist = std::numeric_limits<double>::max();
        const bool any = p->top->GetDirectionalDistance(*p->bottom, up, lift, nullptr, dist, nullptr);
        benchmark::DoNotOptimize(any);
    }
    if (std::fabs(dist - 5.0) > 1e-6) state.SkipWithError("wrong distance");
    state.counters["triangles"] = p->triangles;
    state.counters["other_triangles"] = p->bottom->GetDisplayMesh()->elementCount;
    state.counters["distance"] = dist;
}
BENCHMARK(BM_FaceFaceDirectionalDistance)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same two faces, exact, in Open CASCADE: the minimum distance between them.
void BM_OccFaceFaceDistance(benchmark::State& state) {
    auto square = [](double z) {
        BRepBuilderAPI_MakePolygon poly(gp_Pnt(0, 0, z), gp_Pnt(10, 0, z), gp_Pnt(10, 10, z), gp_Pnt(0, 10, z), true);
        return BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
    };
    const TopoDS_Face a = square(10.0), b = square(15.0);
    double dist = 0.0;
    for (auto _ : state) {
        BRepExtrema_DistShapeShape d(a, b);
        dist = d.IsDone() ? d.Value() : -1.0;
        benchmark::DoNotOptimize(dist);
    }
    state.counters["distance"] = dist;
}
BENCHMARK(BM_OccFaceFaceDistance)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
