// The surface remesher's mesh: its nodes, triangles and their fans, the surface's foot and normal
// at each node, the test every change passes (Acceptable), and the queries of the result. The
// local steps are in tri_SurfaceRemesherSteps.cpp, the passes that drive them in
// tri_SurfaceRemesherPasses.cpp, the refill of a boundary node's cavity in
// tri_SurfaceRemesherRefill.cpp.
#include "tri/impl/tri_SurfaceRemesher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "app/cmdC/cmdC_WIP.h"
#include "tri/impl/tri_StoredFlatness.h"
#include "tri/impl/tri_SurfaceRemesherTriangle.h"

namespace {

using namespace tri_remesh;

// A triangle off the surface's normal by more than this (cosine) cuts across the surface.
constexpr double kAcross = 0.5;

}  // namespace

tri_SurfaceRemesher::tri_SurfaceRemesher(const tri_RemeshSurface& surface, std::vector<tri_Vec3> nodes,
                                         std::vector<std::array<int, 3>> triangles)
    : m_Surface(surface), m_X(std::move(nodes)), m_Fixed(m_X.size(), 0), m_Around(m_X.size()),
      m_Normal(m_X.size()), m_HasNormal(m_X.size(), 0), m_Touched(m_X.size(), 0), m_Refused(m_X.size(), 0) {
    for (const auto& t : triangles)
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) AddTriangle(t);
    // The normals node by node across the triangles, each found from a neighbour's foot: one
    // search over the whole surface per piece of the mesh, not one per node.
    std::vector<char> seen(m_X.size(), 0);
    std::vector<int> queue;
    for (int start = 0; start < NodeCount(); ++start) {
        if (seen[static_cast<std::size_t>(start)]) continue;
        seen[static_cast<std::size_t>(start)] = 1;
        Resample(start);
        queue.assign(1, start);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int from = queue[head];
            for (int t : m_Around[static_cast<std::size_t>(from)])
                for (int c : m_T[t])
                    if (!seen[static_cast<std::size_t>(c)]) {
                        seen[static_cast<std::size_t>(c)] = 1;
                        Resample(c, from);
                        queue.push_back(c);
                    }
        }
    }
    // The turn most triangles take against the surface's normal is the mesh's. A triangle is
    // judged by its corners' normals, known already: the normal at its middle would cost a
    // search over the surface for every triangle (a millisecond each on a spline of many poles),
    // and the two differ in sign only on a triangle standing across the surface, one vote of many.
    int along = 0;
    for (const auto& t : m_T) {
        const tri_Vec3 n = Normal(m_X[t[0]], m_X[t[1]], m_X[t[2]]);
        tri_Vec3 f{0.0, 0.0, 0.0};
        bool has = false;
        for (int c : t)
            if (m_HasNormal[static_cast<std::size_t>(c)]) {
                has = true;
                for (int k = 0; k < 3; ++k) f[k] += m_Normal[static_cast<std::size_t>(c)][k];
            }
        if (has || m_Surface.Normal(Middle(m_X[t[0]], m_X[t[1]], m_X[t[2]]), f)) along += Dot(n, f) >= 0.0 ? 1 : -1;
    }
    m_Sign = along >= 0 ? 1 : -1;
}

void tri_SurfaceRemesher::Resample(int n, int near) {
    // Each node's foot is a search over the surface, a millisecond or more on a spline of many
    // poles: a face of many nodes takes minutes, so an interrupt is heeded node by node.
    cmdC_WIP::Get().CheckInterrupt("tri/impl/tri_SurfaceRemesher", __LINE__);
    const auto i = static_cast<std::size_t>(n);
    m_HasNormal[i] = (near >= 0 ? m_Surface.NormalNear(m_X[i], m_X[static_cast<std::size_t>(near)], m_Normal[i])
                                : m_Surface.Normal(m_X[i], m_Normal[i]))
                         ? 1
                         : 0;
}

void tri_SurfaceRemesher::MoveTo(int n, const tri_Vec3& p) {
    const auto i = static_cast<std::size_t>(n);
    const tri_Vec3 was = m_X[i];
    m_X[i] = p;
    m_HasNormal[i] = m_Surface.NormalNear(p, was, m_Normal[i]) ? 1 : 0;
    Touch(n);
}

void tri_SurfaceRemesher::ForgetNormal(int n) {
    m_HasNormal[static_cast<std::size_t>(n)] = 0;
    std::fill(m_Refused.begin(), m_Refused.end(), 0);
    Touch(n);
}

void tri_SurfaceRemesher::Fix(int n) {
    m_Fixed[static_cast<std::size_t>(n)] = 1;
    Touch(n);
}

void tri_SurfaceRemesher::SetLeastHeight(double part) {
    m_LeastHeight = part;
    std::fill(m_Refused.begin(), m_Refused.end(), 0);
}

