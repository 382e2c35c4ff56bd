#pragma once
// A command's reference to a datum: the datum feature's id, the instance it lies in (1000 for
// the part itself), the instance's name (empty for the part itself) and, for a coordinate system,
// which axis it names (1, 2 or 3; 0 for none). The default reference names no datum.
#include <string>

class dtmC_DatumRef {
public:
    dtmC_DatumRef() = default;
    dtmC_DatumRef(unsigned featureId, unsigned instanceId, std::string instanceName, int axis);

    unsigned FeatureId() const { return m_FeatureId; }
    unsigned InstanceId() const { return m_InstanceId; }
    const std::string& InstanceName() const { return m_InstanceName; }
    int Axis() const { return m_Axis; }
    // Whether the reference names no datum (feature id 0).
    bool IsEmpty() const { return m_FeatureId == 0; }
    bool operator==(const dtmC_DatumRef& other) const = default;

private:
    unsigned m_FeatureId = 0;
    unsigned m_InstanceId = 0;
    std::string m_InstanceName;
    int m_Axis = 0;
};
