// A cylindrical face (radius 10, height 2) faceted into a display mesh through the module's face
// faceting (boundary mode: edge chains, averaged normals, a point inside the face) against Open
// CASCADE's incremental mesher on the same face shape, with the same deflection and angle, its
// triangulation read out into plain arrays. The goal: the display mesh costs at most 1.3 times
// the direct mesher, at about 50 000 triangles.
//
// The module's faceter runs the same mesher on the same shape (the kernel layer's converter
// keeps the face's shape, and with it the last triangulation, while the face is unchanged), so
// two cases are measured, each on both sides:
//   Cold: the face's triangulation is dropped (untimed) before every run, so both sides mesh.
//   Warm: the triangulation of the run before is kept; the mesher checks it and keeps it, and
//         both sides read it out (the module builds its display mesh from it).
// Both sides mesh one shared face per size (the same shape, the same parameters); the
// triangulation and the face point are made once per size, untimed, before the first run.
// The angle sets the size: 0.2304, 0.1152, 0.0576 and 0.0288 degrees give 6 250, 12 500, 25 000
// and 50 000 triangles on both sides: one strip of triangles around the face (the mesher puts no
// node inside a cylinder), whose meshing time grows about with the cube of the size (30 to 50 s a
// run at 25 000 triangles, minutes at 50 000). So the cold case runs up to 25 000 triangles and
// only the warm case reaches 50 000 (its one meshing is untimed).
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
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
constexpr double kHeight = 2.0;
constexpr double kTol = 0.01;

double AngleDeg(const benchmark::State& state) { return state.range(0) * 1e-4; }

struct Cylinder {
    BODY* body = nullptr;
    FACE* side = nullptr;
    explicit Cylinder(double angleDeg) {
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
        ref->set_normal_tol(angleDeg);
        api_set_entity_refinement(side, ref);
    }
    ~Cylinder() { api_del_entity(body); }
    // The face's shape as the kernel layer keeps it: the one the module's faceter meshes.
    TopoDS_Face Shape() const {
        occ_body_converter conv;
        return conv.to_face(side, false);
    }
};

bool HasTriangulation(const TopoDS_Face& face) {
    TopLoc_Location loc;
    return !BRep_Tool::Triangulation(face, loc).IsNull();
}

// The face of the size, meshed once through the module (the face point stored with it); null
// when that failed or the module meshed another shape.
Cylinder* SharedCylinder(double angleDeg) {
    static std::map<double, std::unique_ptr<Cylinder>> made;
    auto it = made.find(angleDeg);
    if (it == made.end()) {
        auto c = std::make_unique<Cylinder>(angleDeg);
        cax_DisplayMesh* first = acm_Face::GetFacets(c->side);
        const bool ok = first && HasTriangulation(c->Shape());
        cax_DisplayMesh_Delete(first);
        it = made.emplace(angleDeg, ok ? std::move(c) : nullptr).first;
    }
    return it->second.get();
}

void FaceFacetsDisplayMesh(benchmark::State& state, bool cold) {
    Cylinder* c = SharedCylinder(AngleDeg(state));
    if (!c) {
        state.SkipWithError("faceting failed or meshed another shape");
        return;
    }
    const TopoDS_Face shape = c->Shape();
    int triangles = 0, nodes = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            BRepTools::Clean(shape);
            state.ResumeTiming();
        }
        cax_DisplayMesh* mesh = acm_Face::GetFacets(c->side);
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

int MeshDirect(const TopoDS_Face& face, double angleDeg, std::vector<float>& xyz, std::vector<int>& tri) {
    xyz.clear();
    tri.clear();
    IMeshTools_Parameters p;
    p.Deflection = kTol;
    p.Angle = angleDeg * 3.141592653589793 / 180.0;
    p.InParallel = Standard_False;
    BRepMesh_IncrementalMesh mesh(face, p);
    TopLoc_Location loc;
    Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(face, loc);
    if (T.IsNull()) return 0;
    xyz.reserve(3 * static_cast<std::size_t>(T->NbNodes()));
    tri.reserve(3 * static_cast<std::size_t>(T->NbTriangles()));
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

void FaceFacetsOpenCascadeDirect(benchmark::State& state, bool cold) {
    Cylinder* c = SharedCylinder(AngleDeg(state));
    if (!c) {
        state.SkipWithError("faceting failed or meshed another shape");
        return;
    }
    const TopoDS_Face face = c->Shape();
    std::vector<float> xyz;
    std::vector<int> tri;
    int triangles = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            BRepTools::Clean(face);
            state.ResumeTiming();
        }
        triangles = MeshDirect(face, AngleDeg(state), xyz, tri);
        benchmark::DoNotOptimize(tri.data());
    }
    state.counters["triangles"] = triangles;
    state.counters["nodes"] = static_cast<double>(xyz.size() / 3);
}

void BM_FaceFacetsDisplayMesh_Cold(benchmark::State& state) { FaceFacetsDisplayMesh(state, true); }
void BM_FaceFacetsOpenCascadeDirect_Cold(benchmark::State& state) { FaceFacetsOpenCascadeDirect(state, true); }
void BM_FaceFacetsDisplayMesh_Warm(benchmark::State& state) { FaceFacetsDisplayMesh(state, false); }
void BM_FaceFacetsOpenCascadeDirect_Warm(benchmark::State& state) { FaceFacetsOpenCascadeDirect(state, false); }

// Angles in 1e-4 degrees.
BENCHMARK(BM_FaceFacetsDisplayMesh_Cold)->Arg(2304)->Arg(1152)->Arg(576)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FaceFacetsOpenCascadeDirect_Cold)->Arg(2304)->Arg(1152)->Arg(576)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FaceFacetsDisplayMesh_Warm)->Arg(1152)->Arg(576)->Arg(288)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FaceFacetsOpenCascadeDirect_Warm)->Arg(1152)->Arg(576)->Arg(288)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
