/*
 * Implements the angular dimension between two sketch lines. A new dimension finds where the lines
 * cross, picks the one of four quadrants that holds the text, and records the text's distance and
 * the lines' turning sense in _text_offset. Regenerate then rebuilds everything drawn from the
 * current line ends and those kept choices: text on the quadrant's bisector, leader points, arc,
 * and angle. The drawing queries only read these results, so Regenerate must run after the lines
 * move. _ok tells whether the last rebuild succeeded, and _arc is kept non-null throughout.
 */
#include "ske/impl/ske_DimAng.h"

#include <cmath>
#include <numbers>
#include <ostream>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_String.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Util.h"
#include "ske/impl/ske_RecordPoints.h"

// An X before a letter means that line's direction is taken backwards: QUAD_AXB lies between A and
// reversed B. The names are the stored form, so they must not change.
OMU_PRIMENUM_DEFINE_TABLE(DimAngShapeType, 1) = {
    {"QUAD_A_B", 0}, {"QUAD_AXB", 1}, {"QUAD_BXA", 2}, {"QUAD_XAXB", 3}, {nullptr, 0}};

namespace {

constexpr double kPi = std::numbers::pi;

// The constructor, DBWrite and BuildClassMetadata share these handles; their indexes and names
// have to stay in step with stored records.
const cls_FieldHandle kLineA(0, "_lineA");
const cls_FieldHandle kLineB(1, "_lineB");
const cls_FieldHandle kTextPt(2, "_text_pt");
const cls_FieldHandle kArcCenter(3, "_arc_center");
const cls_FieldHandle kArcStart(4, "_arc_start");
const cls_FieldHandle kArcEnd(5, "_arc_end");
const cls_FieldHandle kAngle(6, "_measured_angle");
const cls_FieldHandle kCenterPt(7, "_center_pt");
const cls_FieldHandle kLeaderAS(8, "_leaderA_spt");
const cls_FieldHandle kLeaderAE(9, "_leaderA_ept");
const cls_FieldHandle kLeaderBS(10, "_leaderB_spt");
const cls_FieldHandle kLeaderBE(11, "_leaderB_ept");
const cls_FieldHandle kArc(12, "_arc");
const cls_FieldHandle kShape(13, "_shape");
const cls_FieldHandle kTextAngle(14, "_text_angle");
const cls_FieldHandle kOffset(15, "_text_offset");
const cls_FieldHandle kOk(16, "_ok");

void ReadPoint(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, gsl_Point& into) {
    // The unique_ptr frees the point that was read once its value is taken over. Without a record,
    // the target keeps the value it had.
    std::unique_ptr<gsl_Point> p(ske_ReadPointRecord(visitor, field));
    if (p) into = *p;
}

// A line's unit direction from its current ends (plane).
void UnitOf(const ske_Line& l, double& x, double& y) {
    ske_dim::Unit(l.End().X() - l.Start().X(), l.End().Y() - l.Start().Y(), x, y);
}

// Positive when q lies counter-clockwise of p: (1, 0) with (0, 1) gives 1, and swapping the two
// gives -1.
double Cross(double px, double py, double qx, double qy) { return px * qy - py * qx; }

// "Negative" as the Part reads it: the sign of the cross product, a zero one not negative.
bool Negative(double cross) { return cross < 0.0; }

// A segment over copies of a line's current ends, so that tests on it see where the vertices
// are now, whatever the line kept from its last regeneration.
struct Segment {
    explicit Segment(const ske_Line& l) : s(ske_dim::Plane(l.Start())), e(ske_dim::Plane(l.End())), line(&s, &e) {}
    // These must stay declared before line, which is constructed from their addresses; members are
    // initialised in declaration order.
    gsl_Point s, e;
    ske_Line line;
};

// An arc on points of its own: the dimension's points and the arc's are stored as separate
// records, so they must not share persistent ids (nor storage).
std::unique_ptr<ske_Arc> OwnArc(const ske_Arc& built) { return std::make_unique<ske_Arc>(built); }

// A placeholder with both points at the origin, so that _arc can be dereferenced before the first
// successful Regenerate. The copy is needed because s and e end with this function.
std::unique_ptr<ske_Arc> EmptyArc() {
    gsl_Point s(0, 0, 0), e(0, 0, 0);
    return OwnArc(ske_Arc(&s, &e));
}

}  // namespace

