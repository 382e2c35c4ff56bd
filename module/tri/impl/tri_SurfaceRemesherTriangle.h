#pragma once
// The triangle measures the surface remesher's files share (tri_SurfaceRemesher*.cpp): the
// distance of two nodes, a triangle's normal (its length twice the area), its middle, its angles.
#include <algorithm>
#include <cmath>

#include "tri/impl/tri_SurfaceRemesher.h"

namespace tri_remesh {

using namespace tri_vec;

inline double Distance(const tri_Vec3& a, const tri_Vec3& b) { return Length(Sub(a, b)); }
inline tri_Vec3 Normal(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) { return Cross(Sub(b, a), Sub(c, a)); }
inline tri_Vec3 Middle(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) {
    return {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
}

// The angle at a in the triangle abc, radians.
inline double AngleAt(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) {
    const tri_Vec3 u = Sub(b, a), w = Sub(c, a);
    return std::atan2(Length(Cross(u, w)), Dot(u, w));
}

inline double SmallestOf(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) {
    return std::min({AngleAt(a, b, c), AngleAt(b, c, a), AngleAt(c, a, b)});
}

}  // namespace tri_remesh
