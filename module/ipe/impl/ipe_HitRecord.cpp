/*
 * Compares point records regardless of pick depth and describes one as a composite-hit context.
 */
#include "ipe/impl/ipe_HitRecord.h"

ipe_HitRecord::~ipe_HitRecord() = default;

bool ipe_HitRecord::IsEqual(const gdy_HitRecord& other) const {
    if (other.GetKind() != kHitRecordKind) return false;
    // A matching kind number does not prove the class, so the cast is checked before the fields
    // are compared.
    const auto* ip = dynamic_cast<const ipe_HitRecord*>(&other);
    return ip && *ip == *this;
}

gdy_CompositeHitCTX ipe_HitRecord::GetCompositeHitCTX(gdy_CompositeType compositeType) const {
    gdy_CompositeHitCTX context;
    context.compositeType = compositeType;
    context.hitRecKind = kHitRecordKind;
    context.compHitCode = kCode;
    context.instanceId = m_InstanceId;
    return context;
}
