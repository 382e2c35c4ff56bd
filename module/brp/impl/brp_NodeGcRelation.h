#pragma once
// Ties a mesh node to the geometric component it lies on: the node, the component's index in
// its model and the component's kind. The element of the node lists the mesh hooks are given.
#include "gml/impl/gml_Types.h"

struct brp_NodeGcRelation {
    unsigned nodeId = 0;
    unsigned gcId = 0;
    gml_CompType gcType = INVALID_COMP_TYPE;

    brp_NodeGcRelation() = default;
    brp_NodeGcRelation(unsigned node, unsigned gc, gml_CompType type) : nodeId(node), gcId(gc), gcType(type) {}

    bool operator==(const brp_NodeGcRelation& other) const {
        return this == &other || (nodeId == other.nodeId && gcId == other.gcId && gcType == other.gcType);
    }
    bool operator!=(const brp_NodeGcRelation& other) const { return !(*this == other); }
};
