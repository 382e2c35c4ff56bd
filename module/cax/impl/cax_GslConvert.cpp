/*
 * Copies points, vectors, boxes and 4 by 4 matrices field by field between the two sets of types,
 * with special handling only for empty boxes.
 */
#include "cax/impl/cax_GslConvert.h"

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

cax_Point GslToCax(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }

cax_Vector GslToCax(const gsl_Vector& v) { return {v.StoredX(), v.StoredY(), v.StoredZ()}; }

cax_BBox GslToCax(const gsl_BBox& b) {
    // Any maximum below its minimum marks a box as empty; 0 and -1 do so on all three axes.
    if (b.IsEmpty()) return {0, 0, 0, -1, -1, -1};
    return {b.Min().X(), b.Min().Y(), b.Min().Z(), b.Max().X(), b.Max().Y(), b.Max().Z()};
}

cax_Transform GslToCax(const gsl_Matrix& m) {
    cax_Transform t{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[r][c] = m(r, c);
    return t;
}

gsl_Point CaxToGsl(const cax_Point& p) { return {p.x, p.y, p.z}; }

gsl_Vector CaxToGsl(const cax_Vector& v) { return {v.x, v.y, v.z}; }

gsl_BBox CaxToGsl(const cax_BBox& b) {
    // One inverted axis is enough. A flat box with equal minimum and maximum is not empty and
    // keeps its corners.
    if (b.maxX < b.minX || b.maxY < b.minY || b.maxZ < b.minZ) return gsl_BBox();
    return gsl_BBox(gsl_Point(b.minX, b.minY, b.minZ), gsl_Point(b.maxX, b.maxY, b.maxZ));
}

gsl_Matrix CaxToGsl(const cax_Transform& t) {
    double values[16];
    // Row-major order: row 1, column 3 goes to values[7].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) values[r * 4 + c] = t.m[r][c];
    return gsl_Matrix(values);
}
