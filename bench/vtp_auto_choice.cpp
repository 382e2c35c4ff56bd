// The automatic choice of entities to soften on a plate carrying k imprinted 0.5 x 0.5 squares
// and k imprinted 10 x 0.4 strips (k = 100 and 400), every pass on (short edges 1, small faces of
// area 1, slivers of aspect ratio 10, corners of 30 degrees, redundant entities, small blends
// protected). The goal: IdentifyEntitiesToSoften grows at most linearly, time(400) / time(100) at
// most 5.
// Open CASCADE's merging of faces on one surface (ShapeUpgrade_UnifySameDomain) runs beside it on
// the same plate split by the same squares and strips, for comparison: it undoes the splits the
// redundant-entity pass looks at.
#include <benchmark/benchmark.h>

#include <BOPAlgo_Builder.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <map>
#include <memory>

#include "fixtures/vtp_auto_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"

namespace {

gml_GeometricModel* PlateOf(int k) {
    static std::map<int, std::unique_ptr<gml_GeometricModel>> made;
    auto it = made.find(k);
    if (it != made.end()) return it->second.get();
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(vtp_auto_bodies::SquaresAndStripsPlate(k), true);
    return (made[k] = std::move(model)).get();
}

void BM_IdentifyEntitiesToSoften(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    gml_GeometricModel* model = PlateOf(k);
    if (!model) {
        state.SkipWithError("the kernel refused the plate");
        return;
    }
    int chosen = 0;
    for (auto _ : state) {
        vtp_AutoVirtualTopoBuilder builder(model, 1, true, true, true, true, true, true, 1.0, 1.0, 10.0, 30.0, 30.0,
                                           30.0, 1.0);
        builder.IdentifyEntitiesToSoften();
        omu_ObjVarray<gml_GeometricComponent> soft;
        builder.GetSoftGCs(soft);
        chosen = soft.length();
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["faces"] = model->NumberOfFaces();
    state.counters["chosen"] = chosen;
}
BENCHMARK(BM_IdentifyEntitiesToSoften)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

TopoDS_Shape Rectangle(double x0, double y0, double x1, double y1) {
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0),
                                       true);
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
}

// The same plate split by the squares and strips, in Open CASCADE (built once per k).
const TopoDS_Shape& OccPlateOf(int k) {
    static std::map<int, TopoDS_Shape> made;
    auto it = made.find(k);
    if (it != made.end()) return it->second;
    BOPAlgo_Builder fuse;
    fuse.AddArgument(Rectangle(0, 0, 20.0 * k + 10.0, 12));
    for (int i = 0; i < k; ++i) {
        const double x = 5.0 + 20.0 * i;
        fuse.AddArgument(Rectangle(x, 2, x + 0.5, 2.5));
        fuse.AddArgument(Rectangle(x, 6, x + 10, 6.4));
    }
    fuse.Perform();
    return made[k] = fuse.Shape();
}

void BM_OccUnifySameDomain(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const TopoDS_Shape& plate = OccPlateOf(k);
    for (auto _ : state) {
        ShapeUpgrade_UnifySameDomain unify(plate, true, true, false);
        unify.Build();
        benchmark::DoNotOptimize(unify.Shape());
    }
}
BENCHMARK(BM_OccUnifySameDomain)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
