#pragma once
// Flat interface of sets and properties. Every function runs the call frame, records no current
// error and returns 0 (also when a kernel failure rolled a bracket back).

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_Set_Create(cax_ENTITY* entity, int featureId, int splitRule, int mergeRule);
int cax_Set_Create_Loop(cax_ENTITY_LIST* list, int featureId, int splitRule, int mergeRule);
// Removes the sets with the ids from the body; ids is then replaced by a newly allocated copy of
// the same ids (the caller releases it with cax_ClearIntArray).
int cax_Set_Delete(cax_BODY* body, cax_IntArray* ids);
int cax_Set_IsFrom(cax_ENTITY* entity, cax_IntArray* ids, int originalOnly, int* result);
int cax_Set_IsFromBody(cax_BODY* body, cax_IntArray* ids, int originalOnly, int* result);
int cax_Set_RemoveUncommonDenominators(cax_ENTITY_LIST* list);
// carriers: a new list (faces, coedges, vertices, 3-D cells) the caller releases.
int cax_Set_RetrieveCarriers(cax_BODY* body, cax_IntArray* ids, cax_ENTITY_LIST* carriers, int originalOnly);
// The properties of the kind on the entity (on the cell faces of a 3-D cell) as attribute
// pointers in a new array.
int cax_Property_Append(cax_ENTITY* entity, int propertyKind, int unused, cax_VoidArray* properties);
