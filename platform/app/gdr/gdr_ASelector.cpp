/*
 * Picks recorded geometry by taking it to the window and comparing it with a box around the
 * cursor. HitTest walks the batches, markers and texts added since its last call, and each
 * candidate that meets the box goes through Offer, which keeps the one of least depth. Three marks
 * remember how far each recording has been tested. Cursor, aperture and camera are read at test
 * time, so they must be set before HitTest rather than before the drawing.
 */
#include "app/gdr/gdr_ASelector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gdr/gdr_Primitives.h"

using gdr_Primitives::P3;

void gdr_ASelector::SetAperture(float width, float height) {
    // A NaN also ends as 0, because the comparison fails and std::max then returns its first
    // argument.
    m_ApX = std::max(0.0f, width);
    m_ApY = std::max(0.0f, height);
}

bool gdr_ASelector::GetHitPoint(g3d_Point& point) const {
    if (!m_Hit) return false;
    point = g3d_Point(float(m_Point[0]), float(m_Point[1]), float(m_Point[2]));
    return true;
}

void gdr_ASelector::ClearRecording() {
    gdr_Renderer::ClearRecording();
    // The marks are indices into the recording, so they return to 0 with it; a stale mark would
    // skip whatever is drawn next.
    m_NextBatch = m_NextMarker = m_NextText = 0;
    m_Hit = false;
}

void gdr_ASelector::Offer(double depth, double x, double y, double z) {
    // Only a strictly smaller depth replaces the held hit, so among candidates of equal depth the
    // first one offered stays.
    if (m_Hit && depth >= m_Depth) return;
    m_Hit = true;
    m_Depth = depth;
    m_Point[0] = x;
    m_Point[1] = y;
    m_Point[2] = z;
}