ske_DimAng::ske_DimAng(ske_Geom* lineA, ske_Geom* lineB, const gsl_Point& text)
    : ske_Dim(lineA, lineB, nullptr, nullptr),
      _lineA(lineA),
      _lineB(lineB),
      _text_pt(text),
      _arc(EmptyArc()) {
    _text_offset = gsl_Vector(0.0, 0.0, 0.0);
    // The order matters: the quadrant comes from the text position as given, InitTextOffset must
    // save that position's distance next, and only then may Regenerate move the text onto the
    // bisector. Lines that do not cross leave the dimension not OK.
    _ok = ChooseQuadrant();
    if (!_ok) return;
    InitTextOffset();
    Regenerate();
    SetColor(2);
}

// The arc has to exist before the assignment, which writes through *_arc. The record id of this
// part is taken here because operator= leaves it alone.
ske_DimAng::ske_DimAng(const ske_DimAng& other)
    : ske_Dim(other), _arc(EmptyArc()), m_AngUid(other.m_AngUid) {
    *this = other;
}

ske_DimAng& ske_DimAng::operator=(const ske_DimAng& other) {
    if (this == &other) return *this;
    ske_Dim::operator=(other);
    _lineA = other._lineA;
    _lineB = other._lineB;
    _text_pt = other._text_pt;
    _arc_center = other._arc_center;
    _arc_start = other._arc_start;
    _arc_end = other._arc_end;
    _measured_angle = other._measured_angle;
    _center_pt = other._center_pt;
    _leaderA_spt = other._leaderA_spt;
    _leaderA_ept = other._leaderA_ept;
    _leaderB_spt = other._leaderB_spt;
    _leaderB_ept = other._leaderB_ept;
    *_arc = *other._arc;
    _shape = other._shape;
    _text_angle = other._text_angle;
    _text_offset = other._text_offset;
    _ok = other._ok;
    return *this;
}

ske_DimAng::~ske_DimAng() = default;

ske_DimAng::ske_DimAng(const cls_ReadVisitor& visitor)
    : ske_Dim(cls_ReadVisitor(visitor)),
      _measured_angle(visitor.Read(kAngle, 0.0)),
      _shape(ske_DimAngShapeTypeEnum(visitor.Read(kShape, cow_String("QUAD_A_B"))).Get()),
      _text_angle(visitor.Read(kTextAngle, 0.0)),
      _text_offset(cls_ReadVisitor(visitor, kOffset)),
      _ok(visitor.Read(kOk, false)),
      m_AngUid(visitor.GetUid()) {
    // The line links are not read here, although DBWrite stores them; the base part has kept the
    // ids from which the references are re-linked.
    ReadPoint(visitor, kTextPt, _text_pt);
    ReadPoint(visitor, kArcCenter, _arc_center);
    ReadPoint(visitor, kArcStart, _arc_start);
    ReadPoint(visitor, kArcEnd, _arc_end);
    ReadPoint(visitor, kCenterPt, _center_pt);
    ReadPoint(visitor, kLeaderAS, _leaderA_spt);
    ReadPoint(visitor, kLeaderAE, _leaderA_ept);
    ReadPoint(visitor, kLeaderBS, _leaderB_spt);
    ReadPoint(visitor, kLeaderBE, _leaderB_ept);
    _arc.reset(visitor.ReadObject<ske_Arc>(kArc));
    // A record without an arc gets the placeholder, since ArrowDirection and operator= use _arc
    // without a null test.
    if (!_arc) _arc = EmptyArc();
}

