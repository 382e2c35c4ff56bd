/*
 * Keeps a sketch ellipse or elliptical arc as five flat points (centre, two axis points, start and
 * end) plus a sense and a closed flag, with a kernel edge derived from them. Define is the common
 * way to set the points: it checks them, rebuilds the edge and sets _ok. Handle vertices hold the
 * same positions for the rest of the sketch: Regenerate pulls from them, MoveHandles pushes to
 * them. When an end leaves the curve, Refit solves for new axis lengths and SetAxisLengths applies
 * them. The sense and the closed flag must be set before Define, because the edge is built from
 * them.
 */
#include "ske/impl/ske_Ellipse.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Matrix.h"
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// GetPolyline writes three doubles for each point, so its caller must supply room for 360.
constexpr int kPolylinePoints = 120;

// Shared by DBWrite, the reading constructor and the metadata; the indices and names are part of
// the stored record.
const cls_FieldHandle kCenterPoint(0, "_centerPoint");
const cls_FieldHandle kMajorAxisPoint(1, "_majorAxisPoint");
const cls_FieldHandle kMinorAxisPoint(2, "_minorAxisPoint");
const cls_FieldHandle kClockWise(3, "_clockWise");
const cls_FieldHandle kClosed(4, "_closed");
const cls_FieldHandle kOk(5, "_ok");
const cls_FieldHandle kStartPoint(6, "_startPoint");
const cls_FieldHandle kEndPoint(7, "_endPoint");
const cls_FieldHandle kCenterHandle(8, "_centerHandle");

// A missing record leaves the point as it was.
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

gsl_Point Flat(const gsl_Point& p) { return gsl_Point(p.X(), p.Y(), 0.0); }

// Into [0, 2 pi).
double Wrap(double a) {
    // fmod keeps the sign of its operand, so -pi/2 passes through unchanged and the next line
    // lifts it to 3 pi/2.
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

}  // namespace

// Builds a closed ellipse from two picked points. The first fixes one axis; the second is
// projected onto the perpendicular through the centre. Both arguments are rewritten, and on return
// first is the point of the longer axis, which may be the one picked second.
ske_Ellipse::ske_Ellipse(const gsl_Point& center, gsl_Point& first, gsl_Point& second, const ske_Sketch* sketch,
                         DrawType type) {
    SetDrawType(type);
    const gsl_Vector cp(center, first);
    const double theta = AxisAngle(cp);
    gsl_Point f;
    // Without a sketch, coinciding picks give a second axis half as long, a quarter turn
    // counter-clockwise: centre (0, 0) and first (4, 0) give (0, 2).
    if (!sketch && first == second) {
        const double hx = (first.X() - center.X()) / 2.0, hy = (first.Y() - center.Y()) / 2.0;
        f = gsl_Point(center.X() - hy, center.Y() + hx, 0.0);
    } else if (theta == kPi / 2 || theta == -kPi / 2 || theta == 3 * kPi / 2) {
        f = gsl_Point(second.X(), center.Y(), 0.0);
    } else {
        // Crosses the line through second parallel to the first axis with the perpendicular
        // through the centre. Centre (0, 0), first (4, 4) and second (0, 2) give h = 1, fx = -1
        // and the point (-1, 1).
        const double h = std::tan(theta);
        const double fx = (h * h * second.X() + center.X() + h * center.Y() - h * second.Y()) / (h * h + 1.0);
        f = gsl_Point(fx, second.Y() + h * (fx - second.X()), 0.0);
    }
    second.Set(f.X(), f.Y(), 0.0);
    OrderAxes(center, first, second);
    // Set before Define so that the edge covers the full turn; start and end both sit on the major
    // axis point.
    _closed = true;
    Define(center, first, second, first, first);
}

// Coinciding ends mean a full ellipse, not an empty arc. Both flags are initialised before Define
// builds the edge from them.
ske_Ellipse::ske_Ellipse(const gsl_Point& center, const gsl_Point& majorPoint, const gsl_Point& minorPoint,
                         const gsl_Point& start, const gsl_Point& end, bool clockWise, DrawType type)
    : _clockWise(clockWise), _closed(start == end) {
    SetDrawType(type);
    Define(center, majorPoint, minorPoint, start, end);
}

