/*
 * Keeps a plane reference in step with the datum plane it names by datum id and instance id. The
 * centroid is held twice: m_Centroid in the coordinates of the placed model and m_CentroidLocal in
 * those of the instance. Regeneration fetches the datum again, takes over its point and normal,
 * and recomputes m_Centroid from the local one, so the centroid travels with the instance.
 */
#include "dtm/ftr/impl/dtmF_Plane.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtm/ftr/impl/dtmF_DatumLookup.h"

namespace {
const cls_FieldHandle kDatumId(0, "datum_id");
const cls_FieldHandle kInstId(1, "instId");
const cls_FieldHandle kCentroid(2, "centroid");
const cls_FieldHandle kCentroidLocal(3, "centroidLocal");

// The direction cosines of a vector (its components over its length).
gsl_Vector Unit(const gsl_Vector& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }

// Coordinates from one point, identity from the other: the centroid keeps its persistent id.
void TakeCoordinates(gsl_Point& to, const gsl_Point& from) { to.Set(from.X(), from.Y(), from.Z()); }

// The two centroids are stored as objects of their own: each needs its own persistent id.
std::unique_ptr<gsl_Point> FreshCopy(const gsl_Point& p) { return std::make_unique<gsl_Point>(p.X(), p.Y(), p.Z()); }

gsl_Matrix InstancePlacement(const ftr_FeatureList* list, unsigned instanceId) {
    // Instance 0 is looked up as 1000. Without a list the placement is the identity, so local and
    // placed coordinates coincide.
    const unsigned instance = instanceId == 0 ? 1000u : instanceId;
    return list ? list->ConstEvaluatedRep().GetTransform(instance) : gsl_Matrix::Identity();
}

void Debug(const char* text) {
    // Messages appear only when the debug level of component 587 is above 1.
    if (typ_DebugFlags::GetDebugFlags(587) > 1) pnt_debugPrint << text << '\n';
}
}  // namespace

dtmF_Plane::dtmF_Plane() : m_CentroidLocal(std::make_unique<gsl_Point>()) {}

dtmF_Plane::dtmF_Plane(const dtu_DatumPlane& datum, const ftr_FeatureList* list, unsigned instanceId, bool flip)
    : m_DatumId(static_cast<int>(datum.DatumId())), m_InstId(instanceId) {
    SetDefined(true);
    SetMethod(gsl_PLANE_DATUM_PLANE);
    SetFlip(flip);
    // The feature that made the datum becomes both the owner and a parent of this reference.
    const unsigned owner = dtmF_ParentFeatureId(datum.DatumId(), instanceId);
    SetOwnerFeatID(owner);
    AppendParentId(owner);

    gsl_Point point;
    gsl_Vector normal;
    datum.Geometry(point, normal);
    // Flipping reverses the normal but leaves the point alone; RegenerateFromDatumPlane has to
    // apply the same rule, or the side would change at the first regeneration.
    if (flip) normal = normal * -1.0;
    SetPointOn(point);
    SetDirection(normal);

    // The middle of the datum's extent, brought onto the plane.
    const gsl_Point c = datum.GetBBox().Center();
    const gsl_Vector n = Unit(normal);
    const gsl_Vector v(c, point);
    // Moves c along the unit normal by its signed distance to the plane. With c = (1,1,5), a plane
    // point (0,0,2) and n = (0,0,1), v is (-1,-1,-3), the dot product is -3 and the centroid is
    // (1,1,2).
    m_Centroid = c + n * n.Dot(v);
    m_CentroidLocal = FreshCopy(m_Centroid);
    // The inverse placement takes the centroid back to instance coordinates; without a list it
    // stays equal to m_Centroid.
    if (list) m_CentroidLocal->Transform(InstancePlacement(list, m_InstId).InverseRigidTransform());
}

// m_Uid is not taken from the source, here or in assignment. The local centroid is copied as an
// object of its own, and an empty one stays empty.
dtmF_Plane::dtmF_Plane(const dtmF_Plane& other)
    : gsl_Plane(other),
      m_DatumId(other.m_DatumId),
      m_InstId(other.m_InstId),
      m_Centroid(other.m_Centroid),
      m_CentroidLocal(other.m_CentroidLocal ? std::make_unique<gsl_Point>(*other.m_CentroidLocal) : nullptr) {}

dtmF_Plane& dtmF_Plane::operator=(const dtmF_Plane& other) {
    if (this == &other) return *this;
    gsl_Plane::operator=(other);
    m_DatumId = other.m_DatumId;
    m_InstId = other.m_InstId;
    m_Centroid = other.m_Centroid;
    m_CentroidLocal = other.m_CentroidLocal ? std::make_unique<gsl_Point>(*other.m_CentroidLocal) : nullptr;
    return *this;
}

