#include "gml/impl/gml_VertexGI.h"

gml_VertexGI::gml_VertexGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_VertexGI::~gml_VertexGI() = default;

gml_GeometricComponent* gml_VertexGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    auto* copy = new gml_VertexGI(model, entity);
    copy->CopyDisplayMesh(this);
    copy->RewireDisplayMesh();
    copy->SetOriginalGC(const_cast<gml_VertexGI*>(this), false);
    copy->CopyPersIds(this);
    return copy;
}