bool gdr_ASelector::SegmentHit(const double a[3], const double b[3], double& t, double& depth) const {
    // Liang-Barsky clipping of the window segment to the pick box.
    const double lo[2] = {m_Cursor.X() - double(m_ApX), m_Cursor.Y() - double(m_ApY)};
    const double hi[2] = {m_Cursor.X() + double(m_ApX), m_Cursor.Y() + double(m_ApY)};
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 2; ++k) {
        const double d = b[k] - a[k];
        // Without extent along this axis the segment is inside the box's band over its whole
        // length or not at all, and the division below would be by 0.
        if (d == 0.0) {
            if (a[k] < lo[k] || a[k] > hi[k]) return false;
            continue;
        }
        // From x = 0 to 10 with a box from 4 to 7, the parameters are 0.4 and 0.7. Drawn from 10
        // to 0 they come out as 0.6 and 0.3, and the swap puts entry before exit.
        double ta = (lo[k] - a[k]) / d, tb = (hi[k] - a[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    // Depth is linear along the segment: the nearest point is an end of the clipped piece.
    const double d0 = a[2] + (b[2] - a[2]) * t0, d1 = a[2] + (b[2] - a[2]) * t1;
    t = d0 <= d1 ? t0 : t1;
    depth = std::min(d0, d1);
    return true;
}

// The segments of a line batch, each point taken to the window once (a strip's inner points end
// one segment and start the next). A segment whose two ends lie beyond one side of the pick box
// is passed over before the clipping: on a large scene nearly every segment is, and the test
// then costs a few comparisons per point.
void gdr_ASelector::TestSegments(const gdr_Batch& batch) {
    const int kind = batch.primitive;
    if (kind != gdr_Primitives::kLines && kind != gdr_Primitives::kLineLoop && kind != gdr_Primitives::kLineStrip)
        return;
    const gdr_Camera& cam = GetCamera();
    const double lo[2] = {m_Cursor.X() - double(m_ApX), m_Cursor.Y() - double(m_ApY)};
    const double hi[2] = {m_Cursor.X() + double(m_ApX), m_Cursor.Y() + double(m_ApY)};
    struct Projected {
        P3 p;
        double w[3];
        int out;   // one bit per side of the box the point lies beyond
    };
    const auto project = [&](const P3& p, Projected& q) {
        q.p = p;
        cam.Project(p.x, p.y, p.z, q.w);
        // Bits 1, 2, 4 and 8 stand for left, right, below and above. Ends marked 1 and 4 share no
        // bit, so their segment may still cut the box's corner and goes on to the clipping.
        q.out = (q.w[0] < lo[0]) | (q.w[0] > hi[0]) << 1 | (q.w[1] < lo[1]) << 2 | (q.w[1] > hi[1]) << 3;
    };
    const auto segment = [&](const Projected& a, const Projected& b) {
        if (a.out & b.out) return;
        double t, depth;
        // The window parameter t serves on the model segment too, because the camera's projection
        // is orthographic and keeps proportions along a line.
        if (SegmentHit(a.w, b.w, t, depth))
            Offer(depth, a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t, a.p.z + (b.p.z - a.p.z) * t);
    };
    gdr_Primitives::ForEachSequence(batch, [&](int count, auto&& point) {
        if (kind == gdr_Primitives::kLines) {
            for (int i = 0; i + 1 < count; i += 2) {
                P3 a, b;
                if (!point(i, a) || !point(i + 1, b)) continue;
                Projected pa, pb;
                project(a, pa);
                project(b, pb);
                segment(pa, pb);
            }
            return;
        }
        Projected first{}, previous{};
        bool have = false, haveFirst = false;
        for (int i = 0; i < count; ++i) {
            P3 p;
            if (!point(i, p)) {
                // A point left out breaks the strip, so no segment bridges the gap between its
                // neighbours.
                have = false;
                continue;
            }
            Projected q;
            project(p, q);
            if (have) segment(previous, q);
            if (i == 0) {
                first = q;
                haveFirst = true;
            }
            previous = q;
            have = true;
        }
        // Closing needs the sequence's own first and last points to be usable. With only two
        // points the closing segment would repeat the one already tested.
        if (kind == gdr_Primitives::kLineLoop && haveFirst && have && count > 2) segment(previous, first);
    });
}

int gdr_ASelector::HitTest(int /*a*/, int /*b*/) {
    // Each call starts without a hit, so the hit depth and point describe the latest test alone.
    m_Hit = false;
    const gdr_Camera& cam = GetCamera();
    const auto window = [&](const P3& p, double w[3]) { cam.Project(p.x, p.y, p.z, w); };
    const auto segment = [&](const P3& p, const P3& q) {
        double a[3], b[3], t, depth;
        window(p, a);
        window(q, b);
        if (SegmentHit(a, b, t, depth))
            Offer(depth, p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t);
    };
    const auto point = [&](const P3& p) {
        double w[3];
        window(p, w);
        if (std::fabs(w[0] - m_Cursor.X()) <= m_ApX && std::fabs(w[1] - m_Cursor.Y()) <= m_ApY)
            Offer(w[2], p.x, p.y, p.z);
    };

    const std::vector<gdr_Batch>& batches = Batches();
    for (std::size_t i = m_NextBatch; i < batches.size(); ++i) {
        const gdr_Batch& batch = batches[i];
        TestSegments(batch);
        gdr_Primitives::ForEachPoint(batch, [&](const P3& p, const g3d_Color&, float) { point(p); });
        gdr_Primitives::ForEachPolygon(batch, [&](const P3* p, int corners) {
            // The edges catch a box that touches the polygon while the cursor is outside it; the
            // triangle test below catches a box lying wholly within the polygon.
            for (int k = 0; k < corners; ++k) segment(p[k], p[(k + 1) % corners]);
            // The cursor inside a triangle of the polygon: the depth there, by barycentric weights.
            for (int k = 1; k + 1 < corners; ++k) {
                double a[3], b[3], c[3];
                window(p[0], a);
                window(p[k], b);
                window(p[k + 1], c);
                const double area = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
                // A triangle seen edge on has no area to divide by, and the edge tests above
                // already cover it.
                if (area == 0.0) continue;
                const double x = m_Cursor.X(), y = m_Cursor.Y();
                const double u = ((b[0] - x) * (c[1] - y) - (c[0] - x) * (b[1] - y)) / area;
                const double v = ((c[0] - x) * (a[1] - y) - (a[0] - x) * (c[1] - y)) / area;
                const double w = 1.0 - u - v;
                // Dividing by the signed area makes the weights positive inside for either
                // winding. With window corners (0, 0), (4, 0), (0, 4) and the cursor at (1, 1),
                // the area term is 16 and the weights are 0.5, 0.25 and 0.25.
                if (u < 0 || v < 0 || w < 0) continue;
                const P3& pa = p[0];
                const P3& pb = p[k];
                const P3& pc = p[k + 1];
                Offer(u * a[2] + v * b[2] + w * c[2], u * pa.x + v * pb.x + w * pc.x, u * pa.y + v * pb.y + w * pc.y,
                      u * pa.z + v * pb.z + w * pc.z);
            }
        });
    }
    const std::vector<gdr_Marker>& markers = Markers();
    for (std::size_t i = m_NextMarker; i < markers.size(); ++i) {
        const g3d_Point& q = markers[i].point;
        // A point of weight 0 has no finite position, so it is passed over instead of divided.
        if (q.W() != 0.0f) point({q.X() / double(q.W()), q.Y() / double(q.W()), q.Z() / double(q.W())});
    }
    const std::vector<gdr_Text>& texts = Texts();
    for (std::size_t i = m_NextText; i < texts.size(); ++i) {
        const g3d_Point& q = texts[i].point;
        if (q.W() == 0.0f) continue;
        const P3 p{q.X() / double(q.W()), q.Y() / double(q.W()), q.Z() / double(q.W())};
        double w[3];
        window(p, w);
        const double width = TextWidth(texts[i].text);
        // The boxes overlap when, on both axes, neither ends before the other begins. The depth
        // and point offered are the anchor's, wherever on the text the cursor is.
        if (m_Cursor.X() + m_ApX >= w[0] && m_Cursor.X() - m_ApX <= w[0] + width && m_Cursor.Y() + m_ApY >= w[1] &&
            m_Cursor.Y() - m_ApY <= w[1] + kTextHeight)
            Offer(w[2], p.x, p.y, p.z);
    }
    // An open batch stays under test until it is ended.
    m_NextBatch = InBatch() && !batches.empty() ? batches.size() - 1 : batches.size();
    m_NextMarker = markers.size();
    m_NextText = texts.size();
    return m_Hit ? 1 : 0;
}
