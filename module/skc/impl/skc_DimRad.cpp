/*
 * Places and measures a radius label on a leader that starts at the curve's centre.
 * FindKindAndCentre classifies the curve, FindCurvePoint follows the leader angle to the curve,
 * and PlaceText adds the offset; each step reads what the one before stored, so that order must
 * hold. The angle and the offset are the lasting choices, while the points are recomputed by
 * Update. A kind of -1 means that nothing can be placed.
 */
#include "skc/impl/skc_DimRad.h"

#include <cmath>
#include <numbers>

#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

const gsl_Vector kXAxis(1.0, 0.0, 0.0);
const gsl_Vector kUp(0.0, 0.0, 1.0);

gsl_Vector Direction(double angle) { return gsl_Vector(std::cos(angle), std::sin(angle), 0.0); }

}  // namespace

// The label is placed before the value is set, because Measure returns the radial distance that
// placing finds.
skc_DimRad::skc_DimRad(skc_Geom& curve, const gsl_Point& label, skc_DimRadDimType type, bool reference)
    : m_Curve(&curve), m_RadialGeomId(curve.GetID()), m_DimType(type) {
    SetReference(reference);
    if (!FindKindAndCentre()) return;
    SetTextPosition(label);
    SetValue(Measure());
}

// The copy keeps its kind and points but has no curve, so RecoverPointersFromIds must come before
// anything that follows the curve, such as SetTextPosition.
skc_DimRad::skc_DimRad(const skc_DimRad& other)
    : skc_Dim(other),
      m_RadialGeomId(other.m_RadialGeomId),
      m_LeaderAngle(other.m_LeaderAngle),
      m_DimType(other.m_DimType),
      m_Centre(other.m_Centre),
      m_CurvePoint(other.m_CurvePoint),
      m_TextPosition(other.m_TextPosition),
      m_Kind(other.m_Kind),
      m_RadialDistance(other.m_RadialDistance),
      m_ClassUid(other.m_ClassUid) {}

skc_DimRad::~skc_DimRad() = default;

skc_Entity* skc_DimRad::GetEntity(int index) const { return index == 0 ? m_Curve : nullptr; }

void skc_DimRad::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Curve = const_cast<skc_Geom*>(sketch.ConstGetGeom(m_RadialGeomId));
}

void skc_DimRad::RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>&) {
    // The curve's id is looked up in the geometry map; vertex ids play no part here.
    if (const int* id = geomMap.Find(m_RadialGeomId)) m_RadialGeomId = *id;
}

bool skc_DimRad::AddToDcm(skc_Sketch& sketch) {
    if (!m_Curve) return false;
    return AddRelation(sketch, m_Curve->GetDcmNode(), nullptr, true);
}

int skc_DimRad::SolverKind() const {
    // The major and minor types count only on an ellipse; with any other kind they fall through to
    // 3.
    if (m_Kind == 3 && m_DimType == skc_DimRadDimType::MAJOR_RADIUS) return 10;
    if (m_Kind == 3 && m_DimType == skc_DimRadDimType::MINOR_RADIUS) return 11;
    return 3;
}

bool skc_DimRad::FindKindAndCentre() {
    // Cleared first, so that a missing curve, an unsupported one or a missing centre vertex leaves
    // -1 and not the kind of an earlier call.
    m_Kind = -1;
    if (!m_Curve) return false;
    if (auto* arc = dynamic_cast<const skc_Arc*>(m_Curve)) {
        m_Kind = 0;
        m_Centre = arc->Center();
    } else if (auto* circle = dynamic_cast<const skc_Circle*>(m_Curve)) {
        if (!circle->GetCenterVertex()) return false;
        m_Kind = 1;
        m_Centre = circle->GetCenterVertex()->Coords();
    } else if (auto* cc = dynamic_cast<const skc_ConstructionCircle*>(m_Curve)) {
        m_Kind = 2;
        m_Centre = cc->GetCenterPoint();
    } else if (auto* ellipse = dynamic_cast<const skc_Ellipse*>(m_Curve)) {
        if (!ellipse->GetCenterVertex()) return false;
        m_Kind = 3;
        m_Centre = ellipse->GetCenterVertex()->Coords();
    }
    return m_Kind >= 0;
}

