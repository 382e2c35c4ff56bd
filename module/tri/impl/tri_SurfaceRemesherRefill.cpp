// tri_SurfaceRemesher::RefillWithout: a boundary node taken off by emptying the cavity of its fan
// and filling it again by ears, for the nodes no collapse along the boundary takes off.
//
// A narrow round (a fillet a third of the seeds' spacing across) faceted finely has boundary
// points between two seeds far apart whose fans hold a dozen inside nodes: the seeds' chord
// cuts two thirds of the way across the round, and every collapse of the node onto a seed
// swings some of its fan's triangles over the nodes that stand between it and the chord. Those
// nodes go with it here: the cavity grows by each free inside node of its rim that stands on
// the node's side of the chord, within its span, until none does; its rim, the node's two
// boundary sides replaced by the chord, is cut into ears in the plane of the cavity's summed
// normal (along the surface there, as its triangles are).
#include "tri/impl/tri_SurfaceRemesher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tri/impl/tri_PolygonEars.h"
#include "tri/impl/tri_StoredFlatness.h"

namespace {

using namespace tri_vec;

// The most inside nodes a cavity takes with the boundary node.
constexpr std::size_t kMostTaken = 32;

}  // namespace

bool tri_SurfaceRemesher::RefillWithout(int n) {
    if (Fixed(n) || !OnBoundary(n)) return false;
    // The boundary sides a -> n and n -> b, in the triangles' turn.
    int a = -1, b = -1;
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int k = 0; k < 3; ++k) {
            const int u = m_T[t][k], v = m_T[t][(k + 1) % 3];
            if (SideCount(u, v) != 1) continue;
            if (v == n) a = a < 0 ? u : -2;
            if (u == n) b = b < 0 ? v : -2;
        }
    if (a < 0 || b < 0 || a == b || SideCount(a, b) != 0) return false;

    std::set<int> cavity(m_Around[static_cast<std::size_t>(n)].begin(), m_Around[static_cast<std::size_t>(n)].end());
    std::set<int> taken{n};
    tri_Vec3 normal{0.0, 0.0, 0.0}, e1{}, e2{};
    // The rim of the cavity in the triangles' turn (each node's next), false when it is not one
    // loop through a, n and b.
    std::map<int, int> next;
    auto rim = [&]() {
        std::set<std::pair<int, int>> sides;
        for (int t : cavity)
            for (int k = 0; k < 3; ++k) sides.emplace(m_T[t][k], m_T[t][(k + 1) % 3]);
        next.clear();
        for (const auto& [u, v] : sides)
            if (!sides.count({v, u}) && !next.emplace(u, v).second) return false;
        std::size_t steps = 0;
        for (int at = a; steps <= next.size(); ++steps) {
            const auto it = next.find(at);
            if (it == next.end()) return false;
            at = it->second;
            if (at == a) break;
        }
        return steps + 1 == next.size() && next[a] == n && next[n] == b;
    };
    // The plane of the cavity: its triangles' summed normal, the chord a -> b along its first axis.
    auto plane = [&]() {
        normal = {0.0, 0.0, 0.0};
        for (int t : cavity) {
            const tri_Vec3 m = Cross(Sub(m_X[m_T[t][1]], m_X[m_T[t][0]]), Sub(m_X[m_T[t][2]], m_X[m_T[t][0]]));
            for (int k = 0; k < 3; ++k) normal[k] += m[k];
        }
        const double l = Length(normal);
        if (!(l > 0.0)) return false;
        for (double& c : normal) c /= l;
        const tri_Vec3 chord = Sub(m_X[b], m_X[a]);
        const double along = Dot(chord, normal);
        e1 = {chord[0] - along * normal[0], chord[1] - along * normal[1], chord[2] - along * normal[2]};
        const double l1 = Length(e1);
        if (!(l1 > 0.0)) return false;
        for (double& c : e1) c /= l1;
        e2 = Cross(normal, e1);
        return true;
    };
    auto at2 = [&](int m) {
        const tri_Vec3 d = Sub(m_X[m], m_X[a]);
        return std::array<double, 2>{Dot(d, e1), Dot(d, e2)};
    };
    for (;;) {
        if (!rim() || !plane()) return false;
        // The node's side of the chord (which runs along the first axis from a).
        const double chord = at2(b)[0], side = at2(n)[1];
        if (!(chord > 0.0) || side == 0.0) return false;
        std::vector<int> beyond;
        for (const auto& [m, following] : next) {
            if (taken.count(m) || m == a || m == b || Fixed(m) || OnBoundary(m)) continue;
            const auto p = at2(m);
            if (p[0] > 0.0 && p[0] < chord && p[1] * side >= 0.0) beyond.push_back(m);
        }
        if (beyond.empty()) break;
        for (int m : beyond) {
            if (taken.size() > kMostTaken) return false;
            taken.insert(m);
            cavity.insert(m_Around[static_cast<std::size_t>(m)].begin(), m_Around[static_cast<std::size_t>(m)].end());
        }
    }
    // No node goes but those taken: one the cavity closed round (a fixed one, or one off the
    // chord's span, between nodes taken) keeps its triangles.
    for (int t : cavity)
        for (int m : m_T[t])
            if (!taken.count(m) && !next.count(m)) return false;
    // The rim with the chord for the node's two sides, in the plane; it turns with the normal.
    std::vector<int> loop;
    for (int at = b; at != n; at = next[at]) loop.push_back(at);
    std::vector<gsl_Point> flat;
    std::vector<int> corners;
    double area = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const auto p = at2(loop[i]), q = at2(loop[(i + 1) % loop.size()]);
        area += p[0] * q[1] - p[1] * q[0];
        flat.emplace_back(p[0], p[1], 0.0);
        corners.push_back(static_cast<int>(i));
    }
    if (!(area > 0.0)) return false;
    const std::vector<std::array<int, 3>> ears = tri_PolygonEars(flat, corners);
    if (ears.size() + 2 != loop.size()) return false;
    // Every triangle made keeps a height and the cavity's turn; none of its inside sides is a
    // side of the mesh outside the cavity already.
    std::vector<std::array<int, 3>> made;
    for (const auto& e : ears) {
        const std::array<int, 3> t = {loop[static_cast<std::size_t>(e[0])], loop[static_cast<std::size_t>(e[1])],
                                      loop[static_cast<std::size_t>(e[2])]};
        const tri_Vec3 m = Cross(Sub(m_X[t[1]], m_X[t[0]]), Sub(m_X[t[2]], m_X[t[0]]));
        if (!(Dot(m, normal) > 0.0) || !(tri_StoredFlatness(m_X[t[0]], m_X[t[1]], m_X[t[2]]) > m_LeastHeight)) return false;
        for (int k = 0; k < 3; ++k) {
            const int u = t[k], v = t[(k + 1) % 3];
            if (next.count(u) && next.at(u) == v) continue;
            for (int o : m_Around[static_cast<std::size_t>(u)])
                if (!cavity.count(o) && (m_T[o][0] == v || m_T[o][1] == v || m_T[o][2] == v)) return false;
        }
        made.push_back(t);
    }
    for (int t : cavity) KillTriangle(t);
    for (const auto& t : made) AddTriangle(t);
    return true;
}
