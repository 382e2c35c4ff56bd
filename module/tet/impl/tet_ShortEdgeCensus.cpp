#include "tet/impl/tet_ShortEdgeCensus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "tet/impl/tet_MeshImprover.h"

namespace {

std::uint64_t SideKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 | static_cast<std::uint32_t>(b);
}

}  // namespace

tet_ShortEdgeCensus tet_ShortEdgeCensus::Take(const std::vector<float>& xyz, const std::vector<int>& tets,
                                              const std::vector<int>& triangles, const std::vector<int>& faceOf,
                                              double target, double ratio) {
    tet_ShortEdgeCensus census;
    const int nodes = static_cast<int>(xyz.size() / 3);
    if (tets.size() % 4 != 0 || triangles.size() % 3 != 0 || faceOf.size() != triangles.size() / 3) return census;
    for (const std::vector<int>* list : {&tets, &triangles})
        for (int v : *list)
            if (v < 0 || v >= nodes) return census;
    // Each surface side with the faces of the triangles on it (two, or one where both are of one face).
    std::unordered_map<std::uint64_t, std::pair<int, int>> sides;
    for (std::size_t t = 0; t < faceOf.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const auto key = SideKey(triangles[3 * t + static_cast<std::size_t>(k)], triangles[3 * t + static_cast<std::size_t>((k + 1) % 3)]);
            auto [at, made] = sides.emplace(key, std::pair<int, int>{faceOf[t], faceOf[t]});
            if (!made) at->second.second = faceOf[t];
        }
    std::unordered_set<std::uint64_t> counted;
    std::map<int, int> perFace;
    for (std::size_t t = 0; t < tets.size() / 4; ++t) {
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(tets[4 * t + static_cast<std::size_t>(k)]) + static_cast<std::size_t>(i)];
        if (!(tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]) < target)) continue;
        ++census.poor;
        double shortest = 0.0, longest = 0.0;
        int a = -1, b = -1;
        for (int x = 0; x < 4; ++x)
            for (int y = x + 1; y < 4; ++y) {
                double d2 = 0.0;
                for (int i = 0; i < 3; ++i) d2 += (c[x][i] - c[y][i]) * (c[x][i] - c[y][i]);
                const double d = std::sqrt(d2);
                longest = std::max(longest, d);
                if (a < 0 || d < shortest) shortest = d, a = x, b = y;
            }
        if (!(shortest < ratio * longest)) continue;
        const auto key = SideKey(tets[4 * t + static_cast<std::size_t>(a)], tets[4 * t + static_cast<std::size_t>(b)]);
        const auto side = sides.find(key);
        if (side == sides.end()) continue;
        ++census.onShort;
        counted.insert(key);
        ++perFace[side->second.first];
        if (side->second.second != side->second.first) ++perFace[side->second.second];
    }
    census.shortSides = static_cast<int>(counted.size());
    census.faces.assign(perFace.begin(), perFace.end());
    std::stable_sort(census.faces.begin(), census.faces.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    return census;
}