ske_Ellipse::ske_Ellipse(const gsl_Point& center, const gsl_Vector& major, double ratio, const gsl_Point& start,
                         const gsl_Point& end, const gsl_Vector& startDirection, DrawType type)
    : _closed(start == end) {
    SetDrawType(type);
    if (!_closed) {
        const double dx = startDirection.GetX(), dy = startDirection.GetY();
        const double len = std::hypot(dx, dy);
        if (len < ske_Util::Tol()) return;
        // Signed distance of the end from the line along the start direction, positive when the
        // end lies to its left, which means a counter-clockwise arc. Start (1, 0), end (0, 1) and
        // direction (0, 1) give f = 1.
        const double f = (dy * (start.X() - end.X()) - dx * (start.Y() - end.Y())) / len;
        if (std::fabs(f) < ske_Util::Tol()) return;  // along the chord
        _clockWise = f < 0.0;
    }
    const double mx = major.StoredX(), my = major.StoredY();
    // The minor axis a quarter turn from the major about the normal.
    const double turn = _clockWise ? -1.0 : 1.0;
    const gsl_Point majorPoint(center.X() + mx, center.Y() + my, 0.0);
    // With the centre at (0, 0), major (4, 0) and ratio 0.5 give (0, 2), or (0, -2) when
    // clockwise. Frame turns its second axis the same way, so the two must change together.
    const gsl_Point minorPoint(center.X() - turn * ratio * my, center.Y() + turn * ratio * mx, 0.0);
    Define(center, majorPoint, minorPoint, start, end);
}

ske_Ellipse::ske_Ellipse(const ske_Ellipse& other) : ske_Geom(other), m_EllipseUid(other.m_EllipseUid) {
    *this = other;
    // Comes after the assignment so that the copy ends with this colour whatever the base part
    // brought along.
    SetColor(1);
}

// The centre handle is copied as a pointer, so both ellipses refer to the same vertex. The edge is
// owned and therefore rebuilt instead of shared. m_EllipseUid is left alone, and _ok is taken from
// the other ellipse, not from the rebuild.
ske_Ellipse& ske_Ellipse::operator=(const ske_Ellipse& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    _centerPoint = other._centerPoint;
    _majorAxisPoint = other._majorAxisPoint;
    _minorAxisPoint = other._minorAxisPoint;
    _clockWise = other._clockWise;
    _closed = other._closed;
    _ok = other._ok;
    _startPoint = other._startPoint;
    _endPoint = other._endPoint;
    _centerHandle = other._centerHandle;
    RebuildEdge();
    return *this;
}

ske_Ellipse::~ske_Ellipse() = default;

// The edge is not part of the record. It stays null after reading until a method that needs it
// calls RebuildEdge.
ske_Ellipse::ske_Ellipse(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)),
      _clockWise(visitor.Read(kClockWise, false)),
      _closed(visitor.Read(kClosed, true)),
      _ok(visitor.Read(kOk, false)),
      m_EllipseUid(visitor.GetUid()) {
    ReadPoint(visitor, kCenterPoint, _centerPoint);
    ReadPoint(visitor, kMajorAxisPoint, _majorAxisPoint);
    ReadPoint(visitor, kMinorAxisPoint, _minorAxisPoint);
    ReadPoint(visitor, kStartPoint, _startPoint);
    ReadPoint(visitor, kEndPoint, _endPoint);
}

void ske_Ellipse::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_EllipseUid)) return;
    {
        // The base part goes out through a visitor of its own, under the base type's id.
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    visitor.WriteObject(kCenterPoint, &_centerPoint);
    visitor.WriteObject(kMajorAxisPoint, &_majorAxisPoint);
    visitor.WriteObject(kMinorAxisPoint, &_minorAxisPoint);
    visitor.Write(kClockWise, _clockWise);
    visitor.Write(kClosed, _closed);
    visitor.Write(kOk, _ok);
    visitor.WriteObject(kStartPoint, &_startPoint);
    visitor.WriteObject(kEndPoint, &_endPoint);
    visitor.WriteObject(kCenterHandle, _centerHandle);
}

void ske_Ellipse::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    const auto point = gsl_Point::TypeId();
    registrar.AddClassMD(new cls_TypeAdapter<ske_Ellipse>("ske_Ellipse", 800, ske_Geom::TypeId()))
        .AddAttribute(kCenterPoint, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kMajorAxisPoint, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kMinorAxisPoint, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kClockWise, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kClosed, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kStartPoint, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kEndPoint, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kCenterHandle, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone);
}

