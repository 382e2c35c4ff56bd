/*
 * Does point arithmetic on plain coordinate records, and reads and writes points in flat arrays of
 * doubles; tolerance and vector operations come from the utility and vector functions.
 */
#include "cax/impl/cax_Point.h"

#include <cmath>

#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"

cax_Point CaxPoint(double x, double y, double z) { return cax_Point{x, y, z}; }

double cax_Point_GetDistance(const cax_Point& a, const cax_Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

cax_Point cax_Point_GetMidPoint(const cax_Point& a, const cax_Point& b) {
    return cax_Point{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

cax_Point cax_Point_GetMidPoint(cax_Point* out, const cax_Point& a, const cax_Point& b) {
    // Computed before the write, so out may point to a or b.
    const cax_Point mid = cax_Point_GetMidPoint(a, b);
    if (out) *out = mid;
    return mid;
}

cax_Point cax_Point_AddVector(const cax_Point& p, const cax_Vector& v) {
    return cax_Point{p.x + v.x, p.y + v.y, p.z + v.z};
}

void cax_Point_Transform(cax_Point* p, const cax_Transform& t) {
    // The old coordinates are saved because each output row needs all three; the fourth matrix row
    // is not used.
    const double x = p->x, y = p->y, z = p->z;
    p->x = t.m[0][0] * x + t.m[0][1] * y + t.m[0][2] * z + t.m[0][3];
    p->y = t.m[1][0] * x + t.m[1][1] * y + t.m[1][2] * z + t.m[1][3];
    p->z = t.m[2][0] * x + t.m[2][1] * y + t.m[2][2] * z + t.m[2][3];
}

// Strictly less: points exactly one tolerance apart are not coincident.
bool cax_Point_IsOn(const cax_Point& a, const cax_Point& b) {
    return cax_Point_GetDistance(a, b) < cax_Util_Get_LinTol();
}

// d need not be a unit vector but must not have zero length, as it divides. With p (0,3,0), q at
// the origin and d (2,0,0), the cross product has length 6 and the result is 3.
double cax_Point_GetDistanceFromLine(const cax_Point& p, const cax_Vector& d, const cax_Point& q) {
    const cax_Vector w = cax_Vector_CreateVector(p, q);  // q - p
    return cax_Vector_GetLength(cax_Vector_GetCrossProduct(w, d)) / cax_Vector_GetLength(d);
}

void cax_PointArray_Set(cax_PointArray* array, int i, double x, double y, double z) {
    // Point 2 starts at double 6.
    double* v = array->values + 3 * i;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

cax_Point cax_PointArray_Get(const cax_PointArray& array, int i) {
    const double* v = array.values + 3 * i;
    return cax_Point{v[0], v[1], v[2]};
}
