/*
 * Compares faces and grows a selection across edges by passing flat handles to aci_Face, with null
 * handles passed on as null. The selection and the surface comparison report only through their
 * outputs and drop the guard's status.
 */
#include "aci/impl/aci_caxFaceSelect.h"

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

// The answer is the return value itself, so this cannot use aci_CaxF: its failure status 1 would
// read as "greater". A geom_error must give 0 here.
int cax_Face_AngleGreaterThan(cax_COEDGE* a, cax_COEDGE* b, double limit) {
    aci_CallFrame frame;
    try {
        return aci_Face::AngleGreaterThan(a ? Acis(a) : nullptr, b ? Acis(b) : nullptr, limit) ? 1 : 0;
    } catch (const geom_error& e) {
        aci_StoreErrorMessage(e.what());
        return 0;
    }
}

int cax_Face_SelectFaceByFeatAngle(cax_FACE* face, double limit, int takeOrdinary, int takeEmbedded,
                                   cax_ENTITY_LIST* out, cax_ENTITY_LIST* allowed) {
    aci_CaxF([&] {
        ENTITY_LIST candidates, result;
        Acis(allowed, candidates);
        aci_Face::SelectFaceByFeatAngle(face ? Acis(face) : nullptr, limit, takeOrdinary != 0, takeEmbedded != 0,
                                        result, candidates);
        if (out) Cax(result, out);
        return 0;
    });
    return 0;
}

int cax_Face_SameSurface(cax_FACE* a, cax_FACE* b, int* out) {
    aci_CaxF([&] {
        const bool same = aci_Face::SameSurface(a ? Acis(a) : nullptr, b ? Acis(b) : nullptr);
        if (out) *out = same ? 1 : 0;
        return 0;
    });
    return 0;
}
