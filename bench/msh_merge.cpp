// Merging two solid meshes of the block's cell with the 3-D merger (technique 0): structured
// hexahedral grids matched place by place, and tetrahedral grids, the second numbered backwards,
// matched by the topological walk. About 1e5 and 1e6 nodes in all (two grids of n = 36 and 79).
// Against them two floors: concatenating the two meshes' nodes and elements with no matching,
// and sorting all nodes by position with equal positions numbered once.
// Growth time(1M) / time(100k) should stay near 10 (at most 12).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_MeshMerger3D.h"
#include "msh/msh_merge_fixtures.h"

namespace {

struct Inputs {
    std::unique_ptr<gml_GeometricModel> block;
    std::unique_ptr<msh_Mesh3D> a, b;
};

Inputs Build(int n, bool hex) {
    Inputs in;
    vtp_fixtures::Start();
    in.block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    const auto grid = [&](bool reversed) {
        auto g = hex ? msh_fixtures::HexGrid(*in.block, n) : msh_fixtures::TetGrid(*in.block, n);
        auto mesh = msh_test::Solid(*in.block, n, std::move(g), reversed);
        if (hex)
            for (unsigned k = 0; k < mesh->Dfl()->NumDEntities(); ++k)
                static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(k))->SetDFType(DFUNIFORM);
        return mesh;
    };
    in.a = grid(false);
    in.b = grid(!hex);
    return in;
}

void Merge(benchmark::State& state, bool hex) {
    Inputs in = Build(static_cast<int>(state.range(0)), hex);
    const msh_Mesh3D* inputs[] = {in.a.get(), in.b.get()};
    unsigned nodes = 0;
    for (auto _ : state) {
        msh_MeshMerger3D merger(1e-3);
        std::unique_ptr<msh_Mesh3D> out(merger.MergeMeshes(inputs, nullptr, 2, true, false, mut_TOP_BASED, false));
        nodes = out->GetNumNodes();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["input_nodes"] = in.a->GetNumNodes() + in.b->GetNumNodes();
    state.counters["result_nodes"] = nodes;
}

void BM_MergeHexStructured(benchmark::State& state) { Merge(state, true); }
void BM_MergeTetTopological(benchmark::State& state) { Merge(state, false); }

// The floor: the two meshes side by side (node copy and connectivity shift), no matching.
void BM_FloorConcatenate(benchmark::State& state) {
    Inputs in = Build(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        std::vector<float> xyz;
        std::vector<int> conn;
        int shift = 0;
        for (const msh_Mesh3D* m : {in.a.get(), in.b.get()}) {
            const bme_NodeData& d = m->GetNodeData();
            xyz.insert(xyz.end(), d.GetCoordArray(), d.GetCoordArray() + 3 * d.GetNumNodes());
            const bme_ElementClass* cls = m->GetElementData().GetClass(0);
            const int* c = cls->GetConnectivityArray();
            for (unsigned k = 0; k < cls->GetNumElems() * cls->NumNodesPerElem(); ++k) conn.push_back(c[k] + shift);
            shift += static_cast<int>(d.GetNumNodes());
        }
        benchmark::DoNotOptimize(xyz.data());
        benchmark::DoNotOptimize(conn.data());
    }
}

// The floor of any coincident-node merge: every node of both inputs sorted by position, equal
// positions numbered once.
void BM_FloorSortCoincident(benchmark::State& state) {
    Inputs in = Build(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        std::vector<std::array<float, 4>> all;
        for (const msh_Mesh3D* m : {in.a.get(), in.b.get()}) {
            const bme_NodeData& nodes = m->GetNodeData();
            for (unsigned k = 0; k < nodes.GetNumNodes(); ++k) {
                const float* xyz = nodes.Coord(k);
                all.push_back({xyz[0], xyz[1], xyz[2], static_cast<float>(k)});
            }
        }
        std::sort(all.begin(), all.end());
        unsigned distinct = 0;
        for (std::size_t k = 0; k < all.size(); ++k)
            if (k == 0 || all[k][0] != all[k - 1][0] || all[k][1] != all[k - 1][1] || all[k][2] != all[k - 1][2])
                ++distinct;
        benchmark::DoNotOptimize(distinct);
    }
}

}  // namespace

BENCHMARK(BM_MergeHexStructured)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTetTopological)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorConcatenate)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSortCoincident)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
