#pragma once
// The hit record of a picked reference point (record kind 1005): the reference point's feature
// id, the instance it was picked in (1000 the part itself) and the pick's depth.
#include "app/cow/cow_List.h"
#include "app/ftr/ftr_FeatureAdapter.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"

class ftr_EvaluatedRep;

class brp_RefHitRecord : public gdy_HitRecord, public ftr_FeatureHitRecord, public mem_AllocationOperators {
public:
    static constexpr int kKind = 1005;
    // The composite-hit code of reference-point hits.
    static constexpr int kCode = 13;

    brp_RefHitRecord(int featureId, int instanceId, float depth);
    // A hit of the viewer's context (its instance) on the reference point.
    brp_RefHitRecord(const gdy_CompositeHitCTX& context, unsigned featureId, float depth);
    brp_RefHitRecord(const brp_RefHitRecord&) = default;
    ~brp_RefHitRecord() override;

    gdy_HitRecord* CopyRecord() const override { return new brp_RefHitRecord(*this); }
    // Equal to another reference-point hit of the same point and instance (depth never counts).
    bool IsEqual(const gdy_HitRecord& other) const override;
    // Both bases carry the instance; the feature hit's is the record's.
    unsigned InstanceId() const { return ftr_FeatureHitRecord::InstanceId(); }

    // A default context of the composite type: kind 1005, code 13, the instance.
    gdy_CompositeHitCTX GetCompositeHitCTX(gdy_CompositeType compositeType) const;
    // The reference point's position in the assembly: the node of the feature id on the body of
    // the instance's model, placed by the instance's transform. False (point untouched) without a
    // model or without such a node.
    bool ComputePoint(const ftr_EvaluatedRep* rep, gsl_Point& point) const;
    // Appends the computed point when there is one.
    void GetPointsOn(const ftr_EvaluatedRep* rep, cow_List<g3d_Point>& points) const;
};
