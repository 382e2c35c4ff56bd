#pragma once
// The viewer's 4 x 4 transform (homogeneous: rows and columns 0 to 3), the identity when made.
// Also the carrier of a shape-function Jacobian: its upper-left 3 x 3 block holds the
// derivatives and the fourth row and column stay those of the identity, so that Determinant is
// the Jacobian's determinant.

#include "app/g3d/g3d_Point.h"

class g3d_XForm {
public:
    g3d_XForm();

    // Entry (row, column); indices outside 0 to 3 read 0 and are not written.
    double M(int row, int col) const { return In(row, col) ? m_M[row][col] : 0.0; }
    void SetM(int row, int col, double value) {
        if (In(row, col)) m_M[row][col] = value;
    }
    // Points are columns: a point p goes to M p, so a translation sits in column 3 (rows 0 to 2), as
    // a gsl_Matrix's AsArray lays it out.
    static g3d_XForm Translation(double x, double y, double z);
    static g3d_XForm Scaling(double x, double y, double z);
    // M p for a point of weight w; the result keeps the weight the fourth row gives.
    g3d_Point Apply(const g3d_Point& p) const;
    // Whether this is exactly the identity.
    bool IsIdentity() const;
    // Determinant of the whole 4 x 4 matrix.
    double Determinant() const;

    void SetIdentity();
    g3d_XForm operator*(const g3d_XForm& o) const;
    bool operator==(const g3d_XForm& o) const;

private:
    static bool In(int row, int col) { return row >= 0 && row < 4 && col >= 0 && col < 4; }
    double m_M[4][4];
};
