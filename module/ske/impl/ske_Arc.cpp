/*
 * Keeps a circular arc in the sketch plane, given by its two ends and the direction in which it
 * leaves the start; centre, radius, sense and angles follow from these. SetStartEndDirection
 * derives them, and Regenerate runs it again after the ends have changed, as SetFromEdge and
 * ScaleToRadius do. The ends are reached through pointers, either to points shared with vertices
 * or to the arc's own storage. Points along the arc come from a kernel edge made by MakeEdge,
 * while crossings and tangents are found on full circles and then filtered by IsOnArc.
 */
#include "ske/impl/ske_Arc.h"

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
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The polyline's step, 5 degrees in radians.
constexpr double kStep = std::numbers::pi / 36.0;

// Coordinates only: the points written are the vertices' point objects, whose persistent
// identity must stay that of the vertex's point record.
void SetXY(gsl_Point& p, double x, double y) { p.Set(x, y, 0.0); }
void CopyXY(gsl_Point& into, const gsl_Point& from) { SetXY(into, from.X(), from.Y()); }

double PlaneLength(double x, double y) { return std::sqrt(x * x + y * y); }

// The handle numbers run in the order in which BuildClassMetadata adds the attributes; a field
// added to one belongs in the other and in DBWrite.
const cls_FieldHandle kStartp(0, "_startp");
const cls_FieldHandle kEndp(1, "_endp");
const cls_FieldHandle kStartDirection(2, "_start_direction");
const cls_FieldHandle kOk(3, "_ok");
const cls_FieldHandle kStart(4, "_start");
const cls_FieldHandle kEnd(5, "_end");
const cls_FieldHandle kCenter(6, "_center");
const cls_FieldHandle kCenterp(7, "_centerp");
const cls_FieldHandle kHandleCen(8, "_handleCen");
const cls_FieldHandle kClockwise(9, "_clockwise");
const cls_FieldHandle kStartAngle(10, "_start_angle");
const cls_FieldHandle kEndAngle(11, "_end_angle");
const cls_FieldHandle kEndDirection(12, "_end_direction");
const cls_FieldHandle kRadius(13, "_radius");

// A stored point copied into the given storage (an absent one leaves it as it is).
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    // The point read is a separate object, freed here once its value has been copied.
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

}  // namespace

ske_Arc::ske_Arc(gsl_Point* start, gsl_Point* end, const gsl_Vector& direction) {
    SetStartEndDirection(start, end, direction);
}

ske_Arc::ske_Arc(gsl_Point* center, gsl_Point* start, gsl_Point* end, const gsl_Vector& sense) {
    // This clears _ok and takes the ends first, so the early returns below leave an arc that has
    // its ends but is not OK.
    SetEnds(start, end);
    const double tol = ske_Util::Tol();
    const double sx = start->X() - center->X(), sy = start->Y() - center->Y();
    const double rs = PlaneLength(sx, sy);
    if (rs < tol) return;
    double tx = sy / rs, ty = -sx / rs;  // the clockwise tangent at the start
    // A sense too short to tell keeps the clockwise tangent. With the centre at (0,0), the start
    // at (1,0) and the sense (0,1), the tangent (0,-1) gives a product of -1 and is turned to
    // (0,1), counter-clockwise. A sense at right angles to the tangent turns it as well.
    if (PlaneLength(sense.StoredX(), sense.StoredY()) > tol && tx * sense.StoredX() + ty * sense.StoredY() < tol) {
        tx = -tx;
        ty = -ty;
    }
    const double ex = end->X() - center->X(), ey = end->Y() - center->Y();
    const double re = PlaneLength(ex, ey);
    if (re < tol) return;
    // The end only fixes the direction of the end from the centre: it goes onto the circle.
    SetXY(*end, center->X() + ex * rs / re, center->Y() + ey * rs / re);
    // The given centre is not stored: it is derived again from the ends and the tangent. That
    // agrees with the given one because both ends now lie at the distance rs from it.
    SetStartEndDirection(start, end, gsl_Vector(tx, ty, 0.0));
}

