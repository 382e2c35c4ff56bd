#pragma once
// The application's 4x4 transformation, stored row by row: the linear part in rows and
// columns 0..2, the translation in column 3 of rows 0..2. A point p maps to M * (p, 1), a
// vector v to M * (v, 0). The default matrix is the identity.

#include <array>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class gsl_Matrix {
public:
    gsl_Matrix();
    explicit gsl_Matrix(const double rowMajor[16]);

    static gsl_Matrix Identity() { return gsl_Matrix(); }
    static gsl_Matrix Translation(const gsl_Vector& v);
    // Rotation by `angle` radians about the line through `p` along `axis` (right-hand rule);
    // the identity for an axis of no length.
    static gsl_Matrix Rotation(const gsl_Point& p, const gsl_Vector& axis, double angle);

    double operator()(int row, int col) const { return m_M[static_cast<std::size_t>(row * 4 + col)]; }
    double Get(int row, int col) const { return (*this)(row, col); }
    void Set(int row, int col, double v) { m_M[static_cast<std::size_t>(row * 4 + col)] = v; }
    // The sixteen values, row by row.
    const double* AsArray() const { return m_M.data(); }

    // Makes this the rotation about a line (see Rotation); returns *this.
    gsl_Matrix& AxisRotation(const gsl_Point& p, const gsl_Vector& axis, double angle);
    // Applies `next` after this: this = next * this; returns *this.
    gsl_Matrix& Concatenate(const gsl_Matrix& next);
    gsl_Matrix operator*(const gsl_Matrix& o) const;

    gsl_Vector GetTranslation() const { return {Get(0, 3), Get(1, 3), Get(2, 3)}; }
    void SetTranslation(const gsl_Vector& v);
    // The image of the origin and of the z axis (the frame the matrix places).
    gsl_Point NewOrigin() const { return {Get(0, 3), Get(1, 3), Get(2, 3)}; }
    gsl_Vector NewXAxis() const { return {Get(0, 0), Get(1, 0), Get(2, 0)}; }
    gsl_Vector NewYAxis() const { return {Get(0, 1), Get(1, 1), Get(2, 1)}; }
    gsl_Vector NewZAxis() const { return {Get(0, 2), Get(1, 2), Get(2, 2)}; }

    // The inverse of a rotation-plus-translation (transposed rotation, -R^T t).
    gsl_Matrix InverseRigidTransform() const;
    // General inverse; false (and this unchanged in `out`) when singular.
    bool Inverse(gsl_Matrix& out) const;
    double Determinant() const;  // of the linear 3x3 part
    // Every entry within tol of the identity's.
    bool IsIdentity(double tol = 1e-5) const;

    gsl_Point Transform(const gsl_Point& p) const;
    gsl_Vector Transform(const gsl_Vector& v) const;

    bool operator==(const gsl_Matrix& o) const { return m_M == o.m_M; }

private:
    std::array<double, 16> m_M;
};
