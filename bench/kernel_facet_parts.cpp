// Faceting real parts: on each part of the parts folder and of its components folder
// (CAE_PARTS_DIR, else examples/parts of the source tree), the kernel layer's faceting of the
// part's body at the default refinement (conversion, BRepMesh, our refinement checks and the
// global mesh-manager protocol into a plain store) against BRepMesh called directly on the very
// shape the layer's conversion makes, with the parameters the layer gives it (a deflection of a
// hundredth of the largest face's box diagonal, 15 degrees), read out into the same store. The
// goal: the layer costs at most 1.2 times the direct call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include "bench_parts.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel_facet_store.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"

namespace fs = std::filesystem;

namespace {

using bench_facet::mesh_direct;
using bench_facet::store;
using bench_facet::store_manager;

constexpr double kAngleDeg = 15.0;   // the layer's normal tolerance without a refinement


struct Part : bench_parts::part {
    TopoDS_Shape meshed;       // the layer's conversion of the body
    double deflection = 0.0;   // the layer's: a hundredth of the largest face's box diagonal
};

void KernelLayer(benchmark::State& st, const Part* p) {
    store s;
    store_manager mm(s);
    MESH_MANAGER* prev = nullptr;
    api_get_mesh_manager(prev);
    api_set_mesh_manager(&mm);
    for (auto _ : st) {
        // The body's faces keep the engine's triangulation of the last run: dropped, as the
        // direct call drops its own, so that both mesh afresh.
        st.PauseTiming();
        BRepTools::Clean(p->meshed);
        st.ResumeTiming();
        s.clear();
        if (!api_facet_entity(p->body).ok()) st.SkipWithError("faceting failed");
        benchmark::DoNotOptimize(s.tri.data());
    }
    st.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
    api_set_mesh_manager(prev);
}

void OpenCascadeDirect(benchmark::State& st, const Part* p) {
    store s;
    for (auto _ : st) {
        mesh_direct(p->meshed, s, p->deflection, kAngleDeg);
        benchmark::DoNotOptimize(s.tri.data());
    }
    st.counters["triangles"] = static_cast<double>(s.tri.size() / 3);
}

}  // namespace

int main(int argc, char** argv) {
    bool warm = false;
    return bench_parts::RunOnParts<Part>(argc, argv, true, [&warm](Part& p) {
        {
            occ_body_converter conv;
            p.meshed = conv.to_shape(p.body, true);
        }
        double diag = 0.0;
        for (TopExp_Explorer ex(p.meshed, TopAbs_FACE); ex.More(); ex.Next()) {
            Bnd_Box box;
            BRepBndLib::Add(ex.Current(), box);
            if (!box.IsVoid()) diag = std::max(diag, std::sqrt(box.SquareExtent()));
        }
        p.deflection = 0.01 * diag;
        if (!warm) {   // the first faceting of a process pays Open CASCADE's start-up: untimed
            store s;
            mesh_direct(p.meshed, s, p.deflection, kAngleDeg);
            warm = true;
        }
        benchmark::RegisterBenchmark(("FacetKernelLayer/" + p.name).c_str(), KernelLayer, &p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FacetOpenCascadeDirect/" + p.name).c_str(), OpenCascadeDirect, &p)
            ->Unit(benchmark::kMillisecond);
        bench_parts::Compare("facet", "FacetKernelLayer/" + p.name, "FacetOpenCascadeDirect/" + p.name);
        return true;
    });
}
