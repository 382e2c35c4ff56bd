/*
 * Measures the y distance between two sketch vertices and lays out its text, dimension line and
 * witness lines, leaving the arithmetic to the shared axis helper. The constructor turns the
 * picked text point into a side and an offset. From then on Regenerate works from those two
 * values, with the vertices' current coordinates as input. Vertex pointers live both here and as
 * references in the base class, and the two sets must agree. A null vertex is measured as kOrigin.
 */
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
#include "ske/impl/ske_RecordPoints.h"

namespace {

// DBWrite, the reading constructor and the class metadata share these handles, so changing an
// index or a name changes the stored record.
const cls_FieldHandle kVstart(0, "_vstart");
const cls_FieldHandle kVend(1, "_vend");
const cls_FieldHandle kTextPt(2, "_text_pt");
const cls_FieldHandle kDirection(3, "_direction");
const cls_FieldHandle kLength(4, "_vert_length");
const cls_FieldHandle kShape(5, "_shape");
const cls_FieldHandle kOffset(6, "_text_offset");
const cls_FieldHandle kOk(7, "_ok");

// Handed out by reference for a null vertex, so it has to outlive the callers.
const gsl_Point kOrigin;
// Axis 1 is y, matching the (0, 1, 0) direction set below.
const ske_dim::AxisDim kAxis{1};

// The inverse of ChooseShape: a shape that is neither right nor left counts as between, side 0.
int SideOf(DimShapeType shape) { return shape == VER_RIGHT ? 1 : shape == VER_LEFT ? -1 : 0; }

}  // namespace

ske_DimVer::ske_DimVer(ske_SkVertex* start, ske_SkVertex* end, const gsl_Point& text)
    : ske_Dim(nullptr, nullptr, start, end), _vstart(start), _vend(end), _text_pt(text), _ok(true) {
    // Vertices at y 2 and y 8 put the text at y 5 and give a length of 6.
    kAxis.SetA(_text_pt, (kAxis.A(StartCoords()) + kAxis.A(EndCoords())) / 2.0);
    _vert_length = std::fabs(kAxis.A(EndCoords()) - kAxis.A(StartCoords()));
    _direction = gsl_Vector(0.0, 1.0, 0.0);
    // The shape comes first because ShapeOffset reads _shape.
    _shape = ChooseShape();
    _text_offset = ShapeOffset();
    SetColor(2);
}

// The record id is copied here because the assignment leaves it alone.
ske_DimVer::ske_DimVer(const ske_DimVer& other) : ske_Dim(other), m_VerUid(other.m_VerUid) { *this = other; }

// The target keeps its own m_VerUid, so assigning contents does not change which record it is
// stored under.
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
    // Without a point record the text point stays as default-constructed.
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, kTextPt));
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
    // Stored by name, so renaming a shape in its table makes older records unreadable.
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

// Both copies of the pointers change together; otherwise FollowReferences would bring the old
// vertices back. Length and text stay stale until Regenerate.
void ske_DimVer::SetVertices(ske_SkVertex* start, ske_SkVertex* end) {
    _vstart = start;
    _vend = end;
    SetReferences(nullptr, nullptr, start, end);
}

const gsl_Point& ske_DimVer::StartCoords() const { return _vstart ? _vstart->Coords() : kOrigin; }
const gsl_Point& ske_DimVer::EndCoords() const { return _vend ? _vend->Coords() : kOrigin; }

DimShapeType ske_DimVer::ChooseShape() const {
    const int side = kAxis.TextSide(StartCoords(), EndCoords(), _text_pt);
    return side > 0 ? VER_RIGHT : side < 0 ? VER_LEFT : VER_BETWEEN;
}

// Uses the stored _shape, not a fresh choice, so the two must belong to the same text point.
double ske_DimVer::ShapeOffset() const {
    return kAxis.SideOffset(SideOf(_shape), StartCoords(), EndCoords(), _text_pt);
}

// The stored side and offset are kept, not chosen again from the text point. A missing vertex or a
// length within tolerance makes the dimension not OK, though the length is still updated.
void ske_DimVer::Regenerate() {
    _vert_length = kAxis.Place(SideOf(_shape), _text_offset, StartCoords(), EndCoords(), _text_pt);
    _ok = _vstart && _vend && _vert_length > ske_Util::Tol();
    _direction = gsl_Vector(0.0, 1.0, 0.0);
}

double ske_DimVer::TextAngle() const { return std::numbers::pi / 2.0; }

atr_String ske_DimVer::ValueText(int precision) const {
    return Label("%s\\@old sketch vertical dimension", _vert_length, precision);
}

bool ske_DimVer::ArrowDirection(const gsl_Point& end, gsl_Vector& dir) {
    dir = ske_dim::ArrowAlong(StartCoords(), EndCoords(), end, _direction);
    return true;
}

void ske_DimVer::GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                                  int& alignment) const {
    gsl_Point alignmentRef;
    // Fills alignmentRef, which the alignment below is judged against, so it must run first.
    kAxis.DimensionLine(size, StartCoords(), EndCoords(), _text_pt, lineStart, lineEnd, textAnchor, alignmentRef);
    alignment = TextAlignment(_text_pt, alignmentRef);
}

bool ske_DimVer::GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const {
    kAxis.WitnessLines(size, StartCoords(), EndCoords(), _text_pt, a1, a2, b1, b2);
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
