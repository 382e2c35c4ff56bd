#pragma once
// Entity lists of the flat interface: {items, count}. Output lists are newly allocated
// (application array allocation) and released by the caller with cax_ClearEntityList.

#include "cax/impl/cax_Handles.h"

struct cax_ENTITY_LIST {
    ENTITY** items;
    int count;
};

// A list of n items (contents unset); n <= 0 gives {null, 0}.
cax_ENTITY_LIST cax_CreateEntityList(int n);
// Releases the items (when not null); the list becomes {null, 0}. A null list pointer is ignored.
void cax_ClearEntityList(cax_ENTITY_LIST* list);
// Index (0-based) of the first item equal to the entity, or -1 (also for a null list).
int cax_IsInList(cax_ENTITY entity, const cax_ENTITY_LIST* list);
