/*
 * Fits a plane to points by building their scatter matrix about the mean and taking the direction
 * in which they spread least. aci_FitPlane fills the centroid and normal, falling back step by
 * step when the points are collinear or coincident, then passes both to aci_CheckPlaneFit. That
 * check measures radius and signed height, and its answer becomes the result of the fit.
 */
#include "aci/impl/aci_PlaneFit.h"

#include "cax/impl/cax_Vector.h"

namespace {

const cax_Point& PointAt(const aci_DynArray<void*>& points, int i) { return *static_cast<const cax_Point*>(points[i]); }

cax_Vector Diff(const cax_Point& p, const cax_Point& c) { return cax_Vector{p.x - c.x, p.y - c.y, p.z - c.z}; }

// a + b or a - b, whichever keeps b on a's side.
cax_Vector AddAligned(const cax_Vector& a, const cax_Vector& b) {
    // A dot product of zero subtracts, so a zero a yields -b, which still spans the same line.
    return cax_Vector_GetDotProduct(a, b) > 0.0 ? cax_Vector_Add(a, b) : cax_Vector_Subtract(a, b);
}

}  // namespace

bool aci_FitPlane(const aci_DynArray<void*>& points, cax_Point* centroid, cax_Vector* normal, double x,
                  double* largestHeight, double* largestRadius) {
    const int n = points.Count();
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            centroid->x += PointAt(points, i).x;
            centroid->y += PointAt(points, i).y;
            centroid->z += PointAt(points, i).z;
        }
        centroid->x /= n;
        centroid->y /= n;
        centroid->z /= n;
    }
    double sxx = 0.0, sxy = 0.0, sxz = 0.0, syy = 0.0, syz = 0.0, szz = 0.0;
    for (int i = 0; i < n; ++i) {
        const cax_Vector d = Diff(PointAt(points, i), *centroid);
        sxx += d.x * d.x;
        sxy += d.x * d.y;
        sxz += d.x * d.z;
        syy += d.y * d.y;
        syz += d.y * d.z;
        szz += d.z * d.z;
    }
    cax_Vector r0{sxx, sxy, sxz}, r1{sxy, syy, syz}, r2{sxz, syz, szz};

    // The scatter matrix's null direction: the cross products of its rows, sign-aligned.
    cax_Vector c12 = cax_Vector_GetCrossProduct(r1, r2);
    cax_Vector c20 = cax_Vector_GetCrossProduct(r2, r0);
    cax_Vector N = cax_Vector_GetCrossProduct(r0, r1);
    // For coplanar points the three products are parallel but may point opposite ways, and a plain
    // sum could cancel. Points (0,0,0), (1,1,0), (0,0,1), (1,1,1) give c12 = (1,-1,0), c20 =
    // (-1,1,0) and N = 0; the aligned sums give (-1,1,0), then (-2,2,0).
    N = AddAligned(N, c12);
    N = AddAligned(N, c20);
    // The first of the accumulated normal and the two single products that has a length.
    if (cax_Vector_Normalize(&N)) {
        *normal = N;
    } else if (cax_Vector_Normalize(&c12)) {
        *normal = c12;
    } else if (cax_Vector_Normalize(&c20)) {
        *normal = c20;
    } else if (cax_Vector_Normalize(&r0) || cax_Vector_Normalize(&r1) || cax_Vector_Normalize(&r2)) {
        // The points lie on a line: any normal perpendicular to its direction.
        cax_Vector M = AddAligned(AddAligned(r0, r1), r2);
        // On a line each nonzero row is parallel to it, so it does not matter that the test above
        // normalised just the first nonzero row.
        cax_Vector perpendicular = cax_Vector_BestAlignedOrthogonalUnit(M);
        if (!cax_Vector_Normalize(&perpendicular)) perpendicular = cax_Vector{0.0, 0.0, 1.0};
        *normal = perpendicular;
    } else {
        *normal = cax_Vector{0.0, 0.0, 1.0};
    }
    return aci_CheckPlaneFit(points, *centroid, *normal, x, largestHeight, largestRadius);
}

bool aci_CheckPlaneFit(const aci_DynArray<void*>& points, const cax_Point& centroid, const cax_Vector& normal, double x,
                       double* largestHeight, double* largestRadius) {
    *largestHeight = 0.0;
    *largestRadius = 0.0;
    for (int i = 0; i < points.Count(); ++i) {
        const cax_Vector d = Diff(PointAt(points, i), centroid);
        const double radius = cax_Vector_GetLength(d);
        if (radius > *largestRadius) *largestRadius = radius;
        const double height = cax_Vector_GetDotProduct(normal, d);
        // The radius is already updated here, so it includes the rejected point. With x = 0.2 and
        // heights 0.1 then 0.3, the walk returns false with largest height 0.1.
        if (x > 0.0 && height > x) return false;
        if (height > *largestHeight) *largestHeight = height;
    }
    return true;
}
