/*
 * Works out the parent id for a geometry reference; both public overloads only obtain a feature id
 * and an instance id and leave the decision to one shared rule.
 */
#include "gmu/impl/gmu_Owner.h"

#include "aci/impl/aci_caxPersAttrib.h"
#include "app/ftr/ftr_FeatureList.h"
#include "geu/impl/geu_GeomDescriptor.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {
unsigned Owner(const ftr_FeatureList& list, int featureId, unsigned instanceId) {
    // Instances 0 and 1000 skip the lock test. A locked instance 7 yields 7, an unlocked one the
    // feature id.
    const bool part = instanceId == 1000u || instanceId == 0u;
    if (!part && list.IsLocked(instanceId, 4)) return instanceId;
    return static_cast<unsigned>(featureId);
}
}  // namespace

unsigned gmu_GetOwnerFeatId(const ftr_FeatureList& list, const gml_GeometricComponent& component, unsigned instanceId) {
    return Owner(list, component.GetModOpId(true), instanceId);
}

unsigned gmu_GetOwnerFeatId(const ftr_FeatureList& list, const geu_GeomDescriptor& descriptor) {
    int featureId = 0, flag = 0;
    cax_PersAttrib_DecodeFeatureId(descriptor.EntityId().second, &featureId, &flag);
    return Owner(list, featureId, descriptor.PartInst());
}
