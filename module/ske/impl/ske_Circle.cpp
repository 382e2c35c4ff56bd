/*
 * Keeps a full circle on two point objects, a centre and a point on the rim, and derives radius,
 * start angle and start direction from them. The points belong to the caller, to the circle's own
 * storage or to its vertices; Regenerate switches to the vertices' points where there are handles.
 * Moving a single point goes through Derive, which stores the new radius and angle, and Regenerate
 * then places the rim point from those stored values. A rim point changed without Derive is
 * therefore put back. The other methods answer geometric queries, build a cax edge and handle the
 * stored record.
 */
#include "ske/impl/ske_Circle.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxWire.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Writes x and y only: the points are the vertices' point objects, whose identity stays.
void SetXY(gsl_Point& p, double x, double y) { p.Set(x, y, p.Z()); }

// Both the points in use and the circle's own storage are recorded, since they can differ once the
// circle stands on its vertices' points.
const cls_FieldHandle kCenterp(0, "_centerp");
const cls_FieldHandle kStartp(1, "_startp");
const cls_FieldHandle kOk(2, "_ok");
const cls_FieldHandle kCenter(3, "_center");
const cls_FieldHandle kStart(4, "_start");
const cls_FieldHandle kStartAngle(5, "_start_angle");
const cls_FieldHandle kStartDirection(6, "_start_direction");
const cls_FieldHandle kRadius(7, "_radius");

// A stored point copied into the given storage (an absent one leaves it as it is).
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

}  // namespace

// The pointers are kept, so both points must outlive the circle or its next switch to other
// points. The start direction is the counterclockwise unit tangent: centre (0,0) and start (3,4)
// give radius 5 and direction (-0.8, 0.6). Below the tolerance the division is skipped and the
// circle is marked not OK.
ske_Circle::ske_Circle(gsl_Point* center, gsl_Point* start) : _centerp(center), _startp(start) {
    const double dx = start->X() - center->X(), dy = start->Y() - center->Y();
    _start_angle = std::atan2(dy, dx);
    _radius = std::sqrt(dx * dx + dy * dy);
    if (_radius < ske_Util::Tol())
        _ok = false;
    else
        _start_direction = gsl_Vector(-dy / _radius, dx / _radius, 0.0);
}

// The pointers are aimed at the copy's own storage first, because the assignment writes through
// them; the copy thus shares no points with the source.
ske_Circle::ske_Circle(const ske_Circle& other)
    : ske_Geom(other), _centerp(&_center), _startp(&_start), m_CircleUid(other.m_CircleUid) {
    *this = other;
}

// Copies coordinates into the points this circle already stands on and leaves its pointers alone,
// so a circle on vertices moves those vertices' points. The uid is not taken over.
ske_Circle& ske_Circle::operator=(const ske_Circle& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    *_centerp = *other._centerp;
    *_startp = *other._startp;
    _start_angle = other._start_angle;
    _start_direction = static_cast<const gsl_Vector&>(other._start_direction);
    _radius = other._radius;
    _ok = other._ok;
    return *this;
}

ske_Circle::~ske_Circle() = default;

ske_Circle::ske_Circle(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)),
      _centerp(&_center),
      _startp(&_start),
      _ok(visitor.Read(kOk, false)),
      _start_angle(visitor.Read(kStartAngle, 0.0)),
      _start_direction(cls_ReadVisitor(visitor, kStartDirection)),
      _radius(visitor.Read(kRadius, 0.0)),
      m_CircleUid(visitor.GetUid()) {
    ReadPoint(visitor, kCenter, _center);
    ReadPoint(visitor, kStart, _start);
    // Read last into the same storage, so the points that were in use when the circle was written
    // win over its own, possibly outdated, storage.
    ReadPoint(visitor, kCenterp, _center);
    ReadPoint(visitor, kStartp, _start);
}

