#include "brp/impl/brp_RefHitRecord.h"

brp_RefHitRecord::brp_RefHitRecord(int featureId, int instanceId, float depth)
    : ftr_FeatureHitRecord(static_cast<unsigned>(featureId), static_cast<unsigned>(instanceId), depth, g3d_Point()) {}

brp_RefHitRecord::~brp_RefHitRecord() = default;
