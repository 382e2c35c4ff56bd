#pragma once
// aci_RefNode: a part's reference point: a feature attribute whose first feature id is the
// point's id, with a position, a name and optionally the mesh node (number and part-instance
// name) it stands for. Nodes hang on their body's aci_RefNodeHolder.
//
// Records carry a version: 0 holds no strings (the name becomes "Ref Pt"), 1 only the name,
// 2 both names. Every node in memory is of version 2; a stored node number 0 reads as -1.

#include "aci/impl/aci_Feature.h"
#include "cax/impl/cax_String.h"
#include "cax/impl/cax_Types.h"
#include "kernel/geom/spa_values.h"

class aci_RefNode : public aci_Feature {
    ACI_ATTRIB_FUNCTIONS(aci_RefNode, aci_Feature, 4, "aci_RefNode")
public:
    aci_RefNode();   // no owner, position (0, 0, 0), node number -1, names empty
    aci_RefNode(ENTITY* owner, int id, double x, double y, double z, const char* name, int nodeNumber,
                const char* instanceName);

    int NodeId() const { return aci_Feature::GetFeatureId(0); }
    cax_Point GetPoint() const { return cax_Point{m_position.x(), m_position.y(), m_position.z()}; }
    double X() const { return m_position.x(); }
    double Y() const { return m_position.y(); }
    double Z() const { return m_position.z(); }
    int NodeNumber() const { return m_nodeNumber; }
    const cax_String& Name() const { return m_name; }
    const cax_String& InstanceName() const { return m_instanceName; }
    int RecordVersion() const { return m_version; }

    // Each backs the node up for roll-back first.
    void SetName(const char* name);
    void SetInstanceName(const char* name);
    void SetNodeNumber(int number);

private:
    int m_version = 2;
    SPAposition m_position;
    int m_nodeNumber = -1;
    cax_String m_instanceName;
    cax_String m_name;
};
ENTITY_IS_FUNCTION(aci_RefNode)
