// Interval matching through the plain-array core: mapped faces in a few rectangular patches of
// unit squares (one side in ten made of two edges), starting counts 1 to 12 from a fixed random
// seed, statuses free or finer (so a solution exists), and as many edges again that no face
// constrains, ten edges per face in all. Program building is included in the time.
//
// BM_IntervalMatchApart is the solver as the library runs it (independent groups solved apart);
// BM_IntervalMatchOneProgram hands the engine the same rows as one program. Counters: the number
// of groups and the edges of the largest group and of a group on average.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "ips/impl/ips_IntervalMatch.h"

namespace {

struct Instance {
    std::vector<ips_MatchEdge> edges;
    std::vector<int> sideStart{0};
    std::vector<int> sideEdges;
    int faces = 0;

    ips_MatchInput Input() const {
        ips_MatchInput in;
        in.edgeCount = static_cast<int>(edges.size());
        in.edges = edges.data();
        in.faceCount = faces;
        in.sideStart = sideStart.data();
        in.sideEdges = sideEdges.data();
        return in;
    }
};

// Patches (columns x rows of squares) for a number of faces: one large patch and smaller ones.
std::vector<std::pair<int, int>> Patches(int faces) {
    switch (faces) {
        case 250: return {{20, 10}, {5, 5}, {5, 5}};
        case 500: return {{20, 20}, {10, 5}, {5, 5}, {5, 5}};
        case 1000: return {{40, 20}, {10, 10}, {10, 5}, {5, 10}};
        default: return {{40, 40}, {20, 10}, {10, 10}, {10, 10}};  // 2000
    }
}

Instance Make(int faces) {
    Instance in;
    std::mt19937 random(57);
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<int> tenth(0, 9);
    auto newEdge = [&]() {
        ips_MatchEdge e;
        e.count = count(random);
        e.userCount = e.count;
        e.status = tenth(random) < 3 ? 2 : 1;  // finer or free
        in.edges.push_back(e);
        return static_cast<int>(in.edges.size()) - 1;
    };
    // A segment of a patch: one edge, or in one case of ten two edges.
    auto segment = [&]() {
        std::vector<int> s = {newEdge()};
        if (tenth(random) == 0) s.push_back(newEdge());
        return s;
    };
    for (auto [nx, ny] : Patches(faces)) {
        std::vector<std::vector<int>> horizontal(static_cast<std::size_t>(nx * (ny + 1)));
        std::vector<std::vector<int>> vertical(static_cast<std::size_t>((nx + 1) * ny));
        for (auto& s : horizontal) s = segment();
        for (auto& s : vertical) s = segment();
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const std::vector<int>* sides[4] = {&horizontal[j * nx + i], &vertical[j * (nx + 1) + i + 1],
                                                    &horizontal[(j + 1) * nx + i], &vertical[j * (nx + 1) + i]};
                for (const std::vector<int>* s : sides) {
                    in.sideEdges.insert(in.sideEdges.end(), s->begin(), s->end());
                    in.sideStart.push_back(static_cast<int>(in.sideEdges.size()));
                }
                ++in.faces;
            }
    }
    while (static_cast<int>(in.edges.size()) < 10 * faces) newEdge();  // constrained by no face
    return in;
}

void Run(benchmark::State& state, bool apart) {
    const Instance in = Make(static_cast<int>(state.range(0)));
    int groups = 0, largest = 0, constrained = 0;
    for (auto _ : state) {
        ips_IntervalMatch match(in.Input(), apart);
        if (!match.Solve()) state.SkipWithError("no solution");
        groups = match.NumGroups();
        largest = constrained = 0;
        for (int g = 0; g < groups; ++g) {
            const int n = static_cast<int>(match.GroupEdges(g).size());
            largest = std::max(largest, n);
            constrained += n;
        }
        benchmark::DoNotOptimize(match.Counts().data());
    }
    state.counters["edges"] = static_cast<double>(in.edges.size());
    state.counters["constrained"] = constrained;
    state.counters["groups"] = groups;
    state.counters["largest_group"] = largest;
    state.counters["mean_group"] = groups ? static_cast<double>(constrained) / groups : 0.0;
}

void BM_IntervalMatchApart(benchmark::State& state) { Run(state, true); }
void BM_IntervalMatchOneProgram(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_IntervalMatchApart)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntervalMatchOneProgram)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