dtmF_Plane::dtmF_Plane(const cls_ReadVisitor& visitor)
    : gsl_Plane(cls_ReadVisitor(visitor)),
      m_DatumId(visitor.Read(kDatumId, 0)),
      m_InstId(visitor.Read(kInstId, 0u)),
      m_Uid(visitor.GetUid()) {
    if (!visitor.IsNull(kCentroid)) m_Centroid = gsl_Point(cls_ReadVisitor(visitor, kCentroid));
    // A stored null leaves the local centroid empty; the next regeneration then derives it from
    // m_Centroid.
    if (!visitor.IsNull(kCentroidLocal))
        m_CentroidLocal = std::make_unique<gsl_Point>(cls_ReadVisitor(visitor, kCentroidLocal));
}

dtmF_Plane::~dtmF_Plane() = default;

bool dtmF_Plane::RegenerateFromDatumPlane(const ftr_FeatureList* featureList) {
    gsl_Matrix placement;
    std::unique_ptr<dtu_Datum> record =
        dtmF_FetchDatum(featureList, m_InstId, static_cast<unsigned>(m_DatumId), &placement);
    // The type test is what makes the static_cast below valid. On failure the point, normal and
    // centroid keep their former values.
    if (!record || record->Type() != dtu_DATUM_PLANE) return false;
    gsl_Point point;
    gsl_Vector normal;
    static_cast<const dtu_DatumPlane&>(*record).Geometry(point, normal);
    if (IsFlipped()) normal = normal * -1.0;
    SetPointOn(point);
    SetDirection(normal);
    // Happens after reading a record without a local centroid: the placed one is taken back
    // through the current placement.
    if (!m_CentroidLocal) {
        m_CentroidLocal = FreshCopy(m_Centroid);
        m_CentroidLocal->Transform(placement.InverseRigidTransform());
    }
    // The local centroid is the master copy. A local (1,0,0) in an instance shifted by (10,0,0)
    // gives (11,0,0), however often this runs.
    TakeCoordinates(m_Centroid, *m_CentroidLocal);
    m_Centroid.Transform(placement);
    return true;
}

bool dtmF_Plane::Regenerate(const ftr_FeatureList* featureList) {
    // Planes defined in another way cannot be regenerated here; they are marked undefined as well
    // as reported as failed.
    if (GetMethod() != gsl_PLANE_DATUM_PLANE) {
        Debug("- Error - dtmF_Plane::Regenerate - bad method");
        SetDefined(false);
        return false;
    }
    SetDefined(RegenerateFromDatumPlane(featureList));
    if (!IsDefined()) Debug("- Error - dtmF_Plane::RegenerateFromDatumPlane failed");
    return IsDefined();
}

gsl_Point dtmF_Plane::Centroid() const {
    // Projects again at each query, because the datum plane may have moved since the centroid was
    // set, while regeneration only applies the placement.
    const gsl_Vector n = Unit(Direction());
    const gsl_Vector w(m_Centroid, PointOn());
    return m_Centroid + n * n.Dot(w);
}

void dtmF_Plane::ResetCentroid(const gsl_Point& point, const ftr_FeatureList* featureList) {
    TakeCoordinates(m_Centroid, point);
    if (!m_CentroidLocal) m_CentroidLocal = std::make_unique<gsl_Point>();
    TakeCoordinates(*m_CentroidLocal, point);
    // The point is given in placed coordinates, so the local copy has to go back through the
    // inverse placement. Without a list it keeps the coordinates as given.
    if (featureList) m_CentroidLocal->Transform(InstancePlacement(featureList, m_InstId).InverseRigidTransform());
}

gdy_HitRecord* dtmF_Plane::CreateHitRecord(const ftr_FeatureList*) const {
    // Allocated with new, so the caller takes charge of the record.
    return new dtf_HitRecord(dtu_DATUM_PLANE, static_cast<unsigned>(m_DatumId), m_InstId);
}

void dtmF_Plane::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gsl_Plane::TypeId());
        gsl_Plane::DBWrite(base);
    }
    visitor.Write(kDatumId, m_DatumId);
    visitor.Write(kInstId, m_InstId);
    visitor.WriteObject(kCentroid, &m_Centroid);
    // May be null, unlike m_Centroid; the reading constructor tests for that.
    visitor.WriteObject(kCentroidLocal, m_CentroidLocal.get());
}

void dtmF_Plane::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // Declares the same four handles that DBWrite fills, with gsl_Plane as the parent type.
    registrar.AddClassMD(new cls_TypeAdapter<dtmF_Plane>("dtmF_Plane", ClassVersion(), gsl_Plane::TypeId()))
        .AddAttribute(kDatumId, cls_AttrInt, 1, 0)
        .AddAttribute(kInstId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kCentroid, cls_AttrObject, gsl_Point::TypeId(), 0)
        .AddAttribute(kCentroidLocal, cls_AttrObject, gsl_Point::TypeId(), 0);
}
