// Faceting every face of a body alone, as the job's model faceting does: face after face on one
// thread, and with the engine's meshes of all faces made ahead on 2, 4 and 8 threads
// (api_facet_premesh; faces that share an edge meshed in their order), against Open CASCADE's
// incremental mesher on the same body's shape in its own parallel mode, with the deflection and
// angle the layer gives it. Two bodies of n = 2, 4, 8: n x n pins (cylinders in one body, 3 n^2
// faces alike), and a plate drilled with n x n holes (6 + n^2 faces, whose two plane faces of
// n^2 holes each are most of the work: the bound of what meshing ahead gains). Each run starts
// from a new body (made untimed), so that nothing of an earlier run's meshes is kept. The goal:
// on 8 threads, the pins' faceting ahead costs at most half of face after face at n = 8.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/refinement.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel_facet_store.h"

namespace {

constexpr double kTol = 0.002;
constexpr double kAngleDeg = 15.0;

// The body of n x n pins (`plate` false) or the plate drilled with n x n holes, with the
// refinement on it; null when the kernel refused.
BODY* Body(int n, bool plate) {
    BODY* body = plate ? kernel_fixtures::make_cuboid(10.0 * n, 10.0 * n, 5.0) : nullptr;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            BODY* pin = kernel_fixtures::make_cylinder(2.0, 20.0);
            const SPAvector at(-5.0 * n + 5.0 + 10.0 * i, -5.0 * n + 5.0 + 10.0 * j, -10.0);
            if (!pin || !api_apply_transf(pin, translate_transf(at)).ok()) return nullptr;
            if (!body) body = pin;
            else if (!(plate ? api_subtract(pin, body) : api_unite(pin, body)).ok()) return nullptr;
        }
    if (!body) return nullptr;
    REFINEMENT* ref = nullptr;
    api_create_refinement(ref);
    ref->set_surface_tol(kTol);
    ref->set_normal_tol(kAngleDeg);
    api_set_entity_refinement(body, ref);
    return body;
}

void FaceAfterFace(benchmark::State& state, int threads) {
    const int n = static_cast<int>(state.range(0));
    const bool plate = state.range(1) != 0;
    bench_facet::store s;
    std::size_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BODY* body = Body(n, plate);
        ENTITY_LIST list;
        if (body) api_get_faces(body, list);
        faces = static_cast<std::size_t>(list.iteration_count());
        s.clear();
        state.ResumeTiming();
        if (!body) {
            state.SkipWithError("the body could not be made");
            break;
        }
        api_set_facet_threads(threads);
        bench_facet::store_manager mm(s);
        MESH_MANAGER* before = nullptr;
        api_get_mesh_manager(before);
        api_set_mesh_manager(&mm);
        api_facet_premesh(list);
        for (ENTITY* face : list) api_facet_entity(face);
        api_set_mesh_manager(before);
        api_set_facet_threads(1);
        state.PauseTiming();
        api_del_entity(body);
        state.ResumeTiming();
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
}

void OpenCascadeParallel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool plate = state.range(1) != 0;
    int triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BODY* body = Body(n, plate);
        TopoDS_Shape shape;
        if (body) {
            occ_body_converter conv;
            shape = conv.to_shape(body, false);
        }
        state.ResumeTiming();
        if (shape.IsNull()) {
            state.SkipWithError("the body could not be made");
            break;
        }
        IMeshTools_Parameters p;
        p.Deflection = kTol;
        p.Angle = kAngleDeg * 3.141592653589793 / 180.0;
        p.InParallel = Standard_True;
        BRepMesh_IncrementalMesh mesh(shape, p);
        triangles = 0;
        for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
            TopLoc_Location loc;
            const Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
            if (!T.IsNull()) triangles += T->NbTriangles();
        }
        state.PauseTiming();
        shape.Nullify();
        api_del_entity(body);
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
}

// Arguments: n, and 1 for the drilled plate (0: the pins). Wall time is the measure: the threads
// meshing ahead do not count in the CPU column, which is the main thread's.
void Bodies(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{2, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_FacetsFaceAfterFace(benchmark::State& state) { FaceAfterFace(state, 1); }
void BM_FacetsAheadOn2(benchmark::State& state) { FaceAfterFace(state, 2); }
void BM_FacetsAheadOn4(benchmark::State& state) { FaceAfterFace(state, 4); }
void BM_FacetsAheadOn8(benchmark::State& state) { FaceAfterFace(state, 8); }
void BM_FacetsOpenCascadeParallel(benchmark::State& state) { OpenCascadeParallel(state); }

}  // namespace

BENCHMARK(BM_FacetsFaceAfterFace)->Apply(Bodies);
BENCHMARK(BM_FacetsAheadOn2)->Apply(Bodies);
BENCHMARK(BM_FacetsAheadOn4)->Apply(Bodies);
BENCHMARK(BM_FacetsAheadOn8)->Apply(Bodies);
BENCHMARK(BM_FacetsOpenCascadeParallel)->Apply(Bodies);

BENCHMARK_MAIN();
