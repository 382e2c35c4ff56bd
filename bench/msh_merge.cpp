// Merging two solid meshes of the block's cell that meet on all six faces: hexahedral grids
// whose faces are typed uniform (paired place by place) and tetrahedral grids (paired by the
// topological walk from a seed edge), at about 1e5 and 1e6 nodes in all. Against it the floor
// of any coincident-node merge: sorting the nodes of both inputs by position and numbering
// equal positions once. Growth time(1M) / time(100k) should stay near 10 for both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/bme/bme_NodeData.h"
#include "app/gsl/gsl_Point.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"

namespace {

// One discrete coedge per block edge, listing the grid nodes from the coedge's start to its end.
msh_DiscreteCoedgeArray* BlockCoedges(const gml_GeometricModel& block, int n) {
    auto* coedges = new msh_DiscreteCoedgeArray();
    const int c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        const int* a = c[e[0]];
        const int* b = c[e[1]];
        const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(block, gsl_Point(10 * a[0], 10 * a[1], 10 * a[2]),
                                                                gsl_Point(10 * b[0], 10 * b[1], 10 * b[2]));
        std::vector<unsigned> nodes, elements;
        for (int k = 0; k <= n; ++k) {
            nodes.push_back(msh_fixtures::GridNode(n, a[0] * n + (b[0] - a[0]) * k, a[1] * n + (b[1] - a[1]) * k,
                                                   a[2] * n + (b[2] - a[2]) * k));
            if (k < n) elements.push_back(static_cast<unsigned>(k));
        }
        coedges->Append(new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()),
                                               static_cast<unsigned>(elements.size()), nodes.data(), elements.data(),
                                               true));
    }
    return coedges;
}

struct Setup {
    std::unique_ptr<gml_GeometricModel> block;
    std::array<msh_fixtures::GridMesh, 2> grids;
};

Setup Build(bool hex, int n) {
    Setup s;
    vtp_fixtures::Start();
    s.block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    for (msh_fixtures::GridMesh& g : s.grids) {
        g = hex ? msh_fixtures::HexGrid(*s.block, n) : msh_fixtures::TetGrid(*s.block, n);
        if (hex)
            for (unsigned k = 0; k < g.faces->NumDEntities(); ++k) g.faces->GetDiscreteFace(k)->SetDFType(DFUNIFORM);
        g.mesh->SetDvl(g.vertices.release());
        g.mesh->SetDfl(g.faces.release());
        g.mesh->SetDcel(BlockCoedges(*s.block, n));
    }
    return s;
}

void Merge(benchmark::State& state, bool hex) {
    const int n = static_cast<int>(state.range(0));
    Setup s = Build(hex, n);
    const msh_Mesh* inputs[] = {s.grids[0].mesh.get(), s.grids[1].mesh.get()};
    for (auto _ : state) {
        msh_MeshMerger merger(1e-3);
        std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
        benchmark::DoNotOptimize(out.get());
        if (!out) state.SkipWithError("merge failed");
    }
    state.counters["nodes"] = 2.0 * inputs[0]->GetNumNodes();
}

void BM_MergeHexStructured(benchmark::State& state) { Merge(state, true); }
void BM_MergeTetTopological(benchmark::State& state) { Merge(state, false); }

// The floor: every node of both inputs sorted by position, equal positions numbered once.
void BM_FloorSortCoincident(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setup s = Build(false, n);
    for (auto _ : state) {
        std::vector<std::array<float, 4>> all;
        for (int i = 0; i < 2; ++i) {
            const bme_NodeData& nodes = s.grids[i].mesh->GetNodeData();
            for (unsigned k = 0; k < nodes.GetNumNodes(); ++k) {
                float xyz[3];
                nodes.GetNodalCoord(k, xyz);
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

// About 1e5 and 1e6 nodes over both inputs: 2 (n + 1)^3.
BENCHMARK(BM_MergeHexStructured)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTetTopological)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSortCoincident)->Arg(36)->Arg(79)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
