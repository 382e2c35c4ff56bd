/*
 * Answers seed questions by unwrapping a component or model to its kernel handle, calling the flat
 * mesh-property query and packing the separate outputs into one controls object. Component queries
 * fall back on the model's: without an entity of its own, a component is answered from its model's
 * body. Nothing is cached, so each call asks the kernel again.
 */
#include "gml/impl/gml_SeedQueries.h"

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The minimum size comes before the factor in the parameters, but the fields are set in the
// opposite order. Both are doubles, so a swapped call would still compile.
cax_SeedControls FromFlat(int status, int type, int creator, int count, double size, double ratio, double sag,
                          double minSize, double factor) {
    cax_SeedControls c;
    c.m_seedStatus = static_cast<cax_SeedStatus>(status);
    c.m_seedType = static_cast<cax_SeedType>(type);
    c.m_seedCreator = static_cast<cax_SeedCreator>(creator);
    c.m_numElems = count;
    c.m_approxElemSz = size;
    c.m_lfRatio = ratio;
    c.m_maxRelativeSag = sag;
    c.m_minElemSzFactor = factor;
    c.m_minElemSz = minSize;
    return c;
}

}  // namespace

bool gml_GcHasEdgeSeedProp(const gml_GeometricComponent* component) {
    if (!component) return false;
    cax_ENTITY entity = component->CaxRepresentation();
    if (!entity.entity) return false;
    int has = 0;
    cax_MeshPropUtils_GcHasEdgeSeedProp(&entity, &has);
    return has != 0;
}

bool gml_GcHasPartSeedProp(const gml_GeometricModel* model) {
    if (!model) return false;
    cax_BODY body = model->GetCaxBody();
    if (!body.body) return false;
    int has = 0;
    cax_MeshPropUtils_GcHasPartSeedProp(&body, &has);
    return has != 0;
}

bool gml_GcHasPartSeedProp(const gml_GeometricComponent* component) {
    return component && gml_GcHasPartSeedProp(component->Model());
}

cax_SeedControls gml_GetPartSeedControls(const gml_GeometricModel* model) {
    if (!model) return cax_SeedControls();
    cax_BODY body = model->GetCaxBody();
    int status = 0, type = 0, creator = 0, count = 0;
    // These starting values reach the returned controls wherever the query leaves an output
    // unwritten.
    double size = 0, ratio = 1, sag = -1, minSize = -1, factor = -1;
    cax_MeshPropUtils_GetPartSeedControlData(&body, &status, &type, &creator, &count, &size, &ratio, &sag, &minSize,
                                             &factor);
    return FromFlat(status, type, creator, count, size, ratio, sag, minSize, factor);
}

cax_SeedControls gml_GetSeedControlData(const gml_GeometricComponent* component) {
    if (!component) return cax_SeedControls();
    cax_ENTITY entity = component->CaxRepresentation();
    cax_BODY body = component->Model() ? component->Model()->GetCaxBody() : cax_BODY{nullptr};
    // Tested before the edge query so that it never gets a null entity; a null model is handled by
    // the callee.
    if (!entity.entity) return gml_GetPartSeedControls(component->Model());
    int status = 0, type = 0, creator = 0, count = 0;
    double size = 0, ratio = 1, sag = -1, minSize = -1, factor = -1;
    cax_MeshPropUtils_GetSeedControlData(&entity, &body, &status, &type, &creator, &count, &size, &ratio, &sag,
                                         &minSize, &factor);
    return FromFlat(status, type, creator, count, size, ratio, sag, minSize, factor);
}

// The caller owns the array but not the coedges it points to. The count is zeroed first, so each
// early return leaves null and 0 together.
gml_CoedgeGI** gml_GetGMCoedges(const gml_GeometricModel* model, int& n) {
    n = 0;
    if (!model) return nullptr;
    gml_GeometricModel::CompList list;
    model->GetGMCoedges(list);
    if (list.length() == 0) return nullptr;
    auto** out = static_cast<gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * static_cast<std::size_t>(list.length())));
    // The unchecked downcast relies on GetGMCoedges listing nothing but coedges.
    for (int i = 0; i < list.length(); ++i) out[i] = static_cast<gml_CoedgeGI*>(list[i]);
    n = list.length();
    return out;
}
