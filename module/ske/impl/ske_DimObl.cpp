/*
 * Measures the straight distance between two vertices in the sketch plane and lays out its
 * dimension line, witness lines and label. Regenerate does the geometry: from the vertices and the
 * stored offset it derives the length, direction, leaders and text point, which the drawing
 * methods then only read. Construction runs it once with a zero offset, so that the picked point
 * places the line, and InitTextOffset then fixes the offset for later runs. A dimension read from
 * a record has null vertices until FollowReferences takes them from the base's references, so that
 * call must come before Regenerate.
 */
#include "ske/impl/ske_DimObl.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

namespace {

// The same handles serve reading, writing and the class metadata, so a change to a number or name
// here affects all three together.
const cls_FieldHandle kVstart(0, "_vstart");
const cls_FieldHandle kVend(1, "_vend");
const cls_FieldHandle kTextPt(2, "_text_pt");
const cls_FieldHandle kDirection(3, "_direction");
const cls_FieldHandle kLength(4, "_obliq_length");
const cls_FieldHandle kLeaderAS(5, "_leaderA_spt");
const cls_FieldHandle kLeaderAE(6, "_leaderA_ept");
const cls_FieldHandle kLeaderBS(7, "_leaderB_spt");
const cls_FieldHandle kLeaderBE(8, "_leaderB_ept");
const cls_FieldHandle kOffset(9, "_text_offset");
const cls_FieldHandle kOk(10, "_ok");

// Stands in for the coordinates of a null vertex; being static, it lets StartCoords and EndCoords
// return a reference in that case too.
const gsl_Point kOrigin;

// Takes ownership of the point read for the field. When there is none, the target keeps the value
// it had.
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

// The crossing of the infinite lines through p along d and through q along e, by the sketch's
// line intersection (none for parallel lines).
bool CrossLines(const gsl_Point& p, double dx, double dy, const gsl_Point& q, double ex, double ey,
                gsl_Point& out) {
    gsl_Point p0 = ske_dim::Plane(p), p1 = ske_dim::Plane(p.X() + dx, p.Y() + dy);
    gsl_Point q0 = ske_dim::Plane(q), q1 = ske_dim::Plane(q.X() + ex, q.Y() + ey);
    const ske_Line a(&p0, &p1), b(&q0, &q1);
    if (!a.OK() || !b.OK()) return false;
    // Required by IntersectLine but not used here, since a crossing outside the two short segments
    // counts as well.
    bool inside = false;
    gsl_Point x;
    if (!a.IntersectLine(b, x, inside)) return false;
    // Only x and y are written, so callers set z themselves.
    out.SetX(x.X());
    out.SetY(x.Y());
    return true;
}

}  // namespace

ske_DimObl::ske_DimObl(ske_SkVertex* start, ske_SkVertex* end, const gsl_Point& text)
    : ske_Dim(nullptr, nullptr, start, end), _vstart(start), _vend(end), _text_pt(text) {
    // The offset must be zero here: Regenerate then leaves the picked text point alone and runs
    // the dimension line through it. InitTextOffset can only follow, as it reads the leader that
    // Regenerate computes.
    _text_offset = gsl_Vector(0.0, 0.0, 0.0);
    Regenerate();
    InitTextOffset();
    SetColor(2);
}

ske_DimObl::ske_DimObl(const ske_DimObl& other) : ske_Dim(other), m_OblUid(other.m_OblUid) { *this = other; }

// Copies the vertex pointers, not the vertices, so both dimensions measure the same ones. The
// persistent id is left out: an assigned dimension keeps its own, while the copy constructor takes
// over the other's.
ske_DimObl& ske_DimObl::operator=(const ske_DimObl& other) {
    if (this == &other) return *this;
    ske_Dim::operator=(other);
    _vstart = other._vstart;
    _vend = other._vend;
    _text_pt = other._text_pt;
    _direction = other._direction;
    _obliq_length = other._obliq_length;
    _leaderA_spt = other._leaderA_spt;
    _leaderA_ept = other._leaderA_ept;
    _leaderB_spt = other._leaderB_spt;
    _leaderB_ept = other._leaderB_ept;
    _text_offset = other._text_offset;
    _ok = other._ok;
    return *this;
}

ske_DimObl::~ske_DimObl() = default;

