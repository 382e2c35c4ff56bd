/*
 * Dimensions the radius of a circle or arc, or the distance from an ellipse's centre to its curve
 * along the leader. The constructor turns the picked text point into three lasting values: the
 * leader angle, the side of the curve (_shape) and the unsigned distance from the curve
 * (_text_offset). On each Regenerate, Measure reads the centre and length from the geometry, and
 * Place rebuilds the text and arrow points from them and the lasting values. Arcs and ellipses
 * then need a correction, as the arrow must land on the curve that is really there.
 */
#include "ske/impl/ske_DimRad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

// DBWrite stores these names and the reading constructor looks them up, so renaming an entry
// breaks existing records. The null entry ends the table.
OMU_PRIMENUM_DEFINE_TABLE(ske_DimRad::curveType, 1) = {{"ARC", 0}, {"CIRCLE", 1}, {"ELLIPSE", 2}, {nullptr, 0}};
OMU_PRIMENUM_DEFINE_TABLE(DimRadShapeType, 1) = {{"INSIDE", 0}, {"OUTSIDE", 1}, {nullptr, 0}};

namespace {

constexpr double kPi = std::numbers::pi;

const cls_FieldHandle kGeom(0, "_radial_geom");
const cls_FieldHandle kTextPt(1, "_text_pt");
const cls_FieldHandle kLength(2, "_radial_length");
const cls_FieldHandle kLeaderAngle(3, "_leader_angle");
const cls_FieldHandle kCenterPt(4, "_center_pt");
const cls_FieldHandle kArrowPt(5, "_arrow_pt");
const cls_FieldHandle kCurveType(6, "_curve_type");
const cls_FieldHandle kShape(7, "_shape");
const cls_FieldHandle kOffset(8, "_text_offset");
const cls_FieldHandle kOk(9, "_ok");

// Frees the point that was read after copying it; when there is none, the target is left as it
// was.
void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

// Ignores z, so the distances compared here are all in the sketch plane.
double Planar(const gsl_Point& a, const gsl_Point& b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); }

// The crossing of the ellipse with the line from its centre through `toward`, extended, nearest
// `toward`; false when there is none (toward at the centre, no kernel edge).
bool EllipseCrossing(const ske_Ellipse& e, const gsl_Point& toward, gsl_Point& crossing) {
    gsl_Point c = ske_dim::Plane(e.CenterPoint()), t = ske_dim::Plane(toward);
    const ske_Line leader(&c, &t);
    if (!leader.OK()) return false;
    return ske_intersectExtendedNearest(e, leader, t, crossing);
}

}  // namespace

ske_DimRad::ske_DimRad(ske_Geom* geom, const gsl_Point& textPoint) : ske_Dim(geom, nullptr, nullptr, nullptr) {
    // A null geom or one of another kind returns early: nothing is measured and the colour is not
    // set.
    if (!geom) return;
    const std::uint32_t kind = geom->DynTypeId();
    if (kind == ske_Circle::TypeId())
        _curve_type = CIRCLE;
    else if (kind == ske_Arc::TypeId())
        _curve_type = ARC;
    else if (kind == ske_Ellipse::TypeId())
        _curve_type = ELLIPSE;
    else
        return;
    _radial_geom = geom;
    _text_pt = textPoint;
    gsl_Point centre;
    double length = 0.0;
    // For an ellipse the length depends on the direction of the text point, so the picked point
    // must be stored before this call.
    Measure(_text_pt, centre, length, nullptr);
    ske_dim::SetXY(_center_pt, centre);
    _radial_length = length;
    _ok = length > ske_Util::Tol();
    const double dx = _text_pt.X() - centre.X(), dy = _text_pt.Y() - centre.Y();
    // Text picked on the centre gives no direction, so the leader falls back to 45 degrees.
    _leader_angle = std::fabs(dx) + std::fabs(dy) > ske_Util::Tol() ? std::atan2(dy, dx) : kPi / 4.0;
    // Text exactly on the curve counts as INSIDE, with an offset of zero.
    const double away = dx * dx + dy * dy;
    if (_curve_type == ELLIPSE)
        _shape = std::sqrt(away) > length ? OUTSIDE : INSIDE;
    else
        _shape = length * length < away ? OUTSIDE : INSIDE;
    const gsl_Point onCurve = ske_dim::Plane(centre.X() + length * std::cos(_leader_angle),
                                             centre.Y() + length * std::sin(_leader_angle));
    // The offset has no sign; _shape says which way it counts. With radius 5 around the origin,
    // text at (8,0) gives OUTSIDE and 3, and text at (3,0) gives INSIDE and 2.
    _text_offset = Planar(_text_pt, onCurve);
    Regenerate();
    SetColor(2);
}

