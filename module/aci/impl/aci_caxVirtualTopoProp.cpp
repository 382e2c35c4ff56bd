/*
 * Exposes virtual-topology marks and user properties through integer flags, ids and handles. The
 * functions open a call frame, unwrap the handle and leave the decision to an aci_ worker; queries
 * then copy local results into whichever out pointers were given. Queries, deletions and disabling
 * return 0 regardless of the outcome, so only the two creators report success through the status.
 */
#include "aci/impl/aci_caxVirtualTopoProp.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_MyProperty.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "aci/impl/aci_VirtualTopoProp.h"
#include "kernel/topology.h"

namespace {
ENTITY* EntityOf(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }
// Accepts a null pointer, which lets a caller of a two-output query ask for just one of them.
void Flag(int* out, bool value) {
    if (out) *out = value ? 1 : 0;
}
}  // namespace

int cax_VirtualTopoProp_FirstCreation(cax_ENTITY* entity, const cax_IntArray* featureIds, int splitRule,
                                      int mergeRule, int propertyKind, int dominanceLevel, int kind) {
    aci_CallFrame frame;
    ENTITY* e = EntityOf(entity);
    // The id array is passed on whole, null included, and the worker decides whether that is
    // enough to attach the mark.
    const bool attached =
        aci_VirtualTopoProp::FirstCreation(e, featureIds, splitRule, mergeRule, propertyKind, dominanceLevel, kind);
    // The handle is rebuilt from e whether or not the mark was attached, so the write-back says
    // nothing about success.
    if (entity) *entity = CaxEntity(e);
    return attached ? 0 : 1;
}

int cax_VirtualTopoProp_IsSoftVirtTopo(cax_ENTITY* entity, int* soft) {
    aci_CallFrame frame;
    Flag(soft, aci_IsSoftVirtTopo(EntityOf(entity)));
    return 0;
}

int cax_VirtualTopoProp_IsSoftVirtTopoId(cax_ENTITY* entity, int* id, int* soft) {
    aci_CallFrame frame;
    // Starts at 0, so the caller's id is 0 rather than stale if the worker leaves it alone.
    int found = 0;
    const bool s = aci_IsSoftVirtTopoId(EntityOf(entity), &found);
    if (id) *id = found;
    Flag(soft, s);
    return 0;
}

int cax_VirtualTopoProp_IsChildVirtTopo(cax_ENTITY* entity, int* child, int* id) {
    aci_CallFrame frame;
    int found = 0;
    // Id and flag come from the same call and are written independently, so passing null for one
    // does not affect the other.
    const bool c = aci_IsChildVirtTopo(EntityOf(entity), &found);
    Flag(child, c);
    if (id) *id = found;
    return 0;
}

int cax_VirtualTopoProp_IsChildVirtTopoSingle(cax_ENTITY* entity, int* child) {
    aci_CallFrame frame;
    Flag(child, aci_IsChildVirtTopoSingle(EntityOf(entity)));
    return 0;
}

int cax_VirtualTopoProp_HasVirtTopoAttrib(cax_ENTITY* entity, int* id, int* has) {
    aci_CallFrame frame;
    int found = 0;
    const bool h = aci_HasVirtTopoAttrib(EntityOf(entity), &found);
    if (id) *id = found;
    Flag(has, h);
    return 0;
}

int cax_VirtualTopoProp_FtrListOwner(cax_ENTITY* entity, int boundary, int* single, int* two) {
    aci_CallFrame frame;
    // Both answers are preset to false and collected in locals, because the worker fills bools
    // while the interface hands out ints.
    bool s = false, t = false;
    // Any nonzero boundary counts as true here, so -1 behaves like 1.
    aci_FtrListOwner(EntityOf(entity), boundary != 0, &s, &t);
    Flag(single, s);
    Flag(two, t);
    return 0;
}

int cax_VirtualTopoProp_RecoverSoftVirtComps(cax_BODY* body, int featureId, cax_ENTITY_LIST* found) {
    aci_CallFrame frame;
    aci_DynArray<void*> list;
    // A null body handle is passed on as a null body, and the out list is still overwritten with
    // whatever was collected.
    aci_RecoverSoftVirtComps(body ? Acis(body) : nullptr, featureId, list);
    if (found) *found = aci_ToCaxEntityList(list);
    return 0;
}

int cax_VirtualTopoProp_DeleteVirtualTopoAttrib(cax_ENTITY* entity) {
    aci_CallFrame frame;
    aci_DeleteVirtualTopoAttrib(EntityOf(entity));
    return 0;
}

int cax_VirtualTopoProp_DisableVirtualTopoAttrib(cax_ENTITY* entity) {
    aci_CallFrame frame;
    aci_DisableVirtualTopoAttrib(EntityOf(entity));
    return 0;
}

int cax_VirtualTopoProp_DeleteVirtualTopoAttribs(cax_ENTITY_LIST* entities) {
    aci_CallFrame frame;
    // The handle list goes to the worker as it is; entries are not unpacked or checked for null
    // here.
    aci_DeleteVirtualTopoAttribs(entities);
    return 0;
}

int cax_VirtualTopoProp_DisableVirtualTopoAttribs(cax_ENTITY_LIST* entities) {
    aci_CallFrame frame;
    aci_DisableVirtualTopoAttribs(entities);
    return 0;
}

int cax_MyProperty_MyPropertyFirstCreation(cax_ENTITY* entity, const cax_IntArray* featureIds, int splitRule,
                                           int mergeRule, int propertyKind, int dominanceLevel, const int* first,
                                           const int* second) {
    aci_CallFrame frame;
    ENTITY* e = EntityOf(entity);
    // A missing first or second value becomes 0, which cannot later be told from a 0 given on
    // purpose.
    const bool attached = aci_MyProperty::FirstCreation(e, featureIds, splitRule, mergeRule, propertyKind,
                                                        dominanceLevel, first ? *first : 0, second ? *second : 0);
    if (entity) *entity = CaxEntity(e);
    return attached ? 0 : 1;
}
