/*
 * Creates, deletes and retrieves sets that also carry a side number for their entity. Creation
 * pairs entities and sides by index, and retrieval gives back carriers and sides in that same
 * pairing. The two loop functions change the model inside a single modify bracket, while retrieval
 * only queries through aci_SetQueries.
 */
#include "aci/impl/aci_caxSidedSet.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_SetQueries.h"
#include "aci/impl/aci_SidedSet.h"
#include "kernel/topology.h"

int cax_SidedSet_Create(cax_ENTITY* entity, int featureId, int splitRule, int mergeRule, int side) {
    aci_CallFrame frame;
    if (ENTITY* e = entity ? Acis(entity) : nullptr) new aci_SidedSet(e, featureId, splitRule, mergeRule, side);
    return 0;
}

int cax_SidedSet_Create_Loop(cax_ENTITY_LIST* list, int featureId, int splitRule, int mergeRule, cax_IntArray* sides) {
    aci_CallFrame frame;
    if (!list || !list->items) return 0;
    // One side per entity: entities beyond the sides given get no set (never a read past the
    // array).
    const int n = sides && sides->items ? (list->count < sides->count ? list->count : sides->count) : 0;
    // With five entities and three sides n is 3, so the last two entities stay unmarked; without a
    // sides array n is 0 and nothing is created. A null entity still uses up its index, which
    // keeps later sides aligned.
    aci_InModifyBracket([&](outcome&) {
        for (int i = 0; i < n; ++i)
            if (ENTITY* e = list->items[i]) new aci_SidedSet(e, featureId, splitRule, mergeRule, sides->items[i]);
    });
    return 0;
}

int cax_SidedSet_Delete_Loop(cax_ENTITY_LIST* list, int featureId) {
    aci_CallFrame frame;
    if (!list || !list->items) return 0;
    aci_InModifyBracket([&](outcome&) {
        for (int i = 0; i < list->count; ++i) {
            ENTITY* e = list->items[i];
            if (!e) continue;
            aci_Set* s = aci_Set::FirstSet(e);
            while (s) {
                // The successor must be fetched before s can be lost, because a lost set can no
                // longer lead to the rest of the chain.
                aci_Set* next = aci_Set::NextSet(s);
                if (is_aci_SidedSet(s) && s->HasIds(&featureId, 1)) s->lose();
                s = next;
            }
        }
    });
    return 0;
}

int cax_SidedSet_RetrieveCarriers(cax_BODY* body, cax_IntArray* ids, cax_ENTITY_LIST* carriers, cax_IntArray* sides,
                                  int originalOnly) {
    aci_CallFrame frame;
    aci_DynArray<int> wanted;
    aci_AppendIntArray(ids, wanted);
    aci_DynArray<void*> found;
    aci_SetQueries::CollectCarriers(body ? Acis(body) : nullptr, wanted, found, originalOnly == 1);
    aci_DynArray<int> side;
    // Adds exactly one side per carrier, using the same ids as the search, so side i belongs to
    // carrier i.
    for (int i = 0; i < found.Count(); ++i) side.Append(aci_SetQueries::GetSide(static_cast<ENTITY*>(found[i]), wanted));
    if (carriers) *carriers = aci_ToCaxEntityList(found);
    if (sides) *sides = aci_ToCaxIntArray(side);
    return 0;
}
