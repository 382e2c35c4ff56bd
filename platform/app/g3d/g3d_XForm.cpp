/*
 * Four-by-four arithmetic in doubles for the viewer's transforms. A new transform starts as the
 * identity, and the factories and the product write the entries they need over it. Entries are
 * held row first and points are columns, so in a product the right-hand factor acts on a point
 * first. Comparisons are exact, with no tolerance for rounding.
 */
#include "app/g3d/g3d_XForm.h"

#include <cmath>
#include <utility>

g3d_XForm::g3d_XForm() { SetIdentity(); }

void g3d_XForm::SetIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_M[r][c] = r == c ? 1.0 : 0.0;
}

double g3d_XForm::Determinant() const {
    // Gaussian elimination with partial pivoting on a copy.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = m_M[r][c];
    double det = 1.0;
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int r = k + 1; r < 4; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
        // Even the largest entry left in this column is 0, so the matrix is singular. Returning
        // here also keeps the elimination below from dividing by 0.
        if (a[pivot][k] == 0.0) return 0.0;
        if (pivot != k) {
            for (int c = 0; c < 4; ++c) std::swap(a[k][c], a[pivot][c]);
            // Each row swap flips the determinant's sign: the identity with rows 0 and 1 exchanged
            // takes one swap and four pivots of 1, which gives -1.
            det = -det;
        }
        det *= a[k][k];
        for (int r = k + 1; r < 4; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < 4; ++c) a[r][c] -= f * a[k][c];
        }
    }
    return det;
}

g3d_XForm g3d_XForm::operator*(const g3d_XForm& o) const {
    g3d_XForm out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += m_M[r][k] * o.m_M[k][c];
            out.m_M[r][c] = s;
        }
    return out;
}

bool g3d_XForm::operator==(const g3d_XForm& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_M[r][c] != o.m_M[r][c]) return false;
    return true;
}

g3d_XForm g3d_XForm::Translation(double x, double y, double z) {
    g3d_XForm t;
    t.m_M[0][3] = x;
    t.m_M[1][3] = y;
    t.m_M[2][3] = z;
    return t;
}

g3d_XForm g3d_XForm::Scaling(double x, double y, double z) {
    g3d_XForm t;
    t.m_M[0][0] = x;
    t.m_M[1][1] = y;
    t.m_M[2][2] = z;
    return t;
}

g3d_Point g3d_XForm::Apply(const g3d_Point& p) const {
    const double v[4] = {p.X(), p.Y(), p.Z(), p.W()};
    double out[4];
    for (int r = 0; r < 4; ++r) out[r] = m_M[r][0] * v[0] + m_M[r][1] * v[1] + m_M[r][2] * v[2] + m_M[r][3] * v[3];
    // Sums are kept in double and narrowed only here, with no division by the weight.
    // Translation(5, 0, 0) takes (1, 2, 3) of weight 1 to (6, 2, 3), but leaves it in place at
    // weight 0.
    return {float(out[0]), float(out[1]), float(out[2]), float(out[3])};
}

bool g3d_XForm::IsIdentity() const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_M[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}