// The base starts without references and the assignment fills them in. The persistent id is copied
// only here, so plain assignment leaves the target's id unchanged.
ske_DimRad::ske_DimRad(const ske_DimRad& other)
    : ske_Dim(nullptr, nullptr, nullptr, nullptr), m_RadUid(other.m_RadUid) {
    *this = other;
}

ske_DimRad& ske_DimRad::operator=(const ske_DimRad& other) {
    if (this == &other) return *this;
    ske_Dim::operator=(other);
    _radial_geom = other._radial_geom;
    _text_pt = other._text_pt;
    _radial_length = other._radial_length;
    _leader_angle = other._leader_angle;
    _center_pt = other._center_pt;
    _arrow_pt = other._arrow_pt;
    _curve_type = other._curve_type;
    _shape = other._shape;
    _text_offset = other._text_offset;
    _ok = other._ok;
    return *this;
}

ske_DimRad::~ske_DimRad() = default;

// The measured geometry is not read here. The curve type and shape are stored as names, with ARC
// and INSIDE as defaults.
ske_DimRad::ske_DimRad(const cls_ReadVisitor& visitor)
    : ske_Dim(cls_ReadVisitor(visitor)),
      _radial_length(visitor.Read(kLength, 0.0)),
      _leader_angle(visitor.Read(kLeaderAngle, 0.0)),
      _curve_type(ske_DimRadCurveTypeEnum(visitor.Read(kCurveType, cow_String("ARC"))).Get()),
      _shape(ske_DimRadShapeTypeEnum(visitor.Read(kShape, cow_String("INSIDE"))).Get()),
      _text_offset(visitor.Read(kOffset, 0.0)),
      _ok(visitor.Read(kOk, false)),
      m_RadUid(visitor.GetUid()) {
    ReadPoint(visitor, kTextPt, _text_pt);
    ReadPoint(visitor, kCenterPt, _center_pt);
    ReadPoint(visitor, kArrowPt, _arrow_pt);
}

void ske_DimRad::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_RadUid)) return;
    WriteBase(visitor);
    // The type passed is the general ske_Geom, matching the metadata, because the pointer may hold
    // a circle, an arc or an ellipse.
    visitor.WriteObject(kGeom, _radial_geom, ske_Geom::TypeId());
    visitor.WriteObject(kTextPt, &_text_pt);
    visitor.Write(kLength, _radial_length);
    visitor.Write(kLeaderAngle, _leader_angle);
    visitor.WriteObject(kCenterPt, &_center_pt);
    visitor.WriteObject(kArrowPt, &_arrow_pt);
    visitor.Write(kCurveType, ske_DimRadCurveTypeEnum(_curve_type).AsString());
    visitor.Write(kShape, ske_DimRadShapeTypeEnum(_shape).AsString());
    visitor.Write(kOffset, _text_offset);
    visitor.Write(kOk, _ok);
}

void ske_DimRad::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_DimRad>("ske_DimRad", 800, ske_Dim::TypeId()))
        .AddAttribute(kGeom, cls_AttrObject, ske_Geom::TypeId(), cls_CollNone)
        .AddAttribute(kTextPt, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kLength, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kLeaderAngle, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kCenterPt, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kArrowPt, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kCurveType, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kShape, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kOffset, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}

// Keeps the pointer and the base's reference in step. The centre, length and points stay as they
// were until Regenerate runs.
void ske_DimRad::SetGeom(ske_Geom* geom) {
    _radial_geom = geom;
    SetReferences(geom, nullptr, nullptr, nullptr);
}

// Returns false only for missing geometry or an unsupported kind. Circles and arcs ignore toward
// and leave crossing untouched.
bool ske_DimRad::Measure(const gsl_Point& toward, gsl_Point& centre, double& length, gsl_Point* crossing) const {
    if (!_radial_geom) return false;
    const std::uint32_t kind = _radial_geom->DynTypeId();
    if (kind == ske_Circle::TypeId()) {
        const auto& c = static_cast<const ske_Circle&>(*_radial_geom);
        centre = c.Center();
        length = c.Radius();
        return true;
    }
    if (kind == ske_Arc::TypeId()) {
        const auto& a = static_cast<const ske_Arc&>(*_radial_geom);
        centre = a.Center();
        length = a.Radius();
        return true;
    }
    if (kind == ske_Ellipse::TypeId()) {
        const auto& e = static_cast<const ske_Ellipse&>(*_radial_geom);
        centre = e.CenterPoint();
        gsl_Point x;
        // An ellipse without a crossing still returns true, with length 0; callers find out
        // through their tolerance test on the length.
        length = EllipseCrossing(e, toward, x) ? Planar(centre, x) : 0.0;
        if (crossing && length > 0.0) *crossing = x;
        return true;
    }
    return false;
}

