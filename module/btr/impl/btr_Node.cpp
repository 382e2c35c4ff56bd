/*
 * Implements the native node's construction and the upkeep of the normal it may own. A normal is
 * scaled to unit length when it is first stored, while copying a node takes the stored components
 * unchanged.
 */
#include "btr/impl/btr_Node.h"

namespace {

// The unit vector of v, component by component; the zero vector when v has no length.
gsl_Vector UnitOf(const gsl_Vector& v) {
    // The zero test prevents a division by zero; (0,3,4) has length 5 and becomes (0, 0.6, 0.8).
    const double len = v.Length();
    if (len == 0.0) return gsl_Vector(0.0, 0.0, 0.0);
    return gsl_Vector(v.StoredX() / len, v.StoredY() / len, v.StoredZ() / len);
}

}  // namespace

btr_Node::~btr_Node() = default;

btr_NativeNode::btr_NativeNode(const gsl_Point& p, btr_ParentType type, const void* parentGeom,
                               double curveParam, const gsl_Vector* normal)
    : btr_Node(p), m_Type(type), m_Geom(parentGeom), m_Param(curveParam) {
    if (normal) m_Normal = std::make_unique<gsl_Vector>(UnitOf(*normal));
}

// The copy gets its own normal vector, so changing one node's normal leaves the other's alone; the
// geometry pointer is shared.
btr_NativeNode::btr_NativeNode(const btr_NativeNode* other)
    : btr_Node(other), m_Type(other->m_Type), m_Geom(other->m_Geom), m_Param(other->m_Param) {
    if (other->m_Normal)
        m_Normal = std::make_unique<gsl_Vector>(other->m_Normal->StoredX(), other->m_Normal->StoredY(),
                                                other->m_Normal->StoredZ());
}

btr_NativeNode::~btr_NativeNode() = default;

// Overwriting in place keeps pointers obtained earlier from SurfaceNormal() valid.
void btr_NativeNode::CreateSurfaceNormal(const gsl_Vector& v) {
    if (m_Normal)
        *m_Normal = v;
    else
        m_Normal = std::make_unique<gsl_Vector>(UnitOf(v));
}

const char* btr_ParentTypeText(btr_ParentType type) {
    switch (type) {
        case btr_VERTEX: return "Vertex";
        case btr_EDGE: return "Edge";
        case btr_FACE: return "Face";
        default: return "Unknown Type";
    }
}
