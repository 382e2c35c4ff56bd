// The regeneration of a datum axis: one routine per creation method. Each regenerates its
// references first (the first that fails ends it), computes a point and a direction and hands
// them back; Regenerate writes them into the part's datum store.
#include <cmath>

#include "app/aio/aio_Streams.h"
#include "app/atr/atr_Translate.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"

namespace {
constexpr double kPi = 3.141592653589793;

// Debug output needs a level of at least 2 for component 587; level 1 prints nothing.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(587) > 1; }
void Debug(const char* text) {
    if (Debugging()) aio_cerr << text << '\n';
}
// Works for a type that can print itself to a stream through Print; the value goes on its own line
// below the label.
template <class V>
void Debug(const char* label, const V& value) {
    if (!Debugging()) return;
    aio_cerr << label << '\n';
    value.Print(aio_cerr);
    aio_cerr << '\n';
}

// Regenerates a reference, with the debug text of its failure.
template <class R>
bool Regen(const std::unique_ptr<R>& ref, const ftr_FeatureList* list, const char* failure) {
    // An empty slot counts as a failed reference, so the routines below may dereference a slot
    // once this has returned true. A null text makes the failure silent.
    if (ref && ref->Regenerate(list)) return true;
    if (failure) Debug(failure);
    return false;
}

// Shown as a warning whatever the debug level, unlike the texts sent through Debug.
void WarnCollinear() { cmdC_WIP::Get().Warning(atr_TranslatedString("Selected points are collinear. Cannot create axis.")); }
}  // namespace

// Picks the routine for the method, stores its line and records the outcome. The routines report
// failure by returning false and leave the store alone, so that writing and removing the record
// happen in one place. The force flag is ignored: the axis is recomputed on each call.
bool dtmF_FeatDatumAxis::Regenerate(ftr_FeatureList* list, bool) {
    // The feature's own list wins over the one passed in. The routines read it from this member,
    // which is set only for the duration of the call.
    m_RegenList = GetFeatureList() ? GetFeatureList() : list;
    gsl_Point point;
    gsl_Vector direction;
    bool ok = false;
    switch (m_Type) {
        case DTMAXIS_PRINC_AXIS: ok = RegenerateFromPrincipalAxis(point, direction); break;
        case DTMAXIS_TWO_PLANE: ok = RegenerateFrom2Faces(point, direction); break;
        case DTMAXIS_THRU_EDGE:
        case DTMAXIS_CYL_FACE: ok = RegenerateFromEdge(point, direction); break;
        case DTMAXIS_TWO_VTX: ok = RegenerateFrom2Vert(point, direction); break;
        case DTMAXIS_FACE_VTX: ok = RegenerateFromFaceVertex(point, direction); break;
        case DTMAXIS_EDGE_VTX: ok = RegenerateFromEdgeVertex(point, direction); break;
        case DTMAXIS_THREE_PTS_ON_CIRCLE: ok = RegenerateFrom3PtsOnCircle(point, direction); break;
        case DTMAXIS_ROTATION_LINE: ok = RegenerateFromRotationLine(point, direction); break;
        case DTMAXIS_ROTATION_POINT: ok = RegenerateFromRotationPoint(point, direction); break;
        default:
            // Nothing is computed for a method outside the table.
            m_RegenList = nullptr;
            // The previous outcome stands and SetOutcome is not called, so the record in the store
            // is not touched either.
            return m_Ok;
    }
    m_RegenList = nullptr;
    if (ok) {
        ftr_EvaluatedDatum* store = PartDatumStore(list);
        // A missing store or a nonzero result from AddAxisDatum turns a computed axis into a
        // failure, and SetOutcome then takes the feature's record out of the current state.
        ok = store && store->AddAxisDatum(dtu_DatumAxis(GetID(), dtmF_kPartInstance, point, direction)) == 0;
    }
    return SetOutcome(ok);
}

// Converts from degrees: 90 gives about 1.5708. Without the parameter the angle is 0 and the
// rotation leaves the line where it is.
double dtmF_FeatDatumAxis::AngleRadians() const {
    return (HasParam("angle") ? GetParamByName("angle").value : 0.0) * kPi / 180.0;
}

