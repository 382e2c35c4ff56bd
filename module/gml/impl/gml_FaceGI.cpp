#include "gml/impl/gml_FaceGI.h"

#include "aci/impl/aci_caxFaceCells.h"
#include "cax/impl/cax_GslConvert.h"

gml_FaceGI::gml_FaceGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_FaceGI::~gml_FaceGI() = default;

gml_GeometricComponent* gml_FaceGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    auto* copy = new gml_FaceGI(model, entity);
    copy->CopyDisplayMesh(this);
    copy->RewireDisplayMesh();
    copy->SetOriginalGC(const_cast<gml_FaceGI*>(this), false);
    copy->CopyPersIds(this);
    copy->CopyBBox(this);
    return copy;
}

cax_BBox gml_FaceGI::GetCaxBox() const { return GslToCax(m_BBox); }

void gml_FaceGI::CopyBBox(const gml_GeometricComponent* other) {
    if (other && other->CompType() == FACE_TYPE) m_BBox = other->GetBBox();
}

bool gml_FaceGI::IsShell() const {
    cax_FACE f = CaxFaceFromEntity(CaxRepresentation().entity);
    int shell = 0;
    cax_Face_IsShell(&f, &shell);
    return shell != 0;
}
