// Regenerating a geometry set through its descriptors (not the components it was built from):
// a set over every face of a plate imprinted with an n x n grid, n = 100 (10 000 faces) and
// n = 141 (19 881 faces). Each member is found again by its persistent id and the set's marks
// are installed on every face; the time may grow at most linearly with the faces (ratio at most
// 2.2 between the two sizes). The marks of one run are removed outside the timing, so every run
// installs on clean faces.
//
// Beside it, the open engine doing the same kind of work on the same plate (the shell the kernel
// body is made from): the faces of the shape mapped by identity and every face of an earlier map
// found again in it.
#include <benchmark/benchmark.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pln.hxx>

#include <map>
#include <memory>
#include <vector>

#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SetMarks.h"
#include "kernel/host/host_body.h"
#include "rgn_grid_plate.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"

namespace {

using rgn_bench::GridShell;
using rgn_bench::Part;
using rgn_bench::Plate;

void BM_RegenerateThroughDescriptors(benchmark::State& state) {
    Part* part = Plate(static_cast<int>(state.range(0)));
    if (!part) return state.SkipWithError("the grid plate could not be built");
    cow_List<gml_InstanceGC> faces;
    for (int i = 1; gml_FaceGI* f = part->model->GetFace(i); ++i) faces.Append(gml_InstanceGC(f, 1000));
    auto* set = static_cast<rgnF_GeomSet*>(part->list.Insert(
        new rgnF_GeomSet(&part->list, faces, SPLIT_VOLATILE, MERGE_VOLATILE, false, 0, rgnF_NameMap(), false)));
    set->SetState(1);   // as after the first regeneration: the descriptors find the members
    bool all = true;
    for (auto _ : state) {
        set->Regenerate(&part->list, false);
        state.PauseTiming();
        all = all && set->GetRegenerationMessage().empty();
        part->geom->DeleteSetAttributes(static_cast<int>(set->GetID()), true);
        state.ResumeTiming();
    }
    state.counters["faces"] = set->NumFaces();
    state.counters["all_found"] = all ? 1 : 0;
    part->list.Delete(set->GetID());
}
BENCHMARK(BM_RegenerateThroughDescriptors)->Arg(100)->Arg(141)->Unit(benchmark::kMillisecond);

// The two halves of a regeneration apart: finding the members through their descriptors, and
// installing the marks on the faces found.
void BM_RecoverThroughDescriptors(benchmark::State& state) {
    Part* part = Plate(static_cast<int>(state.range(0)));
    if (!part) return state.SkipWithError("the grid plate could not be built");
    cow_List<gml_InstanceGC> faces;
    for (int i = 1; gml_FaceGI* f = part->model->GetFace(i); ++i) faces.Append(gml_InstanceGC(f, 1000));
    auto* set = static_cast<rgnF_GeomSet*>(part->list.Insert(
        new rgnF_GeomSet(&part->list, faces, SPLIT_VOLATILE, MERGE_VOLATILE, false, 0, rgnF_NameMap(), false)));
    set->SetState(1);
    int found = 0;
    for (auto _ : state) {
        rgnF_Recovered out;
        set->RecoverInput(out, false, -1);
        found = out.components.length();
    }
    state.counters["found"] = found;
    part->list.Delete(set->GetID());
}
BENCHMARK(BM_RecoverThroughDescriptors)->Arg(100)->Arg(141)->Unit(benchmark::kMillisecond);

void BM_InstallMarks(benchmark::State& state) {
    Part* part = Plate(static_cast<int>(state.range(0)));
    if (!part) return state.SkipWithError("the grid plate could not be built");
    omu_ObjVarray<gml_GeometricComponent> faces;
    omu_Varray<int> codes;
    for (int i = 1; gml_FaceGI* f = part->model->GetFace(i); ++i) {
        faces.append(f);
        codes.append(0);
    }
    for (auto _ : state) {
        gml_InstallSidedSet(faces, 77, codes, SPLIT_VOLATILE, MERGE_VOLATILE, gml_ReinfNames());
        state.PauseTiming();
        part->geom->DeleteSetAttributes(77, true);
        state.ResumeTiming();
    }
    state.counters["faces"] = faces.length();
}
BENCHMARK(BM_InstallMarks)->Arg(100)->Arg(141)->Unit(benchmark::kMillisecond);

void BM_OpenCascadeFindFaces(benchmark::State& state) {
    const TopoDS_Shell shape = GridShell(static_cast<int>(state.range(0)));
    TopTools_IndexedMapOfShape before;
    TopExp::MapShapes(shape, TopAbs_FACE, before);
    int found = 0;
    for (auto _ : state) {
        TopTools_IndexedMapOfShape now;
        TopExp::MapShapes(shape, TopAbs_FACE, now);
        found = 0;
        for (int i = 1; i <= before.Extent(); ++i) found += now.FindIndex(before(i)) > 0 ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["faces"] = before.Extent();
    state.counters["found"] = found;
}
BENCHMARK(BM_OpenCascadeFindFaces)->Arg(100)->Arg(141)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