void ske_Circle::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_CircleUid)) return;
    {
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    visitor.WriteObject(kCenterp, _centerp);
    visitor.WriteObject(kStartp, _startp);
    visitor.Write(kOk, _ok);
    visitor.WriteObject(kCenter, &_center);
    visitor.WriteObject(kStart, &_start);
    visitor.Write(kStartAngle, _start_angle);
    {
        // The direction goes out as a nested record through a visitor of its own, which ends
        // before the radius is written.
        cls_WriteVisitor sub(visitor, kStartDirection);
        _start_direction.DBWrite(sub);
    }
    visitor.Write(kRadius, _radius);
}

void ske_Circle::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_Circle>("ske_Circle", 800, ske_Geom::TypeId()))
        .AddAttribute(kCenterp, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kStartp, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kCenter, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kStart, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kStartAngle, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kStartDirection, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kRadius, cls_AttrDouble, 0, cls_CollNone);
}

// Refreshes radius and angle only; the start direction and the OK flag keep their values until
// Regenerate sets them.
void ske_Circle::Derive() {
    const double dx = _startp->X() - _centerp->X(), dy = _startp->Y() - _centerp->Y();
    _radius = std::sqrt(dx * dx + dy * dy);
    _start_angle = std::atan2(dy, dx);
}

// The centres are compared with the point's own equality and the radii exactly. The rim points are
// ignored, so circles that start at different angles still count as duplicates. Background circles
// never do.
bool ske_Circle::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other->DynTypeId() != DynTypeId() || other == this) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    const auto* c = static_cast<const ske_Circle*>(other);
    return Center() == c->Center() && _radius == c->_radius;
}

// Writes x, y, z triples in steps of 5 degrees, with the start point first and again last to close
// the loop. That is at most 73 points, so the buffer needs room for 219 doubles; the return value
// counts doubles, not points.
int ske_Circle::GetPolyline(double* reals) const {
    int n = 0;
    const auto put = [&](double x, double y) {
        reals[n++] = x;
        reals[n++] = y;
        reals[n++] = 0.0;
    };
    put(_startp->X(), _startp->Y());
    const double step = kPi / 36.0;
    const double bound = _start_angle + 2.0 * kPi - step;
    // The angle is accumulated, so the point at 355 degrees comes out just below the bound.
    for (double b = _start_angle + step; b < bound; b += step)
        put(_centerp->X() + _radius * std::cos(b), _centerp->Y() + _radius * std::sin(b));
    put(_startp->X(), _startp->Y());
    return n;
}

ske_SkVertex* ske_Circle::GetHandle(int i) const {
    if (i == 0) return GetHandle1st();
    if (i == 1) return GetHandle2nd();
    return nullptr;
}

// The unit tangent runs clockwise, against the start direction: a point to the right of the centre
// gives (0,-1). The point need not lie on the circle, but at the centre there is no direction and
// the call fails.
bool ske_Circle::PointTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    const double vx = point.X() - _centerp->X(), vy = point.Y() - _centerp->Y();
    const double d = std::sqrt(vx * vx + vy * vy);
    if (d < ske_Util::Tol()) return false;
    tangent = gsl_Vector(vy / d, -vx / d, 0.0);
    return true;
}

// The parameter counts half turns from the start point: 1 is the opposite point and 2 is the start
// again.
gsl_Point ske_Circle::PointAtParam(double t) const {
    const double a = _start_angle + t * kPi;
    return gsl_Point(_centerp->X() + _radius * std::cos(a), _centerp->Y() + _radius * std::sin(a), 0.0);
}

// Moves the centre only if this circle is the vertex's Owner(1), so that geometries sharing the
// vertex and making the same test do not shift it twice. The rim point stays, so the radius
// changes: a centre going from (0,0) to (2,0) with the rim at (5,0) leaves 3. Not being the owner
// still returns true.
bool ske_Circle::MoveStart(const gsl_Vector& v) {
    const ske_SkVertex* centre = GetHandle1st();
    if (centre && centre->Owner(1) == this) {
        SetXY(*_centerp, _centerp->X() + v.StoredX(), _centerp->Y() + v.StoredY());
        Derive();
    }
    return true;
}