// Minor over major length: 4 and 2 give 0.5. Zero stands for an unusable ellipse, and EdgeBetween
// refuses to build from it.
double ske_Ellipse::RadiusRatio() const {
    const double major = MajorAxis().Length();
    if (major < ske_Util::Tol()) return 0.0;
    const double q = MinorAxis().Length() / major;
    return q < ske_Util::Tol() ? 0.0 : q;
}

// Measured from the sketch's x axis about the ellipse's own normal, so the sign of the angle
// follows the sense.
double ske_Ellipse::AxisAngle(const gsl_Vector& v) const {
    return gsl_Vector(1.0, 0.0, 0.0).AngleBetween(v, Normal());
}

// Gives p in the ellipse's own axes, x along the major axis. With centre (1, 1), major axis along
// +y and counter-clockwise sense, (0, 4) becomes x = 3, y = 1. It relies on GetX and GetY being
// unit components; StoredX and StoredY carry the length.
void ske_Ellipse::Frame(const gsl_Point& p, double& x, double& y) const {
    const gsl_Vector u = MajorAxis();
    const double ux = u.GetX(), uy = u.GetY();
    // normal x major: a quarter turn counter-clockwise, or clockwise about -z.
    const double turn = _clockWise ? -1.0 : 1.0;
    const double wx = -turn * uy, wy = turn * ux;
    const double dx = p.X() - _centerPoint.X(), dy = p.Y() - _centerPoint.Y();
    x = dx * ux + dy * uy;
    y = dx * wx + dy * wy;
}

// The ellipse parameter, not the geometric angle: dividing by the half axes first maps the curve
// to a unit circle. With a = 4 and b = 2, the point (2.83, 1.41) in the frame gives pi/4, although
// it is seen at about 27 degrees. Points off the curve get a parameter too; a degenerate ellipse
// gives 0.
double ske_Ellipse::ParamOf(const gsl_Point& p) const {
    const double a = MajorAxis().Length(), b = a * RadiusRatio();
    if (a < ske_Util::Tol() || b <= 0.0) return 0.0;
    double x = 0.0, y = 0.0;
    Frame(p, x, y);
    return Wrap(std::atan2(y / b, x / a));
}

bool ske_Ellipse::SetPoints(const gsl_Point& c, const gsl_Point& major, const gsl_Point& minor, const gsl_Point& s,
                            const gsl_Point& e) {
    const double tol = ske_Util::Tol();
    const gsl_Vector mj(c, major), mn(c, minor);
    // Refusal comes before any member is assigned, so the old points survive it.
    if (mj.Length() < tol || mn.Length() < tol || mj.Dot(mn) > tol) return false;
    _centerPoint = Flat(c);
    _majorAxisPoint = Flat(major);
    _minorAxisPoint = Flat(minor);
    _startPoint = Flat(s);
    _endPoint = Flat(e);
    return true;
}

// There are two kinds of failure. When SetPoints refuses, points, edge and _ok are unchanged. When
// the edge cannot be built, the new points are already stored and _ok is false, so a caller that
// wants the old state back must have saved it.
bool ske_Ellipse::Define(const gsl_Point& c, const gsl_Point& major, const gsl_Point& minor, const gsl_Point& s,
                         const gsl_Point& e) {
    if (!SetPoints(c, major, minor, s, e)) return false;
    RebuildEdge();
    _ok = m_Edge != nullptr;
    return _ok;
}

// Returns a new edge the caller owns, or null. An end at or before the start is lifted by whole
// turns: 3 pi/2 to pi/2 becomes 3 pi/2 to 5 pi/2, and equal values become a full turn.
cax_EDGE* ske_Ellipse::EdgeBetween(double s, double e) const {
    const double ratio = RadiusRatio();
    if (ratio == 0.0 || MajorAxis().Length() < ske_Util::Tol()) return nullptr;
    // The kernel takes increasing ranges of at most a period.
    while (e <= s) e += kTwoPi;
    while (e - s > kTwoPi) e -= kTwoPi;
    const gsl_Vector major = MajorAxis(), normal = Normal();
    auto* edge = new cax_EDGE{nullptr};
    if (cax_Edge_CreateEllipse(GslToCax(_centerPoint), cax_Vector{major.StoredX(), major.StoredY(), 0.0}, ratio, s, e,
                               cax_Vector{0.0, 0.0, normal.StoredZ()}, edge) != 0 ||
        !edge->edge) {
        // The wrapper is allocated before the kernel call, so it has to be freed when no edge
        // comes back.
        delete edge;
        return nullptr;
    }
    return edge;
}

