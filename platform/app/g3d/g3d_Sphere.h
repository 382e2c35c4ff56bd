#pragma once
// The viewer's bounding sphere: a centre and a radius (a negative radius is an empty sphere).
#include "app/g3d/g3d_Point.h"

class g3d_Sphere {
public:
    g3d_Sphere() = default;
    g3d_Sphere(const g3d_Point& centre, float radius) : m_Centre(centre), m_Radius(radius) {}

    const g3d_Point& Center() const { return m_Centre; }
    float Radius() const { return m_Radius; }
    bool IsEmpty() const { return m_Radius < 0.0f; }

private:
    g3d_Point m_Centre;
    float m_Radius = -1.0f;
};
