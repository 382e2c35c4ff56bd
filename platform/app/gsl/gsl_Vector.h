#pragma once
// The application's 3-D vector: four doubles, the stored components x, y, z and w, the
// vector's length, which every operation keeps current. GetX/GetY/GetZ give x/w, y/w, z/w
// (0 when w is 0): the direction cosines. The stored components (StoredX ...) are what the
// flat-interface conversions pass on. A vector whose w is below the geometric tolerance is
// degenerate (no direction).

#include <iosfwd>

class gsl_Point;
class gsl_Matrix;

class gsl_Vector {
public:
    gsl_Vector() = default;
    gsl_Vector(double x, double y, double z);
    // The vector from `from` to `to` (length: their distance).
    gsl_Vector(const gsl_Point& from, const gsl_Point& to);

    double GetX() const { return m_W == 0.0 ? 0.0 : m_X / m_W; }
    double GetY() const { return m_W == 0.0 ? 0.0 : m_Y / m_W; }
    double GetZ() const { return m_W == 0.0 ? 0.0 : m_Z / m_W; }
    double StoredX() const { return m_X; }
    double StoredY() const { return m_Y; }
    double StoredZ() const { return m_Z; }
    double W() const { return m_W; }
    double Length() const { return m_W; }
    double SquaredLength() const { return m_X * m_X + m_Y * m_Y + m_Z * m_Z; }
    void Set(double x, double y, double z);

    // True when the length is below the tolerance (the geometric tolerance when tol < 0).
    bool IsZero(double tol = -1.0) const;
    // Makes the length 1; a degenerate vector stays as it is and false is returned.
    bool Normalize();
    gsl_Vector NormalizedCopy() const;
    // A unit vector at right angles to this one (crossed with the axis it is least aligned with);
    // the x axis for a degenerate vector.
    gsl_Vector AnyOrthogonalUnit() const;

    double Dot(const gsl_Vector& o) const { return m_X * o.m_X + m_Y * o.m_Y + m_Z * o.m_Z; }
    gsl_Vector Cross(const gsl_Vector& o) const;
    gsl_Vector operator+(const gsl_Vector& o) const { return {m_X + o.m_X, m_Y + o.m_Y, m_Z + o.m_Z}; }
    gsl_Vector operator-(const gsl_Vector& o) const { return {m_X - o.m_X, m_Y - o.m_Y, m_Z - o.m_Z}; }
    gsl_Vector operator-() const;
    gsl_Vector operator*(double s) const { return {m_X * s, m_Y * s, m_Z * s}; }
    gsl_Vector operator/(double s) const { return {m_X / s, m_Y / s, m_Z / s}; }
    gsl_Vector& operator+=(const gsl_Vector& o) { return *this = *this + o; }
    gsl_Vector& operator-=(const gsl_Vector& o) { return *this = *this - o; }
    gsl_Vector& operator*=(double s) { return *this = *this * s; }
    bool operator==(const gsl_Vector& o) const;  // same stored components within the tolerance

    // Unsigned angle in [0, pi]; 0 when either vector is degenerate.
    double AngleWith(const gsl_Vector& o) const;
    // Angle from this to o turning about `normal`: in [0, 2 pi) with fullCircle, otherwise
    // signed in (-pi, pi].
    double AngleWith(const gsl_Vector& o, const gsl_Vector& normal, bool fullCircle = true) const;
    // Angle from this to o about the reference normal, in [0, 2 pi).
    double AngleBetween(const gsl_Vector& o, const gsl_Vector& reference) const;

    // Directions compared component-wise on the unit vectors within tol (geometric tolerance
    // when tol < 0). Degenerate vectors are parallel to nothing.
    bool SameDirection(const gsl_Vector& o, double tol = -1.0) const;
    bool IsParallel(const gsl_Vector& o, double tol = -1.0) const;  // same or opposite
    bool IsOrthogonal(const gsl_Vector& o, double tol = -1.0) const;
    // True when the two vectors lie on one line (|a x b| <= tol * |a| |b|).
    bool IsOn(const gsl_Vector& o, double tol = -1.0) const;

    // The vector turned by the linear part of the matrix (translation ignored).
    gsl_Vector RotateAndTransform(const gsl_Matrix& m) const;

    void Print(std::ostream& os) const;

private:
    void Update();
    double m_X = 0.0, m_Y = 0.0, m_Z = 0.0, m_W = 0.0;
};

inline gsl_Vector operator*(double s, const gsl_Vector& v) { return v * s; }
std::ostream& operator<<(std::ostream& os, const gsl_Vector& v);