bool dtmF_FeatDatumAxis::RegenerateFromPrincipalAxis(gsl_Point& point, gsl_Vector& direction) {
    // The principal axes pass through the origin, so this method needs no reference and can fail
    // only on an unknown axis.
    point = gsl_Point(0, 0, 0);
    switch (m_PrincAxis) {
        case dtmF_XAXIS: direction = gsl_Vector(1, 0, 0); break;
        case dtmF_YAXIS: direction = gsl_Vector(0, 1, 0); break;
        case dtmF_ZAXIS: direction = gsl_Vector(0, 0, 1); break;
        default: return false;  // UNKNOWNAXIS names no direction
    }
    Debug("Point on Axis computed :: ", point);
    Debug("Dir of axis :: ", direction);
    return true;
}

// Serves both the straight edge and the axis of a cone or cylinder, since the line reference
// supplies a point and a direction in either case.
bool dtmF_FeatDatumAxis::RegenerateFromEdge(gsl_Point& point, gsl_Vector& direction) {
    if (!Regen(m_Lines[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFromEdge - Line Regen Failed.")) return false;
    point = m_Lines[0]->PointOn();
    direction = m_Lines[0]->DirectionForDatum();
    Debug("Point on Axis computed :: ", point);
    Debug("Direction of Axis :: ", direction);
    return true;
}

bool dtmF_FeatDatumAxis::RegenerateFrom2Vert(gsl_Point& point, gsl_Vector& direction) {
    if (!Regen(m_Dots[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFrom2Vert - Vert1 Regen Failed.")) return false;
    if (!Regen(m_Dots[1], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFrom2Vert - Vert2 Regen Failed.")) return false;
    const gsl_Point p1 = m_Dots[0]->GetPoint(), p2 = m_Dots[1]->GetPoint();
    // Coincident points give no direction, so this must be tested before the vector is built.
    if (gsl_PointsAreCoincident(p1, p2)) return false;
    // The point on the axis is the middle of the two points, not one of them.
    point = gsl_Point(p1, p2);
    direction = gsl_Vector(p1, p2);
    Debug("Point 1:: ", p1);
    Debug("Point 2:: ", p2);
    Debug("Point on Axis computed :: ", point);
    Debug("Dir of Axis  :: ", direction);
    return true;
}

bool dtmF_FeatDatumAxis::RegenerateFromFaceVertex(gsl_Point& point, gsl_Vector& direction) {
    if (!Regen(m_Planes[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFromFaceVertex - Plane Regen Failed."))
        return false;
    if (!Regen(m_Dots[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFromFaceVertex - Vert Regen Failed."))
        return false;
    // The line through the point along the plane's normal; the point need not lie on the plane.
    point = m_Dots[0]->GetPoint();
    direction = m_Planes[0]->Direction();
    Debug("Point on Axis computed :: ", point);
    Debug("Direction of Axis :: ", direction);
    return true;
}

bool dtmF_FeatDatumAxis::RegenerateFromEdgeVertex(gsl_Point& point, gsl_Vector& direction) {
    if (!Regen(m_Lines[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFromEdgeVertex - Line Regen Failed."))
        return false;
    if (!Regen(m_Dots[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFromEdgeVertex - Vert Regen Failed."))
        return false;
    // The point fixes the position and the line gives only its direction, so the result is
    // parallel to the line.
    point = m_Dots[0]->GetPoint();
    direction = m_Lines[0]->DirectionForDatum();
    Debug("Point on Axis computed :: ", point);
    Debug("Direction of Axis :: ", direction);
    return true;
}

// The axis passes through the centre of the circle through the three points, at right angles to
// its plane. With (0,0,0), (2,0,0) and (0,2,0) the chord midpoints are (1,0,0) and (0,1,0), the
// bisectors run along y and x, dyz and dxz are 0, and the dxy branch gives the centre (1,1,0).
bool dtmF_FeatDatumAxis::RegenerateFrom3PtsOnCircle(gsl_Point& point, gsl_Vector& direction) {
    static const char* const kTexts[3] = {"dtmF_FeatDatumAxis::RegenerateFrom3PtsOnCircle - Vert1 Regen Failed.",
                                          "dtmF_FeatDatumAxis::RegenerateFrom3PtsOnCircle - Vert2 Regen Failed.",
                                          "dtmF_FeatDatumAxis::RegenerateFrom3PtsOnCircle - Vert3 Regen Failed."};
    for (int i = 0; i < 3; ++i)
        if (!Regen(m_Dots[i], m_RegenList, kTexts[i])) return false;
    const gsl_Point p1 = m_Dots[0]->GetPoint(), p2 = m_Dots[1]->GetPoint(), p3 = m_Dots[2]->GetPoint();
    if (gsl_ThreePointsColinear(p1, p2, p3)) return false;
    const double tol = gsl_Util::GetTolerance();
    const gsl_Point m12(p1, p2), m13(p1, p3);
    const gsl_Vector s12(p1, p2), s13(p1, p3);
    const gsl_Vector n = s12.Cross(s13);
    // The cross product of the chords shrinks to nothing as the points approach one line; below
    // the tolerance it gives no usable plane or axis direction.
    if (tol > n.W()) {
        WarnCollinear();
        return false;
    }
    // The perpendicular bisectors of the chords p1p2 and p1p3, in the circle's plane, meet at
    // the centre: solve for it in the first coordinate plane the bisectors are not degenerate in.
    const gsl_Vector e1 = n.Cross(s12), e2 = n.Cross(s13);
    const double e1x = e1.StoredX(), e1y = e1.StoredY(), e1z = e1.StoredZ();
    const double e2x = e2.StoredX(), e2y = e2.StoredY(), e2z = e2.StoredZ();
    // Up to sign, these are the x, y and z components of the cross product of e1 and e2. They
    // serve as the determinants of the three possible 2 by 2 systems.
    const double dyz = e2y * e1z - e1y * e2z, dxz = e2x * e1z - e1x * e2z, dxy = e2x * e1y - e1x * e2y;
    const double dx = m13.X() - m12.X(), dy = m13.Y() - m12.Y(), dz = m13.Z() - m12.Z();
    // Up to sign this is the triple product of the midpoint offset, e1 and e2. It is zero when
    // both bisectors lie in one plane, which two lines must do to meet.
    if (std::fabs(dx * dyz - dy * dxz + dz * dxy) > tol) {
        WarnCollinear();  // the bisectors do not meet
        return false;
    }
    // r is the parameter along e2, measured from m13, at which the second bisector meets the
    // first. Each branch divides by a determinant just tested against the tolerance, so there is
    // no division by a value near zero.
    double r = 0.0;
    if (std::fabs(dyz) > tol)
        r = (e1y * dz - e1z * dy) / dyz;
    else if (std::fabs(dxz) > tol)
        r = (e1x * dz - e1z * dx) / dxz;
    else if (std::fabs(dxy) > tol)
        r = (e1x * dy - e1y * dx) / dxy;
    else {
        WarnCollinear();
        return false;
    }
    point = m13 + e2 * r;
    direction = n;
    return true;
}

// The direction is the cross product of the normals; the point is found by setting one coordinate
// to 0 and solving both plane equations for the other two. For the planes z = 3 and x = 2, with
// normals (0,0,1) and (1,0,0), the direction is (0,1,0), so y is set to 0 and the point is
// (2,0,3).
bool dtmF_IntersectPlanes(const gsl_Point& q1, const gsl_Vector& n1, const gsl_Point& q2, const gsl_Vector& n2,
                          gsl_Point& point, gsl_Vector& direction) {
    const double tol = gsl_Util::GetTolerance();
    const double a1 = n1.GetX(), b1 = n1.GetY(), c1 = n1.GetZ();
    const double a2 = n2.GetX(), b2 = n2.GetY(), c2 = n2.GetZ();
    const gsl_Vector u(b1 * c2 - c1 * b2, c1 * a2 - a1 * c2, a1 * b2 - b1 * a2);
    if (std::fabs(u.StoredX()) < tol && std::fabs(u.StoredY()) < tol && std::fabs(u.StoredZ()) < tol) {
        Debug("The planes do not intersect. ");
        return false;
    }
    // Each plane is written as a*x + b*y + c*z = d, with d taken from its known point.
    const double d1 = a1 * q1.X() + b1 * q1.Y() + c1 * q1.Z();
    const double d2 = a2 * q2.X() + b2 * q2.Y() + c2 * q2.Z();
    if (Debugging()) {
        aio_cerr << "Direction along the axis: " << '\n';
        u.Print(aio_cerr);
        aio_cerr << '\n' << "Constant d1 (for plane-1): " << d1 << '\n' << "Constant d2 (for plane-2): " << d2 << '\n';
    }
    double x = 0, y = 0, z = 0;
    // The coordinate set to 0 is one along which the direction has a component above the
    // tolerance, since the line is then sure to cross that coordinate plane. Here x stays 0.
    if (std::fabs(u.StoredX()) > tol) {
        if (std::fabs(b1) > tol) {
            z = (d2 * b1 - b2 * d1) / (c2 * b1 - c1 * b2);
            y = (d1 - z * c1) / b1;
        } else {
            // With b1 near zero the first equation holds z alone. The nonzero x component of the
            // direction then means that c1 and b2 are not zero, so both divisions are possible.
            // The branches for y and z follow the same reasoning.
            z = d1 / c1;
            y = (d2 - z * c2) / b2;
        }
    } else if (std::fabs(u.StoredY()) > tol) {
        if (std::fabs(a1) > tol) {
            z = (d2 * a1 - a2 * d1) / (c2 * a1 - c1 * a2);
            x = (d1 - z * c1) / a1;
        } else {
            z = d1 / c1;
            x = (d2 - z * c2) / a2;
        }
    } else {
        if (std::fabs(a1) > tol) {
            y = (d2 * a1 - a2 * d1) / (b2 * a1 - b1 * a2);
            x = (d1 - y * b1) / a1;
        } else {
            y = d1 / b1;
            x = (d2 - y * b2) / a2;
        }
    }
    point = gsl_Point(x, y, z);
    direction = u;
    return true;
}

bool dtmF_FeatDatumAxis::RegenerateFrom2Faces(gsl_Point& point, gsl_Vector& direction) {
    if (!Regen(m_Planes[0], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFrom2Faces - Plane 1 Regen Failed."))
        return false;
    if (!Regen(m_Planes[1], m_RegenList, "dtmF_FeatDatumAxis::RegenerateFrom2Faces - Plane 2 Regen Failed."))
        return false;
    // Parallel planes are turned away before the intersection, which keeps its own test on the
    // normals because it can also be called directly.
    if (gsl_PlanesAreParallel(*m_Planes[0], *m_Planes[1])) return false;
    Debug("Point on Plane 1 : ", m_Planes[0]->PointOn());
    Debug("Normal to Plane 1 : ", m_Planes[0]->Direction());
    Debug("Point on Plane 2 : ", m_Planes[1]->PointOn());
    Debug("Normal to Plane 2 :: ", m_Planes[1]->Direction());
    if (!dtmF_IntersectPlanes(m_Planes[0]->PointOn(), m_Planes[0]->Direction(), m_Planes[1]->PointOn(),
                              m_Planes[1]->Direction(), point, direction))
        return false;
    Debug("Dir of Axis: ", direction);
    Debug("Point on Axis ", point);
    return true;
}

bool dtmF_FeatDatumAxis::RegenerateFromRotationLine(gsl_Point& point, gsl_Vector& direction) {
    // Both references fail silently here, as no debug text is passed. The second line is not
    // regenerated when the first fails.
    if (!Regen(m_Lines[0], m_RegenList, nullptr) || !Regen(m_Lines[1], m_RegenList, nullptr)) return false;
    gsl_Matrix rotation;
    rotation.AxisRotation(m_Lines[1]->PointOn(), m_Lines[1]->Direction(), AngleRadians());
    gsl_Point meet;
    // Where line 1 meets the rotation axis it stays.
    if (m_Lines[0]->Intersect(*m_Lines[1], meet))
        point = meet;
    else
        point = rotation.Transform(m_Lines[0]->PointOn());
    direction = rotation.Transform(m_Lines[0]->Direction());
    return true;
}

bool dtmF_FeatDatumAxis::RegenerateFromRotationPoint(gsl_Point& point, gsl_Vector& direction) {
    if (!Regen(m_Lines[0], m_RegenList, nullptr) || !Regen(m_Dots[0], m_RegenList, nullptr)) return false;
    gsl_Matrix rotation;
    // The turning axis always has the direction (0, 0, 1), whatever the direction of the line. The
    // line need not pass through the centre: its point is carried around with it.
    rotation.AxisRotation(m_Dots[0]->GetPoint(), gsl_Vector(0, 0, 1), AngleRadians());
    point = rotation.Transform(m_Lines[0]->PointOn());
    direction = rotation.Transform(m_Lines[0]->Direction());
    return true;
}