void ske_DimAng::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_AngUid)) return;
    WriteBase(visitor);
    visitor.WriteObject(kLineA, _lineA, ske_Line::TypeId());
    visitor.WriteObject(kLineB, _lineB, ske_Line::TypeId());
    visitor.WriteObject(kTextPt, &_text_pt);
    visitor.WriteObject(kArcCenter, &_arc_center);
    visitor.WriteObject(kArcStart, &_arc_start);
    visitor.WriteObject(kArcEnd, &_arc_end);
    visitor.Write(kAngle, _measured_angle);
    visitor.WriteObject(kCenterPt, &_center_pt);
    visitor.WriteObject(kLeaderAS, &_leaderA_spt);
    visitor.WriteObject(kLeaderAE, &_leaderA_ept);
    visitor.WriteObject(kLeaderBS, &_leaderB_spt);
    visitor.WriteObject(kLeaderBE, &_leaderB_ept);
    visitor.WriteObject(kArc, _arc.get());
    visitor.Write(kShape, ske_DimAngShapeTypeEnum(_shape).AsString());
    visitor.Write(kTextAngle, _text_angle);
    {
        // The offset is written through a sub-visitor for its field, matching the way the read
        // constructor takes it, whereas the points go out as objects through WriteObject.
        cls_WriteVisitor sub(visitor, kOffset);
        _text_offset.DBWrite(sub);
    }
    visitor.Write(kOk, _ok);
}

void ske_DimAng::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    const std::uint32_t point = gsl_Point::TypeId();
    // Names ske_Dim as the base type, whose seven attributes are registered there and are not
    // repeated here.
    registrar.AddClassMD(new cls_TypeAdapter<ske_DimAng>("ske_DimAng", 800, ske_Dim::TypeId()))
        .AddAttribute(kLineA, cls_AttrObject, ske_Line::TypeId(), cls_CollNone)
        .AddAttribute(kLineB, cls_AttrObject, ske_Line::TypeId(), cls_CollNone)
        .AddAttribute(kTextPt, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kArcCenter, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kArcStart, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kArcEnd, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kAngle, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kCenterPt, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kLeaderAS, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kLeaderAE, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kLeaderBS, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kLeaderBE, cls_AttrObject, point, cls_CollNone)
        .AddAttribute(kArc, cls_AttrObject, ske_Arc::TypeId(), cls_CollNone)
        .AddAttribute(kShape, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kTextAngle, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kOffset, cls_AttrObject, gsl_PersistentVector::TypeId(), cls_CollNone)
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone);
}

// The own links and the base references are set together, because geometry is computed from the
// former while the base record stores the latter.
void ske_DimAng::SetLines(ske_Geom* lineA, ske_Geom* lineB) {
    _lineA = lineA;
    _lineB = lineB;
    SetReferences(lineA, lineB, nullptr, nullptr);
}

const ske_Line* ske_DimAng::LineA() const {
    // The type id is checked before the cast, so a null link or another kind of geometry yields
    // null and CrossLines then fails.
    return _lineA && _lineA->DynTypeId() == ske_Line::TypeId() ? static_cast<const ske_Line*>(_lineA) : nullptr;
}

const ske_Line* ske_DimAng::LineB() const {
    return _lineB && _lineB->DynTypeId() == ske_Line::TypeId() ? static_cast<const ske_Line*>(_lineB) : nullptr;
}

bool ske_DimAng::CrossLines() {
    const ske_Line* la = LineA();
    const ske_Line* lb = LineB();
    if (!la || !lb) return false;
    // Works on copies of the current ends, so a line that has not been regenerated yet still gives
    // the right crossing.
    const Segment a(*la), b(*lb);
    if (!a.line.OK() || !b.line.OK()) return false;
    gsl_Point c;
    bool inside = false;
    // The inside flag is not looked at: the segments need not touch, and a crossing on their
    // extensions will do. The centre is written only on success.
    if (!a.line.IntersectLine(b.line, c, inside)) return false;
    _center_pt.SetX(c.X());
    _center_pt.SetY(c.Y());
    _center_pt.SetZ(0.0);
    return true;
}

