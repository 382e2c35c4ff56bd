#pragma once
// Plain 3-D arithmetic shared by the refiner's files (no length bookkeeping, unlike gsl_Vector).
#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

namespace tri_geom {

struct V3 {
    double x = 0.0, y = 0.0, z = 0.0;
};
inline V3 Sub(const gsl_Point& a, const gsl_Point& b) { return {a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z()}; }
inline V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
inline V3 Scale(const V3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// The unit vector; the zero vector stays zero.
inline V3 Unit(const V3& a) {
    const double len = Len(a);
    return len == 0.0 ? V3{} : Scale(a, 1.0 / len);
}
inline double ClampedAcos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }
// Angle between two vectors (unit or not); 0 when either is zero.
inline double Angle(const V3& a, const V3& b) {
    const double la = Len(a), lb = Len(b);
    if (la == 0.0 || lb == 0.0) return 0.0;
    return ClampedAcos(Dot(a, b) / (la * lb));
}
// The distance of two points as gsl_Point::GetDistance gives it, here inline: the refiner asks
// it at every swap and for every side it weighs.
inline double PointDistance(const gsl_Point& a, const gsl_Point& b) {
    const double dx = a.X() - b.X(), dy = a.Y() - b.Y(), dz = a.Z() - b.Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
inline gsl_Point Moved(const gsl_Point& p, const V3& v) { return {p.X() + v.x, p.Y() + v.y, p.Z() + v.z}; }
inline V3 FromVector(const gsl_Vector& v) { return {v.StoredX(), v.StoredY(), v.StoredZ()}; }
inline gsl_Vector ToVector(const V3& v) { return {v.x, v.y, v.z}; }

}  // namespace tri_geom