// The two vertices are not read here and stay null. The stored length, leaders and _ok are
// restored as written, so they can be used before any Regenerate.
ske_DimObl::ske_DimObl(const cls_ReadVisitor& visitor)
    : ske_Dim(cls_ReadVisitor(visitor)),
      _direction(cls_ReadVisitor(visitor, kDirection)),
      _obliq_length(visitor.Read(kLength, 0.0)),
      _text_offset(cls_ReadVisitor(visitor, kOffset)),
      _ok(visitor.Read(kOk, false)),
      m_OblUid(visitor.GetUid()) {
    ReadPoint(visitor, kTextPt, _text_pt);
    ReadPoint(visitor, kLeaderAS, _leaderA_spt);
    ReadPoint(visitor, kLeaderAE, _leaderA_ept);
    ReadPoint(visitor, kLeaderBS, _leaderB_spt);
    ReadPoint(visitor, kLeaderBE, _leaderB_ept);
}

// When StartWrite declines, nothing more is written. The base's part goes before the fields of
// this class.
void ske_DimObl::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OblUid)) return;
    WriteBase(visitor);
    visitor.WriteObject(kVstart, _vstart);
    visitor.WriteObject(kVend, _vend);
    visitor.WriteObject(kTextPt, &_text_pt);
    {
        // The vector is a member written in place through a visitor for its own field, unlike the
        // points, which go through WriteObject.
        cls_WriteVisitor sub(visitor, kDirection);
        _direction.DBWrite(sub);
    }
    visitor.Write(kLength, _obliq_length);
    visitor.WriteObject(kLeaderAS, &_leaderA_spt);
    visitor.WriteObject(kLeaderAE, &_leaderA_ept);
    visitor.WriteObject(kLeaderBS, &_leaderB_spt);
    visitor.WriteObject(kLeaderBE, &_leaderB_ept);
    {
        cls_WriteVisitor sub(visitor, kOffset);
        _text_offset.DBWrite(sub);
    }
    visitor.Write(kOk, _ok);
}

void ske_DimObl::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_DimObl>("ske_DimObl", 800, ske_Dim::TypeId()))
        .AddAttribute(kVstart, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone)
        .AddAttribute(kVend, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone)
        .AddAttribute(kTextPt, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kDirection, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kLength, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kLeaderAS, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kLeaderAE, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kLeaderBS, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kLeaderBE, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kOffset, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}

// The base's references must change along with the pointers, because FollowReferences overwrites
// the pointers from them. Nothing is measured until the next Regenerate.
void ske_DimObl::SetVertices(ske_SkVertex* start, ske_SkVertex* end) {
    _vstart = start;
    _vend = end;
    SetReferences(nullptr, nullptr, start, end);
}

const gsl_Point& ske_DimObl::StartCoords() const { return _vstart ? _vstart->Coords() : kOrigin; }
const gsl_Point& ske_DimObl::EndCoords() const { return _vend ? _vend->Coords() : kOrigin; }

// With start (0,0), end (4,0) and a picked point (1,3), the leaders end at (0,3) and (4,3), the
// text moves to (2,3) and the offset becomes (0,3). If the end then moves to (6,0), the line runs
// from (0,3) to (6,3) with the text at (3,3).
void ske_DimObl::Regenerate() {
    const gsl_Point& s = StartCoords();
    const gsl_Point& e = EndCoords();
    const double dx = e.X() - s.X(), dy = e.Y() - s.Y();
    _obliq_length = std::sqrt(dx * dx + dy * dy);
    // The pointers are tested as well as the length, since a null vertex reads as the origin and
    // could still give a length. On failure the direction, leaders and text point keep their
    // previous values.
    _ok = _vstart && _vend && _obliq_length > ske_Util::Tol();
    if (!_ok) return;
    _direction = gsl_Vector(dx, dy, 0.0);
    double ux = 0.0, uy = 0.0;
    ske_dim::Unit(dx, dy, ux, uy);
    const double nx = uy, ny = -ux;  // a right angle clockwise
    // The offset gives a point on the dimension line, not the final text position; the midpoint is
    // set at the end. An offset within the tolerance leaves the current text point to fix the
    // line.
    if (_text_offset.Length() > ske_Util::Tol()) {
        _text_pt.SetX(s.X() + _text_offset.StoredX());
        _text_pt.SetY(s.Y() + _text_offset.StoredY());
    }
    const gsl_Point a0 = ske_dim::Plane(s), b0 = ske_dim::Plane(e);
    ske_dim::SetXY(_leaderA_spt, a0);
    // Leader A ends where the perpendicular through the start vertex meets the parallel through
    // the text point.
    if (!CrossLines(a0, nx, ny, _text_pt, ux, uy, _leaderA_ept)) {
        _ok = false;
        return;
    }
    _leaderA_ept.SetZ(0.0);
    ske_dim::SetXY(_leaderB_spt, b0);
    if (!CrossLines(b0, nx, ny, _text_pt, ux, uy, _leaderB_ept)) {
        _ok = false;
        return;
    }
    _leaderB_ept.SetZ(0.0);
    _text_pt.SetX((_leaderA_ept.X() + _leaderB_ept.X()) / 2.0);
    _text_pt.SetY((_leaderA_ept.Y() + _leaderB_ept.Y()) / 2.0);
}

