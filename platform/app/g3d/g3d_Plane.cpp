/*
 * Projects along a ray or along the normal, normalising the stored normal first so that its length
 * does not affect the result.
 */
#include "app/g3d/g3d_Plane.h"

#include <cmath>

bool g3d_Plane::Project(const g3d_Ray& ray, g3d_Point& out) const {
    const g3d_Vector n = m_Normal.Unit();
    const double along = n.Dot(ray.Direction());
    if (n.Length() == 0.0 || std::fabs(along) < 1e-12 * ray.Direction().Length()) return false;
    const g3d_Vector toPlane(m_Origin.X() - ray.Origin().X(), m_Origin.Y() - ray.Origin().Y(),
                             m_Origin.Z() - ray.Origin().Z());
    // For the plane z = 0, a ray from z = 4 with direction (0, 0, -2) gives -4 / -2, the parameter
    // 2.
    out = ray.At(n.Dot(toPlane) / along);
    return true;
}

g3d_Point g3d_Plane::Project(const g3d_Point& point) const {
    const g3d_Vector n = m_Normal.Unit();
    // The signed distance from the plane, negative on the side away from the normal.
    const double d = n.Dot(g3d_Vector(point.X() - m_Origin.X(), point.Y() - m_Origin.Y(), point.Z() - m_Origin.Z()));
    return {float(point.X() - d * n.X()), float(point.Y() - d * n.Y()), float(point.Z() - d * n.Z())};
}
