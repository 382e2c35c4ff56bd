// A shape of several solids read as one body of cells, as the number of solids grows (2, 8, 32):
// our read (api_body_from_host_shape: bodies of the solids, their non-regularised union and the
// cells attached) and, side by side, Open CASCADE's general fuse of the same solids, the work
// the read is built on. Our read should stay within a small factor of the fuse and grow as it
// does, not with the square of the solids.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>

#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

// n unit cubes in rows of eight, each overlapping the next in its row by a quarter and the one
// in the row before by a quarter too: every solid meets its neighbours, as the parts of an
// assembly that touch or overlap do.
std::vector<TopoDS_Shape> OverlappingCubes(int n) {
    std::vector<TopoDS_Shape> out;
    for (int i = 0; i < n; ++i) {
        const double x = 0.75 * (i % 8), y = 0.75 * (i / 8);
        out.push_back(BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0.1 * (i % 3)), 1.0, 1.0, 1.0).Shape());
    }
    return out;
}

void BM_ReadSolidsAsCellsOurLayer(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    const std::vector<TopoDS_Shape> solids = OverlappingCubes(static_cast<int>(st.range(0)));
    BRep_Builder bb;
    TopoDS_Compound shape;
    bb.MakeCompound(shape);
    for (const TopoDS_Shape& s : solids) bb.Add(shape, s);
    double cells = 0;
    for (auto _ : st) {
        BODY* body = nullptr;
        if (!api_body_from_host_shape(shape, body).ok()) return st.SkipWithError("the read failed");
        st.PauseTiming();
        ENTITY_LIST of, all;
        of.add(body);
        api_ct_get_all_cells(of, all);
        cells = all.iteration_count();
        api_del_entity(body);
        st.ResumeTiming();
    }
    st.counters["cells"] = cells;
}
BENCHMARK(BM_ReadSolidsAsCellsOurLayer)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The same cells by a non-regularised union of each solid in turn into the others, the cells
// attached after: the read as it was, for the growth the one fuse saves.
void BM_ReadSolidsAsCellsOneUnionAfterAnother(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    const std::vector<TopoDS_Shape> solids = OverlappingCubes(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        BODY* body = occ_body_from_shape(solids.front());
        for (std::size_t i = 1; i < solids.size(); ++i)
            if (!api_boolean(occ_body_from_shape(solids[i]), body, NONREG_UNION).ok())
                return st.SkipWithError("a union failed");
        if (!api_ct_attach(body).ok()) return st.SkipWithError("the attachment failed");
        st.PauseTiming();
        api_del_entity(body);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ReadSolidsAsCellsOneUnionAfterAnother)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_ReadSolidsAsCellsGeneralFuse(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    const std::vector<TopoDS_Shape> solids = OverlappingCubes(static_cast<int>(st.range(0)));
    TopTools_ListOfShape args;
    for (const TopoDS_Shape& s : solids) args.Append(s);
    for (auto _ : st) {
        BRepAlgoAPI_BuilderAlgo gf;
        gf.SetArguments(args);
        gf.SetNonDestructive(Standard_True);
        gf.SetRunParallel(Standard_False);
        gf.Build();
        if (gf.HasErrors()) return st.SkipWithError("the general fuse failed");
        benchmark::DoNotOptimize(gf.Shape());
    }
}
BENCHMARK(BM_ReadSolidsAsCellsGeneralFuse)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
