#include "brp/impl/brp_HitRecord.h"

#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

brp_HitRecord::brp_CType TypeOf(const gml_GeometricComponent* component) {
    switch (component ? component->CompType() : INVALID_COMP_TYPE) {
        case CELL_TYPE: return brp_HitRecord::CELL;
        case FACE_TYPE: return brp_HitRecord::FACE;
        case COEDGE_TYPE: return brp_HitRecord::EDGE;
        case VERTEX_TYPE: return brp_HitRecord::VERTEX;
        default: return brp_HitRecord::NONE;
    }
}

// Edges are named by their number; every other kind by its component index.
unsigned IndexOf(const gml_GeometricComponent* component) {
    if (!component) return 0;
    if (component->CompType() == COEDGE_TYPE && component->Model()) {
        const int edge = component->Model()->CoedgeToEdge(static_cast<unsigned>(component->GetGCIndex()));
        if (edge > 0) return static_cast<unsigned>(edge);
    }
    return static_cast<unsigned>(component->GetGCIndex());
}

}  // namespace

brp_HitRecord::brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, int side)
    : m_Type(type), m_InstanceId(instanceId), m_BodyId(bodyId), m_Index(index), m_Side(side), m_Sided(side != kNoSurfType) {}

brp_HitRecord::brp_HitRecord(const gml_GeometricComponent* component, unsigned instanceId, int side)
    : brp_HitRecord(TypeOf(component), instanceId, 1, IndexOf(component), side) {}

brp_HitRecord::~brp_HitRecord() = default;

bool brp_HitRecord::operator==(const brp_HitRecord& other) const {
    return m_Type == other.m_Type && m_InstanceId == other.m_InstanceId && m_BodyId == other.m_BodyId &&
           m_Index == other.m_Index && m_Side == other.m_Side && m_Excluded == other.m_Excluded;
}