// Works from stored values only, so it can be repeated after the angle changes. With an offset of
// 3 OUTSIDE, a radius growing from 5 to 10 moves the text from 8 to 13 from the centre and the
// arrow from 5 to 10.
void ske_DimRad::Place() {
    const double r = _radial_length;
    const double reach = _shape == OUTSIDE ? r + _text_offset : r - _text_offset;
    const double cl = std::cos(_leader_angle), sl = std::sin(_leader_angle);
    _text_pt.SetX(_center_pt.X() + reach * cl);
    _text_pt.SetY(_center_pt.Y() + reach * sl);
    ske_dim::SetXY(_arrow_pt, ske_dim::Plane(_center_pt.X() + r * cl, _center_pt.Y() + r * sl));
}

void ske_DimRad::Regenerate() {
    gsl_Point centre;
    double length = 0.0;
    // Runs before Place, so an ellipse is measured towards the text point as the last run left it.
    if (!Measure(_text_pt, centre, length, nullptr)) {
        _ok = false;
        return;
    }
    _center_pt.SetX(centre.X());
    _center_pt.SetY(centre.Y());
    _center_pt.SetZ(centre.Z());
    _radial_length = length;
    _ok = length > ske_Util::Tol();
    Place();
    if (_curve_type == ARC && _radial_geom->DynTypeId() == ske_Arc::TypeId()) {
        const auto& arc = static_cast<const ske_Arc&>(*_radial_geom);
        // When the arc no longer reaches the leader angle, the leader moves to the middle of the
        // arc. The new angle is kept, so later runs start from it.
        if (!arc.IsOnArc(_arrow_pt)) {
            const double s = arc.StartAngle();
            double e = arc.EndAngle();
            // Brings the end angle to the correct side of the start, so that the mean falls on the
            // arc. Counterclockwise from 270 to 90 degrees, the end becomes 450 and the middle
            // 360; clockwise from 90 to 270, it becomes -90 and the middle 0.
            if (arc.ClockWise() && e > s) e -= 2.0 * kPi;
            if (!arc.ClockWise() && e < s) e += 2.0 * kPi;
            _leader_angle = (s + e) / 2.0;
            // The text and arrow were placed with the old angle and have to be computed again.
            Place();
        }
    }
    if (_curve_type == ELLIPSE) {
        gsl_Point x;
        // Takes the arrow from the crossing towards the newly placed text, so that it lies on the
        // ellipse. Without a crossing, the point set by Place remains.
        if (EllipseCrossing(static_cast<const ske_Ellipse&>(*_radial_geom), _text_pt, x))
            ske_dim::SetXY(_arrow_pt, x);
    }
}

atr_String ske_DimRad::ValueText(int precision) const {
    // Needs only the stored length, so the label is available even while the geometry pointer is
    // null. The ellipse label reads its axes from the geometry and is empty without it.
    if (_curve_type == ARC || _curve_type == CIRCLE)
        return Label("R %s\\@old sketch radius dimension", _radial_length, precision);
    if (_curve_type == ELLIPSE && _radial_geom && _radial_geom->DynTypeId() == ske_Ellipse::TypeId()) {
        const auto& e = static_cast<const ske_Ellipse&>(*_radial_geom);
        const double a = e.MajorAxis().Length(), b = e.MinorAxis().Length();
        // Both whole: no decimals; otherwise both with the precision, so the two read alike.
        const bool whole = Decimals(a, precision) == 0 && Decimals(b, precision) == 0;
        const int decimals = whole ? 0 : std::clamp(precision, 0, 15);
        return atr_TranslateFormat2("R %s, r %s\\@old sketch radius dimension", atr_String(NumberText(a, decimals)),
                                    atr_String(NumberText(b, decimals)));
    }
    return atr_String();
}

void ske_DimRad::GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                                  int& alignment) const {
    lineStart = _arrow_pt;
    lineEnd = _text_pt;
    double ux = 0, uy = 0;
    ske_dim::Unit(_text_pt.X() - _arrow_pt.X(), _text_pt.Y() - _arrow_pt.Y(), ux, uy);
    // Pushes the anchor past the text, away from the arrow. With the arrow at (5,0) and size 3,
    // text at (8,0) is anchored at (9,0), and text at (3,0) at (2,0).
    textAnchor = ske_dim::Plane(_text_pt.X() + size / 3.0 * ux, _text_pt.Y() + size / 3.0 * uy);
    alignment = TextAlignment(_text_pt, _arrow_pt);
}

void ske_DimRad::Print(std::ostream& os) const {
    os << "ske_Sketch radial dimension, id:\t" << GetID() << std::endl;
    os << "\tCenter\t";
    _center_pt.Print(os);
    os << std::endl << "\tRadial length\t" << _radial_length << std::endl;
    // The id comes from the base's reference, not from _radial_geom.
    if (ReferenceGeomA()) os << "\tReference geom id:\t" << ReferenceGeomA()->GetID() << std::endl;
}