ske_Arc::ske_Arc(gsl_Point* start, gsl_Point* end, gsl_Point* through) {
    SetEnds(start, end);
    through->SetZ(0.0);
    const double tol = ske_Util::Tol();
    const double x1 = start->X(), y1 = start->Y(), x2 = end->X(), y2 = end->Y(), x3 = through->X(),
                 y3 = through->Y();
    // The centre is at equal distance from all three points, which gives two linear equations
    // solved here by determinants. For start (0,0), end (2,0) and through (1,1): a = -4, b = -2, d
    // = 4, so the centre is (1,0) and the radius 1.
    const double a = x1 * x1 - x2 * x2 + y1 * y1 - y2 * y2;
    const double b = x1 * x1 - x3 * x3 + y1 * y1 - y3 * y3;
    const double d = 2.0 * ((y1 - y3) * (x1 - x2) - (x1 - x3) * (y1 - y2));
    if (std::fabs(d) < tol) return;  // collinear
    const double cx = ((y1 - y3) * a - (y1 - y2) * b) / d;
    const double cy = ((x1 - x3) * a - (x1 - x2) * b) / -d;
    const double r = PlaneLength(x1 - cx, y1 - cy);
    if (r < tol) return;
    const gsl_Vector u((x1 - cx) / r, (y1 - cy) / r, 0.0);
    gsl_Vector t(u.StoredY(), -u.StoredX(), 0.0);  // clockwise at the start
    // Going clockwise from the start the chords turn clockwise from the tangent, half as fast as
    // the arc sweeps: the nearer point has the smaller clockwise angle. When the end comes
    // before the third point, the arc through it runs the other way.
    const gsl_Vector normal(0.0, 0.0, 1.0);
    const gsl_Vector toEnd(x2 - x1, y2 - y1, 0.0), toThrough(x3 - x1, y3 - y1, 0.0);
    const double cwEnd = toEnd.AngleBetween(t, normal), cwThrough = toThrough.AngleBetween(t, normal);
    // For start (0,0) and end (2,0) the clockwise tangent is (0,1) and the end's chord lies 90
    // degrees from it. A third point (1,1) lies at 45 degrees, so the tangent stays; (1,-1) lies
    // at 135 degrees, so it becomes (0,-1) and the arc runs below.
    if (std::fabs(cwEnd) < std::fabs(cwThrough)) t = gsl_Vector(-u.StoredY(), u.StoredX(), 0.0);
    SetStartEndDirection(start, end, t);
}

ske_Arc::ske_Arc(gsl_Point* start, gsl_Point* end) { SetEnds(start, end); }

// The whole circle becomes a clockwise arc that starts and ends at the circle's start, on points
// of its own. Equal angles with _clockwise and _ok set are the mark of a full turn that
// GetPolyline and IsOnArc look for.
ske_Arc::ske_Arc(const ske_Circle& circle)
    : _startp(&_start),
      _endp(&_end),
      _start_direction(circle.StartDirection()),
      _ok(circle.OK()),
      _start(circle.Start()),
      _end(circle.Start()),
      _center(circle.Center()),
      _centerp(&_center),
      _clockwise(true),
      _start_angle(circle.StartAngle()),
      _end_angle(circle.StartAngle()),
      _end_direction(circle.StartDirection()),
      _radius(circle.Radius()) {}

// The copy's end pointers must lead to its own storage before the assignment, which writes through
// them. The copy therefore shares no end point with the source, though it does take over the
// source's centre handle.
ske_Arc::ske_Arc(const ske_Arc& other)
    : ske_Geom(other), _startp(&_start), _endp(&_end), _handleCen(other._handleCen), m_ArcUid(other.m_ArcUid) {
    *this = other;
    SetColor(1);
}

// The values are written through the end pointers, so an arc standing on vertices' points stays on
// them and changes their coordinates. The centre handle and the arc's uid are not assigned here.
ske_Arc& ske_Arc::operator=(const ske_Arc& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    *_startp = *other._startp;
    *_endp = *other._endp;
    _start_direction = static_cast<const gsl_Vector&>(other._start_direction);
    _center = other._center;
    if (_centerp && _centerp != &_center) CopyXY(*_centerp, _center);
    _clockwise = other._clockwise;
    _start_angle = other._start_angle;
    _end_angle = other._end_angle;
    _end_direction = static_cast<const gsl_Vector&>(other._end_direction);
    _radius = other._radius;
    _ok = other._ok;
    return *this;
}

ske_Arc::~ske_Arc() = default;

