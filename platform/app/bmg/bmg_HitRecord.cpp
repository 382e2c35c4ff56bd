#include "app/bmg/bmg_HitRecord.h"

#include "app/gdy/gdy_CompositeHit.h"

bmg_HitRecord::bmg_HitRecord(const gdy_CompositeHitCTX& context, std::uint32_t index, double depth,
                             const g3d_Point& point)
    : m_RecType(gdy_HitRecKindOf(context.hitRecKind, context.compHitCode)),
      m_Type(bmg_CTypeFromCompType(context.compHitCode)),
      m_Instance(context.instanceId),
      m_Index(index),
      m_Side(context.side),
      m_Depth(depth),
      m_Point(point) {}

bmg_HitRecord bmg_GetMeshHitRecord(int kind, std::uint32_t code, const bme_Mesh*, unsigned instanceId) {
    return bmg_HitRecord(kind, instanceId, code);
}

bmg_HitRecord bmg_GetMeshSurfHitRecord(const bmg_EncodedSurface& surface, const bme_Mesh*, unsigned instanceId) {
    bmg_HitRecord r(1003, instanceId, surface.Element());
    r.SetSurfType(surface.SurfType());
    r.SetSurfaceFlag(surface.Flag());
    return r;
}

int bmg_CompTypeFromCType(int kind) {
    switch (kind) {
        case 1000: return gdy_COMPHIT_NODES;
        case 1001: return gdy_COMPHIT_ELEMENT_EDGES;
        case 1002: return gdy_COMPHIT_ELEMENT_FACES;
        case 1003: return gdy_COMPHIT_ELEMENTS;
        default: return 0;
    }
}

int bmg_CTypeFromCompType(int compHitType) {
    switch (compHitType) {
        case gdy_COMPHIT_NODES: return 1000;
        case gdy_COMPHIT_ELEMENT_EDGES: return 1001;
        case gdy_COMPHIT_ELEMENT_FACES: return 1002;
        case gdy_COMPHIT_ELEMENTS:
        case gdy_COMPHIT_ALL_ELEMENTS: return 1003;
        default: return 0;
    }
}

void bmg_HitRecordToGdyCompHitCTX(const bmg_HitRecord& record, gdy_CompositeHitCTX& context) {
    context.hitRecKind = record.HitRecType();
    context.compHitCode = bmg_CompTypeFromCType(record.Type());
    context.side = record.SurfType();
    context.instanceId = record.InstanceId();
}
