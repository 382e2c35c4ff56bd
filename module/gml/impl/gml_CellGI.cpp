#include "gml/impl/gml_CellGI.h"

gml_CellGI::gml_CellGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_CellGI::~gml_CellGI() = default;

gml_GeometricComponent* gml_CellGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    auto* copy = new gml_CellGI(model, entity);
    copy->CopyDisplayMesh(this);
    copy->RewireDisplayMesh();
    copy->SetOriginalGC(const_cast<gml_CellGI*>(this), false);
    copy->CopyPersIds(this);
    return copy;
}