ske_Arc::ske_Arc(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)),
      _startp(&_start),
      _endp(&_end),
      _start_direction(cls_ReadVisitor(visitor, kStartDirection)),
      _ok(visitor.Read(kOk, false)),
      _clockwise(visitor.Read(kClockwise, false)),
      _start_angle(visitor.Read(kStartAngle, 0.0)),
      _end_angle(visitor.Read(kEndAngle, 0.0)),
      _end_direction(cls_ReadVisitor(visitor, kEndDirection)),
      _radius(visitor.Read(kRadius, 0.0)),
      m_ArcUid(visitor.GetUid()) {
    // The order matters: where a record holds both an own point and a point in use, the one in use
    // is read last and wins. Where the point in use was written as null, the own point read here
    // stays.
    ReadPoint(visitor, kStart, _start);
    ReadPoint(visitor, kEnd, _end);
    ReadPoint(visitor, kCenter, _center);
    // The points in use (the vertices' points of a stored sketch) into the arc's own storage.
    ReadPoint(visitor, kStartp, _start);
    ReadPoint(visitor, kEndp, _end);
    ReadPoint(visitor, kCenterp, _center);
}

void ske_Arc::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_ArcUid)) return;
    {
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    // An arc on points of its own (a copy, an arc of a circle, a dimension's arc) writes each
    // point once, under "_start"/"_end"/"_center": the same point written again as the point in
    // use would be one stored object with two owners, which no reader accepts.
    visitor.WriteObject(kStartp, _startp == &_start ? nullptr : _startp);
    visitor.WriteObject(kEndp, _endp == &_end ? nullptr : _endp);
    {
        cls_WriteVisitor sub(visitor, kStartDirection);
        _start_direction.DBWrite(sub);
    }
    visitor.Write(kOk, _ok);
    visitor.WriteObject(kStart, &_start);
    visitor.WriteObject(kEnd, &_end);
    visitor.WriteObject(kCenter, &_center);
    visitor.WriteObject(kCenterp, _centerp == &_center ? nullptr : _centerp);
    visitor.WriteObject(kHandleCen, _handleCen);
    visitor.Write(kClockwise, _clockwise);
    visitor.Write(kStartAngle, _start_angle);
    visitor.Write(kEndAngle, _end_angle);
    {
        cls_WriteVisitor sub(visitor, kEndDirection);
        _end_direction.DBWrite(sub);
    }
    visitor.Write(kRadius, _radius);
}

void ske_Arc::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    const auto point = gsl_Point::TypeId();
    registrar.AddClassMD(new cls_TypeAdapter<ske_Arc>("ske_Arc", 800, ske_Geom::TypeId()))
        .AddAttribute(kStartp, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kEndp, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kStartDirection, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kStart, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kEnd, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kCenter, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kCenterp, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kHandleCen, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone)
        .AddAttribute(kClockwise, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kStartAngle, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kEndAngle, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kEndDirection, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kRadius, cls_AttrDouble, 0, cls_CollNone);
}

// The arc keeps the pointer without owning the point, and from then on writes its derived centre
// into it. Null ends that link.
void ske_Arc::SetCenterPtPtr(gsl_Point* p) {
    _centerp = p;
    if (p) CopyXY(*p, _center);
}

// Flattens the caller's points to z = 0 and takes them in one of two ways: a pointer still null
// adopts the caller's point itself, so later edits of the arc move that point, while a pointer
// already set keeps its target and receives only the value. _ok stays false until a full
// derivation succeeds.
void ske_Arc::SetEnds(gsl_Point* start, gsl_Point* end) {
    _ok = false;
    start->SetZ(0.0);
    end->SetZ(0.0);
    if (!_startp)
        _startp = start;
    else if (_startp != start)
        *_startp = *start;
    if (!_endp)
        _endp = end;
    else if (_endp != end)
        *_endp = *end;
    // An outside centre point is put back on the arc's present centre, so it still agrees with
    // _center when the derivation that follows gives up early.
    if (_centerp && _centerp != &_center) CopyXY(*_centerp, _center);
    SetColor(1);
}

