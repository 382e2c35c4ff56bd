/*
 * Implements a reference node's setters and its versioned record. The setters back the node up
 * before changing it, so that roll-back can bring the old value back. SavePart writes the newest
 * layout, while RestorePart also accepts older ones and fills in what they lack.
 */
#include "aci/impl/aci_RefNode.h"

#include <cstring>

#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_RefNode, aci_Feature, aci_Feature::Subtypes())

aci_RefNode::aci_RefNode() = default;

aci_RefNode::aci_RefNode(ENTITY* owner, int id, double x, double y, double z, const char* name, int nodeNumber,
                         const char* instanceName)
    : aci_Feature(owner, id), m_position(x, y, z), m_nodeNumber(nodeNumber), m_instanceName(instanceName),
      m_name(name) {}

void aci_RefNode::SetName(const char* name) {
    backup();
    m_name = cax_String(name);
}

void aci_RefNode::SetInstanceName(const char* name) {
    backup();
    m_instanceName = cax_String(name);
}

void aci_RefNode::SetNodeNumber(int number) {
    backup();
    m_nodeNumber = number;
}

// Record part: version 2, position, node number, name, instance name.
void aci_RefNode::SavePart() const {
    write_id_level(TypeId(), 4);
    aci_Feature::SavePart();
    write_int(2);
    write_position(m_position);
    write_int(m_nodeNumber);
    write_string(m_name.ConstGetString());
    write_string(m_instanceName.ConstGetString());
}

namespace {
// read_string hands over a buffer that must be released with delete[], after the string has been
// built from it.
cax_String ReadText() {
    int length = 0;
    char* text = read_string(length);
    cax_String s(text);
    delete[] text;
    return s;
}
}  // namespace

void aci_RefNode::RestorePart() {
    aci_Feature::RestorePart();
    const int version = read_int();
    m_position = read_position();
    m_nodeNumber = read_int();
    if (m_nodeNumber == 0) m_nodeNumber = -1;
    // A string may be read only if the record's version holds it; otherwise the read would run
    // into the data that follows.
    m_name = version != 0 ? ReadText() : cax_String("Ref Pt");
    m_instanceName = version > 1 ? ReadText() : cax_String();
    // The missing fields now have values, so the node counts as version 2 and matches the literal
    // 2 that SavePart writes.
    m_version = 2;
}
