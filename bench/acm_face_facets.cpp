// A cylindrical face faceted to about 16 000 triangles into a display mesh through the module's
// face faceting (boundary mode: edge chains, averaged normals, a point inside the face) against
// Open CASCADE's incremental mesher on the same face shape, its triangulation read out into
// plain arrays. The goal: the display mesh costs at most 1.3 times the direct mesher. The
// direct mesher grows about quadratically with the segment count here (50 000 triangles take
// about a minute a run), so the size is kept smaller.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>

#include "aci/impl/aci_AttribRegistry.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_FacetManager.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/refinement.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"

namespace {

constexpr double kRadius = 10.0;
constexpr double kHeight = 20.0;
constexpr double kTol = 0.01;
constexpr double kAngleDeg = 0.09;   // about 8 000 segments around: 16 000 triangles

struct Cylinder {
    BODY* body = nullptr;
    FACE* side = nullptr;
    Cylinder() {
        kernel_fixtures::start_modeller();
        static const bool installed = [] {
            aci_RegisterAttributeRestoreDefs();
            return acm_InstallFacetManager();
        }();
        (void)installed;
        body = kernel_fixtures::make_cylinder(kRadius, kHeight);
        side = kernel_fixtures::first_face_of_type(body, CONE_TYPE);
        REFINEMENT* ref = nullptr;
        api_create_refinement(ref);
        ref->set_surface_tol(kTol);
        ref->set_normal_tol(kAngleDeg);
        api_set_entity_refinement(side, ref);
    }
    ~Cylinder() { api_del_entity(body); }
};

void BM_FaceFacetsDisplayMesh(benchmark::State& state) {
    Cylinder c;
    cax_DisplayMesh* first = acm_Face::GetFacets(c.side);   // Open CASCADE's start-up: untimed
    if (!first) {
        state.SkipWithError("faceting failed");
        return;
    }
    cax_DisplayMesh_Delete(first);
    int triangles = 0, nodes = 0;
    for (auto _ : state) {
        cax_DisplayMesh* mesh = acm_Face::GetFacets(c.side);
        if (!mesh) {
            state.SkipWithError("faceting failed");
            break;
        }
        triangles = mesh->elementCount;
        nodes = mesh->nodeCount;
        cax_DisplayMesh_Delete(mesh);
    }
    state.counters["triangles"] = triangles;
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_FaceFacetsDisplayMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

int MeshDirect(const TopoDS_Face& face, std::vector<float>& xyz, std::vector<int>& tri) {
    xyz.clear();
    tri.clear();
    BRepTools::Clean(face);
    IMeshTools_Parameters p;
    p.Deflection = kTol;
    p.Angle = kAngleDeg * 3.141592653589793 / 180.0;
    p.InParallel = Standard_False;
    BRepMesh_IncrementalMesh mesh(face, p);
    TopLoc_Location loc;
    Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(face, loc);
    if (T.IsNull()) return 0;
    for (int i = 1; i <= T->NbNodes(); ++i) {
        const gp_Pnt P = T->Node(i).Transformed(loc.Transformation());
        xyz.insert(xyz.end(), {float(P.X()), float(P.Y()), float(P.Z())});
    }
    for (int i = 1; i <= T->NbTriangles(); ++i) {
        int a, b, c;
        T->Triangle(i).Get(a, b, c);
        tri.insert(tri.end(), {a - 1, b - 1, c - 1});
    }
    return T->NbTriangles();
}

void BM_FaceFacetsOpenCascadeDirect(benchmark::State& state) {
    Cylinder c;
    occ_body_converter conv;
    conv.to_shape(c.body, true);
    const TopoDS_Face face = TopoDS::Face(conv.shape_of(c.side));
    std::vector<float> xyz;
    std::vector<int> tri;
    MeshDirect(face, xyz, tri);   // start-up: untimed
    int triangles = 0;
    for (auto _ : state) {
        triangles = MeshDirect(face, xyz, tri);
        benchmark::DoNotOptimize(tri.data());
    }
    state.counters["triangles"] = triangles;
    state.counters["nodes"] = static_cast<double>(xyz.size() / 3);
}
BENCHMARK(BM_FaceFacetsOpenCascadeDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
