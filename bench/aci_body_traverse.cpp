// Body traversal, edge list and cell list of a block partitioned into n x n x n cells (n = 5 and
// 10: 125 and 1000 cells, about eight times the faces): the time must grow linearly with the
// body (at most 9.6 times from 125 to 1000 cells). The kernel's own walk of the same body
// (api_get_faces / api_get_coedges / api_get_vertices) and Open CASCADE's walk of the converted
// body run beside it for comparison.
#include <benchmark/benchmark.h>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <malloc.h>

#include <cstdio>
#include <chrono>
#include <vector>
#include <map>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometricModel.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

double Coord(const SPAposition& p, int axis) { return axis == 0 ? p.x() : (axis == 1 ? p.y() : p.z()); }

// A square sheet of side n in the plane axis = at, covering the block [0, n]^3: the face of a
// plate one unit thick along the axis, copied into a body of its own.
BODY* Sheet(int n, int axis, double at) {
    BODY* plate = kernel_fixtures::make_cuboid(axis == 0 ? 1 : n, axis == 1 ? 1 : n, axis == 2 ? 1 : n);
    FACE* side = nullptr;
    for (FACE* f = plate->lump()->shell()->first_face(); f; f = f->next_face()) {
        const SPAbox box = get_face_box(f);
        if (Coord(box.high(), axis) - Coord(box.low(), axis) < 1e-3 && Coord(box.low(), axis) > 0.25) side = f;
    }
    BODY* sheet = aci_Face::CopyToBody(side);
    api_del_entity(plate);
    // The copy lies at 0.5 on the axis and over [-n/2, n/2] on the others.
    SPAvector shift(n / 2.0, n / 2.0, n / 2.0);
    shift.set_component(axis, at - 0.5);
    api_apply_transf(sheet, translate_transf(shift));
    return sheet;
}

BODY* BuildPartitionedBlock(int n) {
    BODY* block = kernel_fixtures::make_cuboid(n, n, n);
    api_apply_transf(block, translate_transf(SPAvector(n / 2.0, n / 2.0, n / 2.0)));
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 1; k < n; ++k)
            if (const outcome o = api_boolean(Sheet(n, axis, k), block, NONREG_UNION); !o.ok()) {
                std::fprintf(stderr, "partition %d at %d: kernel error %d\n", axis, k, o.error_number());
                return nullptr;
            }
    if (const outcome o = api_ct_attach(block); !o.ok()) {
        std::fprintf(stderr, "cells: kernel error %d\n", o.error_number());
        return nullptr;
    }
    return block;
}

// Both blocks are built before the first measurement, and the heap that the Booleans left
// behind is handed back, so that each size is measured on the same heap and the walks are not
// charged for consolidating the construction's freed blocks.
BODY* PartitionedBlock(int n) {
    static std::map<int, BODY*> made;
    if (made.empty()) {
        kernel_fixtures::start_modeller();
        for (int size : {5, 10}) made[size] = BuildPartitionedBlock(size);
        malloc_trim(0);
    }
    auto it = made.find(n);
    return it == made.end() ? nullptr : it->second;
}

void Report(benchmark::State& st, BODY* body) {
    ENTITY_LIST faces, coedges, vertices, cells;
    aci_TraverseBody(body, faces, coedges, vertices);
    aci_GetCellList(body, cells);
    st.counters["cells"] = cells.iteration_count();
    st.counters["faces"] = faces.iteration_count();
    st.counters["coedges"] = coedges.iteration_count();
}

// The three walks measured.
void Traverse(BODY* body) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    benchmark::DoNotOptimize(vertices.iteration_count());
}
void EdgeList(BODY* body) {
    ENTITY_LIST edges;
    aci_GetEdgeList(body, edges);
    benchmark::DoNotOptimize(edges.iteration_count());
}
void CellList(BODY* body) {
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    benchmark::DoNotOptimize(cells.iteration_count());
}

// Warm: the walk repeated on a body that stays in the caches as far as it fits.
template <void (*Walk)(BODY*)>
void Warm(benchmark::State& st) {
    BODY* body = PartitionedBlock(static_cast<int>(st.range(0)));
    if (!body) return st.SkipWithError("the partitioned block could not be built");
    for (auto _ : st) Walk(body);
    Report(st, body);
}

// Cold: the caches are flushed before each walk (as when a body is walked once after it was
// built or read), so that every size pays the same price per entity reached.
template <void (*Walk)(BODY*)>
void Cold(benchmark::State& st) {
    BODY* body = PartitionedBlock(static_cast<int>(st.range(0)));
    if (!body) return st.SkipWithError("the partitioned block could not be built");
    static std::vector<char> flush(64 << 20);
    char fill = 0;
    for (auto _ : st) {
        for (std::size_t i = 0; i < flush.size(); i += 64) flush[i] = ++fill;
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        Walk(body);
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Report(st, body);
}

BENCHMARK_TEMPLATE(Warm, Traverse)->Name("BM_TraverseBody")->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Warm, EdgeList)->Name("BM_GetEdgeList")->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Warm, CellList)->Name("BM_GetCellList")->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Cold, Traverse)
    ->Name("BM_TraverseBodyCold")->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Cold, EdgeList)
    ->Name("BM_GetEdgeListCold")->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Cold, CellList)
    ->Name("BM_GetCellListCold")->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The kernel's own walks of the same body, for comparison.
void BM_KernelWalk(benchmark::State& st) {
    BODY* body = PartitionedBlock(static_cast<int>(st.range(0)));
    if (!body) return st.SkipWithError("the partitioned block could not be built");
    for (auto _ : st) {
        ENTITY_LIST faces, coedges, vertices;
        api_get_faces(body, faces);
        api_get_coedges(body, coedges);
        api_get_vertices(body, vertices);
        benchmark::DoNotOptimize(vertices.iteration_count());
    }
    Report(st, body);
}
BENCHMARK(BM_KernelWalk)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// The open engine doing the same kind of walk on the converted body: its faces, edges and
// vertices, each once (TopExp::MapShapes).
void BM_OpenCascadeWalk(benchmark::State& st) {
    BODY* body = PartitionedBlock(static_cast<int>(st.range(0)));
    if (!body) return st.SkipWithError("the partitioned block could not be built");
    TopoDS_Shape shape;
    try {
        occ_body_converter conv;
        shape = conv.to_shape(body);
    } catch (...) {
        return st.SkipWithError("the block could not be converted");
    }
    for (auto _ : st) {
        TopTools_IndexedMapOfShape faces, edges, vertices;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
        benchmark::DoNotOptimize(vertices.Extent());
    }
    Report(st, body);
}
BENCHMARK(BM_OpenCascadeWalk)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
