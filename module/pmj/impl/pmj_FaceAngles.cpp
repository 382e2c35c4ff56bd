// The angles of a face's mesh, and the bound a plane face's corners set on them.
#include "pmj/impl/pmj_FaceAngles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "tri/impl/tri_MeshRefiner.h"

namespace {

using Vec = std::array<double, 3>;

Vec Of(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }

double Distance(const Vec& a, const Vec& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Corners this small are left out of the bound (see the header).
constexpr double kSmallestCorner = 1e-3;

}  // namespace

double CornerAngle(const Vec& a, const Vec& b, const Vec& c) {
    const double la = Distance(a, b), lc = Distance(a, c);
    if (la <= 0.0 || lc <= 0.0) return 0.0;
    double dot = 0.0;
    for (int i = 0; i < 3; ++i) dot += (b[i] - a[i]) * (c[i] - a[i]);
    return std::acos(std::clamp(dot / (la * lc), -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

double PlaneCornerBound(const std::vector<std::vector<Vec>>& loops, const Vec& normal) {
    double bound = 180.0;
    for (const std::vector<Vec>& loop : loops) {
        const std::size_t n = loop.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec &p = loop[(i + n - 1) % n], &a = loop[i], &q = loop[(i + 1) % n];
            // Going p, a, q with the region on the left, the corner is convex when the side to
            // q turns to the side to p the short way round the normal.
            const Vec u = {q[0] - a[0], q[1] - a[1], q[2] - a[2]}, w = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
            const double turn = (u[1] * w[2] - u[2] * w[1]) * normal[0] + (u[2] * w[0] - u[0] * w[2]) * normal[1] +
                                (u[0] * w[1] - u[1] * w[0]) * normal[2];
            if (!(turn > 0.0)) continue;
            // The triangle that alone fills the corner is (p, a, q) in the region's turn: from a,
            // the side to q comes first, as JudgeFace takes it.
            const double angle = CornerAngle(a, q, p);
            if (angle > kSmallestCorner) bound = std::min(bound, angle);
        }
    }
    return bound;
}

std::vector<double> LeastMeshCorners(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                     const std::vector<int>& faceOf, const std::vector<int>& faces) {
    std::unordered_map<int, std::size_t> slot;
    for (std::size_t i = 0; i < faces.size(); ++i) slot.emplace(faces[i], i);
    // Per listed face: the sum of its angles at each node, and how many of its triangles have
    // each side (nodes in order, the smaller first).
    std::vector<std::unordered_map<int, double>> sums(faces.size());
    std::vector<std::unordered_map<std::uint64_t, int>> sides(faces.size());
    const auto point = [&xyz](int n) {
        const std::size_t i = 3 * static_cast<std::size_t>(n);
        return Vec{xyz[i], xyz[i + 1], xyz[i + 2]};
    };
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t) {
        const auto at = slot.find(faceOf[t]);
        if (at == slot.end()) continue;
        const int* c = &triangles[3 * t];
        const Vec p[3] = {point(c[0]), point(c[1]), point(c[2])};
        for (int k = 0; k < 3; ++k) {
            sums[at->second][c[k]] += CornerAngle(p[k], p[(k + 1) % 3], p[(k + 2) % 3]);
            const auto a = static_cast<std::uint32_t>(std::min(c[k], c[(k + 1) % 3]));
            const auto b = static_cast<std::uint32_t>(std::max(c[k], c[(k + 1) % 3]));
            ++sides[at->second][(static_cast<std::uint64_t>(a) << 32) | b];
        }
    }
    std::vector<double> least(faces.size(), 180.0);
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (const auto& [side, count] : sides[i]) {
            if (count != 1) continue;
            for (const int n : {static_cast<int>(side >> 32), static_cast<int>(side & 0xffffffffu)})
                least[i] = std::min(least[i], sums[i][n]);
        }
    return least;
}

std::vector<double> MeshFaceWidths(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                   const std::vector<int>& faceOf, const std::vector<int>& quads,
                                   const std::vector<int>& quadFaceOf, const std::vector<int>& faces) {
    std::unordered_map<int, std::size_t> slot;
    for (std::size_t i = 0; i < faces.size(); ++i) slot.emplace(faces[i], i);
    std::vector<double> area(faces.size(), 0.0);
    // Per listed face: how many of its elements have each side, and the side's length.
    std::vector<std::unordered_map<std::uint64_t, std::pair<int, double>>> sides(faces.size());
    const auto point = [&xyz](int n) {
        const std::size_t i = 3 * static_cast<std::size_t>(n);
        return Vec{xyz[i], xyz[i + 1], xyz[i + 2]};
    };
    const auto add = [&](const int* c, int corners, std::size_t i) {
        const Vec o = point(c[0]);
        for (int k = 1; k + 1 < corners; ++k) {
            const Vec a = point(c[k]), b = point(c[k + 1]);
            const Vec u{a[0] - o[0], a[1] - o[1], a[2] - o[2]}, w{b[0] - o[0], b[1] - o[1], b[2] - o[2]};
            const Vec n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            area[i] += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
        for (int k = 0; k < corners; ++k) {
            const int p = c[k], q = c[(k + 1) % corners];
            const Vec a = point(p), b = point(q);
            const auto lo = static_cast<std::uint32_t>(std::min(p, q)), hi = static_cast<std::uint32_t>(std::max(p, q));
            auto& side = sides[i][(static_cast<std::uint64_t>(lo) << 32) | hi];
            ++side.first;
            side.second = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        }
    };
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t)
        if (const auto at = slot.find(faceOf[t]); at != slot.end()) add(&triangles[3 * t], 3, at->second);
    for (std::size_t q = 0; q < quadFaceOf.size() && 4 * q + 3 < quads.size(); ++q)
        if (const auto at = slot.find(quadFaceOf[q]); at != slot.end()) add(&quads[4 * q], 4, at->second);
    std::vector<double> width(faces.size(), 0.0);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        double boundary = 0.0;
        for (const auto& [key, side] : sides[i])
            if (side.first == 1) boundary += side.second;
        if (boundary > 0.0) width[i] = 2.0 * area[i] / boundary;
    }
    return width;
}

NodeNormals::NodeNormals(tri_MeshRefiner& r)
    : m_Refiner(r), m_Normals(static_cast<std::size_t>(std::max(r.LastNode() + 1, 0))), m_Read(m_Normals.size(), 0) {}

const gsl_Vector& NodeNormals::operator()(int node) {
    const auto i = static_cast<std::size_t>(node);
    if (!m_Read[i]) m_Normals[i] = m_Refiner.SurfaceNormalAtNode(node), m_Read[i] = 1;
    return m_Normals[i];
}

double SmallestAngle(tri_MeshRefiner& r) {
    double smallest = 180.0;
    int elements = 0;
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        Vec p[3];
        for (int k = 0; k < 3; ++k) p[k] = Of(r.NodeCoord(r.ElemNode(e, k)));
        for (int k = 0; k < 3; ++k) smallest = std::min(smallest, CornerAngle(p[k], p[(k + 1) % 3], p[(k + 2) % 3]));
        ++elements;
    }
    return elements > 0 ? smallest : 0.0;
}

FaceQuality JudgeFace(tri_MeshRefiner& r) {
    FaceQuality q;
    q.smallestAngle = SmallestAngle(r);
    std::vector<int> sides;
    int along = 0;
    NodeNormals normalAt(r);
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        Vec p[3];
        for (int k = 0; k < 3; ++k) p[k] = Of(r.NodeCoord(r.ElemNode(e, k)));
        // The element's turn against the face's normal at its corners.
        const Vec u = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const Vec w = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const Vec n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        double dot = 0.0;
        for (int k = 0; k < 3; ++k) {
            const gsl_Vector& f = normalAt(r.ElemNode(e, k));
            dot += n[0] * f.StoredX() + n[1] * f.StoredY() + n[2] * f.StoredZ();
        }
        const int side = dot > 0.0 ? 1 : dot < 0.0 ? -1 : 0;
        sides.push_back(side);
        along += side;
        ++q.elements;
    }
    // The majority turn is the face's; the others are turned over (a flat one counts too).
    const int majority = along >= 0 ? 1 : -1;
    for (int side : sides)
        if (side != majority) ++q.turnedOver;
    return q;
}
