// Telling a body's bad cells, as the body check does on parts of several cells: the cells' check
// (links, sidedness, and the volume of every valid 3-D cell integrated to 1e-4), then a cell's
// volume only where the check did not measure one (api_check_ct_volumes hands the cells measured
// positive back). Side by side, the same check followed by a second measurement of every cell it
// did not report, to 1e-3, as the search for bad cells ran before; and the engine's integration
// of each cell's solid to 1e-4 alone (the cell copied and converted outside the timing), the
// measuring the check cannot do without. Over the plate with n x n pins (n = 1 to 8: 2 to 65
// cells), CPU time here: ours 1.3 to 59 ms, the way before 2.0 to 118, the engine's integration
// alone 1.3 to 69; all three grow with the cells.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel_holed_plate.h"

namespace {

// The plate's cells, attached once and kept for every case.
std::vector<CELL3D*> Cells(BODY* body) {
    ENTITY_LIST in, all;
    in.add(body);
    api_ct_get_all_cells(in, all);
    if (all.iteration_count() == 0) {
        api_ct_attach(body);
        api_ct_get_all_cells(in, all);
    }
    std::vector<CELL3D*> out;
    for (ENTITY* c : all)
        if (is_CELL3D(c)) out.push_back(static_cast<CELL3D*>(c));
    return out;
}

// The pinned plate of the case's size with its cells, or the case skipped.
BODY* Body(benchmark::State& st, std::vector<CELL3D*>& cells) {
    kernel_fixtures::start_modeller();
    BODY* body = PinnedPlate(static_cast<int>(st.range(0)));
    if (body) cells = Cells(body);
    if (!body || cells.empty()) st.SkipWithError("the pinned plate or its cells could not be made");
    return body;
}

double Measure(CELL3D* cell, double accuracy) {
    double volume = 0.0, achieved = 0.0, moments[3];
    SPAposition centroid;
    SPAmatrix inertia;
    SPAunit_vector axes[3];
    api_ct_cell_mass_pr(cell, SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 0, accuracy, volume, centroid, inertia,
                        moments, axes, achieved);
    return volume;
}

void BM_BadCellsMeasuredOnce(benchmark::State& st) {
    std::vector<CELL3D*> cells;
    BODY* body = Body(st, cells);
    if (!body) return;
    int bad = 0;
    for (auto _ : st) {
        ENTITY_LIST reported, positive;
        api_check_ct_volumes(body, &reported, &positive);
        bad = 0;
        for (CELL3D* c : cells)
            bad += reported.contains(c) || (!positive.contains(c) && Measure(c, 1e-3) < 0.0);
    }
    st.counters["cells"] = static_cast<double>(cells.size());
    st.counters["bad"] = bad;
}

void BM_BadCellsMeasuredTwice(benchmark::State& st) {
    std::vector<CELL3D*> cells;
    BODY* body = Body(st, cells);
    if (!body) return;
    int bad = 0;
    for (auto _ : st) {
        ENTITY_LIST reported;
        api_check_ct(body, &reported);
        bad = 0;
        for (CELL3D* c : cells) bad += reported.contains(c) || Measure(c, 1e-3) < 0.0;
    }
    st.counters["cells"] = static_cast<double>(cells.size());
    st.counters["bad"] = bad;
}

void BM_BadCellsEngineVolumes(benchmark::State& st) {
    std::vector<CELL3D*> cells;
    BODY* body = Body(st, cells);
    if (!body) return;
    // Each cell's solid: a body of copies of its faces, converted.
    occ_body_converter conv;
    std::vector<TopoDS_Shape> solids;
    for (CELL3D* c : cells) {
        BODY* copy = nullptr;
        if (!api_ct_copy_cell(c, copy).ok()) return st.SkipWithError("a cell could not be copied");
        solids.push_back(conv.to_shape(copy));
    }
    for (auto _ : st)
        for (const TopoDS_Shape& s : solids) {
            GProp_GProps g;
            benchmark::DoNotOptimize(BRepGProp::VolumeProperties(s, g, 1e-4));
            benchmark::DoNotOptimize(g.Mass());
        }
    st.counters["cells"] = static_cast<double>(cells.size());
}

}  // namespace

BENCHMARK(BM_BadCellsMeasuredOnce)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BadCellsMeasuredTwice)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BadCellsEngineVolumes)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
