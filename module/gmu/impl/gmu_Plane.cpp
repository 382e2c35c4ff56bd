/*
 * Ties a plane to a model face through a surface descriptor, so that the plane can be computed
 * again after the model changes. The face gives its centroid and normal in the instance's
 * coordinates, and the instance's transform takes them to global ones. Regenerate updates the
 * descriptor, plane and centroid together, while the const queries look the face up through a copy
 * of the descriptor. The centroid is kept in both coordinate systems, and the local one is the
 * source for the global one on regeneration.
 */
#include "gmu/impl/gmu_Plane.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu/impl/gmu_Owner.h"

namespace {
const cls_FieldHandle kSurf(0, "_surf_descriptor");
const cls_FieldHandle kCentroid(1, "_centroid");
const cls_FieldHandle kCentroidLocal(2, "_centroidLocal");
const cls_FieldHandle kOnlyPlanar(3, "_onlyPlanar");
constexpr int kFromFace = 1;
// The accuracy the face's centroid is taken with.
constexpr double kCentroidAccuracy = 0.8;
}  // namespace

gmu_Plane::gmu_Plane(const gml_BaseIGC<gml_FaceGI>& face, const ftr_FeatureList& list, bool flip, bool onlyPlanar)
    : m_Surf(std::make_unique<geu_SurfDescriptor>(face)), m_OnlyPlanar(onlyPlanar) {
    SetDefined(true);
    SetMethod(kFromFace);
    SetFlip(flip);
    m_OwnerFeatId = gmu_GetOwnerFeatId(list, *face.Component(), face.InstanceId());
    AppendParentId(m_OwnerFeatId);
    gsl_Point p;
    gsl_Vector n;
    face->GetCentroidAndNormal(p, n, kCentroidAccuracy);
    // Has to be stored before the next steps, because Transform changes the point in place and p
    // is global afterwards.
    m_CentroidLocal = p;
    const gsl_Matrix t = list.ConstEvaluatedRep().GetTransform(m_Surf->PartInst());
    SetPointOn(p.Transform(t));
    m_Centroid = PointOn();
    if (flip) n = n * -1.0;
    SetDirection(n.RotateAndTransform(t));
}

// The descriptor is duplicated rather than shared, so a lookup that refreshes one plane's
// descriptor leaves the other's alone.
gmu_Plane::gmu_Plane(const gmu_Plane& other)
    : gsl_Plane(other),
      m_Surf(other.m_Surf ? std::make_unique<geu_SurfDescriptor>(*other.m_Surf) : nullptr),
      m_Centroid(other.m_Centroid),
      m_CentroidLocal(other.m_CentroidLocal),
      m_OnlyPlanar(other.m_OnlyPlanar),
      m_Uid(other.m_Uid) {}

gmu_Plane::gmu_Plane(const cls_ReadVisitor& visitor)
    : gsl_Plane(cls_ReadVisitor(visitor)),
      m_Surf(visitor.ReadObject<geu_SurfDescriptor>(kSurf)),
      m_OnlyPlanar(visitor.Read(kOnlyPlanar, false)),
      m_Uid(visitor.GetUid()) {
    if (!visitor.IsNull(kCentroid)) m_Centroid = gsl_Point(cls_ReadVisitor(visitor, kCentroid));
    // A stored null leaves the local centroid unset, and the next successful Regenerate derives
    // it.
    if (!visitor.IsNull(kCentroidLocal)) m_CentroidLocal = gsl_Point(cls_ReadVisitor(visitor, kCentroidLocal));
}

// Defined here because the header only declares geu_SurfDescriptor, and unique_ptr needs the
// complete type to delete it.
gmu_Plane::~gmu_Plane() = default;

const gml_FaceGI* gmu_Plane::GetFace(const ftr_FeatureList* featureList) const {
    if (!featureList || !m_Surf) return nullptr;
    const gml_GeometricModel* model = brp_ConstGetGM(&featureList->ConstEvaluatedRep(), m_Surf->PartInst());
    if (!model) return nullptr;
    // The lookup refreshes what the descriptor records: work on a copy.
    geu_SurfDescriptor d(*m_Surf);
    return d.FindEntity(model);
}

bool gmu_Plane::ProjectOntoFace(const ftr_FeatureList& list, const gsl_Point& point, gsl_Point& foot) const {
    const gml_FaceGI* face = GetFace(&list);
    if (!face) return false;
    // The face works in the instance's coordinates, so the point goes in through the inverse
    // transform and the foot comes back through the forward one. On failure the foot is not
    // touched.
    const gsl_Matrix t = list.ConstEvaluatedRep().GetTransform(GetInstanceId());
    gsl_Point local = point;
    local.Transform(t.InverseRigidTransform());
    face->ProjectOntoSurf(local, foot);
    foot.Transform(t);
    return true;
}

