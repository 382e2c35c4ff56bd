/*
 * Builds, combines, inverts and takes apart 4 x 4 transforms that act on column vectors.
 * cax_Transform_AxisRotation starts from cax_Transform_FillIdentity, which also supplies row 3.
 * Functions that read and write the same matrix work from a temporary, so input and output may be
 * one object.
 */
#include "cax/impl/cax_Transform.h"

#include <cmath>

#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"

void cax_Transform_FillIdentity(cax_Transform* t) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t->m[i][j] = (i == j) ? 1.0 : 0.0;
}

int cax_Transform_Is_Identity(const cax_Transform& t) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double v = t.m[i][j];
            if (i == j) {
                if (v < 0.99999 || v > 1.00001) return 0;
            } else if (v < -0.00001 || v > 0.00001) {
                return 0;
            }
        }
    }
    return 1;
}

// The row 3 entry of the column is left alone, so writing column 3 changes the translation only.
cax_Vector cax_Transform_SetColumn(cax_Transform* t, int column, const cax_Vector& v) {
    if (column >= 0 && column < 4) {
        t->m[0][column] = v.x;
        t->m[1][column] = v.y;
        t->m[2][column] = v.z;
    }
    return v;
}

cax_Vector cax_Transform_SetRow(cax_Transform* t, int row, const cax_Vector& v) {
    if (row >= 0 && row < 4) {
        t->m[row][0] = v.x;
        t->m[row][1] = v.y;
        t->m[row][2] = v.z;
    }
    return v;
}

void cax_Transform_SetTranslation(cax_Transform* t, const cax_Vector& v) { cax_Transform_SetColumn(t, 3, v); }

cax_Vector cax_Transform_GetTranslation(const cax_Transform& t) {
    return cax_Vector{t.m[0][3], t.m[1][3], t.m[2][3]};
}

cax_Vector cax_Transform_GetTranslation(cax_Vector* out, const cax_Transform& t) {
    const cax_Vector v = cax_Transform_GetTranslation(t);
    if (out) *out = v;
    return v;
}

void cax_Transform_GetRotationAngles(const cax_Transform& t, double* ax, double* ay, double* az) {
    const auto& R = t.m;
    const double h = std::sqrt(R[0][0] * R[0][0] + R[1][0] * R[1][0]);
    // The angles belong to R = Rz Ry Rx, which makes h the absolute cosine of the y angle. When h
    // is almost zero, near 90 degrees about y, only a combination of the x and z angles is
    // determined, so z is fixed at 0 and x takes the whole turn.
    if (h > std::ldexp(1.0, -19)) {
        *ax = std::atan2(R[2][1], R[2][2]);
        *ay = std::atan2(-R[2][0], h);
        *az = std::atan2(R[1][0], R[0][0]);
    } else {
        *ax = std::atan2(-R[1][2], R[1][1]);
        *ay = std::atan2(-R[2][0], h);
        *az = 0.0;
    }
}

void cax_Transform_Concatenate(cax_Transform* t, const cax_Transform& s) {
    // The product is collected in r because every column of t is still being read, and s may be t
    // itself.
    cax_Transform r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += s.m[i][k] * t->m[k][j];
            r.m[i][j] = sum;
        }
    *t = r;
}

bool cax_Transform_AxisRotation(cax_Transform* out, const cax_Point& p, const cax_Vector& axis, double angle) {
    cax_Transform_FillIdentity(out);
    cax_Vector u = axis;
    if (!cax_Vector_Normalize(&u)) return false;
    const double c = std::cos(angle), s = std::sin(angle);
    const double ux = u.x, uy = u.y, uz = u.z;
    double R[3][3] = {
        {ux * ux + (1 - ux * ux) * c, (1 - c) * ux * uy - s * uz, (1 - c) * ux * uz + s * uy},
        {(1 - c) * ux * uy + s * uz, uy * uy + (1 - uy * uy) * c, (1 - c) * uy * uz - s * ux},
        {(1 - c) * ux * uz - s * uy, (1 - c) * uy * uz + s * ux, uz * uz + (1 - uz * uz) * c},
    };
    const double pv[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
        double rp = 0.0;
        for (int j = 0; j < 3; ++j) {
            out->m[i][j] = R[i][j];
            rp += R[i][j] * pv[j];
        }
        // This translation keeps p fixed. For p = (1, 0, 0) and 90 degrees about z, R p is (0, 1,
        // 0) and the translation (1, -1, 0), which brings p back to (1, 0, 0).
        out->m[i][3] = pv[i] - rp;  // T(p) R T(-p)
    }
    return true;
}

void cax_Transform_GetInverse(cax_Transform* out, const cax_Transform& t) {
    const cax_Transform in = t;  // out may alias t
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = in.m[j][i];
    }
    // Index j runs down column i, which is row i of the transposed rotation. For 90 degrees about
    // z with translation (1, 0, 0), the inverse translation is (0, 1, 0).
    for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        for (int j = 0; j < 3; ++j) v += in.m[j][i] * in.m[j][3];
        out->m[i][3] = -v;
    }
}
