/*
 * Compares reals and points within a tolerance and builds normals and circles from three points.
 * The tolerance-based comparisons resolve their argument through one helper, so a negative value
 * selects the shared geometric tolerance. The two constructions take no tolerance: they rely on
 * the zero test of the cross product and report collinear input by returning false.
 */
#include "app/gsl/gsl_Functions.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Util.h"

namespace {
double Tol(double tol) { return tol < 0 ? gsl_Util::GetTolerance() : tol; }
}  // namespace

bool gsl_RealEqual(double a, double b, double tol) { return std::fabs(a - b) <= Tol(tol); }

bool gsl_RealRelEqual(double a, double b, double tol) {
    // The floor of 1.0 keeps the allowance from shrinking towards zero for small values. With tol
    // 0.001, 1000 and 1000.5 agree, since 0.5 <= 1.0005.
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    return std::fabs(a - b) <= Tol(tol) * scale;
}

double gsl_RoundFloat(double value, int digits) {
    // Zero has no logarithm, so it must leave before the next line.
    if (value == 0.0 || !std::isfinite(value) || digits <= 0) return value;
    // For 1234.5 and 3 digits, log10 is about 3.09, so exponent is 4 and scale 0.1; 123.45 rounds
    // to 123 and the result is 1230.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const double scale = std::pow(10.0, digits - exponent);
    return std::round(value * scale) / scale;
}

bool gsl_RealEqualDig(double a, double b, int digits) { return gsl_RoundFloat(a, digits) == gsl_RoundFloat(b, digits); }

bool gsl_RealArrEqual(const double* a, const double* b, int n, double tol) {
    for (int i = 0; i < n; ++i)
        if (!gsl_RealEqual(a[i], b[i], tol)) return false;
    return true;
}

bool gsl_PointsAreCoincident(const gsl_Point& a, const gsl_Point& b, double tol) { return a.GetDistance(b) <= Tol(tol); }

bool gsl_ThreePointsColinear(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c, double tol) {
    const gsl_Vector ab(a, b), ac(a, c);
    // Must come first, because the last step divides by the length of ab.
    if (ab.Length() <= Tol(tol) || ac.Length() <= Tol(tol)) return true;
    // distance of c from the line through a and b
    return ab.Cross(ac).Length() / ab.Length() <= Tol(tol);
}

bool gsl_NormalToThreePoints(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c, gsl_Vector& normal) {
    normal = gsl_Vector(a, b).Cross(gsl_Vector(a, c));
    if (normal.IsZero()) {
        normal = gsl_Vector();
        return false;
    }
    normal.Normalize();
    return true;
}

bool gsl_ComputeCircumCircle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c, gsl_Point& center,
                             double& radius, gsl_Vector& normal) {
    const gsl_Vector u(a, b), v(a, c);
    const gsl_Vector n = u.Cross(v);
    const double n2 = n.SquaredLength();
    // Leaves before the division by n2 and before an output is written, so the caller's centre,
    // radius and normal keep their old values.
    if (n.IsZero()) return false;
    // centre = a + (|u|^2 (v x n) + |v|^2 (n x u)) / (2 |n|^2)
    const gsl_Vector off = (v.Cross(n) * u.SquaredLength() + n.Cross(u) * v.SquaredLength()) / (2 * n2);
    center = a + off;
    radius = off.Length();
    normal = n.NormalizedCopy();
    return true;
}
