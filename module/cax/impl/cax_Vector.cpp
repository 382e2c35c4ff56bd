/*
 * Does arithmetic on vectors of three reals and builds tests of length, direction and angle on it.
 * Dot product, cross product and length feed the normalising functions, and those feed the
 * orthogonal vector and the signed angle. No state is kept between calls; thresholds come from
 * cax_Util or from the caller. Overloads with an out pointer compute first and then store, so out
 * may be one of the inputs, and a null out is skipped.
 */
#include "cax/impl/cax_Vector.h"

#include <cmath>

#include "cax/impl/cax_Util.h"

cax_Vector CaxVector(double x, double y, double z) { return cax_Vector{x, y, z}; }

cax_Vector cax_Vector_CreateVector(const cax_Point& a, const cax_Point& b) {
    return cax_Vector{b.x - a.x, b.y - a.y, b.z - a.z};
}

cax_Vector cax_Vector_Get_Difference(const cax_Vector& a, const cax_Vector& b) {
    return cax_Vector{b.x - a.x, b.y - a.y, b.z - a.z};
}

cax_Vector cax_Vector_Get_Difference(cax_Vector* out, const cax_Vector& a, const cax_Vector& b) {
    const cax_Vector d = cax_Vector_Get_Difference(a, b);
    if (out) *out = d;
    return d;
}

cax_Vector cax_Vector_Add(const cax_Vector& a, const cax_Vector& b) {
    return cax_Vector{a.x + b.x, a.y + b.y, a.z + b.z};
}

