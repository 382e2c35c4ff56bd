#include "ske/impl/ske_DimVer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"

namespace {

const cls_FieldHandle kVstart(0, "_vstart");
const cls_FieldHandle kVend(1, "_vend");
const cls_FieldHandle kTextPt(2, "_text_pt");
const cls_FieldHandle kDirection(3, "_direction");
const cls_FieldHandle kLength(4, "_vert_length");
const cls_FieldHandle kShape(5, "_shape");
const cls_FieldHandle kOffset(6, "_text_offset");
const cls_FieldHandle kOk(7, "_ok");

const gsl_Point kOrigin;

}  // namespace

ske_DimVer::ske_DimVer(ske_SkVertex* start, ske_SkVertex* end, const gsl_Point& text)
    : ske_Dim(nullptr, nullptr, start, end), _vstart(start), _vend(end), _text_pt(text), _ok(true) {
    const gsl_Point& s = StartCoords();
    const gsl_Point& e = EndCoords();
    _text_pt.SetY((s.Y() + e.Y()) / 2.0);
    _vert_length = std::fabs(e.Y() - s.Y());
    _direction = gsl_Vector(0.0, 1.0, 0.0);
    _shape = ChooseShape();
    _text_offset = ShapeOffset();
    SetColor(2);
}

ske_DimVer::ske_DimVer(const ske_DimVer& other) : ske_Dim(other), m_VerUid(other.m_VerUid) { *this = other; }

ske_DimVer& ske_DimVer::operator=(const ske_DimVer& other) {
    if (this == &other) return *this;
    ske_Dim::operator=(other);
    _vstart = other._vstart;
    _vend = other._vend;
    _text_pt = other._text_pt;
    _direction = other._direction;
    _vert_length = other._vert_length;
    _shape = other._shape;
    _text_offset = other._text_offset;
    _ok = other._ok;
    return *this;
}

ske_DimVer::~ske_DimVer() = default;

ske_DimVer::ske_DimVer(const cls_ReadVisitor& visitor)
    : ske_Dim(cls_ReadVisitor(visitor)),
      _direction(cls_ReadVisitor(visitor, kDirection)),
      _vert_length(visitor.Read(kLength, 0.0)),
      _shape(ske_DimShapeTypeEnum(visitor.Read(kShape, cow_String("VER_BETWEEN"))).Get()),
      _text_offset(visitor.Read(kOffset, 0.0)),
      _ok(visitor.Read(kOk, false)),
      m_VerUid(visitor.GetUid()) {
    std::unique_ptr<gsl_Point> p(visitor.ReadObject<gsl_Point>(kTextPt));
    if (p) _text_pt = *p;
}

void ske_DimVer::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_VerUid)) return;
    WriteBase(visitor);
    visitor.WriteObject(kVstart, _vstart);
    visitor.WriteObject(kVend, _vend);
    visitor.WriteObject(kTextPt, &_text_pt);
    {
        cls_WriteVisitor sub(visitor, kDirection);
        _direction.DBWrite(sub);
    }
    visitor.Write(kLength, _vert_length);
    visitor.Write(kShape, ske_DimShapeTypeEnum(_shape).AsString());
    visitor.Write(kOffset, _text_offset);
    visitor.Write(kOk, _ok);
}

void ske_DimVer::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_DimVer>("ske_DimVer", 800, ske_Dim::TypeId()))
        .AddAttribute(kVstart, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone)
        .AddAttribute(kVend, cls_AttrObject, ske_SkVertex::TypeId(), cls_CollNone)
        .AddAttribute(kTextPt, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kDirection, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kLength, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kShape, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kOffset, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}

void ske_DimVer::SetVertices(ske_SkVertex* start, ske_SkVertex* end) {
    _vstart = start;
    _vend = end;
    SetReferences(nullptr, nullptr, start, end);
}

const gsl_Point& ske_DimVer::StartCoords() const { return _vstart ? _vstart->Coords() : kOrigin; }
const gsl_Point& ske_DimVer::EndCoords() const { return _vend ? _vend->Coords() : kOrigin; }

