#include "gml/impl/gml_CoedgeGI.h"

#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"

gml_CoedgeGI::gml_CoedgeGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_CoedgeGI::~gml_CoedgeGI() = default;

gml_GeometricComponent* gml_CoedgeGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    auto* copy = new gml_CoedgeGI(model, entity);
    copy->CopyDisplayMesh(this);
    copy->RewireDisplayMesh();
    copy->SetOriginalGC(const_cast<gml_CoedgeGI*>(this), false);
    copy->CopyPersIds(this);
    return copy;
}

void gml_CoedgeGI::CopyPersIds(const gml_GeometricComponent* other) {
    gml_GeometricComponent::CopyPersIds(other);
    if (const auto* c = dynamic_cast<const gml_CoedgeGI*>(other)) {
        m_StartPersId = c->m_StartPersId;
        m_EndPersId = c->m_EndPersId;
    }
}

gml_CoedgeGI* gml_CoedgeGI::NextOnEdge() const {
    cax_COEDGE c = CaxCoedgeFromEntity(CaxRepresentation().entity);
    cax_COEDGE next{nullptr};
    if (cax_Coedge_GetNextOnEdge(&c, &next) != 0 || !next.coedge) return nullptr;
    return dynamic_cast<gml_CoedgeGI*>(GetFromBackPointer(CaxEntity(next), false));
}

namespace {

bool EdgeFlag(cax_ENTITY coedge, int (*test)(cax_EDGE*, int*)) {
    cax_COEDGE c = CaxCoedgeFromEntity(coedge.entity);
    cax_EDGE e{nullptr};
    if (cax_Coedge_GetEdge(&c, &e) != 0 || !e.edge) return false;
    int flag = 0;
    test(&e, &flag);
    return flag != 0;
}

}  // namespace

bool gml_CoedgeGI::IsWire() const { return EdgeFlag(CaxRepresentation(), cax_Edge_IsWire); }

bool gml_CoedgeGI::IsSolid() const { return EdgeFlag(CaxRepresentation(), cax_Edge_IsSolid); }

bool gml_CoedgeGI::IsShell() const {
    cax_COEDGE c = CaxCoedgeFromEntity(CaxRepresentation().entity);
    int flag = 0;
    cax_Coedge_IsShell(&c, &flag);
    return flag != 0;
}