// The counterpart for the rim point, under the same ownership test. Derive must follow the move,
// or Regenerate would put the point back at the old radius and angle.
bool ske_Circle::MoveEnd(const gsl_Vector& v) {
    const ske_SkVertex* point = GetHandle2nd();
    if (point && point->Owner(1) == this) {
        SetXY(*_startp, _startp->X() + v.StoredX(), _startp->Y() + v.StoredY());
        Derive();
    }
    return true;
}

// Both points shift by the same vector, so radius, angle and direction stay valid and no Derive is
// needed.
bool ske_Circle::Translate(const gsl_Vector& v) {
    SetXY(*_centerp, _centerp->X() + v.StoredX(), _centerp->Y() + v.StoredY());
    SetXY(*_startp, _startp->X() + v.StoredX(), _startp->Y() + v.StoredY());
    return true;
}

bool ske_Circle::Regenerate() {
    if (GetHandle1st()) _centerp = GetHandle1st()->PointPtr();
    if (GetHandle2nd()) _startp = GetHandle2nd()->PointPtr();
    // The start point follows the centre at the stored radius and angle; the point vertex's own
    // position is taken into account by MoveEnd, not here.
    gsl_Point c(_centerp->X(), _centerp->Y(), 0.0);
    gsl_Point p(c.X() + _radius * std::cos(_start_angle), c.Y() + _radius * std::sin(_start_angle), 0.0);
    // Tried out on local points, so a radius below the tolerance returns false with the real
    // points' coordinates and the derived values unchanged.
    const ske_Circle temp(&c, &p);
    if (!temp.OK()) return false;
    SetXY(*_centerp, c.X(), c.Y());
    SetXY(*_startp, p.X(), p.Y());
    _start_angle = temp._start_angle;
    _start_direction = static_cast<const gsl_Vector&>(temp._start_direction);
    _radius = temp._radius;
    _ok = temp._ok;
    return true;
}

void ske_Circle::Print(std::ostream& os) const {
    os << "ske_Sketch circle, id:\t" << GetID() << std::endl;
    os << "\tCenter\t";
    _centerp->Print(os);
    os << "\tEnd\t";
    _startp->Print(os);
    os << "\tRadius\t" << _radius << std::endl;
}

// The major axis runs along x with the radius as its length, so that _start_angle, measured from
// x, fits the range of one full turn. The caller owns the returned edge; on failure the holder is
// deleted and null is returned.
cax_EDGE* ske_Circle::MakeEdge(int) const {
    cax_Point centre{_centerp->X(), _centerp->Y(), 0.0};
    cax_Vector normal{0.0, 0.0, 1.0};
    cax_Vector major{_radius, 0.0, 0.0};
    auto* edge = new cax_EDGE{nullptr};
    if (cax_Wire_MakeEllipse(&centre, &normal, &major, 0, 1.0, _start_angle, _start_angle + 2.0 * kPi, edge) != 0 ||
        !edge->edge) {
        delete edge;
        return nullptr;
    }
    return edge;
}

bool ske_Circle::SetFromEdge(cax_EDGE*, ske_Sketch*) { return true; }

// Borrows the arc's projection through a temporary arc made from this circle.
bool ske_Circle::ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                              int& kind) const {
    const ske_Arc arc(*this);
    return arc.ProjectPoint(cursor, from, tolerance, foot, kind);
}

