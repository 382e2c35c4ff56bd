/*
 * Builds, combines, inverts and applies 4x4 transformations that act on column vectors. Because of
 * that convention, in a product the right-hand factor acts first, which Concatenate uses to append
 * a step. Points pick up the translation column and vectors do not. There are two inverses: a
 * cheap one that is valid only for rigid transformations, and a general elimination that can fail.
 */
#include "app/gsl/gsl_Matrix.h"

#include <cmath>

gsl_Matrix::gsl_Matrix() : m_M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

gsl_Matrix::gsl_Matrix(const double rowMajor[16]) {
    for (std::size_t i = 0; i < 16; ++i) m_M[i] = rowMajor[i];
}

gsl_Matrix gsl_Matrix::Translation(const gsl_Vector& v) {
    gsl_Matrix m;
    m.SetTranslation(v);
    return m;
}

gsl_Matrix gsl_Matrix::Rotation(const gsl_Point& p, const gsl_Vector& axis, double angle) {
    gsl_Matrix m;
    // Without a direction there is no axis to turn about, so the identity is returned.
    if (axis.Length() == 0.0) return m;
    const double x = axis.GetX(), y = axis.GetY(), z = axis.GetZ();
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // The axis-angle rotation formula; it yields a pure rotation only when x, y and z form a unit
    // vector.
    const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    const double pv[3] = {p.X(), p.Y(), p.Z()};
    for (int i = 0; i < 3; ++i) {
        double rp = 0;
        for (int j = 0; j < 3; ++j) {
            m.Set(i, j, r[i][j]);
            rp += r[i][j] * pv[j];
        }
        m.Set(i, 3, pv[i] - rp);  // p - R p keeps the axis line fixed
    }
    return m;
}

gsl_Matrix& gsl_Matrix::AxisRotation(const gsl_Point& p, const gsl_Vector& axis, double angle) {
    return *this = Rotation(p, axis, angle);
}

// Accumulates into a separate matrix, so either operand may also be the target of the assignment,
// as in Concatenate.
gsl_Matrix gsl_Matrix::operator*(const gsl_Matrix& o) const {
    gsl_Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += Get(i, k) * o.Get(k, j);
            r.Set(i, j, s);
        }
    return r;
}

// The order matters: a shift by (1, 0, 0) followed by a quarter turn about z takes the origin to
// (0, 1, 0), while the reverse order takes it to (1, 0, 0).
gsl_Matrix& gsl_Matrix::Concatenate(const gsl_Matrix& next) { return *this = next * *this; }

void gsl_Matrix::SetTranslation(const gsl_Vector& v) {
    Set(0, 3, v.StoredX());
    Set(1, 3, v.StoredY());
    Set(2, 3, v.StoredZ());
}

// Relies on the transpose of the linear part being its inverse, so scaling or shear gives a wrong
// result; use Inverse for those.
gsl_Matrix gsl_Matrix::InverseRigidTransform() const {
    gsl_Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.Set(i, j, Get(j, i));
    for (int i = 0; i < 3; ++i) {
        double s = 0;
        // r already holds the transposed rotation, so this sums one component of R^T t.
        for (int j = 0; j < 3; ++j) s += r.Get(i, j) * Get(j, 3);
        r.Set(i, 3, -s);
    }
    return r;
}

bool gsl_Matrix::Inverse(gsl_Matrix& out) const {
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? Get(i, j) : (j - 4 == i ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        int piv = c;
        // Taking the largest remaining entry of the column avoids dividing by a zero or needlessly
        // small pivot.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (std::fabs(a[piv][c]) < 1e-300) return false;
        if (piv != c)
            for (int j = 0; j < 8; ++j) std::swap(a[piv][j], a[c][j]);
        // Copied first, because the loop overwrites a[c][c] with 1 while later columns still need
        // the old value.
        const double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            // Held in a local for the same reason: the entry becomes zero at j == c.
            const double f = a[r][c];
            if (f != 0)
                for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    // Written only after the elimination has succeeded, and from the local table, so `out` may be
    // this matrix itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.Set(i, j, a[i][j + 4]);
    return true;
}

double gsl_Matrix::Determinant() const {
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool gsl_Matrix::IsIdentity(double tol) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(Get(i, j) - (i == j ? 1.0 : 0.0)) > tol) return false;
    return true;
}

gsl_Point gsl_Matrix::Transform(const gsl_Point& p) const {
    gsl_Point r(p);
    // The bottom row is not used and there is no division by w, so projective matrices are not
    // supported.
    r.Set(Get(0, 0) * p.X() + Get(0, 1) * p.Y() + Get(0, 2) * p.Z() + Get(0, 3),
          Get(1, 0) * p.X() + Get(1, 1) * p.Y() + Get(1, 2) * p.Z() + Get(1, 3),
          Get(2, 0) * p.X() + Get(2, 1) * p.Y() + Get(2, 2) * p.Z() + Get(2, 3));
    return r;
}

gsl_Vector gsl_Matrix::Transform(const gsl_Vector& v) const {
    // Column 3 is left out below, so a translation does not change a vector.
    const double x = v.StoredX(), y = v.StoredY(), z = v.StoredZ();
    return {Get(0, 0) * x + Get(0, 1) * y + Get(0, 2) * z, Get(1, 0) * x + Get(1, 1) * y + Get(1, 2) * z,
            Get(2, 0) * x + Get(2, 1) * y + Get(2, 2) * z};
}