bool tri_SurfaceRemesher::UnchangedSince(int n, std::uint64_t when) const {
    if (when == 0 || m_Touched[static_cast<std::size_t>(n)] > when) return false;
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int c : m_T[t])
            if (m_Touched[static_cast<std::size_t>(c)] > when) return false;
    return true;
}

void tri_SurfaceRemesher::NewNode(const tri_Vec3& p, int near) {
    m_X.push_back(p);
    m_Fixed.push_back(0);
    m_Around.emplace_back();
    m_Normal.emplace_back();
    m_HasNormal.push_back(0);
    m_Touched.push_back(0);
    m_Refused.push_back(0);
    Resample(NodeCount() - 1, near);
    Touch(NodeCount() - 1);
}

int tri_SurfaceRemesher::AddTriangle(const std::array<int, 3>& t) {
    m_T.push_back(t);
    const int id = static_cast<int>(m_T.size()) - 1;
    for (int k = 0; k < 3; ++k) {
        m_Around[static_cast<std::size_t>(t[k])].push_back(id);
        Touch(t[k]);
    }
    return id;
}

void tri_SurfaceRemesher::KillTriangle(int t) {
    for (int k = 0; k < 3; ++k) {
        auto& list = m_Around[static_cast<std::size_t>(m_T[t][k])];
        list.erase(std::remove(list.begin(), list.end(), t), list.end());
        Touch(m_T[t][k]);
    }
    m_T[t] = {-1, -1, -1};
}

void tri_SurfaceRemesher::Replace(int t, const std::array<int, 3>& corners) {
    KillTriangle(t);
    m_T[t] = corners;
    for (int k = 0; k < 3; ++k) {
        m_Around[static_cast<std::size_t>(corners[k])].push_back(t);
        Touch(corners[k]);
    }
}

std::vector<int> tri_SurfaceRemesher::SideTriangles(int a, int b) const {
    std::vector<int> out;
    for (int t : m_Around[static_cast<std::size_t>(a)])
        if (m_T[t][0] == b || m_T[t][1] == b || m_T[t][2] == b) out.push_back(t);
    return out;
}

int tri_SurfaceRemesher::SideCount(int a, int b) const {
    int count = 0;
    for (int t : m_Around[static_cast<std::size_t>(a)])
        if (m_T[t][0] == b || m_T[t][1] == b || m_T[t][2] == b) ++count;
    return count;
}

std::vector<int> tri_SurfaceRemesher::Ring(int n) const {
    std::vector<int> ring;
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int k = 0; k < 3; ++k)
            if (m_T[t][k] != n && std::find(ring.begin(), ring.end(), m_T[t][k]) == ring.end()) ring.push_back(m_T[t][k]);
    return ring;
}

std::vector<std::pair<int, int>> tri_SurfaceRemesher::BoundarySides() const {
    std::vector<std::pair<int, int>> out;
    for (std::size_t t = 0; t < m_T.size(); ++t) {
        if (m_T[t][0] < 0) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = m_T[t][k], b = m_T[t][(k + 1) % 3];
            if (SideCount(a, b) == 1) out.emplace_back(a, b);
        }
    }
    return out;
}

bool tri_SurfaceRemesher::OnBoundary(int n) const {
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int m : m_T[t])
            if (m != n && SideCount(n, m) == 1) return true;
    return false;
}

std::vector<int> tri_SurfaceRemesher::BoundaryNeighbours(int n) const {
    std::vector<int> out;
    for (int m : Ring(n))
        if (SideCount(n, m) == 1) out.push_back(m);
    return out;
}

std::vector<std::pair<int, int>> tri_SurfaceRemesher::Sides() const {
    // Sorted and unique (the passes go over them in that order), node by node: each node's
    // higher neighbours, sorted among themselves; a sort of all sides at once, as often as the
    // passes ask, cost more than the passes' own work.
    std::vector<std::pair<int, int>> sides;
    sides.reserve(3 * m_T.size());
    std::vector<int> higher;
    for (int a = 0; a < NodeCount(); ++a) {
        higher.clear();
        for (int t : m_Around[static_cast<std::size_t>(a)])
            for (int b : m_T[t])
                if (b > a) higher.push_back(b);
        std::sort(higher.begin(), higher.end());
        higher.erase(std::unique(higher.begin(), higher.end()), higher.end());
        for (int b : higher) sides.emplace_back(a, b);
    }
    return sides;
}

