// msh_Smoother::Smooth with 10 passes, both methods, at about 1e5 and 1e6 nodes, one core:
//  - Sheet: a quadrilateral grid of one planar face of a two-dimensional part (the square
//    [0, 10]^2 in z = 0) whose interior nodes are shifted at random;
//  - Box: the surface mesh of the six faces of the block [0, 10]^3, its face nodes shifted at
//    random within their faces with their surface parameters taken from the geometric model,
//    every edge seeded (edge moves on; vertex swaps on, though partners on other faces hold the
//    corners).
// Against them the floor: ten plain Laplacian passes over the same neighbour lists (the mean of
// the neighbours, no geometry, no quality test). Goals: the 1M-node sheet under 5 s (basic) and
// 30 s (quality-controlled); time(1M) / time(100k) at most 12 for every workload.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/msh_smooth_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"

namespace {

using Lattice = std::array<int, 3>;

// One face of a lattice surface: its lattice origin and two lattice axes (unit steps).
struct FaceGrid {
    Lattice origin, u, v;
};

struct Workload {
    std::unique_ptr<gml_GeometricModel> model;
    std::unique_ptr<msh_Mesh2D> mesh;
};

Lattice Add(const Lattice& a, const Lattice& b, int i, int j) {
    return {a[0] + b[0] * i, a[1] + b[1] * i, a[2] + b[2] * i};
}

// Structured quadrilaterals over the faces of a lattice of n divisions on [0, 10]^3 (k = 0 only
// for the sheet): nodes shared where faces meet, discrete vertices at the corners, one boundary
// discrete coedge per face coedge with its elements and edge codes, one domain discrete face per
// face. Face nodes are INTERNAL and shifted at random within their face.
std::unique_ptr<msh_Mesh2D> BuildMesh(const gml_GeometricModel& model, const std::vector<FaceGrid>& grids, int n,
                                      bool planarPart) {
    const double h = 10.0 / n;
    std::unordered_map<std::int64_t, unsigned> index;
    const auto key = [&](const Lattice& p) {
        return static_cast<std::int64_t>(p[0]) + (n + 1) * (static_cast<std::int64_t>(p[1]) + (n + 1) * std::int64_t(p[2]));
    };
    auto* nodes = new msh_NodeData(static_cast<unsigned>(grids.size() * (n + 1) * (n + 1)), 2.0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> shift(-0.3 * h, 0.3 * h);
    std::vector<int> conn;
    struct FaceParts {
        const gml_FaceGI* face;
        std::vector<unsigned> nodes, elements;
    };
    std::vector<FaceParts> parts;
    for (const FaceGrid& g : grids) {
        const Lattice mid = Add(Add(g.origin, g.u, n / 2, 0), g.v, n / 2, 0);
        const gml_FaceGI* face =
            vtp_fixtures::FaceContaining(model, gsl_Point(mid[0] * h, mid[1] * h, mid[2] * h));
        FaceParts part{face, {}, {}};
        std::vector<unsigned> ids(static_cast<std::size_t>((n + 1) * (n + 1)));
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const Lattice p = Add(Add(g.origin, g.u, i, 0), g.v, j, 0);
                auto [it, fresh] = index.try_emplace(key(p), 0u);
                if (fresh) {
                    const bool corner = (i == 0 || i == n) && (j == 0 || j == n);
                    const bool edge = i == 0 || j == 0 || i == n || j == n;
                    gsl_Point at(p[0] * h, p[1] * h, p[2] * h);
                    if (!edge) {
                        const double du = shift(rng), dv = shift(rng);
                        at = gsl_Point(at.X() + du * g.u[0] + dv * g.v[0], at.Y() + du * g.u[1] + dv * g.v[1],
                                       at.Z() + du * g.u[2] + dv * g.v[2]);
                    }
                    const msh_MeshNodeType kind = corner ? ON_VERTEX : edge ? ON_EDGE : INTERNAL;
                    if (!edge && !planarPart) {
                        gsl_Point uv;
                        face->EvaluateParameters(uv, at);
                        it->second = nodes->Append(float(at.X()), float(at.Y()), float(at.Z()), float(uv.X()),
                                                   float(uv.Y()), kind);
                    } else {
                        it->second = nodes->Append(float(at.X()), float(at.Y()), float(at.Z()), kind);
                    }
                }
                ids[static_cast<std::size_t>(i + (n + 1) * j)] = it->second;
                part.nodes.push_back(it->second);
            }
        const unsigned first = static_cast<unsigned>(conn.size() / 4);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                for (int c : {i + (n + 1) * j, i + 1 + (n + 1) * j, i + 1 + (n + 1) * (j + 1), i + (n + 1) * (j + 1)})
                    conn.push_back(static_cast<int>(ids[static_cast<std::size_t>(c)]));
                part.elements.push_back(first + static_cast<unsigned>(i + n * j));
            }
        parts.push_back(std::move(part));
    }
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(static_cast<int>(conn.size() / 4), "S4",
                                                                      conn.data(), 4)};
    auto mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(1u, classes), nullptr, 3);
    auto* vertices = new msh_DiscreteVertexArray(8);
    auto* coedges = new msh_DiscreteCoedgeArray(static_cast<unsigned>(4 * grids.size()));
    auto* faces = new msh_DiscreteFaceArray(static_cast<unsigned>(grids.size()));
    std::unordered_map<unsigned, bool> vertexDone;
    for (std::size_t f = 0; f < grids.size(); ++f) {
        const FaceGrid& g = grids[f];
        const FaceParts& part = parts[f];
        const auto node = [&](int i, int j) { return part.nodes[static_cast<std::size_t>(i + (n + 1) * j)]; };
        const auto point = [&](int i, int j) {
            const Lattice p = Add(Add(g.origin, g.u, i, 0), g.v, j, 0);
            return gsl_Point(p[0] * h, p[1] * h, p[2] * h);
        };
        const int corners[4][2] = {{0, 0}, {n, 0}, {n, n}, {0, n}};
        const signed char sideCode[4] = {1, 2, 3, 4};
        for (int s = 0; s < 4; ++s) {
            const int* a = corners[s];
            const int* b = corners[(s + 1) % 4];
            if (!vertexDone[node(a[0], a[1])]) {
                vertexDone[node(a[0], a[1])] = true;
                vertices->Append(new msh_DiscreteVertex(node(a[0], a[1]), vtp_fixtures::VertexAt(model, point(a[0], a[1]))));
            }
            std::vector<unsigned> chain, elements;
            std::vector<signed char> codes;
            for (int k = 0; k <= n; ++k) {
                const int i = a[0] + (b[0] - a[0]) * k / n, j = a[1] + (b[1] - a[1]) * k / n;
                chain.push_back(node(i, j));
                if (k == n) break;
                const int ci = std::min(i, a[0] + (b[0] - a[0]) * (k + 1) / n), cj = std::min(j, a[1] + (b[1] - a[1]) * (k + 1) / n);
                elements.push_back(part.elements[static_cast<std::size_t>(std::min(ci, n - 1) + n * std::min(cj, n - 1))]);
                codes.push_back(sideCode[s]);
            }
            const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(model, point(a[0], a[1]), point(b[0], b[1]), part.face);
            if (!coedge) {
                coedge = vtp_fixtures::CoedgeFromTo(model, point(b[0], b[1]), point(a[0], a[1]), part.face);
                std::reverse(chain.begin(), chain.end());
                std::reverse(elements.begin(), elements.end());
                std::reverse(codes.begin(), codes.end());
            }
            coedges->Append(new msh_DiscreteCoedge(coedge, static_cast<unsigned>(chain.size()),
                                                   static_cast<unsigned>(elements.size()), chain.data(), elements.data(),
                                                   codes.data(), true));
        }
        faces->Append(new msh_DiscreteFace(part.face, static_cast<unsigned>(part.nodes.size()),
                                           static_cast<unsigned>(part.elements.size()), part.nodes.data(),
                                           part.elements.data()));
    }
    mesh->SetDvl(vertices);
    mesh->SetDcel(coedges);
    mesh->SetDfl(faces);
    return mesh;
}