// Const because the edge is a cache that const queries fill on demand. It can end up null, which
// those callers test for again, and it does not touch _ok.
void ske_Ellipse::RebuildEdge() const {
    m_Edge.reset();
    const double s = StartAngle();
    m_Edge.reset(EdgeBetween(s, _closed ? s + kTwoPi : EndAngle()));
}

// Axes of equal length keep their order.
void ske_Ellipse::OrderAxes(const gsl_Point& c, gsl_Point& major, gsl_Point& minor) {
    if (gsl_Vector(c, minor).Length() > gsl_Vector(c, major).Length()) std::swap(major, minor);
}

// Makes a separate edge and leaves the cached one alone. For an arc from 0 to pi/2, modes 1 and 3
// give the whole ellipse from 0 to 2 pi, mode 2 gives it from pi/2 to 5 pi/2, and other modes give
// the arc itself.
cax_EDGE* ske_Ellipse::MakeEdge(int mode) const {
    double s = StartAngle();
    double e = _closed ? s + kTwoPi : EndAngle();
    if (mode == 1 || mode == 3) {
        e = s + kTwoPi;
    } else if (mode == 2) {
        s = e;
        e = s + kTwoPi;
    }
    return EdgeBetween(s, e);
}

bool ske_Ellipse::IsDuplicateOf(const ske_Geom* other) const {
    // The type check is what makes the cast below valid; an ellipse is not a duplicate of itself.
    if (!other || other->DynTypeId() != DynTypeId() || other == this) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    const auto* o = static_cast<const ske_Ellipse*>(other);
    if (!(_centerPoint == o->_centerPoint) || RadiusRatio() != o->RadiusRatio() || _closed != o->_closed) return false;
    if (_startPoint == o->_startPoint && _endPoint == o->_endPoint && _clockWise == o->_clockWise) return true;
    // The same arc drawn backwards also counts: a to b counter-clockwise matches b to a clockwise.
    return _startPoint == o->_endPoint && _endPoint == o->_startPoint && _clockWise != o->_clockWise;
}

// Returns the number of doubles written, 360, or 0 without touching the buffer when there is no
// edge.
int ske_Ellipse::GetPolyline(double* reals) const {
    if (!m_Edge) RebuildEdge();
    if (!m_Edge) return 0;
    double s = 0.0, e = 0.0;
    int reversed = 0;
    cax_Edge_GetStartParam(m_Edge.get(), &s);
    cax_Edge_GetEndParam(m_Edge.get(), &e);
    cax_Edge_IsSenseReversed(m_Edge.get(), &reversed);
    if (reversed) {
        s = -s;
        e = -e;
    }
    // Negating a range of 1 to 2 leaves -1 to -2; the swap makes it -2 to -1 so that the step is
    // not negative.
    if (e < s) std::swap(s, e);
    // 120 points span 119 steps, so both ends of the range are hit exactly once.
    const double step = (e - s) / (kPolylinePoints - 1);
    for (int i = 0; i < kPolylinePoints; ++i) {
        cax_Point p{0.0, 0.0, 0.0};
        cax_Edge_EvalPosition(m_Edge.get(), s + i * step, &p);
        reals[3 * i] = p.x;
        reals[3 * i + 1] = p.y;
        reals[3 * i + 2] = p.z;
    }
    return 3 * kPolylinePoints;
}

ske_SkVertex* ske_Ellipse::GetHandle(int i) const {
    if (i == 0) return GetHandle1st();
    if (i == 1) return GetHandle2nd();
    if (i == 2) return _centerHandle;
    return nullptr;
}

// True when p lies on the edge. The nearest point is written even when the answer is false, but
// stays untouched when there is no edge.
bool ske_Ellipse::ProjectOnEdge(const gsl_Point& p, gsl_Point& nearest) const {
    if (!m_Edge) RebuildEdge();
    if (!m_Edge) return false;
    cax_Point q = GslToCax(p), foot{0.0, 0.0, 0.0};
    const bool on = cax_Edge_PointContained(m_Edge.get(), &q, &foot) == 0;
    nearest = CaxToGsl(foot);
    return on;
}

