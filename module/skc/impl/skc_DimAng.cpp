/*
 * Measures the angle between two straight curves, lays out its arc and extension lines, and
 * converts its value between degrees and the solver's radians. SetTextPosition leads the way: it
 * finds the apex, picks the quadrant, stores the arc radius and derives the points that the
 * display methods later read. Update repeats the layout after a solve but leaves quadrant and
 * radius alone. The curves are held by id and by pointer, and a copy has only the ids until
 * RecoverPointersFromIds has run.
 */
#include "skc/impl/skc_DimAng.h"

#include <cmath>
#include <numbers>

#include "app/gsl/gsl_References.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

using skc_DimGeom::Unit;

namespace {

constexpr double kPi = std::numbers::pi;

// In these two quadrants one of the line directions is reversed, so the angle shown is the
// supplement of the one between the directions.
bool IsOpposite(skc_DimAngShapeType q) {
    return q == skc_DimAngShapeType::SECONDQUAD || q == skc_DimAngShapeType::FOURTHQUAD;
}

// Positive when b points counter-clockwise of a. The callers use only the sign, so the vectors
// need not be unit length.
double CrossZ(const gsl_Vector& a, const gsl_Vector& b) { return a.StoredX() * b.StoredY() - a.StoredY() * b.StoredX(); }

bool AnyVertexMoved(const skc_Geom* curve) {
    for (int i = 0; i < curve->NmrVertices(); ++i)
        if (const skc_Vertex* v = curve->ConstGetVertex(i); v && v->GetMovedFlag()) return true;
    return false;
}

// A three-point arc over temporary vertices, from a to b through m.
struct TempArc {
    TempArc(const gsl_Point& a, const gsl_Point& b, const gsl_Point& m)
        : v1(a), v2(b), v3(m), arc(v1, v2, v3, skc_ArcType::THREEPOINTSARC, true) {}
    // The vertices must stay declared before the arc: it is built from them, so they have to be
    // constructed first and destroyed last.
    skc_Vertex v1, v2, v3;
    skc_Arc arc;
};

}  // namespace

skc_DimAng::skc_DimAng(skc_Geom& first, skc_Geom& second, const gsl_Point& label, bool reference)
    : m_LineId1(first.GetID()), m_LineId2(second.GetID()), m_Line1(&first), m_Line2(&second) {
    SetReference(reference);
    if (!first.IsStraight() || !second.IsStraight()) {
        m_Line1 = m_Line2 = nullptr;  // unplaced: nothing of it can be measured or drawn
        return;
    }
    // The value is still 0 and no sketch is known yet, so only a missing apex can stop the
    // placement here.
    SetTextPosition(label);
    // The turning sense is taken once from the directions at creation; Update does not recompute
    // it, and both solver conversions depend on it.
    m_IsClockwise = CrossZ(first.GetDirection(), second.GetDirection()) < 0.0;
}

skc_DimAng::skc_DimAng(const skc_DimAng& other)
    : skc_Dim(other),
      m_LineId1(other.m_LineId1),
      m_LineId2(other.m_LineId2),
      m_Shape(other.m_Shape),
      m_Start1(other.m_Start1),
      m_End1(other.m_End1),
      m_Start2(other.m_Start2),
      m_End2(other.m_End2),
      m_Apex(other.m_Apex),
      m_IsClockwise(other.m_IsClockwise),
      m_ClassUid(other.m_ClassUid) {}

skc_DimAng::~skc_DimAng() = default;

skc_Entity* skc_DimAng::GetEntity(int index) const {
    return index == 0 ? m_Line1 : index == 1 ? m_Line2 : nullptr;
}

void skc_DimAng::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Line1 = sketch.GetGeom(m_LineId1);
    m_Line2 = sketch.GetGeom(m_LineId2);
}

// Only the ids change. The pointers keep their old targets until RecoverPointersFromIds looks the
// new ids up.
void skc_DimAng::RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>&) {
    if (const int* id = geomMap.Find(m_LineId1)) m_LineId1 = *id;
    if (const int* id = geomMap.Find(m_LineId2)) m_LineId2 = *id;
}

bool skc_DimAng::AddToDcm(skc_Sketch& sketch) {
    // Kept even if the add fails, because SetTextPosition needs the sketch to ask whether a
    // parameter drives this angle.
    m_Sketch = &sketch;
    if (!m_Line1 || !m_Line2) return false;
    return AddRelation(sketch, m_Line1->GetDcmNode(), m_Line2->GetDcmNode());
}

