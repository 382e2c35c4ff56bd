#pragma once
// The pick result that names one interesting point of one part instance: the instance (1000
// for the part itself), the body of its display geometry, the point's 1-based number in the
// model's list (0 names none) and the depth of the pick. Hit-record kind 1004.
#include "app/gdy/gdy_HitRecord.h"

class ipe_HitRecord : public gdy_HitRecord {
public:
    static constexpr int kHitRecordKind = 1004;

    ipe_HitRecord() = default;
    ipe_HitRecord(unsigned instanceId, unsigned bodyId, unsigned number, float depth)
        : m_InstanceId(instanceId), m_BodyId(bodyId), m_Number(number), m_Depth(depth) {}
    ipe_HitRecord(const ipe_HitRecord&) = default;
    ipe_HitRecord& operator=(const ipe_HitRecord&) = default;
    ~ipe_HitRecord() override;

    gdy_HitRecord* CopyRecord() const override { return new ipe_HitRecord(*this); }
    unsigned InstanceId() const { return m_InstanceId; }
    unsigned BodyId() const { return m_BodyId; }
    unsigned Number() const { return m_Number; }
    float Depth() const { return m_Depth; }
    // Instance, body and number; the depth of the pick does not count.
    bool operator==(const ipe_HitRecord& other) const {
        return m_InstanceId == other.m_InstanceId && m_BodyId == other.m_BodyId && m_Number == other.m_Number;
    }

private:
    unsigned m_InstanceId = 0;
    unsigned m_BodyId = 0;
    unsigned m_Number = 0;
    float m_Depth = 0.0f;
};
