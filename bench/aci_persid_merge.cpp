// The merge of the instance Booleans: 27 overlapping unit cubes (a 3 x 3 x 3 grid, spacing 0.8),
// each marked with its tag and stripped first, united one by one through the merge with
// persistent-id marks, beside Open CASCADE fusing the same 27 solids one at a time. Goal: the
// merge at most 2 times the direct fuse.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>

#include "aci/impl/aci_BooleanMarks.h"
#include "cax/impl/cax_Transform.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"

namespace {

std::vector<BODY*> Cubes() {
    std::vector<BODY*> cubes;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
                api_apply_transf(b, translate_transf(SPAvector(0.8 * i, 0.8 * j, 0.8 * k)));
                api_change_body_trans(b, nullptr);
                cubes.push_back(b);
            }
    return cubes;
}

void Prune() {
    DELTA_STATE* noted = nullptr;
    api_note_state(noted, nullptr, FALSE);
    if (noted) api_delete_ds(noted);
}

void BM_MergeWithPersIdMarks(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    for (auto _ : st) {
        st.PauseTiming();
        std::vector<BODY*> cubes = Cubes();
        st.ResumeTiming();
        aci_DynArray<BODY*> bodies;
        aci_DynArray<cax_Transform*> transforms;
        int tag = 1001;
        for (BODY* b : cubes) {
            aci_CreateBoolMarksWithPersId(b, tag);
            aci_DeleteWPJAttribsExceptBoolMarkType(b, tag++);
            bodies.Append(b);
            transforms.Append(nullptr);
        }
        aci_DynArray<int> failures;
        BODY* result = nullptr;
        const bool ok = aci_NewMergeBodies(bodies, transforms, true, result, failures);
        st.PauseTiming();
        if (!ok || failures.Count() > 0 || !result) st.SkipWithError("merge failed");
        if (result) api_del_entity(result);
        Prune();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_MergeWithPersIdMarks)->Unit(benchmark::kMillisecond);

void BM_OpenCascadeFuseOneByOne(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    std::vector<BODY*> cubes = Cubes();
    occ_body_converter conv;
    std::vector<TopoDS_Shape> shapes;
    for (BODY* b : cubes) shapes.push_back(conv.to_shape(b));
    for (auto _ : st) {
        TopoDS_Shape acc = shapes[0];
        for (std::size_t i = 1; i < shapes.size(); ++i) {
            BRepAlgoAPI_Fuse fuse(acc, shapes[i]);
            if (!fuse.IsDone() || fuse.HasErrors()) {
                st.SkipWithError("fuse failed");
                break;
            }
            acc = fuse.Shape();
        }
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_OpenCascadeFuseOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