void ske_Arc::SetStartEndDirection(gsl_Point* start, gsl_Point* end, const gsl_Vector& direction) {
    SetEnds(start, end);
    const double tol = ske_Util::Tol();
    gsl_Vector d(direction.GetX(), direction.GetY(), 0.0);
    // Written as a negated comparison so that a length that is not a number also falls back to the
    // x direction.
    if (!(d.Length() > tol)) d = gsl_Vector(1.0, 0.0, 0.0);
    _start_direction = d;
    const gsl_Point& s = *_startp;
    const gsl_Point& e = *_endp;
    const double nx = d.StoredY(), ny = -d.StoredX();  // the start direction turned clockwise
    const double chordX = s.X() - e.X(), chordY = s.Y() - e.Y();
    const double f = nx * chordX + ny * chordY;
    // _ok is still false from SetEnds here, while centre, radius, sense and angles keep their
    // earlier values; only the ends and the start direction are new.
    if (std::fabs(f) < tol) return;  // along the chord, or the ends coincide
    // The centre is s + lambda * n, with n square to the start direction; equal distance to both
    // ends gives lambda = -|chord|^2 / (2 n.chord). The length of n cancels out, so the direction
    // need not be a unit vector. For start (0,0), end (2,0) and direction (0,1): n = (1,0), f =
    // -2, lambda = 1, centre (1,0).
    const double lambda = -(chordX * chordX + chordY * chordY) / (2.0 * f);
    _center.Set(s.X() + lambda * nx, s.Y() + lambda * ny, _center.Z());
    if (_centerp && _centerp != &_center) CopyXY(*_centerp, _center);
    // A positive lambda puts the centre to the right of the start direction, which means a
    // clockwise turn. Direction (0,-1) in the example above gives lambda = -1 and the same centre,
    // counter-clockwise.
    _clockwise = lambda > 0.0;
    _start_angle = std::atan2(s.Y() - _center.Y(), s.X() - _center.X());
    _end_angle = std::atan2(e.Y() - _center.Y(), e.X() - _center.X());
    _radius = PlaneLength(e.X() - _center.X(), e.Y() - _center.Y());
    if (tol > _radius) return;
    const double dx = _center.X() - e.X(), dy = _center.Y() - e.Y();
    // The radius at the end turned by a right angle in the sense of travel. In the clockwise
    // example, with the end at (2,0) and the centre at (1,0), this is (0,-1).
    _end_direction = _clockwise ? gsl_Vector(-dy / _radius, dx / _radius, 0.0)
                                : gsl_Vector(dy / _radius, -dx / _radius, 0.0);
    SetColor(1);
    _ok = true;
}

// The stored angles come from atan2 and lie between -pi and pi, so an arc across the negative x
// axis needs a turn added or taken off. Counter-clockwise from 135 to -135 degrees, the end
// becomes 225 and the result is 90 degrees.
double ske_Arc::SubtendedAngle() const {
    double s = _start_angle, e = _end_angle;
    if (!_clockwise) {
        if (e < s) e += kTwoPi;
        return e - s;
    }
    if (e > s) e -= kTwoPi;
    return s - e;
}

bool ske_Arc::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other->DynTypeId() != DynTypeId() || other == this) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    const auto* a = static_cast<const ske_Arc*>(other);
    // Two arcs with the same centre and ends can still be the two complementary parts of one
    // circle; the point at 0.5 tells them apart. The ends may match in either order, since an arc
    // drawn backwards covers the same points.
    if (!(Center() == a->Center()) || !(PointAtParam(0.5) == a->PointAtParam(0.5))) return false;
    return (Start() == a->Start() && End() == a->End()) || (Start() == a->End() && End() == a->Start());
}

// Writes x, y, 0 for each point and returns the number of reals, not of points. An arc of 12
// degrees gives its two ends and the points at 5 and 10 degrees, so 12 reals. The caller's array
// must have room for a full turn, up to 74 points or 222 reals.
int ske_Arc::GetPolyline(double* reals) const {
    int n = 0;
    const auto put = [&](double x, double y) {
        reals[n++] = x;
        reals[n++] = y;
        reals[n++] = 0.0;
    };
    const auto onCircle = [&](double a) { put(_center.X() + _radius * std::cos(a), _center.Y() + _radius * std::sin(a)); };
    // The first and last points are the end points themselves rather than computed ones, so the
    // polyline meets neighbouring curves exactly.
    put(_startp->X(), _startp->Y());
    double s = _start_angle, e = _end_angle;
    if (s == e && _clockwise && _ok) s += kTwoPi;  // a full clockwise turn
    if (!_clockwise) {
        if (e < s) e += kTwoPi;
        for (int k = 1; s + k * kStep < e; ++k) onCircle(s + k * kStep);
    } else {
        if (e > s) e -= kTwoPi;
        for (int k = 1; s - k * kStep > e; ++k) onCircle(s - k * kStep);
    }
    put(_endp->X(), _endp->Y());
    return n;
}

