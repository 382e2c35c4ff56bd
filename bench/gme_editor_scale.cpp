// Growth of the mesh editor, the orphan-mesh split and the mesh builder and combiner with mesh
// size, on quadrilateral shell meshes of about 100 000 and 1 000 000 elements (argument 0 and 1):
// the flip relative to a reference element over all shells, the orientation check of all
// shells, the split into bodies of a mesh of 10 disjoint blocks, the combination of 10 meshes,
// and the cutting of 12 500 and 125 000 hexahedra into eight. The edge query runs 10 000 times
// on each size after one warm-up call (the inverse connectivity it builds once is kept by the
// mesh): its cost should not grow with the mesh.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "gme/impl/gme_MeshBuilder.h"
#include "gme/impl/gme_MeshEditor.h"
#include "gme_BenchMeshes.h"
#include "ome/impl/ome_Utils.h"

namespace {

using namespace bench_gme;

const Input& Shells(benchmark::State& state) { return Get(0, static_cast<int>(state.range(0))); }

void Label(benchmark::State& state, unsigned elements) {
    state.counters["elements"] = elements;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * elements);
}

// A feature list whose instance 1 holds the shell mesh.
struct Editing {
    ftr_FeatureList list;
    gme_MeshEditor editor{&list};
    explicit Editing(const Input& in) {
        list.AddInstance(1, bdo_Theory());
        list.SetMesh(1, Build(in).release());
    }
};

void BM_FlipAgainstReference(benchmark::State& state) {
    const Input& in = Shells(state);
    Editing e(in);
    gdy_CompositeHitSet all;
    auto* hit = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 1);
    all.AddHit(hit);
    for (unsigned k = 0; k < in.elements; ++k) hit->AddHit(static_cast<int>(k));
    const bmg_HitRecord reference(1, in.elements / 2);
    for (auto _ : state) benchmark::DoNotOptimize(e.editor.FlipElements(&all, &reference, gme_FLIP_NORMALS));
    Label(state, in.elements);
}

void BM_ShellsHaveConsistentNormals(benchmark::State& state) {
    const Input& in = Shells(state);
    Editing e(in);
    bme_FEMElemList all(e.list.ConstGetMesh(1));
    all.SetAll();
    for (auto _ : state) {
        bme_FEMElemList opposite(e.list.ConstGetMesh(1));
        benchmark::DoNotOptimize(e.editor.ShellsHaveConsistentNormals(&all, opposite));
    }
    Label(state, in.elements);
}

// The shell mesh of the size cut into 10 disjoint blocks of rows, side by side.
std::unique_ptr<gme_Mesh> TenBlocks(const Input& in) {
    Input blocks = QuadGrid(in.elements / 10);
    const unsigned nodes = static_cast<unsigned>(blocks.xyz.size() / 3), elems = blocks.elements;
    Input ten{{}, {}, "S4R", 10 * elems};
    for (int b = 0; b < 10; ++b) {
        for (unsigned n = 0; n < nodes; ++n)
            ten.xyz.insert(ten.xyz.end(), {blocks.xyz[3 * n] + 1e4f * static_cast<float>(b), blocks.xyz[3 * n + 1],
                                           blocks.xyz[3 * n + 2]});
        for (int c : blocks.conn) ten.conn.push_back(c + b * static_cast<int>(nodes));
    }
    return Build(ten);
}

void BM_SplitBodies(benchmark::State& state) {
    const Input& in = Shells(state);
    std::unique_ptr<gme_Mesh> mesh = TenBlocks(in);
    for (auto _ : state) {
        omu_Varray<void*> bodies;
        benchmark::DoNotOptimize(ome_Utils::SplitBodies(mesh.get(), bodies));
        state.PauseTiming();
        for (int k = 0; k < bodies.length(); ++k)
            if (bodies[k] != mesh.get()) delete static_cast<bme_Mesh*>(bodies[k]);
        state.ResumeTiming();
    }
    Label(state, mesh->GetNumElems());
}