gsl_Vector ske_Ellipse::StartTangent() const {
    if (!m_Edge) RebuildEdge();
    double t = 0.0;
    cax_Vector v{0.0, 0.0, -1.0};
    // The fallback points out of the sketch plane, which a real tangent of this flat curve cannot
    // do, so callers can tell it apart.
    if (!m_Edge || cax_Edge_GetStartParam(m_Edge.get(), &t) != 0 || cax_Edge_GetUnitTangent(m_Edge.get(), t, &v) != 0)
        return gsl_Vector(0.0, 0.0, -1.0);
    return gsl_Vector(v.x, v.y, v.z);
}

gsl_Vector ske_Ellipse::EndTangent() const {
    if (!m_Edge) RebuildEdge();
    double t = 0.0;
    cax_Vector v{0.0, 0.0, -1.0};
    if (!m_Edge || cax_Edge_GetEndParam(m_Edge.get(), &t) != 0 || cax_Edge_GetUnitTangent(m_Edge.get(), t, &v) != 0)
        return gsl_Vector(0.0, 0.0, -1.0);
    return gsl_Vector(v.x, v.y, v.z);
}

bool ske_Ellipse::PointTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    gsl_Point nearest;
    if (!ProjectOnEdge(point, nearest)) return false;
    if (point == _startPoint) {
        tangent = StartTangent();
        return true;
    }
    // A closed ellipse is left to the other branches, since its end is also its start.
    if (point == _endPoint && !_closed) {
        tangent = EndTangent();
        return true;
    }
    // Builds a temporary edge that begins at the point, so its start tangent is the wanted one and
    // already follows the arc's sense. The holder frees it on each return path.
    EdgeHolder from(EdgeBetween(ParamOf(point), _closed ? ParamOf(point) + kTwoPi : EndAngle()));
    double t = 0.0;
    cax_Vector v{0.0, 0.0, 0.0};
    if (!from || cax_Edge_GetStartParam(from.get(), &t) != 0 || cax_Edge_GetUnitTangent(from.get(), t, &v) != 0)
        return false;
    tangent = gsl_Vector(v.x, v.y, v.z);
    return true;
}

gsl_Point ske_Ellipse::PointAtParam(double t) const {
    if (!m_Edge) RebuildEdge();
    // A z of -1 marks the missing edge, since the ellipse itself lies at z = 0.
    if (!m_Edge) return gsl_Point(0.0, 0.0, -1.0);
    cax_Point p{0.0, 0.0, 0.0};
    double param = 0.0;
    cax_Edge_EvalPoint(m_Edge.get(), t, &p, &param);
    return CaxToGsl(p);
}

bool ske_Ellipse::Translate(const gsl_Vector& v) {
    // The z part of the move is dropped to keep the ellipse in the sketch plane.
    Transform(gsl_Matrix::Translation(gsl_Vector(v.StoredX(), v.StoredY(), 0.0)), 0);
    return true;
}

// Pushes the ellipse's points out to the vertices, the opposite direction to Regenerate. After it,
// Regenerate finds no difference and returns early.
void ske_Ellipse::MoveHandles() {
    // Coordinates only: the vertices' points keep their identities.
    if (GetHandle1st()) GetHandle1st()->PointPtr()->Set(_startPoint.X(), _startPoint.Y(), 0.0);
    if (GetHandle2nd()) GetHandle2nd()->PointPtr()->Set(_endPoint.X(), _endPoint.Y(), 0.0);
    if (_centerHandle) _centerHandle->PointPtr()->Set(_centerPoint.X(), _centerPoint.Y(), 0.0);
}

bool ske_Ellipse::Transform(const gsl_Matrix& m, int mode) {
    gsl_Point major = _majorAxisPoint, minor = _minorAxisPoint, s = _startPoint, e = _endPoint, c = _centerPoint;
    for (gsl_Point* p : {&major, &minor, &s, &e, &c}) p->Transform(m);
    const bool wasClockWise = _clockWise;
    // Mirroring turns a counter-clockwise arc into a clockwise one between the mirrored ends, and
    // mode 2 makes that flip. It precedes Define because the edge is built from the sense.
    if (mode == 2 && !_closed) _clockWise = !_clockWise;
    if (!Define(c, major, minor, s, e)) {
        _clockWise = wasClockWise;
        RebuildEdge();
        return false;
    }
    MoveHandles();
    return true;
}

