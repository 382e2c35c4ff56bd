/*
 * Allocates, releases and searches arrays of entity pointers; the entities themselves are neither
 * owned nor freed here.
 */
#include "cax/impl/cax_EntityList.h"

#include <cstddef>

#include "app/mem/mem_Alloc.h"

cax_ENTITY_LIST cax_CreateEntityList(int n) {
    cax_ENTITY_LIST list{nullptr, 0};
    if (n <= 0) return list;
    list.items = static_cast<ENTITY**>(mem_OperatorNewThrowBuiltin(sizeof(ENTITY*) * static_cast<std::size_t>(n)));
    list.count = n;
    return list;
}

// Resetting both fields after the release makes a second call on the same list harmless.
void cax_ClearEntityList(cax_ENTITY_LIST* list) {
    if (!list) return;
    if (list->items) mem_Free(list->items);
    list->items = nullptr;
    list->count = 0;
}

int cax_IsInList(cax_ENTITY entity, const cax_ENTITY_LIST* list) {
    if (!list || !list->items) return -1;
    // Compares pointer identity, not geometry or content.
    for (int i = 0; i < list->count; ++i)
        if (list->items[i] == entity.entity) return i;
    return -1;
}