Workload Sheet(int n) {
    Workload w;
    w.model = vtp_fixtures::ModelOf(msh_smooth_fixtures::PolygonSheet({{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}));
    w.mesh = BuildMesh(*w.model, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, n, true);
    return w;
}

Workload Box(int n) {
    Workload w;
    vtp_fixtures::Start();
    w.model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    const std::vector<FaceGrid> grids{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, n}, {1, 0, 0}, {0, 1, 0}},
                                      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, n, 0}, {1, 0, 0}, {0, 0, 1}},
                                      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{n, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    w.mesh = BuildMesh(*w.model, grids, n, false);
    // Every edge seeded with the grid's count, so that edge nodes move along their edges.
    gml_GeometricModel::CompList list;
    w.model->GetGMCoedges(list);
    for (int c = 0; c < list.length(); ++c) {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(list[c]);
        if (dns_GetDensity(coedge)) continue;
        msh_smooth_fixtures::SetEdgeSeed(coedge->CaxRepresentation(), cax_SeedControls(n, SEED_FREE, USER_CREATOR));
        (new dns_EdgeDensity(coedge))->ApplyToEdge();
    }
    return w;
}

void Smooth(benchmark::State& state, bool box, msh_SmoothingMethod method) {
    const int n = static_cast<int>(state.range(0));
    Workload w = box ? Box(n) : Sheet(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<msh_Mesh2D>(*w.mesh);
        state.ResumeTiming();
        msh_Smoother smoother(10, method);
        smoother.Smooth(mesh.get());
        benchmark::DoNotOptimize(mesh->GetNodeData().GetCoordArray());
    }
    state.counters["nodes"] = w.mesh->GetNumNodes();
}

