#include "app/dtmC/dtmC_DatumRef.h"

#include <utility>

// An axis selector outside 1 to 3 names no axis.
dtmC_DatumRef::dtmC_DatumRef(unsigned featureId, unsigned instanceId, std::string instanceName, int axis)
    : m_FeatureId(featureId), m_InstanceId(instanceId), m_InstanceName(std::move(instanceName)),
      m_Axis(axis >= 1 && axis <= 3 ? axis : 0) {}
