#pragma once
// The viewer's plane: a point on it and its normal.
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Ray.h"
#include "app/g3d/g3d_Vector.h"

class g3d_Plane {
public:
    // The plane z = 0.
    g3d_Plane() = default;
    g3d_Plane(const g3d_Point& origin, const g3d_Vector& normal) : m_Origin(origin), m_Normal(normal) {}

    const g3d_Point& Origin() const { return m_Origin; }
    const g3d_Vector& Normal() const { return m_Normal; }
    // Where the ray's line meets the plane (behind the origin too); false, with `out` untouched,
    // when the ray runs parallel to the plane or the normal is zero.
    bool Project(const g3d_Ray& ray, g3d_Point& out) const;
    // The foot of the point on the plane; the point itself when the normal is zero.
    g3d_Point Project(const g3d_Point& point) const;

private:
    g3d_Point m_Origin;
    g3d_Vector m_Normal{0.0f, 0.0f, 1.0f};
};
