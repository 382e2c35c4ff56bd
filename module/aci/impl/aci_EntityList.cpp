#include "aci/impl/aci_EntityList.h"

#include "app/mem/mem_Alloc.h"
#include "kernel/entity.h"
#include "kernel/entity_list.h"

cax_ENTITY_LIST cax_CreateEntityList(int n) {
    cax_ENTITY_LIST list{nullptr, 0};
    if (n <= 0) return list;
    list.items = static_cast<ENTITY**>(mem_OperatorNewThrowBuiltin(sizeof(ENTITY*) * static_cast<std::size_t>(n)));
    list.count = n;
    return list;
}

void cax_ClearEntityList(cax_ENTITY_LIST* list) {
    if (!list) return;
    if (list->items) mem_Free(list->items);
    list->items = nullptr;
    list->count = 0;
}

int cax_IsInList(cax_ENTITY entity, const cax_ENTITY_LIST* list) {
    if (!list || !list->items) return -1;
    for (int i = 0; i < list->count; ++i)
        if (list->items[i] == entity.entity) return i;
    return -1;
}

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
        if (i >= n) break;
        fresh.items[i++] = e;
    }
    *out = fresh;
}
