/*
 * Provides the arithmetic, distances, projections, ordering and storage of a point that carries a
 * persistent id. Distances build on the squared distance, and projections on the dot product with
 * an offset vector, so directions and normals need not have unit length. Zero directions and
 * normals are caught before the divisions. Some operations take care to keep the id while the
 * coordinates change.
 */
#include "app/gsl/gsl_Point.h"

#include <cmath>
#include <ostream>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Util.h"

namespace {
const cls_FieldHandle kX(0, "x");
const cls_FieldHandle kY(1, "y");
const cls_FieldHandle kZ(2, "z");
constexpr int kDouble = 10;
}  // namespace

gsl_Point::gsl_Point(const cls_ReadVisitor& visitor) {
    // Without a record, the members keep their default values, including the id.
    if (!visitor.HasRecord()) return;
    m_X = visitor.Read(kX, 0.0);
    m_Y = visitor.Read(kY, 0.0);
    m_Z = visitor.Read(kZ, 0.0);
    m_Id = visitor.GetUid();
}

void gsl_Point::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Id)) return;
    visitor.Write(kX, m_X);
    visitor.Write(kY, m_Y);
    visitor.Write(kZ, m_Z);
}

void gsl_Point::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<gsl_Point>("gsl_Point", TypeId(), ClassVersion(), nullptr, cls_NoTypeId))
        .AddAttribute(kX, kDouble, cls_NoTypeId, 0)
        .AddAttribute(kY, kDouble, cls_NoTypeId, 0)
        .AddAttribute(kZ, kDouble, cls_NoTypeId, 0);
}

// Avoids the square root, which is enough when distances are only compared with each other.
double gsl_Point::GetSquaredDistance(const gsl_Point& o) const {
    const double dx = m_X - o.m_X, dy = m_Y - o.m_Y, dz = m_Z - o.m_Z;
    return dx * dx + dy * dy + dz * dz;
}

double gsl_Point::GetDistance(const gsl_Point& o) const { return std::sqrt(GetSquaredDistance(o)); }

// Positive on the side the normal points to. For a plane through the origin with normal (0, 0, 2),
// a point at z = 3 gives 6 / 2 = 3.
double gsl_Point::GetSignedDistance(const gsl_Point& planePoint, const gsl_Vector& normal) const {
    if (normal.Length() == 0.0) return 0.0;
    return gsl_Vector(planePoint, *this).Dot(normal) / normal.Length();
}

bool gsl_Point::IsOn(const gsl_Point& o, double tol) const {
    // The comparison is strict, so a distance equal to the tolerance does not count as on.
    return GetDistance(o) < (tol < 0 ? gsl_Util::GetTolerance() : tol);
}

gsl_Point gsl_Point::ProjectOn(const gsl_Point& linePoint, const gsl_Vector& direction) const {
    const double l2 = direction.SquaredLength();
    // Without a direction the line shrinks to its point, which is then the only possible foot.
    if (l2 == 0.0) return linePoint;
    // Dividing by the squared length cancels the scale of the direction. From (3, 4, 0) on the x
    // axis with direction (2, 0, 0), t is 6 / 4 = 1.5 and the foot is (3, 0, 0).
    const double t = gsl_Vector(linePoint, *this).Dot(direction) / l2;
    gsl_Point p = linePoint + direction * t;
    // The sum starts from linePoint, so the id of the projected point is set explicitly.
    p.m_Id = m_Id;
    return p;
}

gsl_Point gsl_Point::ProjectOnPlane(const gsl_Point& planePoint, const gsl_Vector& normal) const {
    const double l2 = normal.SquaredLength();
    // A zero normal defines no plane, so the point is returned where it is.
    if (l2 == 0.0) return *this;
    const double t = gsl_Vector(planePoint, *this).Dot(normal) / l2;
    // Removes the offset along the normal, leaving the in-plane position unchanged.
    return *this - normal * t;
}

// The foot is handed back as well, so the caller need not compute the closest point again.
double gsl_Point::GetDistance(const gsl_Segment& segment, gsl_Point& foot) const {
    foot = segment.ClosestPoint(*this);
    return GetDistance(foot);
}

gsl_Point& gsl_Point::Transform(const gsl_Matrix& m) {
    const gsl_Point p = m.Transform(*this);
    // Only the coordinates are taken over, so this point keeps its own id.
    m_X = p.m_X;
    m_Y = p.m_Y;
    m_Z = p.m_Z;
    return *this;
}

gsl_Point gsl_Point::operator+(const gsl_Vector& v) const {
    gsl_Point p(*this);
    p.m_X += v.StoredX();
    p.m_Y += v.StoredY();
    p.m_Z += v.StoredZ();
    return p;
}

gsl_Point gsl_Point::operator-(const gsl_Vector& v) const { return *this + (-v); }

// Orders by x, then y, then z, moving on only when the current coordinates agree within the
// tolerance. Points that agree in all three are not greater either way round.
bool gsl_Point::operator>(const gsl_Point& o) const {
    const double t = gsl_Util::GetTolerance();
    if (std::fabs(m_X - o.m_X) > t) return m_X > o.m_X;
    if (std::fabs(m_Y - o.m_Y) > t) return m_Y > o.m_Y;
    if (std::fabs(m_Z - o.m_Z) > t) return m_Z > o.m_Z;
    return false;
}

void gsl_Point::Print(std::ostream& os) const { os << "(" << m_X << ", " << m_Y << ", " << m_Z << ")"; }

std::ostream& operator<<(std::ostream& os, const gsl_Point& p) {
    p.Print(os);
    return os;
}
