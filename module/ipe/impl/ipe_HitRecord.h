#pragma once
// The pick result that names one interesting point of one part instance: the instance (1000
// for the part itself), the body of its display geometry (the model's persistent id when the
// record comes from an edge lookup, 1 when it comes from the viewer), the point's 1-based number
// in the model's list (0 names none) and the depth of the pick. Hit-record kind 1004.
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_HitRecord.h"

class ipe_HitRecord : public gdy_HitRecord {
public:
    static constexpr int kHitRecordKind = 1004;
    // The composite-hit code of an interesting-point pick.
    static constexpr int kCode = 18;

    ipe_HitRecord() : gdy_HitRecord(kHitRecordKind) {}
    ipe_HitRecord(unsigned instanceId, unsigned bodyId, unsigned number, float depth)
        : gdy_HitRecord(kHitRecordKind, depth), m_InstanceId(instanceId), m_BodyId(bodyId), m_Number(number) {}
    // A record of a viewer pick: the context's instance, body 1, the entity id as number.
    ipe_HitRecord(const gdy_CompositeHitCTX& context, unsigned entityId, float depth)
        : gdy_HitRecord(kHitRecordKind, depth), m_InstanceId(context.instanceId), m_BodyId(1), m_Number(entityId) {}
    ipe_HitRecord(const ipe_HitRecord&) = default;
    ipe_HitRecord& operator=(const ipe_HitRecord&) = default;
    ~ipe_HitRecord() override;

    gdy_HitRecord* CopyRecord() const override { return new ipe_HitRecord(*this); }
    unsigned InstanceId() const { return m_InstanceId; }
    unsigned BodyId() const { return m_BodyId; }
    unsigned Number() const { return m_Number; }
    float Depth() const { return GetDepth(); }
    // Instance, body and number; the depth of the pick does not count.
    bool operator==(const ipe_HitRecord& other) const {
        return m_InstanceId == other.m_InstanceId && m_BodyId == other.m_BodyId && m_Number == other.m_Number;
    }
    // Equal to another interesting-point record naming the same point.
    bool IsEqual(const gdy_HitRecord& other) const override;
    // The context of a composite hit of this record's picks: kind 1004, code 18, the instance.
    gdy_CompositeHitCTX GetCompositeHitCTX(gdy_CompositeType compositeType) const;

private:
    unsigned m_InstanceId = 0;
    unsigned m_BodyId = 0;
    unsigned m_Number = 0;
};