ske_SkVertex* ske_Arc::GetHandle(int i) const {
    if (i == 0) return GetHandle1st();
    if (i == 1) return GetHandle2nd();
    if (i == 2) return _handleCen;
    return nullptr;
}

// At either end the vector points out of the arc: the start direction is negated for that, and the
// end direction already leads away. Elsewhere it is the unit tangent in the sense of travel. The
// point need not lie on the arc, as only its direction from the centre counts; at the centre there
// is none and the answer is false.
bool ske_Arc::PointTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    const double tol = ske_Util::Tol();
    const auto sq = [&](const gsl_Point& q) {
        const double dx = point.X() - q.X(), dy = point.Y() - q.Y();
        return dx * dx + dy * dy;
    };
    // The squared distance against the linear tolerance, as the display's picking expects.
    if (sq(*_startp) < tol) {
        tangent = gsl_Vector(-_start_direction.GetX(), -_start_direction.GetY(), 0.0);
        return true;
    }
    if (sq(*_endp) < tol) {
        tangent = _end_direction;
        return true;
    }
    const double dx = point.X() - _center.X(), dy = point.Y() - _center.Y();
    const double l = PlaneLength(dx, dy);
    if (l < tol) return false;
    tangent = _clockwise ? gsl_Vector(dy / l, -dx / l, 0.0) : gsl_Vector(-dy / l, dx / l, 0.0);
    return true;
}

gsl_Point ske_Arc::PointAtParam(double t) const {
    EdgeHolder edge(MakeEdge(0));
    // Without a kernel edge the start point stands in for the answer.
    if (!edge) return *_startp;
    cax_Point p{0.0, 0.0, 0.0};
    double param = 0.0;
    cax_Edge_EvalPoint(edge.get(), t, &p, &param);
    gsl_Point out = CaxToGsl(p);
    out.SetZ(0.0);
    return out;
}

// Only the end point changes. Centre, radius and angles keep their old values until Regenerate
// derives them again, and the same holds for MoveEnd and Translate.
bool ske_Arc::MoveStart(const gsl_Vector& v) {
    *_startp = gsl_Point(_startp->X() + v.StoredX(), _startp->Y() + v.StoredY(), 0.0);
    return true;
}

bool ske_Arc::MoveEnd(const gsl_Vector& v) {
    *_endp = gsl_Point(_endp->X() + v.StoredX(), _endp->Y() + v.StoredY(), 0.0);
    return true;
}

bool ske_Arc::Translate(const gsl_Vector& v) {
    // A shared end vertex is moved by the geometry that owns it first; an arc without vertices
    // shares nothing.
    const auto ownsFirst = [this](const ske_SkVertex* h) { return !h || h->Owner(1) == this; };
    // The two ends move together or not at all. Since the chord and the start direction are
    // unchanged by a shift, a later Regenerate finds the same radius about a shifted centre.
    if (ownsFirst(GetHandle1st()) && ownsFirst(GetHandle2nd())) {
        SetXY(*_startp, _startp->X() + v.StoredX(), _startp->Y() + v.StoredY());
        SetXY(*_endp, _endp->X() + v.StoredX(), _endp->Y() + v.StoredY());
    }
    return true;
}

// Takes the points from the handles again, then derives the arc with the start direction held
// fixed, so moving an end changes the radius. With start (0,0) and direction (0,1), moving the end
// from (2,0) to (4,0) moves the centre from (1,0) to (2,0) and the radius from 1 to 2. False when
// the ends and the direction give no arc.
bool ske_Arc::Regenerate() {
    if (GetHandle1st()) _startp = GetHandle1st()->PointPtr();
    if (GetHandle2nd()) _endp = GetHandle2nd()->PointPtr();
    if (_handleCen) _centerp = _handleCen->PointPtr();
    gsl_Point s = *_startp, e = *_endp;
    const gsl_Vector d = _start_direction;
    SetStartEndDirection(&s, &e, d);
    return _ok;
}

