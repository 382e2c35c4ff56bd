/*
 * Supplies the out-of-line parts of the node record: the name table of its kinds, the setters that
 * mark parameters as valid, and the tolerant comparison.
 */
#include "msh/impl/msh_Node.h"

#include "app/gsl/gsl_Functions.h"

OMU_PRIMENUM_DEFINE_TABLE(msh_MeshNodeType, 1) = {
    {"INTERNAL", INTERNAL},       {"ON_FACE", ON_FACE},         {"ON_EDGE", ON_EDGE},
    {"ON_VERTEX", ON_VERTEX},     {"ON_BOUNDARY", ON_BOUNDARY}, {"NOT_KNOWN", NOT_KNOWN},
    {nullptr, 0},
};

template class omu_PrimEnum<msh_MeshNodeType, 1>;

void msh_Node::SetData(float u, float v) {
    paramX = u;
    paramY = v;
    paramSet = true;
}

// Delegates to the two-argument overload, so paramSet becomes true here as well.
void msh_Node::SetData(float u, float v, msh_MeshNodeType kind) {
    SetData(u, v);
    nodeType = kind;
}

bool msh_Node::IsEqual(const msh_Node& other, float tolerance) const {
    return nodeType == other.nodeType && gsl_RealRelEqual(paramX, other.paramX, tolerance) &&
           gsl_RealRelEqual(paramY, other.paramY, tolerance);
}
