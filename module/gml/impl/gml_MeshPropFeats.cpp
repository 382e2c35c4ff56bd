/*
 * Hands the kernel a copy of the body handle and the caller's bit vector to fill.
 */
#include "gml/impl/gml_MeshPropFeats.h"

#include "acm/impl/acm_MeshPropUtils.h"
#include "gml/impl/gml_GeometricModel.h"

void gml_GetReferencedMeshPropFeats(const gml_GeometricModel* model, omi_BlkBitVect& features) {
    if (!model || !model->OK()) return;
    cax_BODY body = model->GetCaxBody();
    cax_MeshPropUtils_GetMeshPropFeats(&body, &features);
}