void ske_Arc::Print(std::ostream& os) const {
    os << "ske_Sketch arc, id:\t" << GetID() << std::endl;
    os << "\tStart\t";
    _startp->Print(os);
    os << "\tEnd\t";
    _endp->Print(os);
    os << "\tCenter\t";
    _center.Print(os);
    os << "\tRadius\t" << _radius << std::endl;
    os << (_clockwise ? "\tClockwise" : "\tCounter-clockwise") << std::endl;
}

// Makes a new kernel edge that the caller must free, or null when the kernel refuses. Modes 1 and
// 3 give the full circle beginning at the arc's start, mode 2 the full circle beginning at its
// end, and other modes the arc itself.
cax_EDGE* ske_Arc::MakeEdge(int mode) const {
    cax_Point centre{_center.X(), _center.Y(), 0.0};
    cax_Vector normal{0.0, 0.0, _clockwise ? -1.0 : 1.0};
    cax_Vector major{_radius, 0.0, 0.0};
    // About -z the parameter runs clockwise: 2 pi - angle is the same point.
    double s = _clockwise ? kTwoPi - _start_angle : _start_angle;
    double e = _clockwise ? kTwoPi - _end_angle : _end_angle;
    // The kernel takes increasing ranges: the arc's range closes over the period.
    while (e <= s) e += kTwoPi;
    if (mode == 1 || mode == 3) {
        e = s + kTwoPi;
    } else if (mode == 2) {
        s = e;
        e = s + kTwoPi;
    }
    auto* edge = new cax_EDGE{nullptr};
    if (cax_Wire_MakeEllipse(&centre, &normal, &major, 0, 1.0, s, e, edge) != 0 || !edge->edge) {
        delete edge;
        return nullptr;
    }
    return edge;
}

bool ske_Arc::SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) {
    double t0 = 0.0, t1 = 0.0;
    cax_Point c0{0.0, 0.0, 0.0}, c1{0.0, 0.0, 0.0};
    cax_Vector tangent{0.0, 0.0, 0.0};
    // Everything is read from the edge before the arc is touched, so a failing kernel call leaves
    // the arc unchanged. The edge is not freed here.
    if (!edge || cax_Edge_GetStartParam(edge, &t0) != 0 || cax_Edge_GetEndParam(edge, &t1) != 0 ||
        cax_Edge_EvalPosition(edge, t0, &c0) != 0 || cax_Edge_EvalPosition(edge, t1, &c1) != 0 ||
        cax_Edge_GetUnitTangent(edge, t0, &tangent) != 0)
        return false;
    const gsl_Point ps = CaxToGsl(c0), pe = CaxToGsl(c1);
    // With a sketch given, an end that has moved is detached from its vertex, so the vertex is not
    // dragged along. Without one, the new coordinates are written into the vertex's point.
    if (sketch) {
        if (!ske_coincidentPoints(ps, *_startp) && GetHandle1st()) DetachHandle(GetHandle1st(), sketch);
        if (!ske_coincidentPoints(pe, *_endp) && GetHandle2nd()) DetachHandle(GetHandle2nd(), sketch);
    }
    // Looked up after the detaching, so that the coordinates go to the points of the handles the
    // arc has now.
    if (GetHandle1st()) _startp = GetHandle1st()->PointPtr();
    if (GetHandle2nd()) _endp = GetHandle2nd()->PointPtr();
    SetXY(*_startp, ps.X(), ps.Y());
    SetXY(*_endp, pe.X(), pe.Y());
    _start_direction = gsl_Vector(tangent.x, tangent.y, 0.0);
    // The tangent at the edge's start settles the sense as well as the centre. An edge closed on
    // itself has coinciding ends, from which no centre follows, so the answer is then false.
    return Regenerate();
}

bool ske_Arc::ProjectPoint(const gsl_Point& cursor, const gsl_Point& from, float tolerance, gsl_Point& foot,
                           int& kind) const {
    gsl_Point a, b;
    const int n = TangentPoints(from, a, b);
    if (n > 0) {
        const double tol = static_cast<double>(tolerance);
        const bool ok1 = a.GetDistance(cursor) < tol;
        // TangentPoints leaves a valid second point only when it returns 2, so b is not looked at
        // otherwise.
        const bool ok2 = n == 2 && b.GetDistance(cursor) < tol;
        if (ok1 || ok2) {
            foot = ok1 && ok2 ? ske_nearerPoint(cursor, a, b) : (ok1 ? a : b);
            kind = 4;
            return true;
        }
    }
    return ske_Geom::ProjectPoint(cursor, from, tolerance, foot, kind);
}

