// The split a solid whose own faces cross is rebuilt by, as the solid grows: a plate with n x n
// holes through it (1 to 256 holes), each pair of faces whose boxes meet intersected by the
// engine's volume maker. With every face an argument of its own (the engine asked about every
// pair) the work grows with the faces and all their neighbours; with one face named and the rest
// one argument together (what the rebuild asks once it knows the faces found crossing) only that
// face's pairs are intersected: a hole's face, whose box meets a few faces (the work should stay
// near the cost of sharing the faces out), or the plate's face, whose box meets every other.
#include <benchmark/benchmark.h>

#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include <map>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel_engine_volumes.h"
#include "kernel_holed_plate.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/occ/occ_convert.h"

namespace {

enum Named { kNone, kHoleFace, kPlateFace };

template <Named N>
void BM_SplitFaces(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* plate = HoledPlate(static_cast<int>(st.range(0)), 8.0 / static_cast<double>(st.range(0)));
    if (!plate) return st.SkipWithError("the plate could not be made");
    occ_body_converter conv;
    TopTools_ListOfShape args;
    BRep_Builder bb;
    TopoDS_Compound rest;
    bb.MakeCompound(rest);
    std::vector<TopoDS_Shape> all;
    for (TopExp_Explorer x(conv.to_shape(plate), TopAbs_FACE); x.More(); x.Next()) all.push_back(x.Current());
    // The holes' faces come after the plate's six.
    const std::size_t named = N == kHoleFace ? all.size() - 1 : 0;
    for (std::size_t f = 0; f < all.size(); ++f) {
        if (N == kNone || f == named) args.Append(all[f]);
        else bb.Add(rest, all[f]);
    }
    if (N != kNone) args.Append(rest);
    const double faces = static_cast<double>(all.size());
    RunEngineVolumes(st, args);
    st.counters["faces"] = faces;
}
BENCHMARK_TEMPLATE(BM_SplitFaces, kNone)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SplitFaces, kHoleFace)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SplitFaces, kPlateFace)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
