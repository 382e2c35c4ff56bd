#include "app/bmg/bmg_HitRecord.h"

#include "app/gdy/gdy_CompositeHit.h"

bmg_HitRecord::bmg_HitRecord(const gdy_CompositeHitCTX& context, std::uint32_t index, double depth,
                             const g3d_Point& point)
    : m_Type(context.hitRecKind),
      m_Instance(context.instanceId),
      m_Index(index),
      m_Side(context.side),
      m_Depth(depth),
      m_Point(point) {}