void BM_CombineTenMeshes(benchmark::State& state) {
    const Input& in = Shells(state);
    const Input part = QuadGrid(in.elements / 10);
    std::vector<std::unique_ptr<gme_Mesh>> meshes;
    for (int k = 0; k < 10; ++k) meshes.push_back(Build(part));
    for (auto _ : state) {
        gme_MeshCombiner combiner(10);
        for (const auto& m : meshes) combiner.AddMesh(m.get(), nullptr);
        std::unique_ptr<bme_NodeData> nodes(combiner.CreateNodeData());
        std::unique_ptr<bme_ElementData> elements(combiner.CreateElemData());
        benchmark::DoNotOptimize(elements->GetNumElems() + nodes->GetNumNodes());
    }
    Label(state, 10 * part.elements);
}

// A block of nx * ny * nz unit hexahedra.
std::unique_ptr<gme_Mesh> HexBlock(unsigned nx, unsigned ny, unsigned nz) {
    Input in{{}, {}, "C3D8R", nx * ny * nz};
    for (unsigned k = 0; k <= nz; ++k)
        for (unsigned j = 0; j <= ny; ++j)
            for (unsigned i = 0; i <= nx; ++i)
                in.xyz.insert(in.xyz.end(), {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
    auto id = [&](unsigned i, unsigned j, unsigned k) { return static_cast<int>((k * (ny + 1) + j) * (nx + 1) + i); };
    for (unsigned k = 0; k < nz; ++k)
        for (unsigned j = 0; j < ny; ++j)
            for (unsigned i = 0; i < nx; ++i)
                in.conn.insert(in.conn.end(), {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                               id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                               id(i, j + 1, k + 1)});
    return Build(in);
}

void BM_SplitHexahedra(benchmark::State& state) {
    std::unique_ptr<gme_Mesh> mesh = state.range(0) == 0 ? HexBlock(25, 25, 20) : HexBlock(50, 50, 50);
    omi_BlkBitVect all;
    for (unsigned e = 0; e < mesh->GetNumElems(); ++e) all.Set(e);
    std::vector<int> nodeMap(mesh->GetNumNodes());
    gme_MeshBuilder builder;
    for (auto _ : state) {
        std::unique_ptr<gme_Mesh> out(builder.BuildMeshSplitElements(mesh.get(), all, nodeMap.data()));
        benchmark::DoNotOptimize(out->GetNumElems());
    }
    Label(state, mesh->GetNumElems());
}

void BM_EdgeQueries(benchmark::State& state) {
    const Input& in = Shells(state);
    Editing e(in);
    constexpr unsigned kQueries = 10000;
    std::vector<bmg_HitRecord> edges;
    const unsigned stride = in.elements / kQueries;
    for (unsigned k = 0; k < kQueries; ++k) edges.emplace_back(1, bme_EncodedEdge(k * stride, 0, k % 4).Code());
    cow_List<int> quads, tris;
    e.editor.GetQuadsAndTrisAroundEdge(&edges[0], 0, 0, quads, tris);  // builds the inverse connectivity
    for (auto _ : state) {
        int found = 0;
        for (const bmg_HitRecord& edge : edges) {
            cow_List<int> q, t;
            e.editor.GetQuadsAndTrisAroundEdge(&edge, 0, 0, q, t);
            found += q.Size() + t.Size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["elements"] = in.elements;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5); }

}  // namespace

BENCHMARK(BM_FlipAgainstReference)->Apply(Sizes);
BENCHMARK(BM_ShellsHaveConsistentNormals)->Apply(Sizes);
BENCHMARK(BM_SplitBodies)->Apply(Sizes);
BENCHMARK(BM_CombineTenMeshes)->Apply(Sizes);
BENCHMARK(BM_SplitHexahedra)->Apply(Sizes);
BENCHMARK(BM_EdgeQueries)->Apply(Sizes);
BENCHMARK_MAIN();