// Keeps the axis directions and changes their lengths, then moves the ends onto the new curve.
// Lengths of 2 and 5 swap the roles of the axes, since the longer one becomes the major.
bool ske_Ellipse::SetAxisLengths(double major, double minor) {
    const gsl_Vector mj = MajorAxis(), mn = MinorAxis();
    gsl_Point a(_centerPoint.X() + mj.GetX() * major, _centerPoint.Y() + mj.GetY() * major, 0.0);
    gsl_Point b(_centerPoint.X() + mn.GetX() * minor, _centerPoint.Y() + mn.GetY() * minor, 0.0);
    OrderAxes(_centerPoint, a, b);
    const gsl_Point s = _startPoint, e = _endPoint;
    if (!Define(_centerPoint, a, b, s, e)) return false;
    const double la = MajorAxis().Length(), lb = MinorAxis().Length();
    // Relative for lengths above 1 and absolute below: a length of 1000 may differ by 1e-9.
    const auto same = [](double x, double y) { return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(y)); };
    if (!same(major, la) && !same(major, lb) && !same(minor, la) && !same(minor, lb)) return false;
    double t0 = 0.0, t1 = 0.0;
    cax_Point p0{}, p1{};
    cax_Edge_GetStartParam(m_Edge.get(), &t0);
    cax_Edge_GetEndParam(m_Edge.get(), &t1);
    cax_Edge_EvalPosition(m_Edge.get(), t0, &p0);
    cax_Edge_EvalPosition(m_Edge.get(), t1, &p1);
    // The ends are read back from the edge, because the points passed to Define need not lie on
    // the resized curve.
    _startPoint = Flat(CaxToGsl(p0));
    _endPoint = _closed ? _startPoint : Flat(CaxToGsl(p1));
    // Must precede Regenerate, which would otherwise read the old vertex positions as a move and
    // start refitting again.
    MoveHandles();
    return Regenerate();
}

// Solves x²/A + y²/B = 1 through both ends in the ellipse's frame, where A and B are the squared
// half axes. Ends (4, 0) and (0, 2) give B = 64 / 16 = 4 and A = -64 / -4 = 16, so the half axes
// are 4 and 2.
bool ske_Ellipse::Refit() {
    const double tol = ske_Util::Tol();
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    Frame(_startPoint, x1, y1);
    Frame(_endPoint, x2, y2);
    const double xx1 = x1 * x1, yy1 = y1 * y1, xx2 = x2 * x2, yy2 = y2 * y2;
    const bool sameX = std::fabs(xx1 - xx2) < tol, sameY = std::fabs(yy1 - yy2) < tol;
    if (sameX && sameY) {
        // The ends do not settle the axes: only a move along the curve is taken.
        const double a = MajorAxis().Length(), b = a * RadiusRatio();
        // A closed ellipse comes here because its ends coincide, as does an arc with mirrored
        // ends. The start must satisfy the current ellipse's equation, so such a move cannot
        // resize it.
        if (b <= 0.0 || std::fabs(xx1 / (a * a) + yy1 / (b * b) - 1.0) > tol) return false;
        if (!Define(_centerPoint, _majorAxisPoint, _minorAxisPoint, _startPoint, _endPoint)) return false;
        MoveHandles();
        return true;
    }
    double A = 0.0, B = 0.0;
    if (sameX) {
        A = (xx2 * yy1 - xx1 * yy2) / (yy1 - yy2);
        B = yy1 * A / (A - xx1);
    } else {
        B = (xx1 * yy2 - xx2 * yy1) / (xx1 - xx2);
        A = sameY ? xx1 * B / (B - yy1) : (xx2 * yy1 - xx1 * yy2) / (yy1 - yy2);
    }
    // Ends (1, 1) and (2, 1) give B = 1 and a division by zero for A: no ellipse on these axes
    // passes through both. Refusing here leaves the ellipse unchanged.
    if (!std::isfinite(A) || !std::isfinite(B) || A < 0.0 || B < 0.0) return false;
    return SetAxisLengths(std::sqrt(A), std::sqrt(B));
}

// Kind 0 moves the start, other values the end; a move within tolerance succeeds without doing
// anything.
bool ske_Ellipse::MoveEndpoint(int kind, const gsl_Vector& v) {
    if (std::hypot(v.StoredX(), v.StoredY()) < ske_Util::Tol()) return true;
    const ske_Ellipse before(*this);
    gsl_Point& moved = kind == 0 ? _startPoint : _endPoint;
    moved = gsl_Point(moved.X() + v.StoredX(), moved.Y() + v.StoredY(), 0.0);
    // A closed ellipse has one seam, so both ends move together.
    if (_closed) (kind == 0 ? _endPoint : _startPoint) = moved;
    // Until now only the ellipse's point has moved; Refit brings the handle vertices along when it
    // succeeds.
    if (Refit()) return true;
    // Nothing of a failed move stays: the ellipse, its points and its handle vertices.
    const cls_Uid uid = m_EllipseUid;
    *this = before;
    m_EllipseUid = uid;
    MoveHandles();
    return false;
}