// Ten plain Laplacian passes over the mesh's neighbour lists (every node moved, no geometry).
void Floor(benchmark::State& state, bool box) {
    const int n = static_cast<int>(state.range(0));
    Workload w = box ? Box(n) : Sheet(n);
    msh_NodeConnectivity table;
    table.BuildNeighbours(w.mesh.get());
    const unsigned count = w.mesh->GetNumNodes();
    for (auto _ : state) {
        std::vector<float> xyz(w.mesh->GetNodeData().GetCoordArray(), w.mesh->GetNodeData().GetCoordArray() + 3 * count);
        for (int pass = 0; pass < 10; ++pass)
            for (unsigned k = 0; k < count; ++k) {
                const unsigned m = table.NeighbourCounts()[k];
                if (m == 0) continue;
                const int* around = table.Neighbours() + table.NeighbourOffsets()[k];
                float sum[3] = {0, 0, 0};
                for (unsigned j = 0; j < m; ++j)
                    for (int c = 0; c < 3; ++c) sum[c] += xyz[3 * static_cast<unsigned>(around[j]) + c];
                for (int c = 0; c < 3; ++c) xyz[3 * k + c] = sum[c] / static_cast<float>(m);
            }
        benchmark::DoNotOptimize(xyz.data());
    }
    table.Release();
    state.counters["nodes"] = count;
}

void BM_SheetBasic(benchmark::State& state) { Smooth(state, false, BASIC_SMOOTHING); }
void BM_SheetControlled(benchmark::State& state) { Smooth(state, false, CONTROLLED_SMOOTHING); }
void BM_SheetFloor(benchmark::State& state) { Floor(state, false); }
void BM_BoxBasic(benchmark::State& state) { Smooth(state, true, BASIC_SMOOTHING); }
void BM_BoxControlled(benchmark::State& state) { Smooth(state, true, CONTROLLED_SMOOTHING); }
void BM_BoxFloor(benchmark::State& state) { Floor(state, true); }

}  // namespace

// Sheet: (n + 1)^2 nodes, n = 316 and 999; box: 6 n^2 + 2 nodes, n = 129 and 408.
BENCHMARK(BM_SheetBasic)->Arg(316)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SheetControlled)->Arg(316)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SheetFloor)->Arg(316)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoxBasic)->Arg(129)->Arg(408)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoxControlled)->Arg(129)->Arg(408)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoxFloor)->Arg(129)->Arg(408)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