DimShapeType ske_DimVer::ChooseShape() const {
    const double s = StartCoords().X(), e = EndCoords().X(), t = _text_pt.X();
    if (t > s && t > e) return VER_RIGHT;
    if (t < s && t < e) return VER_LEFT;
    return VER_BETWEEN;
}

double ske_DimVer::ShapeOffset() const {
    const double s = StartCoords().X(), e = EndCoords().X(), t = _text_pt.X();
    if (_shape == VER_RIGHT) return std::min(t - s, t - e);
    if (_shape == VER_LEFT) return std::min(s - t, e - t);
    return 0.0;
}

void ske_DimVer::Regenerate() {
    const gsl_Point& s = StartCoords();
    const gsl_Point& e = EndCoords();
    _vert_length = std::fabs(e.Y() - s.Y());
    _ok = _vstart && _vend && _vert_length > ske_Util::Tol();
    _direction = gsl_Vector(0.0, 1.0, 0.0);
    _text_pt.SetY((s.Y() + e.Y()) / 2.0);
    if (_shape == VER_RIGHT) _text_pt.SetX(std::max(s.X(), e.X()) + _text_offset);
    if (_shape == VER_LEFT) _text_pt.SetX(std::min(s.X(), e.X()) - _text_offset);
}

double ske_DimVer::TextAngle() const { return std::numbers::pi / 2.0; }

atr_String ske_DimVer::ValueText(int precision) const {
    return Label("%s\\@old sketch vertical dimension", _vert_length, precision);
}

bool ske_DimVer::ArrowDirection(const gsl_Point& end, gsl_Vector& dir) {
    const gsl_Point& s = StartCoords();
    const gsl_Point& e = EndCoords();
    const double ds = (end.X() - s.X()) * (end.X() - s.X()) + (end.Y() - s.Y()) * (end.Y() - s.Y());
    const double de = (end.X() - e.X()) * (end.X() - e.X()) + (end.Y() - e.Y()) * (end.Y() - e.Y());
    dir = ds < de ? gsl_Vector(-_direction.GetX(), -_direction.GetY(), -_direction.GetZ())
                  : static_cast<const gsl_Vector&>(_direction);
    return true;
}

void ske_DimVer::GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                                  int& alignment) const {
    const double s3 = size / 3.0;
    const gsl_Point& s = StartCoords();
    const gsl_Point& e = EndCoords();
    const double tx = _text_pt.X();
    lineStart = ske_dim::Plane(tx, s.Y());
    lineEnd = ske_dim::Plane(tx, e.Y());
    textAnchor = ske_dim::Plane(tx - s.X() > 0.0 ? tx + s3 : tx - s3, _text_pt.Y());
    alignment = TextAlignment(_text_pt, ske_dim::Plane(s.X(), _text_pt.Y()));
}

bool ske_DimVer::GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const {
    const double s3 = size / 3.0;
    const gsl_Point& s = StartCoords();
    const gsl_Point& e = EndCoords();
    const double tx = _text_pt.X();
    const double c = tx - s.X() > 0.0 ? s3 : -s3;
    const double f = tx - e.X() > 0.0 ? s3 : -s3;
    a1 = ske_dim::Plane(s.X() + c, s.Y());
    a2 = ske_dim::Plane(tx + c, s.Y());
    b1 = ske_dim::Plane(tx + f, e.Y());
    b2 = ske_dim::Plane(e.X() + f, e.Y());
    return true;
}

void ske_DimVer::Print(std::ostream& os) const {
    os << "ske_Sketch vertical dimension, id:\t" << GetID() << std::endl;
    os << "\tStart\t";
    StartCoords().Print(os);
    os << std::endl << "\tEnd\t";
    EndCoords().Print(os);
    os << std::endl << "\tLength\t" << _vert_length << std::endl;
    if (ReferenceGeomA()) os << "\t1st reference geom id:\t" << ReferenceGeomA()->GetID() << std::endl;
    if (ReferenceGeomB()) os << "\t2nd reference geom id:\t" << ReferenceGeomB()->GetID() << std::endl;
}
