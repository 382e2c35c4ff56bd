/*
 * Moves entity pointers between flat arrays and kernel lists; both sides refer to the same
 * entities afterwards.
 */
#include "aci/impl/aci_EntityList.h"

#include "kernel/entity.h"
#include "kernel/entity_list.h"

void Acis(const cax_ENTITY_LIST* list, ENTITY_LIST& out) {
    if (!list || !list->items) return;
    for (int i = 0; i < list->count; ++i) out.add(list->items[i], true);
}

void Cax(const ENTITY_LIST& list, cax_ENTITY_LIST* out) {
    if (!out) return;
    const int n = list.iteration_count();
    cax_ENTITY_LIST fresh = cax_CreateEntityList(n);
    int i = 0;
    for (ENTITY* e : list) {
        // The array holds n slots, so the walk must not write beyond them.
        if (i >= n) break;
        fresh.items[i++] = e;
    }
    *out = fresh;
}