// Whether the triangle t (corners as numbered; the node movedNode read at *moved when given)
// keeps an area and lies along the surface; `before` is the normal of the triangle it stands
// for, the reference where the surface has no normal.
bool tri_SurfaceRemesher::Acceptable(const std::array<int, 3>& t, const tri_Vec3* moved, int movedNode,
                                     const tri_Vec3& before, const tri_Vec3* movedNormal) const {
    tri_Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = moved && t[k] == movedNode ? *moved : m_X[static_cast<std::size_t>(t[k])];
    const tri_Vec3 n = Normal(p[0], p[1], p[2]);
    const double area = Length(n);
    // Judged as the surface stores the corners: a small triangle far from the origin keeps a
    // height in double precision that rounding its corners takes away.
    if (!(tri_StoredFlatness(p[0], p[1], p[2]) > m_LeastHeight)) return false;
    // At the corners (where the surface has a normal; their normals are kept with the nodes), at
    // the middle only where none has one.
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(t[k]);
        const tri_Vec3* f = moved && t[k] == movedNode ? movedNormal : m_HasNormal[i] ? &m_Normal[i] : nullptr;
        if (!f) continue;
        if (m_Sign * Dot(n, *f) <= kAcross * area) return false;
        any = true;
    }
    if (any) return true;
    tri_Vec3 f;
    if (m_Surface.Normal(Middle(p[0], p[1], p[2]), f)) return m_Sign * Dot(n, f) > kAcross * area;
    return Dot(n, before) > 0.0;
}

double tri_SurfaceRemesher::Alignment(const std::array<int, 3>& t) const {
    const tri_Vec3 &a = m_X[t[0]], &b = m_X[t[1]], &c = m_X[t[2]];
    const tri_Vec3 n = Normal(a, b, c);
    const double area = Length(n);
    if (!(tri_StoredFlatness(a, b, c) > 1e-10)) return -2.0;
    double least = 1.0;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(t[k]);
        if (m_HasNormal[i]) least = std::min(least, m_Sign * Dot(n, m_Normal[i]) / area);
    }
    return least;
}

void tri_SurfaceRemesher::Pack(std::vector<tri_Vec3>& nodes, std::vector<std::array<int, 3>>& triangles,
                               std::vector<int>& renumber) const {
    nodes.clear();
    triangles.clear();
    renumber.assign(m_X.size(), -1);
    for (std::size_t n = 0; n < m_X.size(); ++n)
        if (!m_Around[n].empty()) {
            renumber[n] = static_cast<int>(nodes.size());
            nodes.push_back(m_X[n]);
        }
    for (const auto& t : m_T)
        if (t[0] >= 0) triangles.push_back({renumber[t[0]], renumber[t[1]], renumber[t[2]]});
}

bool tri_SurfaceRemesher::Stray(int id, double least) const {
    const auto& t = m_T[id];
    if (t[0] < 0) return false;
    const tri_Vec3 n = Normal(m_X[t[0]], m_X[t[1]], m_X[t[2]]);
    // A boundary side whose chord leaves the surface's tangent plane steeply (seeds a third of
    // a small circle apart) tilts every triangle on it as much: the limit at its ends is that
    // tilt's, less a margin, where it is steeper than the usual one.
    double limit[3] = {least, least, least};
    for (int k = 0; k < 3; ++k) {
        const int a = t[k], b = t[(k + 1) % 3];
        if (SideCount(a, b) != 1) continue;
        const tri_Vec3 d = Sub(m_X[b], m_X[a]);
        const double l = Length(d);
        if (!(l > 0.0)) continue;
        for (const auto& [end, at] : {std::pair<int, int>{a, k}, std::pair<int, int>{b, (k + 1) % 3}}) {
            const auto i = static_cast<std::size_t>(end);
            if (!m_HasNormal[i]) continue;
            const double tilt = std::fabs(Dot(d, m_Normal[i])) / l;
            limit[at] = std::min(limit[at], std::sqrt(std::max(0.0, 1.0 - tilt * tilt)) - 0.05);
        }
    }
    bool judged = false;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(t[k]);
        if (!m_HasNormal[i]) continue;
        judged = true;
        if (m_Sign * Dot(n, m_Normal[i]) < limit[k] * Length(n)) return true;
    }
    if (judged) return false;
    // No corner has a normal (a round far tighter than the mesh): turned over when it turns
    // against more of the triangles across its sides than it turns with.
    int against = 0;
    for (int k = 0; k < 3; ++k)
        for (int o : SideTriangles(t[k], t[(k + 1) % 3]))
            if (o != id) against += Dot(n, Normal(m_X[m_T[o][0]], m_X[m_T[o][1]], m_X[m_T[o][2]])) < 0.0 ? 1 : -1;
    return against > 0;
}

int tri_SurfaceRemesher::StrayTriangles(double limit) const {
    int stray = 0;
    for (std::size_t t = 0; t < m_T.size(); ++t) stray += Stray(static_cast<int>(t), limit) ? 1 : 0;
    return stray;
}

double tri_SurfaceRemesher::SmallestAngle() const {
    double smallest = M_PI;
    for (const auto& t : m_T)
        if (t[0] >= 0) smallest = std::min(smallest, SmallestOf(m_X[t[0]], m_X[t[1]], m_X[t[2]]));
    return smallest * 180.0 / M_PI;
}
