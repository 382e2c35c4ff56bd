/*
 * Does the arithmetic of a 3-D vector that keeps its length in m_W beside its components.
 * Construction from components and Set compute the length through Update, while Normalize sets it
 * to 1 and negation leaves it alone; other code that changes a component must keep it in step. A
 * vector shorter than the tolerance counts as having no direction, and the direction tests return
 * false for it.
 */
#include "app/gsl/gsl_Vector.h"

#include <cmath>
#include <numbers>
#include <ostream>

#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"

namespace {
double Tol(double tol) { return tol < 0 ? gsl_Util::GetTolerance() : tol; }
}  // namespace

gsl_Vector::gsl_Vector(double x, double y, double z) : m_X(x), m_Y(y), m_Z(z) { Update(); }

gsl_Vector::gsl_Vector(const gsl_Point& from, const gsl_Point& to)
    : gsl_Vector(to.X() - from.X(), to.Y() - from.Y(), to.Z() - from.Z()) {}

void gsl_Vector::Set(double x, double y, double z) {
    m_X = x;
    m_Y = y;
    m_Z = z;
    Update();
}

void gsl_Vector::Update() { m_W = std::sqrt(m_X * m_X + m_Y * m_Y + m_Z * m_Z); }

bool gsl_Vector::IsZero(double tol) const { return m_W < Tol(tol); }

bool gsl_Vector::Normalize() {
    // IsZero uses a strict less-than, so with a tolerance of 0 it would let a zero length through
    // to the divisions; the first test stops that.
    if (m_W == 0.0 || IsZero()) return false;
    m_X /= m_W;
    m_Y /= m_W;
    m_Z /= m_W;
    m_W = 1.0;
    return true;
}

gsl_Vector gsl_Vector::NormalizedCopy() const {
    gsl_Vector v(*this);
    v.Normalize();
    return v;
}

gsl_Vector gsl_Vector::AnyOrthogonalUnit() const {
    if (IsZero()) return {1.0, 0.0, 0.0};
    const double ax = std::fabs(m_X), ay = std::fabs(m_Y), az = std::fabs(m_Z);
    // The axis of the smallest component is never close to parallel, so the cross product cannot
    // vanish. For (0,0,5) the x axis is chosen and the result is (0,1,0).
    const gsl_Vector axis = (ax <= ay && ax <= az) ? gsl_Vector(1, 0, 0)
                            : (ay <= az)            ? gsl_Vector(0, 1, 0)
                                                    : gsl_Vector(0, 0, 1);
    return Cross(axis).NormalizedCopy();
}

gsl_Vector gsl_Vector::Cross(const gsl_Vector& o) const {
    return {m_Y * o.m_Z - m_Z * o.m_Y, m_Z * o.m_X - m_X * o.m_Z, m_X * o.m_Y - m_Y * o.m_X};
}

gsl_Vector gsl_Vector::operator-() const {
    gsl_Vector v(*this);
    v.m_X = -m_X;
    v.m_Y = -m_Y;
    v.m_Z = -m_Z;
    return v;
}

bool gsl_Vector::operator==(const gsl_Vector& o) const { return (*this - o).Length() < gsl_Util::GetTolerance(); }

double gsl_Vector::AngleWith(const gsl_Vector& o) const {
    if (m_W == 0.0 || o.m_W == 0.0) return 0.0;
    // atan2 of |a x b| and a.b is accurate for small and near-pi angles alike.
    return std::atan2(Cross(o).Length(), Dot(o));
}

double gsl_Vector::AngleWith(const gsl_Vector& o, const gsl_Vector& normal, bool fullCircle) const {
    if (m_W == 0.0 || o.m_W == 0.0) return 0.0;
    const gsl_Vector c = Cross(o);
    double a = std::atan2(c.Length(), Dot(o));
    // The normal decides the sign: from x to -y about +z, the angle is -pi/2, or 3*pi/2 with
    // fullCircle.
    if (c.Dot(normal) < 0) a = -a;
    if (fullCircle && a < 0) a += 2 * std::numbers::pi;
    // A tiny negative angle plus 2*pi can round to 2*pi itself; this keeps the range half-open.
    if (fullCircle && a >= 2 * std::numbers::pi) a = 0.0;
    return a;
}

double gsl_Vector::AngleBetween(const gsl_Vector& o, const gsl_Vector& reference) const {
    return AngleWith(o, reference, true);
}

bool gsl_Vector::SameDirection(const gsl_Vector& o, double tol) const {
    const double t = Tol(tol);
    if (IsZero() || o.IsZero()) return false;
    return std::fabs(GetX() - o.GetX()) <= t && std::fabs(GetY() - o.GetY()) <= t && std::fabs(GetZ() - o.GetZ()) <= t;
}

bool gsl_Vector::IsParallel(const gsl_Vector& o, double tol) const {
    return SameDirection(o, tol) || SameDirection(-o, tol);
}

bool gsl_Vector::IsOrthogonal(const gsl_Vector& o, double tol) const {
    if (IsZero() || o.IsZero()) return false;
    return std::fabs(Dot(o) / (m_W * o.m_W)) <= Tol(tol);
}

bool gsl_Vector::IsOn(const gsl_Vector& o, double tol) const {
    if (IsZero() || o.IsZero()) return false;
    // Tests the sine of the angle without dividing, so length does not matter and opposite
    // directions pass too.
    return Cross(o).Length() <= Tol(tol) * m_W * o.m_W;
}

gsl_Vector gsl_Vector::RotateAndTransform(const gsl_Matrix& m) const { return m.Transform(*this); }

void gsl_Vector::Print(std::ostream& os) const { os << "(" << m_X << ", " << m_Y << ", " << m_Z << ")"; }

std::ostream& operator<<(std::ostream& os, const gsl_Vector& v) {
    v.Print(os);
    return os;
}
