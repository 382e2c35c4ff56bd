/*
 * Makes, compares and locates the records of picked reference points. The constructors store an
 * empty point, as a record is identified by feature and instance alone. The position is worked out
 * on request from the body's node and the instance's transform, so it follows the representation
 * passed in, and GetPointsOn hands the same result on in the viewer's form.
 */
#include "brp/impl/brp_RefHitRecord.h"

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxRefNode.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_HitSampling.h"
#include "brp/impl/brp_HitSampling.h"
#include "brp/impl/brp_Utils.h"
#include "cax/impl/cax_Types.h"
#include "gml/impl/gml_GeometricModel.h"

brp_RefHitRecord::brp_RefHitRecord(int featureId, int instanceId, float depth)
    : gdy_HitRecord(kKind, depth),
      ftr_FeatureHitRecord(static_cast<unsigned>(featureId), static_cast<unsigned>(instanceId), depth, g3d_Point()) {}

brp_RefHitRecord::brp_RefHitRecord(const gdy_CompositeHitCTX& context, unsigned featureId, float depth)
    : gdy_HitRecord(kKind, depth), ftr_FeatureHitRecord(featureId, context.instanceId, depth, g3d_Point()) {}

brp_RefHitRecord::~brp_RefHitRecord() = default;

bool brp_RefHitRecord::IsEqual(const gdy_HitRecord& other) const {
    // The cheap kind test comes first; the cast then covers a record of another class with the
    // same kind.
    if (other.GetKind() != kKind) return false;
    const auto* hit = dynamic_cast<const brp_RefHitRecord*>(&other);
    return hit && hit->FeatureId() == FeatureId() && hit->InstanceId() == InstanceId();
}

gdy_CompositeHitCTX brp_RefHitRecord::GetCompositeHitCTX(gdy_CompositeType compositeType) const {
    gdy_CompositeHitCTX context;
    context.compositeType = compositeType;
    context.hitRecKind = kKind;
    context.compHitCode = kCode;
    context.instanceId = InstanceId();
    return context;
}

bool brp_RefHitRecord::ComputePoint(const ftr_EvaluatedRep* rep, gsl_Point& point) const {
    const gml_GeometricModel* model = rep ? brp_ConstGetGM(rep, InstanceId()) : nullptr;
    if (!model) return false;
    cax_BODY body = model->GetCaxBody();
    if (!body.body) return false;
    cax_Point node{};
    if (!cax_ConvertStatus(cax_RefNodeHolder_GetRefNode(&body, &node, static_cast<int>(FeatureId())))) return false;
    // The node lies in the part's frame. With an instance moved by (10, 0, 0), a node at (1, 2, 3)
    // gives (11, 2, 3).
    point = rep->GetTransform(InstanceId()).Transform(gsl_Point(node.x, node.y, node.z));
    return true;
}

void brp_RefHitRecord::GetPointsOn(const ftr_EvaluatedRep* rep, cow_List<g3d_Point>& points) const {
    gsl_Point point;
    if (ComputePoint(rep, point)) points.Append(brp_HitSampling::ToViewer(point));
}
