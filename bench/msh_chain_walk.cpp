// Ordering a manually associated coedge: the entity builder's strict walk along the bottom row of
// an n x n quadrilateral grid laid on the block's bottom edge (n + 1 chain nodes in a mesh of n^2
// elements), then the chain rewritten in order. Against it the floor any implementation pays: the
// same chain followed through a plain node-to-neighbour table built from the connectivity, with
// the same foot-point test on the curve at every step. The growth with n shows that a step costs
// the elements around its node, not the mesh.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_NodeData.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteEntityBuilder.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"

namespace {

struct Setup {
    std::unique_ptr<gml_GeometricModel> block;
    const gml_CoedgeGI* coedge = nullptr;
    std::unique_ptr<msh_Mesh> mesh;
    unsigned start = 0, end = 0;
};

// The grid scaled onto the square [0, 10]^2 of the block's bottom face.
Setup Build(int n) {
    Setup s;
    vtp_fixtures::Start();
    s.block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    s.coedge = vtp_fixtures::CoedgeFromTo(*s.block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
    mesh_grids::Grid grid(mesh_grids::Cell::kQuad, n, n, 0);
    bme_NodeData& nodes = grid.Mesh().GetNodeDataToModify();
    for (unsigned i = 0; i < nodes.GetNumNodes(); ++i) {
        float xyz[3];
        nodes.GetNodalCoord(i, xyz);
        nodes.SetNodalCoord(i, xyz[0] * 10.0f / n, xyz[1] * 10.0f / n, 0.0f);
    }
    auto* data = new msh_NodeData(static_cast<const msh_NodeData&>(grid.Mesh().GetNodeData()));
    s.mesh = std::make_unique<msh_Mesh>(0u, data, new bme_ElementData(grid.Mesh().GetElementData()), nullptr);
    s.start = grid.Node(0, 0);
    s.end = grid.Node(n, 0);
    return s;
}

void BM_BuilderWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setup s = Build(n);
    bme_FEMNodeList candidates(s.mesh.get());
    for (int i = 0; i <= n; ++i) candidates.Set(static_cast<unsigned>(i));
    s.mesh->CreateInverseConnectivity();
    for (auto _ : state) {
        msh_DiscreteEntityBuilder builder(s.mesh.get());
        std::vector<ElementFaceEdge> walked;
        const bool ok = builder.WalkChain(s.coedge, s.start, s.end, candidates, walked, false);
        msh_DiscreteCoedge chain(s.coedge, true);
        if (ok) builder.BuildChain(chain, s.start, s.end, walked);
        benchmark::DoNotOptimize(chain.NumNodes());
        if (!ok) state.SkipWithError("walk failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuilderWalk)->Arg(32)->Arg(128)->Arg(512);

void BM_PlainNeighbourWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setup s = Build(n);
    const bme_ElementData& elements = s.mesh->GetElementData();
    const bme_NodeData& nodes = s.mesh->GetNodeData();
    std::vector<char> candidate(s.mesh->GetNumNodes(), 0);
    for (int i = 0; i <= n; ++i) candidate[i] = 1;
    // Node-to-neighbour table from the quadrilaterals' sides, built once (as the builder's inverse
    // connectivity is).
    std::vector<std::vector<unsigned>> next(s.mesh->GetNumNodes());
    for (unsigned e = 0; e < elements.GetNumElems(); ++e) {
        const int* row = elements.GetElemConnectivity(e);
        for (int k = 0; k < 4; ++k) {
            next[row[k]].push_back(static_cast<unsigned>(row[(k + 1) % 4]));
            next[row[(k + 1) % 4]].push_back(static_cast<unsigned>(row[k]));
        }
    }
    for (auto _ : state) {
        std::vector<char> visited(s.mesh->GetNumNodes(), 0);
        std::vector<unsigned> chain{s.start};
        visited[s.start] = 1;
        unsigned current = s.start;
        while (current != s.end) {
            unsigned found = current;
            for (unsigned m : next[current]) {
                if (!candidate[m] || visited[m]) continue;
                float xyz[3];
                nodes.GetNodalCoord(m, xyz);
                const gsl_Point p(xyz[0], xyz[1], xyz[2]);
                gsl_Point foot;
                double t = 0.0;
                s.coedge->FootParam(p, p, foot, t, false);
                if (foot.GetDistance(p) < 1e-3) {
                    found = m;
                    break;
                }
            }
            if (found == current) break;
            visited[found] = 1;
            chain.push_back(found);
            current = found;
        }
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainNeighbourWalk)->Arg(32)->Arg(128)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
