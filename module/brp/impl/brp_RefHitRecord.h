#pragma once
// The hit record of a picked reference point (record kind 1005): the reference point's feature
// id, the instance it was picked in (1000 the part itself) and the pick's depth.
#include "app/ftr/ftr_FeatureAdapter.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/mem/mem_AllocationOperators.h"

class brp_RefHitRecord : public gdy_HitRecord, public ftr_FeatureHitRecord, public mem_AllocationOperators {
public:
    static constexpr int kKind = 1005;

    brp_RefHitRecord(int featureId, int instanceId, float depth);
    brp_RefHitRecord(const brp_RefHitRecord&) = default;
    ~brp_RefHitRecord() override;

    gdy_HitRecord* CopyRecord() const override { return new brp_RefHitRecord(*this); }
};
