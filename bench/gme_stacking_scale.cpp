// Growth of the stacking tool's orientation with mesh size: hexahedral blocks of n x n x n unit
// cubes (n = 50 and 100: 125 000 and 1 000 000 elements) whose layers are turned upside down at
// random, oriented from the bottom face of the first element. Each step runs on a fresh copy of
// the mesh (the inverse connectivity is built inside the timed region, as on a new mesh). Beside
// it runs a plain reference doing the comparable rewrite directly from the node coordinates:
// each element's lowest face found by its corners' heights and the element turned with the same
// table. The ratio of the two and the change of time per element between the sizes are the
// figures to watch (linear growth: the per-element time stays within 25 %).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "gme/impl/gme_MeshStackingTool.h"
#include "gme/gme_StackMeshes.h"

namespace {

const gme_Mesh& GetBlock(int n) {
    static std::map<int, std::unique_ptr<gme_Mesh>> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return *it->second;
    std::mt19937 rng(12345u + static_cast<unsigned>(n));
    std::vector<unsigned> layerTurn(static_cast<std::size_t>(n));
    for (unsigned& t : layerTurn) t = rng() % 2u == 0 ? 0u : 1u;  // 0 turns the layer over
    const unsigned perLayer = static_cast<unsigned>(n) * static_cast<unsigned>(n);
    auto mesh = tst_stack::HexBlock(static_cast<unsigned>(n), static_cast<unsigned>(n), static_cast<unsigned>(n),
                                    [&](unsigned e) { return layerTurn[e / perLayer]; });
    return *cache.emplace(n, std::move(mesh)).first->second;
}

// The local face of element e whose corners lie lowest.
unsigned LowestFace(const bme_Mesh& mesh, const bme_ElementClass& cls, unsigned row) {
    const shp_Topology* s = cls.GetShape();
    const int* conn = cls.GetElemConnectivity(row);
    unsigned best = 0;
    float bestZ = 1e30f;
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        float z = 0;
        for (int k = 0; k < s->NumFaceCorners(f); ++k) {
            float xyz[3];
            mesh.GetNodeData().GetNodalCoord(static_cast<unsigned>(conn[s->FaceCorner(f, k)]), xyz);
            z += xyz[2];
        }
        if (z < bestZ) bestZ = z, best = static_cast<unsigned>(f);
    }
    return best;
}

// Element count and time per element (shown in nanoseconds, with the rate counter's unit "s").
void SetCounters(benchmark::State& state, unsigned elements) {
    state.counters["elements"] = elements;
    state.counters["ns_per_element"] = benchmark::Counter(static_cast<double>(elements) * 1e-9,
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_OrientElements(benchmark::State& state) {
    const gme_Mesh& block = GetBlock(static_cast<int>(state.range(0)));
    const unsigned bottom = LowestFace(block, *block.GetElementData().GetClass(0), 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<bme_Mesh> mesh(block.Clone());
        bme_FEMElemList domain(mesh.get());
        domain.SetAll();
        state.ResumeTiming();
        gme_MeshStackingTool tool(mesh.get());
        tool.OrientElements(domain, ElementFaceEdge(0, bottom));
        benchmark::DoNotOptimize(mesh->GetChangeCounter());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    SetCounters(state, block.GetNumElems());
}

void BM_ReferenceByHeight(benchmark::State& state) {
    const gme_Mesh& block = GetBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<bme_Mesh> mesh(block.Clone());
        state.ResumeTiming();
        bme_ElementData& data = mesh->GetElementDataToModify();
        bme_ElementClass& cls = *data.GetClassToModify(0);
        int out[8];
        for (unsigned r = 0; r < cls.GetNumElems(); ++r) {
            const unsigned low = LowestFace(*mesh, cls, r);
            if (low == 1) continue;
            int* row = cls.GetElemConnectivityToModify(r);
            gme_MeshStackingTool::GetReorientedElemConnectivity(low, false, row, 8, shp_HEX8, out, false);
            std::copy(out, out + 8, row);
        }
        benchmark::DoNotOptimize(data.GetNumElems());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    SetCounters(state, block.GetNumElems());
}

}  // namespace

BENCHMARK(BM_OrientElements)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReferenceByHeight)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