// Turns the displayed sector angle into the directed angle from the first line to the second. For
// 60 degrees counter-clockwise, FIRSTQUAD gives pi/3 and SECONDQUAD gives 2 pi/3; clockwise these
// become 5 pi/3 and 4 pi/3.
double skc_DimAng::DegreesToSolver(double x) const {
    double b = x * kPi / 180.0;
    if (IsOpposite(m_Shape)) {
        b = kPi - b;
        // Above 180 degrees the supplement is negative, so a full turn is added: 270 degrees gives
        // -pi/2, then 3 pi/2.
        if (x > 180.0) b += 2.0 * kPi;
    }
    if (m_IsClockwise) b = 2.0 * kPi - b;
    return b;
}

// Undoes DegreesToSolver. For a clockwise SECONDQUAD angle, 4 pi/3 is 240 degrees; the supplement
// is -60, a full turn makes it 300, and the clockwise step returns 60.
double skc_DimAng::SolverToDegrees(double x) const {
    double b = x * 180.0 / kPi;
    if (IsOpposite(m_Shape)) b = 180.0 - b;
    if (b < 0.0) b += 360.0;
    if (m_IsClockwise) b = 360.0 - b;
    return b;
}

// Intersects the unbounded carriers of both curves, so the apex may lie outside the drawn
// segments.
bool skc_DimAng::FindApex(gsl_Point& apex) const {
    if (!m_Line1 || !m_Line2) return false;
    gsl_StLine a, b;
    a.SetPointOn(m_Line1->GetMidPoint());
    a.SetDirection(m_Line1->GetDirection());
    b.SetPointOn(m_Line2->GetMidPoint());
    b.SetDirection(m_Line2->GetDirection());
    return a.Intersect(b, apex);
}

// Finds the sector from the side of each line on which p lies, seen from m_Apex. With directions
// (1, 0) and (0, 1) and p up and to the right of the apex, s1 is false and s2 true, which gives
// FIRSTQUAD, the sector between both directions. A point exactly on a line counts as false.
skc_DimAngShapeType skc_DimAng::QuadrantOf(const gsl_Point& p) const {
    const gsl_Vector b(m_Apex, p);
    const gsl_Vector d1 = m_Line1->GetDirection(), d2 = m_Line2->GetDirection();
    const bool s1 = CrossZ(b, d1) > 0.0, s2 = CrossZ(b, d2) > 0.0;
    using Q = skc_DimAngShapeType;
    // When the second direction is clockwise of the first, the same sides belong to other sectors,
    // hence a table of its own.
    if (CrossZ(d1, d2) < 0.0) {
        if (s1 && !s2) return Q::FIRSTQUAD;
        if (s1 && s2) return Q::FOURTHQUAD;
        if (!s1 && !s2) return Q::SECONDQUAD;
        return Q::THIRDQUAD;
    }
    if (s1 && !s2) return Q::THIRDQUAD;
    if (s1 && s2) return Q::SECONDQUAD;
    if (!s1 && !s2) return Q::FOURTHQUAD;
    return Q::FIRSTQUAD;
}

double skc_DimAng::MeasuredAngle(skc_DimAngShapeType shape) const {
    const double a = m_Line1->GetDirection().AngleWith(m_Line2->GetDirection()) * 180.0 / kPi;
    return IsOpposite(shape) ? 180.0 - a : a;
}

void skc_DimAng::ComputeDisplayPoints() {
    if (!m_Line1 || !m_Line2) return;
    gsl_Vector e1 = Unit(m_Line1->GetDirection()), e2 = Unit(m_Line2->GetDirection());
    using Q = skc_DimAngShapeType;
    // The arms now bound the chosen sector: SECONDQUAD reverses the second, FOURTHQUAD the first,
    // THIRDQUAD both.
    if (m_Shape == Q::SECONDQUAD || m_Shape == Q::THIRDQUAD) e2 = -e2;
    if (m_Shape == Q::THIRDQUAD || m_Shape == Q::FOURTHQUAD) e1 = -e1;
    const double offset = GetTextOffset();
    m_End1 = m_Apex + e1 * offset;
    m_End2 = m_Apex + e2 * offset;
    m_Start1 = skc_DimGeom::ExtensionStart(m_Line1, m_End1);
    m_Start2 = skc_DimGeom::ExtensionStart(m_Line2, m_End2);
    // Each start is swapped along with its arc end so the extension lines stay paired. ArcMiddle
    // handles the same case by going to the far side of the apex.
    if (GetValue() > 180.0) {
        std::swap(m_Start1, m_Start2);
        std::swap(m_End1, m_End2);
    }
}

