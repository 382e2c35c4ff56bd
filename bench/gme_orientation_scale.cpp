// Growth of the free-edge and layer-orientation searches with mesh size: hexahedral blocks of
// n x n x n unit cubes (n = 50 and 100: 125 000 and 1 000 000 elements) with every tenth layer
// turned upside down. Each step runs on a fresh copy of the mesh (the inverse connectivity is
// built inside the timed region, as a tool's first query on a new mesh would), so the time per
// element covers everything the call needs. Beside each search runs a plain reference doing the
// comparable work directly on the connectivity rows: the free faces by a hash of sorted face
// corners, and each layer's top face matched against the face above by the same hash. The
// ratio of the two and the change of time per element between the sizes are the figures to
// watch (linear growth: the per-element time stays within 25 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_ElemOrientation.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshSets.h"

namespace {

struct Block {
    std::vector<float> xyz;
    std::vector<int> conn;
    unsigned elements = 0;
};

// Cube (i, j, k) is element i + n (j + n k); layers k with k % 10 == 5 are turned over.
const Block& GetBlock(int n) {
    static std::map<int, Block> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    Block b;
    const int m = n + 1;
    b.xyz.reserve(3u * static_cast<unsigned>(m * m * m));
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) b.xyz.insert(b.xyz.end(), {float(i), float(j), float(k)});
    auto id = [m](int i, int j, int k) { return (k * m + j) * m + i; };
    b.conn.reserve(8u * static_cast<unsigned>(n * n * n));
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int c[8] = {id(i, j, k),         id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                                  id(i, j, k + 1),     id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                if (k % 10 == 5) b.conn.insert(b.conn.end(), {c[4], c[7], c[6], c[5], c[0], c[3], c[2], c[1]});
                else b.conn.insert(b.conn.end(), c, c + 8);
            }
    b.elements = static_cast<unsigned>(n * n * n);
    return cache.emplace(n, std::move(b)).first->second;
}

std::unique_ptr<gme_Mesh> Build(const Block& b) {
    uti_CoordCont3D coords(b.xyz.data(), static_cast<int>(b.xyz.size()), 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(static_cast<int>(b.elements), "C3D8", b.conn.data(), 8u);
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(b.xyz.size() / 3), coords, 1u, &cls, bme_MESH_ORPHAN,
                                      3u, nullptr);
}

void Label(benchmark::State& state, const Block& b) {
    state.counters["elements"] = b.elements;
    state.counters["ns_per_element"] = benchmark::Counter(static_cast<double>(b.elements) * 1e-9,
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * b.elements);
}

const int kHexFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

std::uint64_t FaceKey(const int* row, int f) {
    std::array<std::uint64_t, 4> c{};
    for (int i = 0; i < 4; ++i) c[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(row[kHexFaces[f][i]]);
    std::sort(c.begin(), c.end());
    // Three corners fix a face of a structured block; 21 bits each hold the node ids here.
    return (c[0] << 42) | (c[1] << 21) | c[2];
}

void BM_FreeNonManifoldEdges(benchmark::State& state) {
    const Block& b = GetBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(b);
        bme_FEMEdgeList out(mesh.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(gme_FreeNonManifoldEdges(mesh.get(), out));
        state.counters["edges"] = out.Count();
    }
    Label(state, b);
}

void BM_TopFacesWhereOrientationFlips(benchmark::State& state) {
    const Block& b = GetBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = Build(b);
        bme_FEMFaceList out(mesh.get());
        state.ResumeTiming();
        gme_GetTopFacesWhereOrientationFlips(mesh.get(), out);
        state.counters["flips"] = out.Count();
    }
    Label(state, b);
}

// Reference: free faces of the block by a hash of face keys (count of faces per key).
void BM_ReferenceFreeFacesByHash(benchmark::State& state) {
    const Block& b = GetBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<std::uint64_t, int> uses;
        uses.reserve(b.elements * 4u);
        for (unsigned e = 0; e < b.elements; ++e)
            for (int f = 0; f < 6; ++f) ++uses[FaceKey(&b.conn[8u * e], f)];
        std::size_t free = 0;
        for (const auto& [key, count] : uses) free += count == 1 ? 1u : 0u;
        benchmark::DoNotOptimize(free);
    }
    Label(state, b);
}

// Reference: every top and bottom face matched with the face it meets by the same hash.
void BM_ReferenceLayerMatchByHash(benchmark::State& state) {
    const Block& b = GetBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<std::uint64_t, std::uint32_t> faces;
        faces.reserve(b.elements * 6u);
        for (unsigned e = 0; e < b.elements; ++e)
            for (int f = 0; f < 6; ++f) faces.emplace(FaceKey(&b.conn[8u * e], f), e * 8u + static_cast<unsigned>(f));
        std::size_t flips = 0;
        for (unsigned e = 0; e < b.elements; ++e) {
            const auto it = faces.find(FaceKey(&b.conn[8u * e], 1));
            if (it != faces.end() && it->second / 8u != e && it->second % 8u != 0) ++flips;
        }
        benchmark::DoNotOptimize(flips);
    }
    Label(state, b);
}

}  // namespace

BENCHMARK(BM_FreeNonManifoldEdges)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReferenceFreeFacesByHash)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TopFacesWhereOrientationFlips)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReferenceLayerMatchByHash)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