// Scales both ends about the centre and derives the arc again; the start direction still fits, so
// the centre stays. From radius 2 to 3 about (0,0), k is 1.5 and a start at (2,0) goes to (3,0). A
// radius of 0 puts both ends on the centre, and Regenerate then answers false.
bool ske_Arc::ScaleToRadius(double r) {
    if (_radius < ske_Util::Tol()) return false;
    const double k = r / _radius;
    // Both new ends are computed before anything is written, while the end pointers still lead to
    // the points that the present centre and radius belong to.
    const gsl_Point s(_center.X() + (_startp->X() - _center.X()) * k, _center.Y() + (_startp->Y() - _center.Y()) * k,
                      0.0);
    const gsl_Point e(_center.X() + (_endp->X() - _center.X()) * k, _center.Y() + (_endp->Y() - _center.Y()) * k, 0.0);
    if (GetHandle1st()) _startp = GetHandle1st()->PointPtr();
    if (GetHandle2nd()) _endp = GetHandle2nd()->PointPtr();
    CopyXY(*_startp, s);
    CopyXY(*_endp, e);
    return Regenerate();
}

bool ske_Arc::IsOnArc(const gsl_Point& p) const {
    const double tol = ske_Util::Tol();
    if (std::fabs(PlaneLength(p.X() - _center.X(), p.Y() - _center.Y()) - _radius) > tol) return false;
    // The ends do not count as on the arc, so IntersectArc and TangentPoints report no point that
    // falls on an end.
    if (p.GetDistance(*_startp) < tol || p.GetDistance(*_endp) < tol) return false;
    const double theta = std::atan2(p.Y() - _center.Y(), p.X() - _center.X());
    double s = _start_angle, e = _end_angle;
    // For a full turn the range is widened by a turn each way, so any angle falls inside; the
    // start itself has already been ruled out above.
    if (s == e && _clockwise && _ok) {
        s += kTwoPi;
        e -= kTwoPi;
    }
    if (!_clockwise) {
        if (e < s) e += kTwoPi;
        // The angle is tried as it is and one turn further, because the range may run past pi.
        // With a range of 135 to 225 degrees, a point at -170 is found as 190. The clockwise case
        // below does the same with a turn taken off.
        return (s < theta && theta < e) || (s < theta + kTwoPi && theta + kTwoPi < e);
    }
    if (e > s) e -= kTwoPi;
    return (e < theta && theta < s) || (e < theta - kTwoPi && theta - kTwoPi < s);
}

// Intersects the two full circles and keeps the points that lie inside both arcs. The count says
// what is valid: with 1 only a is set, and with 0 neither is written.
int ske_Arc::IntersectArc(const ske_Arc* other, gsl_Point& a, gsl_Point& b) const {
    if (!other || other == this) return 0;
    // The circles are built on local copies, so the arcs' own points are never handed out for
    // changing.
    gsl_Point c1 = _center, s1 = *_startp, c2 = other->_center, s2 = *other->_startp;
    const ske_Circle k1(&c1, &s1), k2(&c2, &s2);
    if (!k1.OK() || !k2.OK()) return 0;
    gsl_Point q1, q2;
    if (!k1.IntersectCircle(&k2, q1, q2)) return 0;
    const bool in1 = IsOnArc(q1) && other->IsOnArc(q1);
    const bool in2 = IsOnArc(q2) && other->IsOnArc(q2);
    if (in1 && in2) {
        a = q1;
        b = q2;
        return 2;
    }
    if (in1 || in2) {
        a = in1 ? q1 : q2;
        return 1;
    }
    return 0;
}

// Finds the tangent points on the full circle and keeps those on the arc, moving a lone second one
// into a. Both outputs may have been written even when the result is 0 or 1, so callers must go by
// the count.
int ske_Arc::TangentPoints(const gsl_Point& q, gsl_Point& a, gsl_Point& b) const {
    gsl_Point c = _center, s = *_startp;
    const ske_Circle circle(&c, &s);
    if (!circle.OK()) return 0;
    if (circle.TangentPoints(q, a, b) == 0) return 0;
    const bool inA = IsOnArc(a), inB = IsOnArc(b);
    if (inA && inB) return 2;
    if (inB) {
        a = b;
        return 1;
    }
    return inA ? 1 : 0;
}
