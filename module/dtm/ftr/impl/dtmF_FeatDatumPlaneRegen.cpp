// The regeneration of a datum plane: one routine per creation method. Each regenerates its
// references first (the first that fails ends it), computes a point and a normal and hands them
// back; Regenerate writes them into the part's datum store.
#include <cmath>
#include <ostream>

#include "app/aio/aio_Streams.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtm/ftr/impl/dtmF_Debug.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"

namespace {
// Used to turn the stored angle from degrees into radians.
constexpr double kPi = 3.141592653589793;

using dtmF_debug::Debug;
using dtmF_debug::Debugging;
// The direction cosines of a vector.
gsl_Vector Unit(const gsl_Vector& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }
}  // namespace

// Picks the routine by method value, lets it fill the point and normal, and stores the result
// under this feature's id. The force flag is ignored, so each call recomputes the plane from its
// references and parameters.
bool dtmF_FeatDatumPlane::Regenerate(ftr_FeatureList* list, bool) {
    // References are regenerated against the feature's own list when it has one, and the argument
    // is the fallback. The store below is looked up from the argument itself.
    const ftr_FeatureList* own = GetFeatureList() ? GetFeatureList() : list;
    // The routines take no list argument and read this member instead, so it must be set before
    // the switch.
    m_RegenList = own;
    gsl_Point point;
    gsl_Vector normal;
    bool ok = false;
    switch (m_Type) {
        case DTMPLN_PLANE_POINT: ok = RegenerateFromFaceVertex(point, normal); break;
        case DTMPLN_PLANE_OFFSET: ok = RegenerateFromPlaneOffset(point, normal); break;
        case DTMPLN_EDGE_POINT: ok = RegenerateFromEdgeVertex(point, normal); break;
        case DTMPLN_TWO_POINT: ok = RegenerateFromTwoPoints(point, normal); break;
        case DTMPLN_PRINC_PLANE: ok = RegenerateFromPrincipalPlane(point, normal); break;
        case DTMPLN_THREE_POINTS: ok = RegenerateFromThreePoints(point, normal); break;
        case DTMPLN_POINT_NORMAL: ok = RegenerateFromPointNormal(point, normal); break;
        case DTMPLN_PLANE_ROTATION: ok = RegenerateFromPlaneRotation(point, normal); break;
        default: Debug("- Error - dtmF_FeatDatumPlane::Regenerate - invalid type"); break;
    }
    // The routines report failure by returning, so this is reached after a failed one too, and no
    // pointer to the list outlives the call.
    m_RegenList = nullptr;
    if (ok) {
        // Without a store the plane has nowhere to go, and a store that refuses the record
        // leaves nothing for the references to read: either way the datum is not there.
        ftr_EvaluatedDatum* store = PartDatumStore(list);
        // A return of 0 from the store counts as success; anything else turns a correctly computed
        // plane into a failed regeneration.
        ok = store && store->AddPlaneDatum(dtu_DatumPlane(GetID(), dtmF_kPartInstance, point, normal)) == 0;
    }
    return SetOutcome(ok);
}

// Gives the plane through the point and parallel to the reference plane. The point need not lie on
// the reference, whose own position is not used.
bool dtmF_FeatDatumPlane::RegenerateFromFaceVertex(gsl_Point& point, gsl_Vector& normal) {
    if (!m_Plane || !m_Plane->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Plane Regen Failed");
        return false;
    }
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Dot Regen Failed");
        return false;
    }
    point = m_Dots[0]->GetPoint();
    normal = m_Plane->Direction();
    Debug("Point on Plane computed :: ", point);
    Debug("Normal to Plane :: ", normal);
    return true;
}