cax_Vector cax_Vector_Subtract(const cax_Vector& a, const cax_Vector& b) {
    return cax_Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

cax_Vector cax_Vector_Copy(const cax_Vector& v) { return v; }

cax_Vector cax_Vector_ScaledCopy(const cax_Vector& v, double s) {
    return cax_Vector{s * v.x, s * v.y, s * v.z};
}

void cax_Vector_Scale(cax_Vector* v, double s) {
    v->x *= s;
    v->y *= s;
    v->z *= s;
}

double cax_Vector_GetDotProduct(const cax_Vector& a, const cax_Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

cax_Vector cax_Vector_GetCrossProduct(const cax_Vector& a, const cax_Vector& b) {
    return cax_Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

cax_Vector cax_Vector_GetCrossProduct(cax_Vector* out, const cax_Vector& a, const cax_Vector& b) {
    const cax_Vector c = cax_Vector_GetCrossProduct(a, b);
    if (out) *out = c;
    return c;
}

double cax_Vector_GetLength(const cax_Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void cax_Vector_Get_Unit_Values(const cax_Vector& v, double* x, double* y, double* z) {
    const double len = cax_Vector_GetLength(v);
    *x = v.x / len;
    *y = v.y / len;
    *z = v.z / len;
}

bool cax_Vector_Normalize_with_tol(cax_Vector* v, double tol) {
    const double len = cax_Vector_GetLength(*v);
    // Tested before the divisions, so with a positive tol a zero vector cannot reach them. A
    // length equal to tol is still divided.
    if (len < tol) return false;
    v->x /= len;
    v->y /= len;
    v->z /= len;
    return true;
}

bool cax_Vector_Normalize(cax_Vector* v) { return cax_Vector_Normalize_with_tol(v, cax_Util_Get_LinTol()); }

cax_Vector cax_Vector_NormalizedCopy(const cax_Vector& v) {
    cax_Vector u = v;
    if (!cax_Vector_Normalize(&u)) return cax_Vector{0.0, 0.0, 0.0};
    return u;
}

int cax_Vector_Are_Identical(const cax_Vector& a, const cax_Vector& b) {
    return cax_Vector_GetLength(cax_Vector_Subtract(a, b)) < cax_Util_Get_LinTol() ? 1 : 0;
}

int cax_Vector_IsOn(const cax_Vector& a, const cax_Vector& b) {
    const double cross = cax_Vector_GetLength(cax_Vector_GetCrossProduct(a, b));
    // The cross product's length is |a| |b| sin(angle), so scaling the tolerance by both lengths
    // bounds the sine whatever the lengths. The strict comparison makes a zero vector give 0.
    return cross < cax_Util_Get_AngTol() * cax_Vector_GetLength(a) * cax_Vector_GetLength(b) ? 1 : 0;
}

// tol bounds the difference in each unit component, not an angle: (2,0,0) and (5,0,0) both become
// (1,0,0) and match.
bool cax_Vector_IsSameDirection(const cax_Vector& a, const cax_Vector& b, double tol) {
    double ax, ay, az, bx, by, bz;
    cax_Vector_Get_Unit_Values(a, &ax, &ay, &az);
    cax_Vector_Get_Unit_Values(b, &bx, &by, &bz);
    return cax_RealEqual(ax, bx, tol) && cax_RealEqual(ay, by, tol) && cax_RealEqual(az, bz, tol);
}

bool cax_Vector_IsParallel(const cax_Vector& a, const cax_Vector& b, double tol) {
    if (cax_Vector_IsSameDirection(a, b, tol)) return true;
    double ax, ay, az, bx, by, bz;
    cax_Vector_Get_Unit_Values(a, &ax, &ay, &az);
    cax_Vector_Get_Unit_Values(b, &bx, &by, &bz);
    return cax_RealEqual(ax, -bx, tol) && cax_RealEqual(ay, -by, tol) && cax_RealEqual(az, -bz, tol);
}

cax_Vector cax_Vector_BestAlignedOrthogonalUnit(const cax_Vector& v) {
    const double tol = cax_Util_Get_LinTol();
    const cax_Vector u = cax_Vector_NormalizedCopy(v);
    const cax_Vector axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    int best = -1;
    double bestLen = 0.0;
    cax_Vector bestW{0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        const cax_Vector& e = axes[i];
        // w is what remains of the axis once its part along u is removed; its length is the sine
        // of the angle between them.
        const cax_Vector w = cax_Vector_Subtract(e, cax_Vector_ScaledCopy(u, cax_Vector_GetDotProduct(e, u)));
        const double len = cax_Vector_GetLength(w);
        // A later axis must win by more than tol, so near ties stay with the earlier one. For v =
        // (0,0,2), x and y both leave length 1, and x is kept.
        if (best < 0 ? len > tol : len > bestLen + tol) {
            best = i;
            bestLen = len;
            bestW = w;
        }
    }
    // Since bestW is orthogonal to v, this equals bestW times |v| squared: v = (0,0,2) and bestW =
    // (1,0,0) give (4,0,0).
    return cax_Vector_GetCrossProduct(cax_Vector_GetCrossProduct(v, bestW), v);
}

cax_Vector cax_Vector_BestAlignedOrthogonalUnit(cax_Vector* out, const cax_Vector& v) {
    const cax_Vector r = cax_Vector_BestAlignedOrthogonalUnit(v);
    if (out) *out = r;
    return r;
}

bool cax_Vector_GetAngleBetween(cax_Vector* axis, cax_Vector* a, cax_Vector* b, double* angle) {
    const double tol = cax_Util_Get_LinTol();
    if (cax_Vector_GetLength(*a) < tol || cax_Vector_GetLength(*b) < tol) return false;
    cax_Vector_Normalize(axis);
    cax_Vector_Normalize(a);
    cax_Vector_Normalize(b);
    const double da = cax_Vector_GetDotProduct(*a, *axis);
    const double db = cax_Vector_GetDotProduct(*b, *axis);
    // Turning about the axis keeps the axial part, so no rotation takes a to b when these differ.
    // The inputs have already been normalised in place when this returns false.
    if (std::fabs(da - db) > tol) return false;
    cax_Vector ap = cax_Vector_Subtract(*a, cax_Vector_ScaledCopy(*axis, da));
    cax_Vector bp = cax_Vector_Subtract(*b, cax_Vector_ScaledCopy(*axis, db));
    cax_Vector_Normalize(&ap);
    cax_Vector_Normalize(&bp);
    // c is a quarter turn back from b, which gives the angle its sign. With axis z, a = x and b =
    // y, c is x, and atan2(1, 0) gives +pi/2.
    cax_Vector c = cax_Vector_GetCrossProduct(bp, *axis);
    cax_Vector_Normalize(&c);
    *angle = std::atan2(cax_Vector_GetDotProduct(ap, c), cax_Vector_GetDotProduct(ap, bp));
    return true;
}
