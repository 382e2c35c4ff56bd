// What the check of a regular Boolean's result costs on real parts: on each part of the parts
// folder and its folders (CAE_PARTS_DIR, else examples/parts of the source tree) a box a tenth of the part's
// size cut at a corner of the part (the vertex farthest along -(1, 1, 1)), with the result check on (the default) and off
// ("bool_check_result" 0), and the body check of the part alone; Open CASCADE's own cut of the
// same shapes beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>

#include "bench_parts.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"

namespace fs = std::filesystem;

namespace {

struct Part : bench_parts::part {
    double x0 = 0, y0 = 0, z0 = 0, side = 0;   // the low corner of the cut's box and its side
};

// The engine's box of the cut: the cuboid is made centred at the origin.
BODY* CornerTool(const Part& p) {
    BODY* tool = nullptr;
    api_make_cuboid(p.side, p.side, p.side, tool);
    const double h = p.side / 2;
    api_apply_transf(tool, translate_transf(SPAvector(p.x0 + h, p.y0 + h, p.z0 + h)));
    return tool;
}

void CornerCut(benchmark::State& st, const Part* p, bool checked) {
    api_set_int_option("bool_check_result", checked ? 1 : 0);
    for (auto _ : st) {
        st.PauseTiming();
        ENTITY* copy = nullptr;
        api_copy_entity(p->body, copy);
        BODY* tool = CornerTool(*p);
        st.ResumeTiming();
        const outcome o = api_boolean(tool, static_cast<BODY*>(copy), SUBTRACTION);
        st.PauseTiming();
        api_del_entity(copy);
        if (!o.ok()) {
            st.SkipWithError(("the cut failed: error " + std::to_string(o.error_number())).c_str());
            break;
        }
        st.ResumeTiming();
    }
    api_set_int_option("bool_check_result", 1);
}

void CheckOnly(benchmark::State& st, const Part* p) {
    for (auto _ : st) {
        ENTITY_LIST bad;
        benchmark::DoNotOptimize(api_check_entity(p->body, &bad).ok());
    }
}

void OpenCascadeCut(benchmark::State& st, const Part* p) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(p->x0, p->y0, p->z0), p->side, p->side, p->side).Shape();
    for (auto _ : st) {
        BRepAlgoAPI_Cut cut(p->shape, box);
        if (!cut.IsDone()) st.SkipWithError("the cut failed");
        benchmark::DoNotOptimize(cut.Shape());
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench_parts::RunOnParts<Part>(argc, argv, true, [](Part& part) {
        Part* const p = &part;
        Bnd_Box bb;
        BRepBndLib::Add(p->shape, bb);
        double x1, y1, z1;
        bb.Get(p->x0, p->y0, p->z0, x1, y1, z1);
        p->side = 0.1 * std::sqrt((x1 - p->x0) * (x1 - p->x0) + (y1 - p->y0) * (y1 - p->y0) + (z1 - p->z0) * (z1 - p->z0));
        // The box is centred on the part's vertex farthest along -(1, 1, 1).
        ENTITY_LIST vs;
        api_get_vertices(p->body, vs);
        SPAposition low(0, 0, 0);
        double key = 1e300;
        for (ENTITY* v : vs) {
            const SPAposition q = static_cast<VERTEX*>(v)->position();
            if (q.x() + q.y() + q.z() < key) {
                key = q.x() + q.y() + q.z();
                low = q;
            }
        }
        p->x0 = low.x() - p->side / 2;
        p->y0 = low.y() - p->side / 2;
        p->z0 = low.z() - p->side / 2;
        benchmark::RegisterBenchmark(("CornerCut/" + p->name + "/checked").c_str(), CornerCut, p, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CornerCut/" + p->name + "/unchecked").c_str(), CornerCut, p, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BodyCheck/" + p->name).c_str(), CheckOnly, p)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OpenCascadeCut/" + p->name).c_str(), OpenCascadeCut, p)
            ->Unit(benchmark::kMillisecond);
        bench_parts::Compare("cut-checked", "CornerCut/" + p->name + "/checked", "OpenCascadeCut/" + p->name);
        bench_parts::Compare("cut-unchecked", "CornerCut/" + p->name + "/unchecked", "OpenCascadeCut/" + p->name);
        return true;
    });
}
