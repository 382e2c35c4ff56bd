#pragma once
// Flat interface of entities: the ids of the sets attached to an entity.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// A new array of the first feature id of every set on the entity, in attachment order (0 for a
// set without id); {0, null} when none. Status 0.
int cax_Entity_GetSetIds(cax_ENTITY* entity, cax_IntArray* out);