bool gmu_Plane::Regenerate(const ftr_FeatureList* featureList) {
    const auto run = [&]() -> bool {
        if (GetMethod() != kFromFace || !featureList || !m_Surf) return false;
        // Read before FindEntity, which may refresh the descriptor. Here the lookup runs on the
        // member itself, unlike in GetFace, so the refreshed state is kept for the next time.
        const bool byPoint = m_Surf->UsePoint();
        const unsigned inst = m_Surf->PartInst();
        const gml_GeometricModel* model = brp_ConstGetGM(&featureList->ConstEvaluatedRep(), inst);
        if (!model) return false;
        const gml_FaceGI* face = m_Surf->FindEntity(model);
        if (!face) return false;
        if (m_OnlyPlanar && face->Type() != 1) return false;
        gsl_Point p;
        gsl_Vector n;
        face->GetCentroidAndNormal(p, n, kCentroidAccuracy);
        const gsl_Matrix t = featureList->ConstEvaluatedRep().GetTransform(inst);
        SetPointOn(p.Transform(t));
        // The flip is applied first so that the result can be compared with Normal(), which holds
        // the previous direction until SetDirection below.
        if (IsFlipped()) n = n * -1.0;
        n = n.RotateAndTransform(t);
        // A face matched by point may have come back with the other orientation: keep the side.
        if (byPoint && !n.SameDirection(Normal(), 0.00001)) {
            // For example, the plane's normal is (0,0,1) unflipped and the matched face now gives
            // (0,0,-1): the flag turns on and n becomes (0,0,1) again. On the next run the flag
            // alone produces that side.
            SetFlip(!IsFlipped());
            n = -n;
        }
        SetDirection(n);
        if (!m_CentroidLocal) {
            // Without a local centroid, the stored global one is taken back through the instance's
            // present transform, once.
            gsl_Point local = m_Centroid;
            m_CentroidLocal = local.Transform(t.InverseRigidTransform());
        }
        // Transforms a copy, as the local centroid must stay local. If the instance is shifted by
        // (10,0,0), a local (1,2,0) gives the global centroid (11,2,0). It follows the instance,
        // not the face's newly computed centroid.
        gsl_Point global = *m_CentroidLocal;
        m_Centroid = global.Transform(t);
        return true;
    };
    // Running the work in a lambda brings its early returns to one place, so the defined flag is
    // set on failure as well as on success.
    const bool ok = run();
    SetDefined(ok);
    return ok;
}

gsl_Point gmu_Plane::Centroid() const {
    const gsl_Vector& normal = Normal();
    const gsl_Vector n(normal.GetX(), normal.GetY(), normal.GetZ());
    const gsl_Vector u = normal.NormalizedCopy();
    const gsl_Vector d(m_Centroid, PointOn());
    // Moves the centroid along the normal by its distance from the plane. With the normal (0,0,1),
    // a plane point at z = 5 and a centroid (1,2,3), the distance is 2 and the result (1,2,5).
    return m_Centroid + n * u.Dot(d);
}

void gmu_Plane::ResetCentroid(const gsl_Point& point, const ftr_FeatureList* featureList) {
    m_Centroid = point;
    gsl_Point local = point;
    // Without a list there is no transform to undo, and the point is stored unchanged as the local
    // centroid too.
    if (featureList) local.Transform(featureList->ConstEvaluatedRep().GetTransform(GetInstanceId()).InverseRigidTransform());
    m_CentroidLocal = local;
}

// Gives 0 without a descriptor, a value that gmu_GetOwnerFeatId treats as the part itself.
unsigned gmu_Plane::GetInstanceId() const { return m_Surf ? m_Surf->PartInst() : 0; }

gdy_HitRecord* gmu_Plane::CreateHitRecord(const ftr_FeatureList* featureList) const {
    const gml_FaceGI* face = GetFace(featureList);
    return face ? new brp_HitRecord(face, GetInstanceId(), 116) : nullptr;
}

void gmu_Plane::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gsl_Plane::TypeId());
        gsl_Plane::DBWrite(base);
    }
    visitor.WriteObject(kSurf, m_Surf.get());
    {
        cls_WriteVisitor centroid(visitor, kCentroid);
        m_Centroid.DBWrite(centroid);
    }
    // Writes an explicit null for an unset local centroid, which the reading constructor tests
    // for.
    visitor.WriteObject(kCentroidLocal, m_CentroidLocal ? &*m_CentroidLocal : nullptr);
    visitor.Write(kOnlyPlanar, m_OnlyPlanar);
}

void gmu_Plane::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The four attributes have to match the fields that DBWrite writes and the reading constructor
    // reads.
    registrar.AddClassMD(new cls_TypeAdapter<gmu_Plane>("gmu_Plane", ClassVersion(), gsl_Plane::TypeId()))
        .AddAttribute(kSurf, cls_AttrObject, geu_SurfDescriptor::TypeId(), 0)
        .AddAttribute(kCentroid, cls_AttrObject, gsl_Point::TypeId(), 0)
        .AddAttribute(kCentroidLocal, cls_AttrObject, gsl_Point::TypeId(), 0)
        .AddAttribute(kOnlyPlanar, cls_AttrBool, 1, 0);
}