bool ske_DimAng::ChooseQuadrant() {
    _ok = CrossLines();
    if (!_ok) return false;
    double ax = 0, ay = 0, bx = 0, by = 0;
    UnitOf(*LineA(), ax, ay);
    UnitOf(*LineB(), bx, by);
    const double vx = _text_pt.X() - _center_pt.X(), vy = _text_pt.Y() - _center_pt.Y();
    // True when the text lies clockwise of the line's direction, seen from the crossing.
    const bool sA = Negative(Cross(ax, ay, vx, vy));
    const bool sB = Negative(Cross(bx, by, vx, vy));
    // The two side tests name a different quadrant depending on whether B lies clockwise or
    // counter-clockwise of A. With A along +x, B along +y and the text at (3, 2) from the
    // crossing, the products are 2 and -3, so only sB holds; A to B is 1, not negative, and the
    // result is QUAD_A_B.
    if (Negative(Cross(ax, ay, bx, by)))
        _shape = sA && sB ? QUAD_BXA : sA ? QUAD_A_B : sB ? QUAD_XAXB : QUAD_AXB;
    else
        _shape = sA && sB ? QUAD_AXB : sA ? QUAD_XAXB : sB ? QUAD_A_B : QUAD_BXA;
    return true;
}

void ske_DimAng::InitTextOffset() {
    if (!CrossLines()) {
        _ok = false;
        return;
    }
    double ax = 0, ay = 0, bx = 0, by = 0;
    UnitOf(*LineA(), ax, ay);
    UnitOf(*LineB(), bx, by);
    const double z = Cross(ax, ay, bx, by);
    const double k = z > 0.0 ? 1.0 : z < 0.0 ? -1.0 : 0.0;
    // The z slot holds no coordinate but the sign of the turn from A to B, which Regenerate
    // compares with the current one.
    _text_offset = gsl_Vector(_text_pt.X() - _center_pt.X(), _text_pt.Y() - _center_pt.Y(), k);
}

