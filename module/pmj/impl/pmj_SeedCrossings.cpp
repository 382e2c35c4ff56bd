// Which edges' seeds make a surface cross itself.
#include "pmj/impl/pmj_SeedCrossings.h"

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

using Vec = std::array<double, 3>;

Vec Node(const std::vector<float>& xyz, int n) {
    const auto i = 3 * static_cast<std::size_t>(n);
    return {xyz[i], xyz[i + 1], xyz[i + 2]};
}
Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whether the open segment p-q passes through the inside of triangle abc. A segment that only
// touches the triangle (at an end, along a side, lying in its plane) does not count: the
// check's crossings that matter here are a seed segment piercing another face.
bool Pierces(const Vec& p, const Vec& q, const Vec& a, const Vec& b, const Vec& c) {
    const Vec d = Minus(q, p), e1 = Minus(b, a), e2 = Minus(c, a);
    const Vec h = Cross(d, e2);
    const double det = Dot(e1, h);
    const double scale = std::sqrt(Dot(d, d) * Dot(e1, e1) * Dot(e2, e2));
    if (!(scale > 0.0) || std::fabs(det) <= 1e-12 * scale) return false;  // parallel or flat
    const Vec s = Minus(p, a);
    const double u = Dot(s, h) / det;
    const Vec k = Cross(s, e1);
    const double v = Dot(d, k) / det;
    const double t = Dot(e2, k) / det;
    constexpr double inside = 1e-9;
    return t > inside && t < 1.0 - inside && u > inside && v > inside && u + v < 1.0 - inside;
}

}  // namespace

std::vector<int> SeedSegmentsThroughFaces(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                          const std::vector<int>& faceOf, const std::vector<int>& crossing,
                                          const std::vector<std::vector<double>>& edgeSeeds) {
    // The nodes by their single-precision point (as the surface joined them), then each seed
    // segment as the pair of nodes at its ends.
    std::map<std::array<float, 3>, int> nodeAt;
    for (std::size_t n = 0; n + 2 < xyz.size(); n += 3) nodeAt.emplace(std::array<float, 3>{xyz[n], xyz[n + 1], xyz[n + 2]}, static_cast<int>(n / 3));
    std::map<std::pair<int, int>, std::set<int>> edgesOfSide;
    for (std::size_t e = 0; e < edgeSeeds.size(); ++e) {
        const std::vector<double>& s = edgeSeeds[e];
        int previous = -1;
        for (std::size_t k = 0; k + 2 < s.size(); k += 3) {
            const auto it = nodeAt.find({static_cast<float>(s[k]), static_cast<float>(s[k + 1]), static_cast<float>(s[k + 2])});
            const int node = it == nodeAt.end() ? -1 : it->second;
            if (previous >= 0 && node >= 0 && node != previous)
                edgesOfSide[{std::min(previous, node), std::max(previous, node)}].insert(static_cast<int>(e));
            previous = node;
        }
    }
    const auto count = static_cast<int>(triangles.size() / 3);
    auto corner = [&](int t, int k) { return triangles[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(k)]; };
    std::set<int> found;
    for (int t : crossing) {
        if (t < 0 || t >= count) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = corner(t, k), b = corner(t, (k + 1) % 3);
            const auto side = edgesOfSide.find({std::min(a, b), std::max(a, b)});
            if (side == edgesOfSide.end()) continue;
            for (int u : crossing) {
                if (u < 0 || u >= count || faceOf[static_cast<std::size_t>(u)] == faceOf[static_cast<std::size_t>(t)]) continue;
                const int x = corner(u, 0), y = corner(u, 1), z = corner(u, 2);
                if (x == a || x == b || y == a || y == b || z == a || z == b) continue;
                if (Pierces(Node(xyz, a), Node(xyz, b), Node(xyz, x), Node(xyz, y), Node(xyz, z)))
                {
                    // The segment and the sides of the triangle it pierces that are seed
                    // segments too: a coarse edge of the pierced face (its chords cutting
                    // inside the surface) makes the crossing as much as the piercing edge.
                    found.insert(side->second.begin(), side->second.end());
                    for (int j = 0; j < 3; ++j) {
                        const int p = corner(u, j), q = corner(u, (j + 1) % 3);
                        const auto own = edgesOfSide.find({std::min(p, q), std::max(p, q)});
                        if (own != edgesOfSide.end()) found.insert(own->second.begin(), own->second.end());
                    }
                }
            }
        }
    }
    return {found.begin(), found.end()};
}
