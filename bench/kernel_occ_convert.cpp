// Conversion module and queries: a body to Open CASCADE and back (round trip that keeps every
// entity), and mass properties and point distance through the conversion.
#include <benchmark/benchmark.h>

#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"

namespace {

void BM_ToShapeCylinder(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* b = kernel_fixtures::make_cylinder(1.0, 2.0);
    for (auto _ : st) {
        // Made anew in each pass, so nothing the converter holds carries over from the pass
        // before.
        occ_body_converter conv;
        benchmark::DoNotOptimize(conv.to_shape(b));
    }
}
BENCHMARK(BM_ToShapeCylinder);

void BM_RoundTripCuboid(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
    for (auto _ : st) {
        // Every pass reuses b, so the write-back runs in a bracket that rolls the model back at
        // its end, and the next pass starts from the same cuboid.
        API_NOP_BEGIN
            occ_body_converter conv;
            TopoDS_Shape s = conv.to_shape(b);
            // Takes the converter that made s, so conv must come first and outlive the builder.
            occ_result_builder rb(conv);
            // The history handle is null: s is the converted shape itself, with no operation in
            // between to record.
            rb.apply(b, s, Handle(BRepTools_History)());
        API_NOP_END
        benchmark::DoNotOptimize(result.ok());
    }
}
BENCHMARK(BM_RoundTripCuboid);

void BM_MassPropsCylinder(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* b = kernel_fixtures::make_cylinder(1.0, 2.0);
    mass_props mp;
    for (auto _ : st) benchmark::DoNotOptimize(api_body_mass_props(b, mp).ok());
}
BENCHMARK(BM_MassPropsCylinder);

void BM_PointDistanceSphere(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* b = nullptr;
    api_make_sphere(1.0, b);
    SPAposition c;
    double d = 0;
    // For a unit sphere about the origin, d is 5 - 1 = 4 and c is (0, 0, 1).
    for (auto _ : st) benchmark::DoNotOptimize(api_entity_point_distance(b, SPAposition(0, 0, 5), c, d).ok());
}
BENCHMARK(BM_PointDistanceSphere);

}  // namespace

BENCHMARK_MAIN();
