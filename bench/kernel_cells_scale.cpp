// The cells of a solid as the size of its lump grows: a plate with n x n holes through it (1 to 64
// holes), its cell attached by our layer (a closed shell: no volume maker) and,
// side by side, the regions Open CASCADE's volume maker finds in the same faces, the work the
// attachment did for every lump before. Our layer should grow linearly with the faces.
#include <benchmark/benchmark.h>

#include <BOPAlgo_MakerVolume.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <map>

#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

double Faces(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    return faces.iteration_count();
}

// The 100 x 100 x 5 plate with n x n holes of radius 2 on a grid, made once per n.
BODY* HoledPlate(int n) {
    static std::map<int, BODY*> made;
    if (BODY* b = made[n]) return b;
    BODY* plate = kernel_fixtures::make_cuboid(100, 100, 5);
    const double step = 100.0 / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            BODY* pin = kernel_fixtures::make_cylinder(2.0, 20.0);
            api_apply_transf(pin, translate_transf(SPAvector(-50 + (i + 0.5) * step, -50 + (j + 0.5) * step, -10)));
            if (!api_subtract(pin, plate).ok()) return nullptr;
        }
    return made[n] = plate;
}

void BM_AttachCellsOurLayer(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* plate = HoledPlate(static_cast<int>(st.range(0)));
    if (!plate) return st.SkipWithError("the plate could not be made");
    for (auto _ : st) {
        if (!api_ct_attach(plate).ok()) st.SkipWithError("attachment failed");
        st.PauseTiming();
        api_ct_lose_cells(plate);
        st.ResumeTiming();
    }
    st.counters["faces"] = Faces(plate);
}
BENCHMARK(BM_AttachCellsOurLayer)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The volume maker on the faces our layer converts the plate's to (the conversion outside the
// timing), as the attachment ran it.
void BM_AttachCellsVolumeMaker(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* plate = HoledPlate(static_cast<int>(st.range(0)));
    if (!plate) return st.SkipWithError("the plate could not be made");
    occ_body_converter conv;
    TopTools_ListOfShape faces;
    for (TopExp_Explorer x(conv.to_shape(plate), TopAbs_FACE); x.More(); x.Next()) faces.Append(x.Current());
    for (auto _ : st) {
        BOPAlgo_MakerVolume mv;
        mv.SetArguments(faces);
        mv.SetIntersect(Standard_True);
        mv.SetRunParallel(Standard_False);
        mv.Perform();
        if (mv.HasErrors()) st.SkipWithError("volume maker failed");
        benchmark::DoNotOptimize(mv.Shape());
    }
    st.counters["faces"] = Faces(plate);
}
BENCHMARK(BM_AttachCellsVolumeMaker)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
