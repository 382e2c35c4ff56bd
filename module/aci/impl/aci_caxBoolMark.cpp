/*
 * Puts marks with one of four fixed tags on entities and asks for them again. The exported
 * functions only choose the tag; Create and Has do the work, each in its own call frame. A
 * creator's 0 means success, while a query's 0 means that the mark is absent, so the two results
 * must not be read alike.
 */
#include "aci/impl/aci_caxBoolMark.h"

#include <new>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "kernel/topology.h"

namespace {
int Create(cax_ENTITY* h, int tag) {
    aci_CallFrame frame;
    ENTITY* e = h ? Acis(h) : nullptr;
    if (!e) return 1;
    try {
        new aci_BoolMark(e, tag, -1, -1);
    } catch (const std::bad_alloc&) {
        return 1;   // the kernel allocator gave nothing
    }
    return 0;
}

int Has(cax_ENTITY* h, int tag) {
    aci_CallFrame frame;
    const ENTITY* e = h ? Acis(h) : nullptr;
    // Level 1 is compared, so a type derived from COEDGE is redirected as well. Create does not
    // redirect: a mark meant to be found through coedges has to be made on the edge.
    if (e && e->identity(1) == COEDGE_TYPE) e = static_cast<const COEDGE*>(e)->edge();
    return aci_BoolMark::HasValue0(e, tag) ? 1 : 0;
}
}  // namespace

int cax_BoolMark_CreateNonMeshable(cax_ENTITY* entity) { return Create(entity, aci_BoolMark::kNonMeshable); }
int cax_BoolMark_CreateAttachmentPt(cax_ENTITY* entity) { return Create(entity, aci_BoolMark::kAttachmentPt); }
int cax_BoolMark_CreateAttachmentLine(cax_ENTITY* entity) { return Create(entity, aci_BoolMark::kAttachmentLine); }
int cax_BoolMark_CreateAttachment(cax_ENTITY* entity) { return Create(entity, aci_BoolMark::kAttachment); }
int cax_BoolMark_HasNonMeshable(cax_ENTITY* entity) { return Has(entity, aci_BoolMark::kNonMeshable); }
int cax_BoolMark_IsAttachmentPt(cax_ENTITY* entity) { return Has(entity, aci_BoolMark::kAttachmentPt); }
int cax_BoolMark_IsAttachmentLine(cax_ENTITY* entity) { return Has(entity, aci_BoolMark::kAttachmentLine); }
int cax_BoolMark_IsAttachment(cax_ENTITY* entity) { return Has(entity, aci_BoolMark::kAttachment); }
