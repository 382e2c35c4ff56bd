/*
 * Manages the mesh-validity marks of faces, the faceting refinement of a body and the reversal of
 * face normals. Each function opens a call frame first and keeps it for its whole run. The mark
 * functions hand over to aci_Face and return 0 whatever happens, while refinement and reversal run
 * in a modifying bracket whose outcome decides the status.
 */
#include "aci/impl/aci_caxFaceFacets.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {
ENTITY* EntityOf(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }
}  // namespace

int cax_Face_FacetingIsValid(cax_ENTITY* entity, int* state, int* attempted, void** mesh) {
    aci_CallFrame frame;
    int s = 0;
    bool a = false;
    void* m = aci_Face::FacetingIsValid(EntityOf(entity), &s, &a);
    if (state) *state = s;
    if (attempted) *attempted = a ? 1 : 0;
    if (m && mesh) *mesh = m;
    return 0;
}

int cax_Face_SetFacetingValid(cax_ENTITY* face, void* mesh) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    aci_Face::SetFacetingValid(EntityOf(face), mesh);
    return 0;
}

int cax_Face_RecordFacetingAttempt(cax_ENTITY* entity) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    aci_Face::RecordFacetingAttempt(EntityOf(entity));
    return 0;
}

int cax_Face_SetRefinementTol(cax_BODY* body, cax_BBox* box, double angle, int mode) {
    aci_CallFrame frame;
    ENTITY* b = body ? Acis(body) : nullptr;
    const bool removal = angle < 0 || mode < 0;
    if (!box && !removal) {   // the size of the body is needed
        aci_StoreAcisError(kernel_err::BAD_ARGUMENT);
        return 1;
    }
    // The zero box is reached only for a removal, because a null box with a nonnegative angle and
    // mode has already returned.
    const cax_BBox size = box ? *box : cax_BBox{0, 0, 0, 0, 0, 0};
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) { result = aci_Face::SetRefinementTol(b, size, angle, mode); });
    if (!bracket.Failed()) return 0;
    aci_StoreAcisError(bracket.Result().error_number());
    return 1;
}

int cax_Face_FlipNormals(cax_ENTITY_LIST* faces) {
    aci_CallFrame frame;
    if (!faces || !faces->items) return 0;
    // The bracket is opened inside this frame without raising the depths a second time.
    aci_KernelBracket bracket(aci_KernelBracket::Modify, aci_KernelBracket::Inner);
    bracket.Run([&](outcome& result) {
        // Duplicates are not filtered: a face listed twice is reversed twice and ends up as it
        // began.
        for (int i = 0; i < faces->count; ++i) {
            ENTITY* e = faces->items[i];
            const outcome r = e && !is_FACE(e) ? outcome(kernel_err::WRONG_TYPE)
                                               : api_reverse_face(static_cast<FACE*>(e));
            // The first failure decides: a later good reversal must not report the list as done.
            result = r;
            // Leaving at the first failure keeps the failed outcome in result; with three faces
            // and a bad second one, the third is never touched.
            if (!r.ok()) return;
            // A mesh made before the reversal carries normals of the old orientation, so its marks
            // go as soon as the face has been turned.
            aci_Face::InvalidateMesh(static_cast<FACE*>(e));
        }
    });
    return bracket.Status();
}
