/*
 * Marks kernel entities with sets of feature ids, queries and deletes those marks, and lists the
 * properties on an entity. Handles and id arrays are unpacked into kernel pointers and
 * aci_DynArray copies, the work goes to aci_Set or aci_SetQueries, and the results are packed into
 * newly built arrays. The loop creator and the deletion do their changes inside one modify bracket
 * each. Since the return value is 0 throughout, answers travel only through the out pointers.
 */
#include "aci/impl/aci_caxSet.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_SetQueries.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/topology.h"

namespace {
aci_DynArray<int> Ids(const cax_IntArray* ids) {
    aci_DynArray<int> out;
    aci_AppendIntArray(ids, out);
    return out;
}

ENTITY* EntityOf(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }
BODY* BodyOf(cax_BODY* h) { return h ? Acis(h) : nullptr; }

// Appends to out without clearing it, so calls for several faces build up one list.
void AppendProperties(const ENTITY* e, int kind, aci_DynArray<void*>& out) {
    for (aci_Property* p = aci_Property::FirstProperty(e); p; p = aci_Property::NextProperty(p))
        if (p->PropertyKind() == kind) out.Append(p);
}
}  // namespace

int cax_Set_Create(cax_ENTITY* entity, int featureId, int splitRule, int mergeRule) {
    aci_CallFrame frame;
    // The pointer is not kept because the set is given its entity at construction; a null handle
    // makes nothing.
    if (ENTITY* e = EntityOf(entity)) new aci_Set(e, featureId, splitRule, mergeRule);
    return 0;
}

int cax_Set_Create_Loop(cax_ENTITY_LIST* list, int featureId, int splitRule, int mergeRule) {
    aci_CallFrame frame;
    if (!list || !list->items) return 0;
    // One bracket spans the whole list, so a kernel failure on a late entity also rolls back the
    // sets made for earlier ones.
    aci_InModifyBracket([&](outcome&) {
        for (int i = 0; i < list->count; ++i)
            if (ENTITY* e = list->items[i]) new aci_Set(e, featureId, splitRule, mergeRule);
    });
    return 0;
}

int cax_Set_Delete(cax_BODY* body, cax_IntArray* ids) {
    aci_CallFrame frame;
    const aci_DynArray<int> wanted = Ids(ids);
    BODY* b = BodyOf(body);
    if (b) aci_InModifyBracket([&](outcome&) { aci_SetQueries::DeleteFromBody(b, wanted); });
    // Replaces the struct's contents without freeing the old items, so a caller owning that buffer
    // must keep its own pointer to it. This happens even when body is null.
    if (ids) *ids = aci_ToCaxIntArray(wanted);
    return 0;
}

int cax_Set_IsFrom(cax_ENTITY* entity, cax_IntArray* ids, int originalOnly, int* result) {
    aci_CallFrame frame;
    // Only the value 1 restricts the search; 2 or -1 count as off.
    const bool has = aci_SetQueries::HasSet(EntityOf(entity), Ids(ids), originalOnly == 1);
    if (result) *result = has ? 1 : 0;
    return 0;
}

int cax_Set_IsFromBody(cax_BODY* body, cax_IntArray* ids, int originalOnly, int* result) {
    aci_CallFrame frame;
    const bool has = aci_SetQueries::IsFromBody(BodyOf(body), Ids(ids), originalOnly == 1);
    if (result) *result = has ? 1 : 0;
    return 0;
}

int cax_Set_RemoveUncommonDenominators(cax_ENTITY_LIST* list) {
    aci_CallFrame frame;
    if (!list || !list->items) return 0;
    aci_DynArray<ENTITY*> entities;
    for (int i = 0; i < list->count; ++i) entities.Append(list->items[i]);
    aci_SetQueries::RemoveUncommonDenominators(entities);
    return 0;
}

int cax_Set_RetrieveCarriers(cax_BODY* body, cax_IntArray* ids, cax_ENTITY_LIST* carriers, int originalOnly) {
    aci_CallFrame frame;
    aci_DynArray<void*> found;
    aci_SetQueries::CollectCarriers(BodyOf(body), Ids(ids), found, originalOnly == 1);
    if (carriers) *carriers = aci_ToCaxEntityList(found);
    return 0;
}

int cax_Property_Append(cax_ENTITY* entity, int propertyKind, int unused, cax_VoidArray* properties) {
    aci_CallFrame frame;
    aci_DynArray<void*> found;
    const ENTITY* e = EntityOf(entity);
    // For a 3-D cell the search covers the faces of each shell, not the cell itself: shells with 4
    // and 2 faces give six property chains to walk, in shell order.
    if (e && e->identity(2) == CELL3D_TYPE) {
        for (const CSHELL* s = static_cast<const CELL3D*>(e)->cshell(); s; s = s->next())
            for (const CFACE* f = s->cface(); f; f = f->next()) AppendProperties(f, propertyKind, found);
    } else {
        AppendProperties(e, propertyKind, found);
    }
    // The array holds pointers to the live attributes, not copies, so they are of use only while
    // those attributes exist.
    if (properties) aci_ToCaxPtrArray(found, properties);
    return 0;
}
