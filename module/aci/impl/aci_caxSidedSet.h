#pragma once
// Flat interface of sided sets. Every function runs the call frame, records no current error and
// returns 0.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_SidedSet_Create(cax_ENTITY* entity, int featureId, int splitRule, int mergeRule, int side);
// Side i of the array goes to entity i; entities beyond the sides array get no set.
int cax_SidedSet_Create_Loop(cax_ENTITY_LIST* list, int featureId, int splitRule, int mergeRule, cax_IntArray* sides);
// Removes from each entity of the list the sided sets whose ids are the feature id alone (the
// marks an earlier cax_SidedSet_Create_Loop of that id left), in one modifying bracket; sets
// with other ids, plain sets and properties stay. Null entries are passed over.
int cax_SidedSet_Delete_Loop(cax_ENTITY_LIST* list, int featureId);
// carriers as cax_Set_RetrieveCarriers; sides: the side of each carrier (0 where the matching
// attribute is not a sided set), a new array.
int cax_SidedSet_RetrieveCarriers(cax_BODY* body, cax_IntArray* ids, cax_ENTITY_LIST* carriers, cax_IntArray* sides,
                                  int originalOnly);
