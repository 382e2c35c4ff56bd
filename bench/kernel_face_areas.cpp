// Every face's area of a body, as the job's model and controls stages take them: the kernel
// layer face after face (api_ent_area), the layer's faces together on 1, 4 and 8 threads
// (api_ent_areas: converted on the calling thread, integrated on the others), against Open
// CASCADE's own integration of the same faces of the body's shape one after another
// (BRepGProp::SurfaceProperties at the same accuracy). The body is n x n pins (cylinders united
// into one body): n = 4, 8, 12 give 3 n^2 faces (48, 192, 432). The goal: on 8 threads, the
// faces together cost at most half of face after face at n = 12, and face after face at most
// 1.2 times the engine's integrations.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"

namespace {

// The accuracy the model stage asks of a part 100 long.
constexpr double kAccuracy = 0.01;

// One body of n x n pins a size, made before its first measurement; null when the kernel refused.
BODY* Pins(int n) {
    static std::map<int, BODY*> made;
    if (const auto it = made.find(n); it != made.end()) return it->second;
    kernel_fixtures::start_modeller();
    BODY* body = nullptr;
    for (int i = 0; i < n && (i == 0 || body); ++i)
        for (int j = 0; j < n; ++j) {
            BODY* pin = kernel_fixtures::make_cylinder(2.0, 20.0);
            const SPAvector at(10.0 * i, 10.0 * j, 0.0);
            if (!pin || !api_apply_transf(pin, translate_transf(at)).ok()) {
                body = nullptr;
                break;
            }
            if (!body) body = pin;
            else if (!api_unite(pin, body).ok()) {
                body = nullptr;
                break;
            }
        }
    return made[n] = body;
}

std::vector<ENTITY*> Faces(BODY* body) {
    ENTITY_LIST list;
    api_get_faces(body, list);
    std::vector<ENTITY*> faces;
    for (ENTITY* f : list) faces.push_back(f);
    return faces;
}

void BM_LayerFaceAfterFace(benchmark::State& state) {
    BODY* body = Pins(static_cast<int>(state.range(0)));
    if (!body) return state.SkipWithError("the pins could not be united");
    const std::vector<ENTITY*> faces = Faces(body);
    double total = 0.0;
    for (auto _ : state) {
        total = 0.0;
        for (ENTITY* f : faces) {
            double area = 0.0, achieved = 0.0;
            api_ent_area(f, kAccuracy, area, achieved);
            total += area;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
    state.counters["area"] = total;
}
BENCHMARK(BM_LayerFaceAfterFace)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_LayerTogether(benchmark::State& state) {
    BODY* body = Pins(static_cast<int>(state.range(0)));
    if (!body) return state.SkipWithError("the pins could not be united");
    const std::vector<ENTITY*> faces = Faces(body);
    double total = 0.0;
    for (auto _ : state) {
        std::vector<double> areas, achieved;
        std::vector<char> failed;
        api_ent_areas(faces, kAccuracy, static_cast<int>(state.range(1)), areas, achieved, failed);
        total = 0.0;
        for (double a : areas) total += a;
        benchmark::DoNotOptimize(total);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
    state.counters["area"] = total;
}
BENCHMARK(BM_LayerTogether)
    ->ArgsProduct({{4, 8, 12}, {1, 4, 8}})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond);

void BM_EngineFaceAfterFace(benchmark::State& state) {
    BODY* body = Pins(static_cast<int>(state.range(0)));
    if (!body) return state.SkipWithError("the pins could not be united");
    occ_body_converter conv;
    const TopoDS_Shape shape = conv.to_shape(body, true);
    double total = 0.0;
    int faces = 0;
    for (auto _ : state) {
        total = 0.0;
        faces = 0;
        for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next(), ++faces) {
            GProp_GProps g;
            BRepGProp::SurfaceProperties(ex.Current(), g, kAccuracy, Standard_True);
            total += g.Mass();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["faces"] = faces;
    state.counters["area"] = total;
}
BENCHMARK(BM_EngineFaceAfterFace)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
