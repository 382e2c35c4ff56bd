// Faceting a sphere to about 100 000 triangles: through the kernel layer (conversion, BRepMesh,
// our refinement checks and the global mesh-manager protocol into a plain node and triangle
// store) against Open CASCADE directly (BRepMesh on a sphere shape and reading its triangulation
// out into the same store, on the very shape the layer's conversion makes, and on Open CASCADE's
// own sphere for reference). The goal: the kernel layer costs at most 1.2 times the direct call.
// BRepMesh dominates and the machine's load moves it by seconds: compare with
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"

namespace {

constexpr double kRadius = 10.0;
constexpr double kTol = 0.001;       // surface tolerance giving about 100 000 triangles
constexpr double kAngleDeg = 90.0;   // the tolerance decides

// What a display consumer keeps: positions and triangles.
struct store {
    std::vector<float> xyz;
    std::vector<int> tri;
    void clear() {
        xyz.clear();
        tri.clear();
    }
};

class store_manager : public GLOBAL_MESH_MANAGER {
public:
    explicit store_manager(store& s) : s_(s) {}
    logical need_precount_of_global_indexed_polygons() override { return TRUE; }
    void announce_counts(int npoly, int nnode, int) override {
        s_.xyz.reserve(3 * nnode);
        s_.tri.reserve(3 * npoly);
    }
    void* announce_global_node(int inode, VERTEX*, const SPAposition& X) override { return add(X); }
    void* announce_global_node(int inode, EDGE*, const SPAposition& X, double) override { return add(X); }
    void* announce_global_node(int inode, FACE*, const SPAposition& X, const SPApar_pos&) override { return add(X); }
    void announce_indexed_polynode(int, int, void* pnode) override {
        s_.tri.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(pnode)));
    }

private:
    void* add(const SPAposition& X) {
        const auto id = static_cast<std::intptr_t>(s_.xyz.size() / 3);
        s_.xyz.push_back(static_cast<float>(X.x()));
        s_.xyz.push_back(static_cast<float>(X.y()));
        s_.xyz.push_back(static_cast<float>(X.z()));
        return reinterpret_cast<void*>(id);
    }
    store& s_;
};

void BM_FacetSphereKernelLayer(benchmark::State& state) {
    kernel_fixtures::start_modeller();
    BODY* sphere = nullptr;
    api_make_sphere(kRadius, sphere);
    REFINEMENT* ref = nullptr;
    api_create_refinement(ref);
    ref->set_surface_tol(kTol);
    ref->set_normal_tol(kAngleDeg);
    api_set_entity_refinement(sphere, ref);
    store s;
    store_manager mm(s);
    MESH_MANAGER* prev = nullptr;
    api_get_mesh_manager(prev);
    api_set_mesh_manager(&mm);
    api_facet_entity(sphere);   // the first faceting of a process pays Open CASCADE's start-up: untimed
    for (auto _ : state) {
        s.clear();
        if (!api_facet_entity(sphere).ok()) state.SkipWithError("faceting failed");
        benchmark::DoNotOptimize(s.tri.data());
    }
    state.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
    state.counters["nodes"] = static_cast<double>(s.xyz.size() / 3);
    api_set_mesh_manager(prev);
    api_del_entity(sphere);
}
BENCHMARK(BM_FacetSphereKernelLayer)->Unit(benchmark::kMillisecond)->Iterations(2);

// BRepMesh with the same parameters on a shape, its triangulation read out into the store.
void mesh_direct(const TopoDS_Shape& shape, store& s) {
    s.clear();
    BRepTools::Clean(shape);
    IMeshTools_Parameters p;
    p.Deflection = kTol;
    p.Angle = kAngleDeg * 3.141592653589793 / 180.0;
    p.InParallel = Standard_False;
    BRepMesh_IncrementalMesh mesh(shape, p);
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location loc;
        Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
        if (T.IsNull()) continue;
        const int base = static_cast<int>(s.xyz.size() / 3);
        s.xyz.reserve(s.xyz.size() + 3 * T->NbNodes());
        for (int i = 1; i <= T->NbNodes(); ++i) {
            const gp_Pnt P = T->Node(i).Transformed(loc.Transformation());
            s.xyz.push_back(static_cast<float>(P.X()));
            s.xyz.push_back(static_cast<float>(P.Y()));
            s.xyz.push_back(static_cast<float>(P.Z()));
        }
        for (int i = 1; i <= T->NbTriangles(); ++i) {
            int a, b, c;
            T->Triangle(i).Get(a, b, c);
            s.tri.push_back(base + a - 1);
            s.tri.push_back(base + b - 1);
            s.tri.push_back(base + c - 1);
        }
    }
}

void facet_direct(benchmark::State& state, const TopoDS_Shape& shape) {
    store s;
    mesh_direct(shape, s);   // the first faceting of a process pays Open CASCADE's start-up: untimed
    for (auto _ : state) {
        mesh_direct(shape, s);
        benchmark::DoNotOptimize(s.tri.data());
    }
    state.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
    state.counters["nodes"] = static_cast<double>(s.xyz.size() / 3);
}

// The same Open CASCADE shape the kernel layer meshes (converted once, outside the timing).
void BM_FacetSphereOpenCascadeDirect(benchmark::State& state) {
    kernel_fixtures::start_modeller();
    BODY* sphere = nullptr;
    api_make_sphere(kRadius, sphere);
    TopoDS_Shape shape;
    {
        occ_body_converter conv;
        shape = conv.to_shape(sphere, true);
    }
    facet_direct(state, shape);
    api_del_entity(sphere);
}
BENCHMARK(BM_FacetSphereOpenCascadeDirect)->Unit(benchmark::kMillisecond)->Iterations(2);

// Open CASCADE's own sphere primitive, for reference.
void BM_FacetSphereOpenCascadePrimitive(benchmark::State& state) {
    facet_direct(state, BRepPrimAPI_MakeSphere(kRadius).Shape());
}
BENCHMARK(BM_FacetSphereOpenCascadePrimitive)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
