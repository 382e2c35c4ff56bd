// The seam splits before the Delaunay road on a part with many holes: SplitFacesForDelaunay on a
// plate with an n x n grid of through holes (every hole's wall closed round its cylinder, found
// by the road's check and split together, the model regenerated once) against the engine dividing
// the same plate's closed faces in one run (ShapeUpgrade_ShapeDivideClosed over the whole shape,
// built in the engine alone). The ratio and its growth with n show what the checks, the face-by-
// face divides and the model's regeneration cost over the divide itself.
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <memory>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>

#include "aci/impl/aci_Handles.h"
#include "fixtures/holed_plate.h"
#include "fixtures/model_start.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_DelaunayPrep.h"

namespace {

void BM_DelaunaySeamSplits(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    kernel_fixtures::start_modeller_with_attributes(true);
    int split = 0, faces = 0;
    for (auto _ : st) {
        st.PauseTiming();
        cax_BODY body = CaxBody(kernel_fixtures::make_plate_with_holes(n));
        if (!body.body) return st.SkipWithError("the plate could not be built");
        auto model = std::make_unique<gml_GeometricModel>(&body);
        st.ResumeTiming();
        const DelaunaySplitFacts facts = SplitFacesForDelaunay(*model, 0.0);
        split = facts.periodic;
        faces = facts.facesAfter;
        st.PauseTiming();
        model.reset();
        st.ResumeTiming();
    }
    st.counters["splits"] = split;
    st.counters["faces"] = faces;
}
BENCHMARK(BM_DelaunaySeamSplits)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The same plate as make_plate_with_holes, in the engine alone.
TopoDS_Shape EnginePlate(int n) {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, -2.5), 100, 100, 5).Shape();
    TopTools_ListOfShape tools, args;
    const double pitch = 100.0 / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const gp_Pnt base(-50 + pitch * (i + 0.5), -50 + pitch * (j + 0.5), -5);
            tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp::DZ()), 1.5, 10).Shape());
        }
    args.Append(plate);
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(args);
    cut.SetTools(tools);
    cut.Build();
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

void BM_EngineDivideClosed(benchmark::State& st) {
    const TopoDS_Shape plate = EnginePlate(static_cast<int>(st.range(0)));
    if (plate.IsNull()) return st.SkipWithError("the plate could not be built");
    int faces = 0;
    for (auto _ : st) {
        ShapeUpgrade_ShapeDivideClosed div(plate);
        div.SetNbSplitPoints(1);
        div.Perform();
        faces = 0;
        for (TopExp_Explorer ex(div.Result(), TopAbs_FACE); ex.More(); ex.Next()) ++faces;
    }
    st.counters["faces"] = faces;
}
BENCHMARK(BM_EngineDivideClosed)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
