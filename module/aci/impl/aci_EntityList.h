#pragma once
// Conversions between the flat interface's entity lists (cax/impl/cax_EntityList.h) and kernel
// entity lists.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_EntityList.h"

class ENTITY_LIST;

// Adds every item, in order, to the kernel list with duplicate checking (the flat list is not
// changed); null items are skipped by the kernel list.
void Acis(const cax_ENTITY_LIST* list, ENTITY_LIST& out);
// Copies the kernel list, in its iteration order, into the flat list: a new item array (null
// for an empty list). The earlier items of `out` are overwritten, not released: a caller that
// reuses a list clears it first with cax_ClearEntityList.
void Cax(const ENTITY_LIST& list, cax_ENTITY_LIST* out);