void ske_DimObl::InitTextOffset() {
    _text_offset = gsl_Vector(_leaderA_ept.X() - _leaderA_spt.X(), _leaderA_ept.Y() - _leaderA_spt.Y(),
                              _leaderA_ept.Z() - _leaderA_spt.Z());
}

atr_String ske_DimObl::ValueText(int precision) const {
    return Label("%s\\@old sketch oblique dimension", _obliq_length, precision);
}

double ske_DimObl::TextAngle() const {
    constexpr double pi = std::numbers::pi;
    double ux = 0.0, uy = 0.0;
    ske_dim::Unit(_direction.StoredX(), _direction.StoredY(), ux, uy);
    double t = (ux == 0.0 && uy == 0.0) ? 0.0 : std::atan2(uy, ux);
    while (t < 0.0) t += 2.0 * pi;
    // Folds the angle into 0 to 90 or above 270 up to 360 degrees, so that the label stays
    // upright: 225 becomes 45, and 135 becomes 315.
    if (t > pi) t -= pi;
    if (t > pi / 2.0) t += pi;
    return t;
}

void ske_DimObl::GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                                  int& alignment) const {
    const double s3 = size / 3.0;
    lineStart = ske_dim::Plane(_leaderA_ept);
    lineEnd = ske_dim::Plane(_leaderB_ept);
    double vx = 0.0, vy = 0.0;
    ske_dim::Unit(_leaderA_ept.X() - _leaderA_spt.X(), _leaderA_ept.Y() - _leaderA_spt.Y(), vx, vy);
    textAnchor = ske_dim::Plane(_text_pt.X() + s3 * vx, _text_pt.Y() + s3 * vy);
    // The reference point lies 5 units from the text, back towards the measured vertices.
    alignment = TextAlignment(_text_pt, ske_dim::Plane(_text_pt.X() - 5.0 * vx, _text_pt.Y() - 5.0 * vy));
}

bool ske_DimObl::GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const {
    const double s3 = size / 3.0;
    double vx = 0.0, vy = 0.0, wx = 0.0, wy = 0.0;
    ske_dim::Unit(_leaderA_ept.X() - _leaderA_spt.X(), _leaderA_ept.Y() - _leaderA_spt.Y(), vx, vy);
    ske_dim::Unit(_leaderB_ept.X() - _leaderB_spt.X(), _leaderB_ept.Y() - _leaderB_spt.Y(), wx, wy);
    a1 = ske_dim::Plane(_leaderA_spt.X() + s3 * vx, _leaderA_spt.Y() + s3 * vy);
    a2 = ske_dim::Plane(_leaderA_ept.X() + s3 * vx, _leaderA_ept.Y() + s3 * vy);
    // The B line is given from the dimension line back to the vertex, the reverse of A. Both start
    // a third of the size away from their vertex and overshoot the dimension line by the same
    // amount.
    b1 = ske_dim::Plane(_leaderB_ept.X() + s3 * wx, _leaderB_ept.Y() + s3 * wy);
    b2 = ske_dim::Plane(_leaderB_spt.X() + s3 * wx, _leaderB_spt.Y() + s3 * wy);
    return true;
}

void ske_DimObl::Print(std::ostream& os) const {
    os << "ske_Sketch oblique dimension, id:\t" << GetID() << std::endl;
    os << "\tStart\t";
    StartCoords().Print(os);
    os << std::endl << "\tEnd\t";
    EndCoords().Print(os);
    os << std::endl << "\tLength\t" << _obliq_length << std::endl;
    if (ReferenceGeomA()) os << "\t1st reference geom id:\t" << ReferenceGeomA()->GetID() << std::endl;
    if (ReferenceGeomB()) os << "\t2nd reference geom id:\t" << ReferenceGeomB()->GetID() << std::endl;
}
