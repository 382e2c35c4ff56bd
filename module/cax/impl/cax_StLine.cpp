/*
 * Finds where two lines meet by computing the closest point on each. cax_StLine_Intersect first
 * sorts out skew and parallel pairs, because the closest-point formula divides by a value that
 * vanishes for parallel lines.
 */
#include "cax/impl/cax_StLine.h"

#include <cmath>

#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"

double cax_StLine_IntersectNonParallel(const cax_Vector& d1, const cax_Point& q, const cax_Vector& d2,
                                       const cax_Point& s, cax_Point* point) {
    const cax_Vector u1 = cax_Vector_NormalizedCopy(d1);
    const cax_Vector u2 = cax_Vector_NormalizedCopy(d2);
    const cax_Vector w = cax_Vector_CreateVector(q, s);
    const double k = cax_Vector_GetDotProduct(u1, u2);
    const double wu1 = cax_Vector_GetDotProduct(w, u1);
    const double wu2 = cax_Vector_GetDotProduct(w, u2);
    // With unit directions, k is the cosine of the angle between them and den is minus its squared
    // sine: -1 for perpendicular lines, where t1 is simply wu1, and 0 for parallel ones.
    const double den = k * k - 1.0;
    const double t1 = (k * wu2 - wu1) / den;
    const double t2 = (wu2 - k * wu1) / den;
    const cax_Point p1 = cax_Point_AddVector(q, cax_Vector_ScaledCopy(u1, t1));
    const cax_Point p2 = cax_Point_AddVector(s, cax_Vector_ScaledCopy(u2, t2));
    *point = p1;
    return cax_Point_GetDistance(p1, p2);
}

bool cax_StLine_Intersect(const cax_Vector& d1, const cax_Point& q, const cax_Vector& d2, const cax_Point& s,
                          cax_Point* point, double* distance) {
    cax_Vector n = cax_Vector_GetCrossProduct(d1, d2);
    // The common normal has no usable direction for parallel lines, so the gap along it is
    // measured only when normalizing succeeds.
    if (cax_Vector_Normalize(&n)) {
        const double gap = std::fabs(cax_Vector_GetDotProduct(cax_Vector_CreateVector(q, s), n));
        if (gap > cax_Util_Get_LinTol()) return false;  // skew
    }
    if (cax_Vector_IsOn(d1, d2)) {
        *distance = cax_Point_GetDistanceFromLine(q, d2, s);
        return false;
    }
    *distance = cax_StLine_IntersectNonParallel(d1, q, d2, s, point);
    return true;
}
