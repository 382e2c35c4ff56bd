/*
 * Unwraps flat handles into kernel pointers, runs one housekeeping worker on them and turns its
 * answer into a status. Attaching cells and deleting a body open the call frame with hooks, while
 * traversal, coedge search and id marking open it without. Handles are written back where the
 * worker may have changed what they stand for.
 */
#include "aci/impl/aci_caxModeling.h"

#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyMerge.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_KernelHousekeeping.h"
#include "aci/impl/aci_Util.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

int cax_Modeling_AttachCells(cax_BODY* body) {
    aci_CallFrame frame(aci_CallFrame::WithHooks);
    if (!body) return 1;
    BODY* b = Acis(body);
    const bool ok = b && aci_AttachCells(b);
    *body = CaxBody(b);
    return ok ? 0 : 1;
}

int cax_Modeling_FillAcisPointers(cax_BODY* body, cax_ENTITY_LIST* cells, cax_ENTITY_LIST* faces,
                                  cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* vertices) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    ENTITY_LIST c, f, ce, v;
    // Without a body the four kernel lists stay empty, and the caller's lists are still written
    // from them.
    if (BODY* b = body ? Acis(body) : nullptr) aci_TraverseBodyWithCells(b, c, f, ce, v);
    if (cells) Cax(c, cells);
    if (faces) Cax(f, faces);
    if (coedges) Cax(ce, coedges);
    if (vertices) Cax(v, vertices);
    return 0;
}

int cax_Modeling_Delete(cax_BODY* body) {
    aci_CallFrame frame(aci_CallFrame::WithHooks);
    if (!body) return 0;
    // The body is taken out of the handle before the deletion, so the caller holds no stale
    // pointer even when the worker fails.
    BODY* b = Acis(body);
    *body = CaxBody(nullptr);
    if (!b) return 0;
    return aci_DeleteBody(b) ? 0 : 1;
}

int cax_Modeling_CommonCoedge(cax_VERTEX* from, cax_VERTEX* to, cax_COEDGE* out) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    VERTEX* a = from ? Acis(from) : nullptr;
    VERTEX* b = to ? Acis(to) : nullptr;
    if (!a || !b) return 1;
    COEDGE* c = aci_CommonCoedge(a, b);
    if (!c) return 1;
    if (out) *out = CaxCoedge(c);
    return 0;
}

int cax_Modeling_CompressFreeLists() {
    // Runs without a call frame, unlike the other functions here.
    aci_CompressFreeLists();
    return 0;
}

int cax_Modeling_AddPersIds(cax_BODY* body, int, int overwrite) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    // The unnamed second parameter is ignored; the worker gets 0 in its place.
    if (BODY* b = body ? Acis(body) : nullptr) aci_AddPersIds(b, 0, overwrite != 0);
    return 0;
}

int cax_Modeling_PushFeatureIds(cax_BODY* body, int featureId) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    if (BODY* b = body ? Acis(body) : nullptr) aci_PushFeatureIds(b, featureId);
    return 0;
}
