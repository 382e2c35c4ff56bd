// Mesh controls regenerated in the part's feature list: an edge seed over every edge, an element
// type and a mesh style over every face of a plate imprinted with an n x n grid, n = 50 (2 500
// faces) and n = 100 (10 000 faces). Each regeneration finds the members through their
// descriptors and attaches the kernel attributes under the coexistence rules; every run uses new
// controls (made and removed outside the timing), whose higher feature ids replace the
// attributes of the run before. Time and memory may grow at most linearly (ratio at most 4.4
// between the two sizes). The memory counter is the heap growth of the first run per face.
//
// Beside it, the open engine doing the same kind of work on the same plate: every face and edge
// of the shape mapped and a value bound to each of them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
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
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "kernel/host/host_body.h"
#include "rgn_grid_plate.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"

namespace {

using rgn_bench::GridShell;
using rgn_bench::Part;
using rgn_bench::Plate;

void BM_RegenerateControls(benchmark::State& state) {
    Part* part = Plate(static_cast<int>(state.range(0)));
    if (!part) return state.SkipWithError("the grid plate could not be built");
    ftr_FeatureList* list = &part->list;
    cow_List<gml_InstanceGC> faces, edges;
    for (int i = 1; gml_FaceGI* f = part->model->GetFace(i); ++i) faces.Append(gml_InstanceGC(f, 1000));
    gml_GeometricModel::CompList coedges;
    const int edgeCount = part->model->GetEdgeCoedges(coedges);
    for (int i = 0; i < edgeCount; ++i)
        edges.Append(gml_InstanceGC(static_cast<gml_CoedgeGI*>(coedges[i]), 1000));
    cax_ElemControls elements;
    elements.m_lineQuadHexParams.SetElemType("S4R");
    const cax_MeshControls style(QUAD_TOPO, FREE, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 0.0);
    const cax_SeedControls seed(4, SEED_FREE, USER_CREATOR);
    double bytesPerFace = 0.0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<rgnF_Property*> controls{
            static_cast<rgnF_Property*>(list->Insert(
                new rgnF_EdgeSeedProp(list, edges, seed, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1))),
            static_cast<rgnF_Property*>(list->Insert(new rgnF_ElemTypeProp(list, faces, elements, 0))),
            static_cast<rgnF_Property*>(list->Insert(
                new rgnF_MeshStyleProp(list, faces, style, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, 1)))};
        for (rgnF_Property* c : controls) c->SetState(1);   // found through the descriptors
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (rgnF_Property* c : controls) c->Regenerate(list, false);
        state.PauseTiming();
        if (first) bytesPerFace = static_cast<double>(mallinfo2().uordblks - before) / faces.Length();
        first = false;
        for (rgnF_Property* c : controls) list->Delete(c->GetID());
        state.ResumeTiming();
    }
    state.counters["faces"] = faces.Length();
    state.counters["edges"] = edges.Length();
    state.counters["bytes_per_face"] = bytesPerFace;
}
BENCHMARK(BM_RegenerateControls)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_OpenCascadeBindFacesAndEdges(benchmark::State& state) {
    const TopoDS_Shell shape = GridShell(static_cast<int>(state.range(0)));
    int bound = 0;
    for (auto _ : state) {
        TopTools_IndexedMapOfShape faces, edges;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        TopTools_DataMapOfShapeInteger values;
        for (int i = 1; i <= faces.Extent(); ++i) values.Bind(faces(i), i);
        for (int i = 1; i <= edges.Extent(); ++i) values.Bind(edges(i), -i);
        bound = values.Extent();
        benchmark::DoNotOptimize(bound);
    }
    state.counters["bound"] = bound;
}
BENCHMARK(BM_OpenCascadeBindFacesAndEdges)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