// Needs a kind set by FindKindAndCentre for the present curve, since the casts below rely on it
// unchecked.
void skc_DimRad::FindCurvePoint() {
    const gsl_Vector d = Direction(m_LeaderAngle);
    switch (m_Kind) {
        case 0: {
            const auto* arc = static_cast<const skc_Arc*>(m_Curve);
            m_RadialDistance = arc->Radius();
            arc->PointAtAngle(m_CurvePoint, m_LeaderAngle, false);
            break;
        }
        case 1:
        case 2:
            m_RadialDistance = m_Curve->SolverRadius();
            m_CurvePoint = m_Centre + d * m_RadialDistance;
            break;
        case 3: {
            const auto* ellipse = static_cast<const skc_Ellipse*>(m_Curve);
            // A ray from the centre twice the major radius long meets the ellipse once.
            skc_Vertex from(m_Centre), to(m_Centre + d * (2.0 * ellipse->GetMajorAxis(true).Length()));
            const skc_Line ray(from, to);
            gsl_Point hit;
            // Without a hit the former curve point and distance stay.
            if (ellipse->FindNearestIntersection(&ray, true, to.Coords(), hit)) {
                m_CurvePoint = hit;
                m_RadialDistance = m_Centre.GetDistance(hit);
            }
            break;
        }
        default: break;
    }
}

void skc_DimRad::PlaceText() {
    // With a centre at (0, 0), angle 0, distance 5 and offset 3 the text lands at (8, 0); a
    // negative offset puts it inside the curve.
    m_TextPosition = m_Centre + Direction(m_LeaderAngle) * (m_RadialDistance + GetTextOffset());
}

double skc_DimRad::Measure() const {
    // On an ellipse the radial distance changes with the leader angle, so the named radius is read
    // from the ellipse itself.
    if (m_Kind == 3) {
        const auto* ellipse = static_cast<const skc_Ellipse*>(m_Curve);
        if (m_DimType == skc_DimRadDimType::MAJOR_RADIUS) return ellipse->MajorRadius();
        if (m_DimType == skc_DimRadDimType::MINOR_RADIUS) return ellipse->MinorRadius();
    }
    return m_RadialDistance;
}

void skc_DimRad::SetTextPosition(const gsl_Point& point) {
    if (m_Kind < 0) return;
    const gsl_Point p(point.X(), point.Y(), 0.0);
    const gsl_Vector v(m_Centre, p);
    // A label on the centre gives no direction; the leader then points at 45 degrees.
    if (std::fabs(v.StoredX()) + std::fabs(v.StoredY()) > gsl_Util::GetTolerance())
        m_LeaderAngle = kXAxis.AngleWith(v, kUp, true);
    else
        m_LeaderAngle = std::numbers::pi / 4.0;
    FindCurvePoint();
    // Taken only after FindCurvePoint, as the distance to the curve may depend on the new angle.
    // For a circle of radius 5 about (0, 0) and a label at (6, 8) the offset is 10 - 5 = 5.
    SetTextOffset(m_Centre.GetDistance(p) - m_RadialDistance);
    PlaceText();
}

bool skc_DimRad::NeedsUpdate() const {
    if (!m_Curve) return false;
    if (m_Curve->GetMovedFlag()) return true;
    // A vertex can move without the curve itself being flagged, so both are asked.
    for (int i = 0; i < m_Curve->NmrVertices(); ++i)
        if (const skc_Vertex* v = m_Curve->ConstGetVertex(i); v && v->GetMovedFlag()) return true;
    return false;
}

void skc_DimRad::Update() {
    if (!FindKindAndCentre()) return;
    // The angle and the offset are kept, so the label travels with the curve and holds its
    // distance from it.
    FindCurvePoint();
    PlaceText();
    if (IsReference()) SetValue(Measure());
}

void skc_DimRad::GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const {
    end1 = m_CurvePoint;
    end2 = m_TextPosition;
    // The anchor is pushed a third of the size further in the direction from the curve to the
    // text; for a label inside the curve that is towards the centre.
    anchor = m_TextPosition + skc_DimGeom::Unit(gsl_Vector(m_CurvePoint, m_TextPosition)) * (size / 3.0);
    code = GetPositionCode(m_TextPosition, m_CurvePoint);
}

bool skc_DimRad::GetExtensionLines(double, gsl_Point&, gsl_Point&, gsl_Point&, gsl_Point&) const { return false; }

void skc_DimRad::Scale(double factor) {
    skc_Dim::Scale(factor);
    SetTextOffset(GetTextOffset() * factor);
}

void skc_DimRad::Transform(const gsl_Matrix& matrix) {
    // Uses the centre and curve point stored before the move. Only the angle changes here; the
    // points wait for Update.
    const gsl_Vector moved = matrix.Transform(gsl_Vector(m_Centre, m_CurvePoint));
    m_LeaderAngle = kXAxis.AngleWith(moved, kUp, true);
}

atr_String skc_DimRad::FormatLabel(const cow_String& number) const {
    switch (m_DimType) {
        case skc_DimRadDimType::MAJOR_RADIUS:
            return FillLabel("R%s\\@sketch major radius dimension", "( R%s )\\@sketch major radius dimension", number);
        case skc_DimRadDimType::MINOR_RADIUS:
            return FillLabel("r%s\\@sketch minor radius dimension", "( r%s )\\@sketch minor radius dimension", number);
        default:
            return FillLabel("%s\\@sketch radius or diameter dimension", "( %s )\\@sketch radius or diameter dimension",
                             number);
    }
}
