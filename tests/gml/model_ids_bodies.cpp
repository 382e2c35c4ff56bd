/*
 * Builds the wire body for the interesting-point tests and puts edge marks and refinement
 * questions to the kernel, crossing between cax handles and kernel pointers.
 */
#include "model_ids_bodies.h"

#include <vector>

#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxWire.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace model_ids {

cax_BODY LineAndCircle() {
    SPAposition ends[2] = {SPAposition(0, 0, 0), SPAposition(10, 0, 0)};
    BODY* line = nullptr;
    if (!api_make_wire(nullptr, 2, ends, line).ok()) return cax_BODY{nullptr};
    cax_Point centre{20, 0, 0}, start{22, 0, 0};
    cax_Vector normal{0, 0, 1};
    cax_BODY circle{nullptr};
    if (cax_Wire_MakeArcCenteredAtPoint(&centre, &start, &normal, 360.0, &circle) != 0 || !circle.body) {
        // The line is still a separate body at this point, so this failure path has to delete it
        // itself.
        api_del_entity(line);
        return cax_BODY{nullptr};
    }
    // The line's wire moves into the circle's body.
    cax_BODY first = Cax(line);
    if (cax_Body_Combine(&first, &circle) != 0) return cax_BODY{nullptr};
    return circle;
}

bool MarkEdgeAttachmentLine(cax_ENTITY coedge) {
    ENTITY* e = Acis(&coedge);
    // The identity at derivation level 1 is COEDGE_TYPE for a tolerant coedge as well, so both
    // pass and the cast below holds.
    if (!e || e->identity(1) != COEDGE_TYPE) return false;
    cax_ENTITY edge = CaxEntity(static_cast<COEDGE*>(e)->edge());
    return cax_BoolMark_CreateAttachmentLine(&edge) == 0;
}

bool HasRefinement(cax_BODY body) {
    REFINEMENT* ref = nullptr;
    return api_get_entity_refinement(Acis(&body), ref, FALSE, AF_SURF_ALL).ok() && ref != nullptr;
}

}  // namespace model_ids
