// Connectivity tables over a tetrahedral grid of the block's cell (about 5e4 and 5e5 nodes, the
// size of one input of the merge benchmark): node-element rows and edge neighbours over the
// whole mesh, and the packed faces with their node-face matrix over one face. Against them a
// floor: one pass over the connectivity counting node uses. Growth time(1M) / time(100k) should
// stay near 10.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeConnectivity.h"

namespace {

struct Setup {
    std::unique_ptr<gml_GeometricModel> block;
    msh_fixtures::GridMesh grid;
};

Setup Build(int n) {
    Setup s;
    vtp_fixtures::Start();
    s.block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    s.grid = msh_fixtures::TetGrid(*s.block, n);
    return s;
}

void BM_NodeElements(benchmark::State& state) {
    Setup s = Build(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        msh_NodeConnectivity t;
        t.BuildNodeElements(s.grid.mesh.get());
        benchmark::DoNotOptimize(t.NodeElements());
        t.Release();
    }
    state.counters["nodes"] = s.grid.mesh->GetNumNodes();
}

void BM_Neighbours(benchmark::State& state) {
    Setup s = Build(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        msh_NodeConnectivity t;
        t.BuildNeighbours(s.grid.mesh.get());
        benchmark::DoNotOptimize(t.Neighbours());
        t.Release();
    }
}

void BM_FaceMatrix(benchmark::State& state) {
    Setup s = Build(static_cast<int>(state.range(0)));
    const msh_DiscreteFace* face = s.grid.faces->GetDiscreteFace(0u);
    const unsigned nodes = s.grid.mesh->GetNumNodes();
    for (auto _ : state) {
        int* records = msh_NodeConnectivity::PackFaces(s.grid.mesh.get(), face);
        msh_NodeConnectivity t;
        t.MaxFacesPerNode(records, face->NumElements(), nodes);
        int* matrix = t.BuildNodeFaceMatrix(records, face->NumElements(), nodes);
        benchmark::DoNotOptimize(matrix);
        msh_NodeConnectivity::FreeRecords(matrix);
        msh_NodeConnectivity::FreeRecords(records);
        t.Release();
    }
}

// The floor: one pass over the connectivity counting the uses of every node.
void BM_FloorCountUses(benchmark::State& state) {
    Setup s = Build(static_cast<int>(state.range(0)));
    const bme_ElementClass* cls = s.grid.mesh->GetElementData().GetClass(0);
    const unsigned uses = cls->GetNumElems() * cls->NumNodesPerElem();
    for (auto _ : state) {
        std::vector<unsigned> counts(s.grid.mesh->GetNumNodes(), 0);
        const int* conn = cls->GetConnectivityArray();
        for (unsigned k = 0; k < uses; ++k) ++counts[conn[k]];
        benchmark::DoNotOptimize(counts.data());
    }
}

BENCHMARK(BM_NodeElements)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Neighbours)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceMatrix)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorCountUses)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
