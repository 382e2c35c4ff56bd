#pragma once
// The viewer's ray: an origin and a direction (not necessarily of unit length), as the renderer's
// GetRay hands out the line of sight through a window point.
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Vector.h"

class g3d_Ray {
public:
    g3d_Ray() = default;
    g3d_Ray(const g3d_Point& origin, const g3d_Vector& direction) : m_Origin(origin), m_Direction(direction) {}

    const g3d_Point& Origin() const { return m_Origin; }
    const g3d_Vector& Direction() const { return m_Direction; }
    // The point origin + t direction (w = 1).
    g3d_Point At(double t) const {
        return {float(m_Origin.X() + t * m_Direction.X()), float(m_Origin.Y() + t * m_Direction.Y()),
                float(m_Origin.Z() + t * m_Direction.Z())};
    }

private:
    g3d_Point m_Origin;
    g3d_Vector m_Direction{0.0f, 0.0f, -1.0f};
};