void ske_DimAng::Regenerate() {
    // Cleared first so that each early return below leaves the dimension not OK. Points already
    // moved by then are not put back.
    _ok = false;
    if (!CrossLines()) return;
    const gsl_Point c = _center_pt;
    double ax = 0, ay = 0, bx = 0, by = 0;
    UnitOf(*LineA(), ax, ay);
    UnitOf(*LineB(), bx, by);

    // The bisector of the kept quadrant, turned over when the lines' sense has flipped.
    double dx = 0, dy = 0;
    switch (_shape) {
        case QUAD_A_B: dx = ax + bx, dy = ay + by; break;
        case QUAD_AXB: dx = ax - bx, dy = ay - by; break;
        case QUAD_BXA: dx = bx - ax, dy = by - ay; break;
        case QUAD_XAXB: dx = -(ax + bx), dy = -(ay + by); break;
    }
    const double kz = _text_offset.StoredZ();
    const double z = Cross(ax, ay, bx, by);
    // Keeps the text on its side when the angle passes 180 degrees. In QUAD_A_B with A at 0 and B
    // going from 170 to 190 degrees, the plain sum would swing from 85 to -85; turned over it
    // points to 95, and the arc can measure 190. A kept sign of 0 skips the test.
    if (std::fabs(kz) >= ske_Util::Tol() && ((z > 0.0 && kz < 0.0) || (z < 0.0 && kz > 0.0))) dx = -dx, dy = -dy;
    // Only the length of the saved offset is used; its direction is replaced by the bisector.
    const double r = std::hypot(_text_offset.StoredX(), _text_offset.StoredY());
    double ux = 0, uy = 0;
    ske_dim::Unit(dx, dy, ux, uy);
    _text_pt.SetX(c.X() + r * ux);
    _text_pt.SetY(c.Y() + r * uy);

    // The circle refers to these two points by address, so they must live as long as it does. Text
    // at the crossing itself gives radius 0 and ends the rebuild at the OK test.
    gsl_Point centre = c, through = ske_dim::Plane(_text_pt);
    const ske_Circle circle(&centre, &through);
    if (!circle.OK()) return;

    // Each line's crossing with the circle on the quadrant's side, and where its witness starts.
    const auto leader = [&](const ske_Line& line, double wx, double wy, bool forward, gsl_Point& ept,
                            gsl_Point& spt) {
        const Segment seg(line);
        gsl_Point p1, p2;
        bool in1 = false, in2 = false;
        if (seg.line.IntersectCircle(circle, p1, in1, p2, in2) != 2) return false;
        const double sgn = forward ? 1.0 : -1.0;
        // One unit from the centre along the line, or against it, is enough to tell the two
        // opposite crossings apart by distance.
        const gsl_Point toward = ske_dim::Plane(c.X() + sgn * wx, c.Y() + sgn * wy);
        ske_dim::SetXY(ept, NearerPoint(toward, p1, p2));
        // When the drawn line already reaches the arc, start and end coincide and no witness line
        // is needed; otherwise it starts at the nearer end of the line.
        ske_dim::SetXY(spt, seg.line.ContainsPoint(ept) ? ept : NearerPoint(ept, seg.s, seg.e));
        return true;
    };
    // A line runs forward in the two quadrants whose bisector adds its direction, and backwards in
    // the two that subtract it.
    const bool aForward = _shape == QUAD_A_B || _shape == QUAD_AXB;
    const bool bForward = _shape == QUAD_A_B || _shape == QUAD_BXA;
    if (!leader(*LineA(), ax, ay, aForward, _leaderA_ept, _leaderA_spt)) return;
    if (!leader(*LineB(), bx, by, bForward, _leaderB_ept, _leaderB_spt)) return;

    ske_dim::SetXY(_arc_center, c);
    ske_dim::SetXY(_arc_start, _leaderA_ept);
    ske_dim::SetXY(_arc_end, _leaderB_ept);
    // Points from the arc's start towards the text and settles which way round the arc runs, so
    // that it passes the text instead of taking the other side.
    const gsl_Vector sense(_text_pt.X() - _leaderA_ept.X(), _text_pt.Y() - _leaderA_ept.Y(), 0.0);
    gsl_Point ac(c.X(), c.Y(), 0.0), as(_arc_start.X(), _arc_start.Y(), 0.0), ae(_arc_end.X(), _arc_end.Y(), 0.0);
    _arc = OwnArc(ske_Arc(&ac, &as, &ae, sense));
    _arc_end.SetX(ae.X());  // the construction put the end onto the arc's circle
    _arc_end.SetY(ae.Y());
    if (!_arc->OK()) return;

    const double sa = _arc->StartAngle();
    double ea = _arc->EndAngle();
    // The end angle is shifted by a full turn where needed, so that it does not lie on the wrong
    // side of the start. Counter-clockwise from 350 to 20 degrees, the end becomes 380: the sweep
    // is 30 and the middle 365, that is 5 degrees. Unshifted, the middle would be 185, opposite
    // the arc.
    if (_arc->ClockWise()) {
        if (ea > sa) ea -= 2.0 * kPi;
        _measured_angle = sa - ea;
    } else {
        if (ea < sa) ea += 2.0 * kPi;
        _measured_angle = ea - sa;
    }
    _text_angle = (sa + ea) / 2.0;
    const double R = _arc->Radius();
    // Puts the text at the middle of the arc as built, using the arc's own radius and centre
    // angle, so text and arc agree.
    _text_pt.SetX(c.X() + R * std::cos(_text_angle));
    _text_pt.SetY(c.Y() + R * std::sin(_text_angle));
    _ok = true;
}

double ske_DimAng::PlanarDistance(const gsl_Point& a, const gsl_Point& b) {
    return std::hypot(a.X() - b.X(), a.Y() - b.Y());
}

const gsl_Point& ske_DimAng::NearerPoint(const gsl_Point& p, const gsl_Point& c1, const gsl_Point& c2) {
    // At equal distances the second candidate is returned. The result refers to one of the
    // arguments, so it must not outlive them.
    return PlanarDistance(p, c2) > PlanarDistance(p, c1) ? c1 : c2;
}