void skc_DimAng::SetTextPosition(const gsl_Point& point) {
    if (GetValue() > 180.0 || !m_Line1 || !m_Line2) return;
    gsl_Point apex;
    if (!FindApex(apex)) return;
    // Stored before the quadrant is chosen, because QuadrantOf measures from m_Apex.
    m_Apex = apex;
    const skc_DimAngShapeType old = m_Shape;
    const skc_DimAngShapeType shape = QuadrantOf(point);
    // A parameter-driven angle keeps its quadrant: its value belongs to the parameter.
    if (m_Sketch && m_Sketch->HasParameterForDimension(GetID()) && shape != old) return;
    m_Shape = shape;
    // The radius has to be set before ComputeDisplayPoints, which places the arc ends at that
    // distance from the apex.
    SetTextOffset(m_Apex.GetDistance(point));
    ComputeDisplayPoints();
    SetValue(MeasuredAngle(m_Shape));
}

bool skc_DimAng::NeedsUpdate() const {
    // The curve's own flag is tested as well because a construction line has no vertices that
    // could report a move.
    for (const skc_Geom* line : {m_Line1, m_Line2})
        if (line && (line->GetMovedFlag() || AnyVertexMoved(line))) return true;
    return false;
}

void skc_DimAng::Update() {
    if (!m_Line1 || !m_Line2) return;
    gsl_Point apex;
    if (!FindApex(apex)) return;
    m_Apex = apex;
    // A driving value is left as it is. A reference value is measured before the layout, since
    // ComputeDisplayPoints tests it against 180.
    if (IsReference()) SetValue(MeasuredAngle(m_Shape));
    ComputeDisplayPoints();
}

// Goes from the apex through the middle of the chord, out to the arc radius. With the apex at (0,
// 0), ends (10, 0) and (0, 10) and offset 10, the result is about (7.07, 7.07); above 180 degrees
// the negative offset gives (-7.07, -7.07).
gsl_Point skc_DimAng::ArcMiddle(gsl_Vector& u) const {
    const gsl_Point m(m_End1, m_End2);
    u = Unit(gsl_Vector(m_Apex, m));
    const double e = GetValue() > 180.0 ? -GetTextOffset() : GetTextOffset();
    return m_Apex + u * e;
}

void skc_DimAng::GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const {
    end1 = m_End1;
    end2 = m_End2;
    gsl_Vector u;
    ArcMiddle(u);
    const double e = GetValue() > 180.0 ? -GetTextOffset() : GetTextOffset();
    // Up to 180 degrees the label sits a third of the size outside the arc: size 3 and offset 10
    // put it 11 from the apex.
    anchor = m_Apex + u * (size / 3.0 + e);
    code = GetPositionCode(gsl_Point(m_End1, m_End2), m_Apex);
}

// Shifting both ends by g leaves a gap at the curve and an overshoot past the arc. The second line
// runs from arc to curve, the reverse of the first. Where start and arc end coincide, the
// direction is zero and the line has no length.
bool skc_DimAng::GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const {
    const double g = size / 3.0;
    const gsl_Vector e1 = Unit(gsl_Vector(m_Start1, m_End1));
    const gsl_Vector e2 = Unit(gsl_Vector(m_Start2, m_End2));
    p1 = m_Start1 + e1 * g;
    p2 = m_End1 + e1 * g;
    p3 = m_End2 + e2 * g;
    p4 = m_Start2 + e2 * g;
    return true;
}

int skc_DimAng::NmrArcDisplayPoints() const {
    gsl_Vector u;
    // Must build the same arc as GetArcDisplayPoints, or the room reserved would not match the
    // points written.
    const TempArc temp(m_End1, m_End2, ArcMiddle(u));
    return temp.arc.IsOK() ? temp.arc.NmrDisplayPoints() : 2;
}

int skc_DimAng::GetArcDisplayPoints(double* points, const skc_Sketch& sketch) const {
    gsl_Vector u;
    const TempArc temp(m_End1, m_End2, ArcMiddle(u));
    if (temp.arc.IsOK()) return temp.arc.GetDisplayPoints(points, sketch);
    const double values[6] = {m_End1.X(), m_End1.Y(), 0.0, m_End2.X(), m_End2.Y(), 0.0};
    for (int i = 0; i < 6; ++i) points[i] = values[i];
    return 6;
}

void skc_DimAng::GetArcTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    gsl_Vector u;
    const TempArc temp(m_End1, m_End2, ArcMiddle(u));
    // The chord direction also steps in when the arc is valid but cannot give a tangent at this
    // point, so the output is set either way.
    if (!temp.arc.IsOK() || !temp.arc.GetTangentAt(point, tangent)) tangent = gsl_Vector(m_End1, m_End2);
}

atr_String skc_DimAng::FormatLabel(const cow_String& number) const {
    return FillLabel("%s\xC2\xBA\\@sketch angular dimension", "( %s\xC2\xBA )\\@sketch angular dimension", number);
}
