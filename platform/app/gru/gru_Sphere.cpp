/*
 * Draws a wire sphere from points computed in polar coordinates around the centre, z being the
 * polar axis. The constructor fixes the resolution, and DrawWire turns it into angles, first for
 * the meridians and then for the parallels.
 */
#include "app/gru/gru_Sphere.h"

#include <algorithm>
#include <cmath>

#include "app/gdr/gdr_Renderer.h"

gru_Sphere::gru_Sphere(const g3d_Point& center, double radius, int meridians, int parallels)
    : m_Center(center), m_Radius(radius), m_Meridians(std::max(meridians, 3)), m_Parallels(std::max(parallels, 1)) {}

void gru_Sphere::DrawWire(gdr_Renderer& renderer, bool) const {
    // The negated comparison also turns away NaN, which a plain "<= 0" would let through.
    if (!(m_Radius > 0.0) || !std::isfinite(m_Radius)) return;
    const auto at = [&](double polar, double azimuth) {
        return g3d_Point(static_cast<float>(m_Center.X() + m_Radius * std::sin(polar) * std::cos(azimuth)),
                         static_cast<float>(m_Center.Y() + m_Radius * std::sin(polar) * std::sin(azimuth)),
                         static_cast<float>(m_Center.Z() + m_Radius * std::cos(polar)));
    };
    renderer.SetColor(m_Color);
    const int steps = 2 * m_Meridians;  // points round a ring
    for (int m = 0; m < m_Meridians; ++m) {
        const double azimuth = 2.0 * M_PI * m / m_Meridians;
        renderer.BeginPrimitive(3);
        // The parallels split the half circle into m_Parallels + 1 steps: with 2 of them the polar
        // angles are 0, 60, 120 and 180 degrees.
        for (int k = 0; k <= m_Parallels + 1; ++k) renderer.AddVertex(at(M_PI * k / (m_Parallels + 1), azimuth));
        renderer.EndPrimitive(0);
    }
    for (int p = 1; p <= m_Parallels; ++p) {
        const double polar = M_PI * p / (m_Parallels + 1);
        renderer.BeginPrimitive(3);
        // The modulo brings the last vertex back to angle 0 exactly, so the ring closes without a
        // rounding gap.
        for (int k = 0; k <= steps; ++k) renderer.AddVertex(at(polar, 2.0 * M_PI * (k % steps) / steps));
        renderer.EndPrimitive(0);
    }
}
