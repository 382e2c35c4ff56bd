/*
 * Supplies the fixed tolerances through getters and compares reals and points against them.
 */
#include "cax/impl/cax_Util.h"

#include <cmath>

namespace {
constexpr double kLinTol = 1e-6;
constexpr double kLinTolSq = 1e-12;
constexpr double kAngTol = 1e-10;
constexpr double kCrvTol = 1e-4;
constexpr double kFitTol = 1e-3;
constexpr double kMaxTol = 1.0;
}  // namespace

double cax_Util_Get_LinTol() { return kLinTol; }
double cax_Util_Get_LinTolSq() { return kLinTolSq; }
double cax_Util_Get_AngTol() { return kAngTol; }
double cax_Util_Get_CrvTol() { return kCrvTol; }
double cax_Util_Get_FitTol() { return kFitTol; }
double cax_Util_Get_MaxTol() { return kMaxTol; }

bool cax_RealEqual(double a, double b, double tol) {
    const double d = b - a;
    return -tol <= d && d <= tol;
}

bool cax_Util_CoincidentPoints(cax_Point a, cax_Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    // A cheap early rejection: dx = dy = 0.8e-6 with dz = 0 passes it, but the squares then sum to
    // 1.28e-12 and the points differ. z is judged by that sum alone.
    if (std::fabs(dx) > kLinTol || std::fabs(dy) > kLinTol) return false;
    return dx * dx + dy * dy + dz * dz < kLinTolSq;
}