bool dtmF_FeatDatumPlane::RegenerateFromPlaneOffset(gsl_Point& point, gsl_Vector& normal) {
    // Read anew at each regeneration, which is how an edited offset takes effect. A missing
    // parameter counts as 0 and leaves the new plane on the reference plane.
    const double d = HasParam("offset") ? GetParamByName("offset").value : 0.0;
    if (!m_Plane || !m_Plane->Regenerate(m_RegenList)) {
        if (Debugging())
            aio_cerr << "Error - Feature " << GetID()
                     << " dtmF_FeatDatumPlane::RegenerateFromPlaneOffset:: plane failed" << '\n';
        return false;
    }
    const gsl_Vector n = m_Plane->Direction();
    // The direction is reduced to unit length so that the offset is a true distance. With a plane
    // point (0,0,5), direction (0,0,2) and offset 3 the result is (0,0,8); the raw direction would
    // give (0,0,11). A negative offset moves to the other side.
    point = m_Plane->PointOn() + Unit(n) * d;
    normal = n;
    Debug("gsl_Point on the ftr_Plane :: ", point);
    Debug("Normal to ftr_Plane :: ", normal);
    return true;
}

// Spans the plane with the edge direction and the vector from the point to the edge. Both outputs
// are assigned after the last check, so a failure leaves the caller's values untouched.
bool dtmF_FeatDatumPlane::RegenerateFromEdgeVertex(gsl_Point& point, gsl_Vector& normal) {
    if (!m_Line || !m_Line->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromEdgeVertex - StLine Regen Failed");
        return false;
    }
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromEdgeVertex - Dot Regen Failed");
        return false;
    }
    const gsl_Point p = m_Dots[0]->GetPoint();
    const gsl_Point q = m_Line->PointOn();
    const gsl_Vector b = m_Line->DirectionForDatum();
    // A point on the line spans no plane with it.
    if (p.IsOn(p.ProjectOn(q, b))) return false;
    const gsl_Vector a(p, q);
    // For the point (0,1,0) and an edge through the origin along (1,0,0), the vectors are (0,-1,0)
    // and (1,0,0) and the normal is (0,0,1). Reversing the edge direction flips the normal.
    const gsl_Vector n = a.Cross(b);
    Debug(" pnt ", p);
    Debug(" edge_pnt ", q);
    Debug(" vec1 ", a);
    Debug(" vec2 ", b);
    Debug(" normal ", n);
    // A second guard, on the computed normal itself, for cases that pass the projection test but
    // still give a normal below the tolerance.
    if (gsl_Util::GetTolerance() > n.W()) {
        Debug("The point lies on the edge. Can not construct Plane.");
        return false;
    }
    point = p;
    normal = n;
    Debug("Point on Plane computed :: ", point);
    Debug("Normal to Plane :: ", normal);
    return true;
}

bool dtmF_FeatDatumPlane::RegenerateFromTwoPoints(gsl_Point& point, gsl_Vector& normal) {
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Dot1 Regen Failed");
        return false;
    }
    if (!m_Dots[1] || !m_Dots[1]->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Dot2 Regen Failed");
        return false;
    }
    const gsl_Point p1 = m_Dots[0]->GetPoint(), p2 = m_Dots[1]->GetPoint();
    // Coincident points define no direction, so there is no normal to build.
    if (gsl_PointsAreCoincident(p1, p2)) return false;
    point = gsl_Point(p1, p2);
    // The normal runs from the first point to the second: (0,0,0) and (0,0,10) give (0,0,10).
    // Swapping the points keeps the plane but turns its normal round.
    normal = gsl_Vector(p1, p2);
    Debug("Point1 computed :: ", p1);
    Debug("Point2 computed :: ", p2);
    Debug("Point on Plane computed :: ", point);
    Debug("Normal to Plane :: ", normal);
    return true;
}

// Works without references, so nothing is regenerated first. The offset is measured from the
// global origin along the positive axis normal to the plane: XZ with 2.5 gives the point (0,2.5,0)
// and the normal (0,1,0).
bool dtmF_FeatDatumPlane::RegenerateFromPrincipalPlane(gsl_Point& point, gsl_Vector& normal) {
    const double d = HasParam("offset") ? GetParamByName("offset").value : 0.0;
    switch (m_PrincPlane) {
        case dtmF_XYPLANE: point = gsl_Point(0, 0, d), normal = gsl_Vector(0, 0, 1); break;
        case dtmF_YZPLANE: point = gsl_Point(d, 0, 0), normal = gsl_Vector(1, 0, 0); break;
        case dtmF_XZPLANE: point = gsl_Point(0, d, 0), normal = gsl_Vector(0, 1, 0); break;
        // Reached by the member's initial value, dtmF_UNKNOWNPLANE, too, so a feature whose
        // principal plane was never set fails here.
        default: return false;
    }
    Debug("Point on Plane computed :: ", point);
    Debug("Normal to Plane :: ", normal);
    return true;
}

