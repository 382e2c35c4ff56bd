/*
 * Reads and writes the persistent identifiers attached to entities by forwarding to
 * aci_PersAttrib. Identifiers can be read in two ways: one pair of functions looks for the
 * attribute and reports its absence with status 1, the other pair answers 0 in either case and
 * leaves the caller to recognise the null identifier. Outputs may be null, in which case the value
 * is simply not delivered.
 */
#include "aci/impl/aci_caxPersAttrib.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_PersAttrib.h"
#include "kernel/entity_list.h"

namespace {
ENTITY* EntityOf(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }
}  // namespace

int cax_PersAttrib_DecodeFeatureId(int featureCode, int* featureId, int* flag) {
    aci_CallFrame frame;
    aci_PersAttrib::DecodeFeatureId(featureCode, featureId, flag);
    return 0;
}

int cax_PersAttrib_FindComponent(cax_ENTITY_LIST* list, cax_PersId* id, cax_ENTITY* found) {
    aci_CallFrame frame;
    // Stays null when the list or the identifier is missing, so those calls also end with status 1
    // and a null handle in *found.
    ENTITY* match = nullptr;
    if (list && id) {
        ENTITY_LIST kernelList;
        Acis(list, kernelList);
        match = aci_PersAttrib::FindComponent(kernelList, *id);
    }
    if (found) *found = CaxEntity(match);
    return match ? 0 : 1;
}

int cax_PersAttrib_GetCurrentContext(int* context) {
    aci_CallFrame frame;
    if (context) *context = aci_PersAttrib::GetCurrentContext();
    return 0;
}

int cax_PersAttrib_SetContext(int context) {
    aci_CallFrame frame;
    aci_PersAttrib::SetContext(context);
    return 0;
}

int cax_PersAttrib_PersId(cax_ENTITY* entity, cax_PersId* id) {
    aci_CallFrame frame;
    const aci_PersAttrib* a = aci_PersAttrib::Find(EntityOf(entity));
    if (!a) return 1;
    if (id) *id = a->GetPersId();
    return 0;
}

int cax_PersAttrib_ParentId(cax_ENTITY* entity, cax_PersId* id) {
    aci_CallFrame frame;
    const aci_PersAttrib* a = aci_PersAttrib::Find(EntityOf(entity));
    if (!a) return 1;
    if (id) *id = a->GetParentPersId();
    return 0;
}

int cax_PersAttrib_GetPersId(cax_ENTITY* entity, cax_PersId* id) {
    aci_CallFrame frame;
    if (id) *id = aci_PersAttrib::GetEntityPersId(EntityOf(entity), false);
    return 0;
}

int cax_PersAttrib_GetParentPersId(cax_ENTITY* entity, cax_PersId* id) {
    aci_CallFrame frame;
    if (id) *id = aci_PersAttrib::GetEntityPersId(EntityOf(entity), true);
    return 0;
}

int cax_PersAttrib_CreateOrSetPersIds(cax_ENTITY* entity, int number, int featureCode, int parentNumber,
                                      int parentFeatureCode) {
    aci_CallFrame frame;
    ENTITY* e = EntityOf(entity);
    // A null entity answers 0 although nothing was written; the status cannot be used to tell
    // whether identifiers were set.
    if (!e) return 0;
    if (aci_PersAttrib* a = aci_PersAttrib::Find(e)) {
        // One setter writes both identifiers, its last argument choosing the entity's own (false)
        // or the parent's (true). Called with 7, 30, 2, 10 it stores 7 and 30 as the own pair,
        // then 2 and 10 as the parent pair.
        aci_PersAttrib::SetPersIds(a, number, featureCode, false);
        aci_PersAttrib::SetPersIds(a, parentNumber, parentFeatureCode, true);
        aci_PersAttrib::SetNewOrChanged(a, 2);
    } else {
        aci_PersAttrib::Create(e, number, featureCode, parentNumber, parentFeatureCode);
    }
    return 0;
}

int cax_PersAttrib_NewOrChanged(cax_ENTITY* entity, bool* answer) {
    aci_CallFrame frame;
    if (answer) *answer = aci_PersAttrib::IsNewOrChanged(EntityOf(entity));
    return 0;
}

int cax_PersAttrib_ResetBody(cax_BODY* body) {
    aci_CallFrame frame;
    if (body) aci_PersAttrib::ResetBody(Acis(body));
    return 0;
}