// Pulls the handle positions into the ellipse, using its own point where a handle is missing.
// Nothing is rebuilt when they all agree, and the earlier _ok is returned.
bool ske_Ellipse::Regenerate() {
    const gsl_Point s0 = _startPoint, e0 = _endPoint, c0 = _centerPoint;
    gsl_Point s = GetHandle1st() ? Flat(GetHandle1st()->Coords()) : s0;
    gsl_Point e = _closed ? s : (GetHandle2nd() ? Flat(GetHandle2nd()->Coords()) : e0);
    gsl_Point c = _centerHandle ? Flat(_centerHandle->Coords()) : c0;
    if (s == s0 && e == e0 && c == c0) return _ok;
    // A moved centre carries the axis points with it.
    const double dx = c.X() - c0.X(), dy = c.Y() - c0.Y();
    const gsl_Point major(_majorAxisPoint.X() + dx, _majorAxisPoint.Y() + dy, 0.0);
    const gsl_Point minor(_minorAxisPoint.X() + dx, _minorAxisPoint.Y() + dy, 0.0);
    if (!Define(c, major, minor, s, e)) {
        // Needed because Define leaves _ok alone when it refuses the axes.
        _ok = false;
        return false;
    }
    // An end off the curve refits the axis lengths through it.
    gsl_Point nearest;
    if (!ProjectOnEdge(_startPoint, nearest) || (!_closed && !ProjectOnEdge(_endPoint, nearest))) _ok = Refit();
    return _ok;
}

// Takes over the ends of a given edge, which stays the caller's. Without a sketch or both end
// handles, the ends and a copy of the edge are stored while the axes and flags stay as they are.
// Otherwise the arc is redefined on its present axes.
bool ske_Ellipse::SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) {
    double t0 = 0.0, t1 = 0.0;
    cax_Point p0{}, p1{};
    if (!edge || cax_Edge_GetStartParam(edge, &t0) != 0 || cax_Edge_GetEndParam(edge, &t1) != 0 ||
        cax_Edge_EvalPosition(edge, t0, &p0) != 0 || cax_Edge_EvalPosition(edge, t1, &p1) != 0)
        return false;
    const gsl_Point s = Flat(CaxToGsl(p0)), e = Flat(CaxToGsl(p1));
    if (!sketch || !GetHandle1st() || !GetHandle2nd()) {
        _startPoint = s;
        _endPoint = e;
        auto* copy = new cax_EDGE{nullptr};
        cax_Edge_Copy(edge, 0, copy);
        m_Edge.reset(copy->edge ? copy : nullptr);
        // An empty copy was not handed to m_Edge, so it is freed here.
        if (!copy->edge) delete copy;
        return true;
    }
    _closed = s == e;
    if (!Define(_centerPoint, _majorAxisPoint, _minorAxisPoint, s, e)) return false;
    DetachHandle(GetHandle1st(), sketch);
    DetachHandle(GetHandle2nd(), sketch);
    // Follows the detaching so that the current handles receive the new ends, and precedes
    // Regenerate so that it does not pull old positions back.
    MoveHandles();
    _ok = Regenerate();
    return _ok;
}

void ske_Ellipse::Print(std::ostream& os) const {
    os << "ske_Sketch ellipse, id:\t" << GetID() << '\n';
    const auto point = [&os](const char* label, const gsl_Point& p) {
        os << label;
        p.Print(os);
    };
    point("\tMajor Axis Point\t", _majorAxisPoint);
    point("\tMinor Axis Point\t", _minorAxisPoint);
    point("\tCenter Point\t", _centerPoint);
    point("\tStart Point\t", _startPoint);
    point("\tEnd Point\t", _endPoint);
    os << "\tStart Angle\t" << StartAngle() << '\n';
    os << "\tEnd Angle\t" << EndAngle() << '\n';
    // Prints 0 when the axes are too short to give a usable ratio.
    os << "\tRadius Ratio\t" << RadiusRatio() << '\n';
}