bool dtmF_FeatDatumPlane::RegenerateFromThreePoints(gsl_Point& point, gsl_Vector& normal) {
    static const char* const kTexts[3] = {"ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Dot1 Regen Failed",
                                          "ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Dot2 Regen Failed",
                                          "ERROR dtmF_FeatDatumPlane::RegenerateFromFaceVertex - Dot3 Regen Failed"};
    // The points are regenerated in order and the first failure stops the loop, so the later ones
    // are not touched.
    for (int i = 0; i < 3; ++i) {
        if (!m_Dots[i] || !m_Dots[i]->Regenerate(m_RegenList)) {
            Debug(kTexts[i]);
            return false;
        }
    }
    const gsl_Point p1 = m_Dots[0]->GetPoint(), p2 = m_Dots[1]->GetPoint(), p3 = m_Dots[2]->GetPoint();
    // Points on one line, coincident ones included, would make the cross product below vanish.
    if (gsl_ThreePointsColinear(p1, p2, p3)) return false;
    const gsl_Vector a(p1, p2), b(p1, p3);
    // The order of the points sets the side the normal faces: (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,1), and exchanging the last two gives (0,0,-1).
    normal = a.Cross(b);
    point = p1;
    Debug(" pnt1 ", p1);
    Debug(" pnt2 ", p2);
    Debug(" pnt3 ", p3);
    Debug(" v1 ", a);
    Debug(" v2 ", b);
    Debug(" normal ", normal);
    return true;
}

// Uses the same slots as RegenerateFromEdgeVertex, but here the line supplies the normal directly.
// The point may therefore lie on the line, and no cross product or degeneracy check is needed.
bool dtmF_FeatDatumPlane::RegenerateFromPointNormal(gsl_Point& point, gsl_Vector& normal) {
    if (!m_Line || !m_Line->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromPointNormal - StLine Regen Failed");
        return false;
    }
    if (!m_Dots[0] || !m_Dots[0]->Regenerate(m_RegenList)) {
        Debug("ERROR dtmF_FeatDatumPlane::RegenerateFromPointNormal - Dot Regen Failed");
        return false;
    }
    point = m_Dots[0]->GetPoint();
    normal = m_Line->DirectionForDatum();
    Debug(" pnt ", point);
    Debug(" normal ", normal);
    return true;
}

bool dtmF_FeatDatumPlane::RegenerateFromPlaneRotation(gsl_Point& point, gsl_Vector& normal) {
    // Degrees become radians here, so 90 gives about 1.5708. A missing angle counts as 0 and
    // leaves the plane's orientation as it was.
    const double theta = (HasParam("angle") ? GetParamByName("angle").value : 0.0) * kPi / 180.0;
    if (!m_Plane || !m_Plane->Regenerate(m_RegenList)) return false;
    if (!m_Line || !m_Line->Regenerate(m_RegenList)) return false;
    gsl_Matrix rotation;
    // The axis is taken from the line after its regeneration above, so the rotation follows the
    // line's current position and direction.
    rotation.AxisRotation(m_Line->PointOn(), m_Line->Direction(), theta);
    gsl_Point onAxis;
    // A point of the plane on the rotation axis stays where it is.
    if (m_Line->Intersect(*m_Plane, onAxis))
        point = onAxis;
    else
        point = rotation.Transform(m_Plane->PointOn());
    // The normal turns by the same rotation as the point; transforming one without the other would
    // give a different plane.
    normal = rotation.Transform(m_Plane->Direction());
    return true;
}