atr_String ske_DimAng::ValueText(int precision) const {
    if (!_ok) return atr_String();
    return Label("%s\xC2\xBA\\@old sketch angular dimension", Value(), precision);
}

double ske_DimAng::Value() const { return _measured_angle * 180.0 / kPi; }

double ske_DimAng::TextAngle() const {
    double t = _text_angle;
    // An infinite angle would never leave the loops below, as subtracting a full turn does not
    // change it.
    if (!std::isfinite(t)) return 0.0;
    while (t > 2.0 * kPi) t -= 2.0 * kPi;
    while (t < 0.0) t += 2.0 * kPi;
    // Turns the radial direction by a quarter turn so the text runs along the arc and stays
    // upright: the middle at 90 degrees gives 0, and at 270 gives 360, both level.
    return (t > kPi && t < 2.0 * kPi) ? t + kPi / 2.0 : t - kPi / 2.0;
}

bool ske_DimAng::ArrowDirection(const gsl_Point& end, gsl_Vector& dir) {
    _arc->PointTangent(end, dir);
    return true;
}

int ske_DimAng::ArcPolyline(double* buffer) const { return _ok ? _arc->GetPolyline(buffer) : 0; }

void ske_DimAng::GetDimensionLine(double size, gsl_Point& lineStart, gsl_Point& lineEnd, gsl_Point& textAnchor,
                                  int& alignment) const {
    const double s3 = size / 3.0;
    // These are the ends of the arc, not a straight line to draw between; the curve itself comes
    // from ArcPolyline.
    lineStart = ske_dim::Plane(_leaderA_ept);
    lineEnd = ske_dim::Plane(_leaderB_ept);
    double cx = 0, cy = 0;
    ske_dim::Unit(_text_pt.X() - _center_pt.X(), _text_pt.Y() - _center_pt.Y(), cx, cy);
    // Moves the anchor outwards, away from the centre: with size 3 it lies one unit beyond the
    // arc.
    textAnchor = ske_dim::Plane(_text_pt.X() + s3 * cx, _text_pt.Y() + s3 * cy);
    alignment = TextAlignment(_text_pt, _center_pt);
}

bool ske_DimAng::GetWitnessLines(double size, gsl_Point& a1, gsl_Point& a2, gsl_Point& b1, gsl_Point& b2) const {
    const double s3 = size / 3.0;
    double vx = 0, vy = 0, wx = 0, wy = 0;
    // Both ends are shifted by a third of size along the witness direction, leaving a gap at the
    // line and a run past the arc. With start at 10, end at 16 and size 3, it goes from 11 to 17.
    // Coinciding points give a zero direction and so no length.
    ske_dim::Unit(_leaderA_ept.X() - _leaderA_spt.X(), _leaderA_ept.Y() - _leaderA_spt.Y(), vx, vy);
    ske_dim::Unit(_leaderB_ept.X() - _leaderB_spt.X(), _leaderB_ept.Y() - _leaderB_spt.Y(), wx, wy);
    a1 = ske_dim::Plane(_leaderA_spt.X() + s3 * vx, _leaderA_spt.Y() + s3 * vy);
    a2 = ske_dim::Plane(_leaderA_ept.X() + s3 * vx, _leaderA_ept.Y() + s3 * vy);
    // B's pair comes in the opposite order to A's: b1 lies beyond the arc and b2 is the end near
    // the line.
    b1 = ske_dim::Plane(_leaderB_ept.X() + s3 * wx, _leaderB_ept.Y() + s3 * wy);
    b2 = ske_dim::Plane(_leaderB_spt.X() + s3 * wx, _leaderB_spt.Y() + s3 * wy);
    return true;
}

void ske_DimAng::Print(std::ostream& os) const {
    os << "ske_Sketch angular dimension, id:\t" << GetID() << std::endl;
    os << "\tCenter\t";
    _center_pt.Print(os);
    os << std::endl << "\tAngle\t" << _measured_angle << std::endl;
}
