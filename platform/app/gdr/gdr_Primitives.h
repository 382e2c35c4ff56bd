#pragma once
// The geometry of a recorded batch, walked the same way by the SVG writer and the selector. A
// batch's points come in sequences: its single vertices (divided by their weight; a zero weight
// or a point that is not finite breaks the sequence there) and each of its vertex arrays (two or
// three components; a third of 0 when absent). Within each sequence, by primitive kind:
//
//   0 points:     the marker runs' points and the single vertices (ForEachPoint);
//   1 lines:      consecutive pairs, one segment each;
//   2 line loop:  a strip closed back to its first point;
//   3 line strip: segments between consecutive points;
//   4 triangles:  consecutive triples, one polygon each;
//   7 quads:      consecutive quadruples, one polygon each.
//
// Other kinds give nothing.
#include <cmath>
#include <cstddef>

#include "app/gdr/gdr_Renderer.h"

namespace gdr_Primitives {

constexpr int kPoints = 0;
constexpr int kLines = 1;
constexpr int kLineLoop = 2;
constexpr int kLineStrip = 3;
constexpr int kTriangles = 4;
constexpr int kQuads = 7;

struct P3 {
    double x = 0, y = 0, z = 0;
};

inline bool Finite(const P3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Calls seq(count, point) for each sequence, point(i, P3&) answering false for a point left out.
template <class Seq>
void ForEachSequence(const gdr_Batch& batch, Seq&& seq) {
    const auto vertex = [&](int i, P3& p) {
        const g3d_Point& q = batch.vertices[static_cast<std::size_t>(i)];
        if (q.W() == 0.0f) return false;
        const double w = q.W();
        p = {q.X() / w, q.Y() / w, q.Z() / w};
        return Finite(p);
    };
    if (!batch.vertices.empty()) seq(static_cast<int>(batch.vertices.size()), vertex);
    for (const gdr_VertexArray& a : batch.arrays) {
        if (a.components < 2) continue;
        const auto point = [&a](int i, P3& p) {
            const double* d = a.data.data() + static_cast<std::size_t>(i) * a.components;
            p = {d[0], d[1], a.components > 2 ? d[2] : 0.0};
            return Finite(p);
        };
        seq(a.count, point);
    }
}

// Calls f(a, b) for each segment of a line batch (kinds 1, 2, 3).
template <class F>
void ForEachSegment(const gdr_Batch& batch, F&& f) {
    const int kind = batch.primitive;
    if (kind != kLines && kind != kLineLoop && kind != kLineStrip) return;
    ForEachSequence(batch, [&](int count, auto&& point) {
        if (kind == kLines) {
            for (int i = 0; i + 1 < count; i += 2) {
                P3 a, b;
                if (point(i, a) && point(i + 1, b)) f(a, b);
            }
            return;
        }
        P3 first, previous;
        bool have = false, haveFirst = false;
        for (int i = 0; i < count; ++i) {
            P3 p;
            if (!point(i, p)) {
                have = false;
                continue;
            }
            if (have) f(previous, p);
            if (i == 0) {
                first = p;
                haveFirst = true;
            }
            previous = p;
            have = true;
        }
        if (kind == kLineLoop && haveFirst && have && count > 2) f(previous, first);
    });
}

// Calls f(points, corners) for each polygon of a triangle or quad batch.
template <class F>
void ForEachPolygon(const gdr_Batch& batch, F&& f) {
    const int corners = batch.primitive == kTriangles ? 3 : batch.primitive == kQuads ? 4 : 0;
    if (corners == 0) return;
    ForEachSequence(batch, [&](int count, auto&& point) {
        for (int i = 0; i + corners - 1 < count; i += corners) {
            P3 p[4];
            bool ok = true;
            for (int k = 0; k < corners && ok; ++k) ok = point(i + k, p[k]);
            if (ok) f(static_cast<const P3*>(p), corners);
        }
    });
}

// Calls f(p, color, pointSize) for each point of a point batch: its marker runs' points, then
// its single vertices (its arrays show only through the marker runs drawn from them).
template <class F>
void ForEachPoint(const gdr_Batch& batch, F&& f) {
    if (batch.primitive != kPoints) return;
    for (const gdr_MarkerRun& run : batch.markers) {
        const std::size_t n = run.points.size() / 3;
        for (std::size_t i = 0; i < n; ++i) {
            const P3 p{run.points[3 * i], run.points[3 * i + 1], run.points[3 * i + 2]};
            if (Finite(p)) f(p, run.color, run.pointSize);
        }
    }
    for (const g3d_Point& q : batch.vertices) {
        if (q.W() == 0.0f) continue;
        const double w = q.W();
        const P3 p{q.X() / w, q.Y() / w, q.Z() / w};
        if (Finite(p)) f(p, batch.color, batch.pointSize);
    }
}

}  // namespace gdr_Primitives