bool ske_Circle::IntersectCircle(const ske_Circle* other, gsl_Point& p1, gsl_Point& p2) const {
    if (!other || other == this) return false;
    const double tol = ske_Util::Tol();
    const double cx = other->Center().X() - Center().X(), cy = other->Center().Y() - Center().Y();
    const double d2 = cx * cx + cy * cy;
    // Coincident centres: the squared distance against the linear tolerance.
    if (d2 < tol) return false;
    const double r1 = _radius, r2 = other->_radius;
    // Keeps the division by r1 below away from zero.
    if (r1 < tol || r2 < tol) return false;
    const double d = std::sqrt(d2);
    if (d > r1 + r2 || d < std::fabs(r1 - r2)) return false;
    // The law of cosines gives the cosine of the angle at this centre between the other centre and
    // a crossing point. Two circles of radius 5 with centres at (0,0) and (6,0) give 36 / 60 =
    // 0.6, hence the points (3,4) and (3,-4).
    const double x = (d2 + r1 * r1 - r2 * r2) / (2.0 * r1 * d);
    const double gamma = std::fabs(x) < 1.0 ? std::acos(x) : 0.0;
    const double theta = std::atan2(cy, cx);
    SetXY(p1, Center().X() + r1 * std::cos(theta + gamma), Center().Y() + r1 * std::sin(theta + gamma));
    SetXY(p2, Center().X() + r1 * std::cos(theta - gamma), Center().Y() + r1 * std::sin(theta - gamma));
    return true;
}

bool ske_Circle::IsOnCircle(const gsl_Point& p) const {
    return std::fabs(p.GetDistance(Center()) - _radius) <= ske_Util::Tol();
}

// Scales the vector from the centre to the radius: with radius 5 around (0,0), (6,8) gives (3,4).
// At the centre there is no nearest point, and foot is left as it was.
bool ske_Circle::NearestPoint(const gsl_Point& p, gsl_Point& foot) const {
    const double vx = p.X() - Center().X(), vy = p.Y() - Center().Y();
    const double d = std::sqrt(vx * vx + vy * vy);
    if (d < ske_Util::Tol()) return false;
    SetXY(foot, Center().X() + _radius * vx / d, Center().Y() + _radius * vy / d);
    return true;
}

// Returns 2, or 0 with both points untouched when p is inside the circle or on it. With radius 3
// around (0,0) and p = (5,0), phi is about 36.9 degrees and the points are (1.8, 2.4) and (1.8,
// -2.4).
int ske_Circle::TangentPoints(const gsl_Point& p, gsl_Point& t1, gsl_Point& t2) const {
    const double vx = p.X() - Center().X(), vy = p.Y() - Center().Y();
    const double d = std::sqrt(vx * vx + vy * vy);
    if (d < _radius + ske_Util::Tol()) return 0;
    const double phi = std::asin(_radius / d);
    const double theta = std::atan2(vy, vx);
    const double a1 = theta + kPi / 2.0 - phi, a2 = theta - kPi / 2.0 + phi;
    SetXY(t1, Center().X() + _radius * std::cos(a1), Center().Y() + _radius * std::sin(a1));
    SetXY(t2, Center().X() + _radius * std::cos(a2), Center().Y() + _radius * std::sin(a2));
    return 2;
}

// Intersects with the arc's full circle, then keeps the points that lie on the arc. A single hit
// is put into p1 whichever of the two it was, and p2 is then left alone, so callers must go by the
// returned count.
int ske_Circle::IntersectArc(const ske_Arc* arc, gsl_Point& p1, gsl_Point& p2) const {
    if (!arc) return 0;
    // Local copies, because the circle keeps pointers to its points and they must live as long as
    // onArc.
    gsl_Point c = arc->Center(), s = arc->Start();
    const ske_Circle onArc(&c, &s);
    if (!onArc.OK()) return 0;
    gsl_Point q1, q2;
    if (!IntersectCircle(&onArc, q1, q2)) return 0;
    const bool k1 = arc->IsOnArc(q1), k2 = arc->IsOnArc(q2);
    if (k1 && k2) {
        p1 = q1;
        p2 = q2;
        return 2;
    }
    if (k1 || k2) {
        p1 = k1 ? q1 : q2;
        return 1;
    }
    return 0;
}
