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
inline V3 At(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }
inline V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// --- the refiner's geometric tests on plain coordinates (the mesh's walks and the flat arrays of
// refinement in the plane both ask them, so that both decide alike to the last bit)

// The apex of the equilateral triangle of the given side length on side ab of triangle abc,
// towards c.
inline V3 IdealPointOnSide(const V3& a, const V3& b, const V3& c, double size) {
    const V3 ab = Sub(b, a);
    const V3 n = Unit(Cross(Cross(ab, Sub(c, a)), ab));
    const V3 mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
    return Add(mid, Scale(n, 0.866025 * size));
}

// Whether the angle at p between the sides to q and r is below the angle whose tangent is given
// (an angle below a right one): the angle is atan2(|u x v|, u.v), so it is below when the dot
// product is positive and the cross product's length is below the dot product times the
// tangent; no arc tangent. A collapsed side gives the angle 0.
inline bool AngleBelow(const V3& p, const V3& q, const V3& r, double tangent) {
    const V3 u = Sub(q, p), v = Sub(r, p);
    if (Dot(u, u) == 0.0 || Dot(v, v) == 0.0) return true;
    const double dot = Dot(u, v);
    return dot > 0.0 && Len(Cross(u, v)) < dot * tangent;
}

// Whether p sees the side ab under less than 30 degrees from either end (sin below 0.5).
inline bool CloseToSide(const V3& a, const V3& b, const V3& p) {
    return Len(Cross(Unit(Sub(b, a)), Unit(Sub(p, a)))) < 0.5 || Len(Cross(Unit(Sub(p, b)), Unit(Sub(a, b)))) < 0.5;
}

// The size at p interpolated from the sizes at the corners a, b, c of a triangle in the plane
// z = 0. The cross products have only their z component there, and the length of each is that
// component's magnitude (the square root of a square gives it back exactly). The coordinates add
// up to 1 inside the triangle; beyond it (a walk on a curved mesh can stop at a neighbour of the
// element that holds the point) to more, and the plain sum would give a size above every
// node's: divide by their sum.
inline double PlaneInterpolatedSize(double ax, double ay, double bx, double by, double cx, double cy, double px,
                                    double py, double ha, double hb, double hc) {
    auto turn = [](double ox, double oy, double ux, double uy, double vx, double vy) {
        const double dux = ux - ox, duy = uy - oy, dvx = vx - ox, dvy = vy - oy;
        return std::fabs(dux * dvy - duy * dvx);
    };
    const double kc = turn(ax, ay, bx, by, px, py) / turn(ax, ay, cx, cy, bx, by);
    const double ka = turn(bx, by, cx, cy, px, py) / turn(bx, by, ax, ay, cx, cy);
    const double kb = turn(cx, cy, ax, ay, px, py) / turn(cx, cy, bx, by, ax, ay);
    const double sum = ka + kb + kc;
    if (!(sum > 1.0)) return ha * ka + hb * kb + hc * kc;
    return (ha * ka + hb * kb + hc * kc) / sum;
}

// The Delaunay swap test of the diagonal p2-p4 of the quadrilateral p1 p2 p3 p4 in the plane
// z = 0, without normalising the four directions: the angles A at p1 and B at p3 from their dot
// and cross products, one square root in all. 1 swap, 0 keep, -1 undecided here (a side of zero
// length: the test in space decides).
inline int PlaneDelaunaySwap(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    const double ax = x2 - x1, ay = y2 - y1, bx = x4 - x1, by = y4 - y1;
    const double cx = x4 - x3, cy = y4 - y3, dx = x2 - x3, dy = y2 - y3;
    // Two obtuse angles swap, two acute (or right) ones keep, whatever the lengths: the test in
    // space decides these alike from the same signs, a zero side included (its direction is
    // zero, and so its cosine). Only a mixed pair needs the lengths.
    const double dotA = ax * bx + ay * by, dotB = cx * dx + cy * dy;
    if (dotA < 0.0 && dotB < 0.0) return 1;
    if (dotA >= 0.0 && dotB >= 0.0) return 0;
    const double lengths = (ax * ax + ay * ay) * (bx * bx + by * by) * (cx * cx + cy * cy) * (dx * dx + dy * dy);
    if (!(lengths > 0.0)) return -1;
    const double crossA = ax * by - ay * bx, crossB = cx * dy - cy * dx;
    if (crossA * crossB < 0.0) return 1;
    // sin(A + B) below -0.01.
    return std::fabs(crossA) * dotB + std::fabs(crossB) * dotA < -0.01 * std::sqrt(lengths) ? 1 : 0;
}

// The same test in space, from the four unit directions (planar: the mesh lies in one plane).
inline bool DelaunaySwapInSpace(const V3& p1, const V3& p2, const V3& p3, const V3& p4, bool planar) {
    const V3 u1 = Unit(Sub(p2, p1)), t1 = Unit(Sub(p4, p1)), u3 = Unit(Sub(p4, p3)), t3 = Unit(Sub(p2, p3));
    const double cosA = Dot(u1, t1), cosB = Dot(u3, t3);
    if (cosA < 0.0 && cosB < 0.0) return true;
    if (planar && cosA >= 0.0 && cosB >= 0.0) return false;
    const V3 w1 = Cross(u1, t1), w3 = Cross(u3, t3);
    if (Dot(w1, w3) < 0.0) return true;
    const double sinA = Len(w1), sinB = Len(w3);
    const double s = sinA * cosB + sinB * cosA;
    if (s < -0.01) return true;
    if (planar) return false;
    if (cosA * cosB - sinA * sinB >= 0.0) return false;
    const V3 u2 = Unit(Sub(p1, p2)), t2 = Unit(Sub(p3, p2)), u4 = Unit(Sub(p1, p4)), t4 = Unit(Sub(p3, p4));
    const double cosC = Dot(u2, t2), sinC = Len(Cross(u2, t2)), cosD = Dot(u4, t4), sinD = Len(Cross(u4, t4));
    const double t = sinD * cosC + sinC * cosD;
    return t > 0.0 && t > s;
}

inline gsl_Point Moved(const gsl_Point& p, const V3& v) { return {p.X() + v.x, p.Y() + v.y, p.Z() + v.z}; }
inline V3 FromVector(const gsl_Vector& v) { return {v.StoredX(), v.StoredY(), v.StoredZ()}; }
inline gsl_Vector ToVector(const V3& v) { return {v.x, v.y, v.z}; }

}  // namespace tri_geom
