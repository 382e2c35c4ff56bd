#pragma once
// Flat interface of persistent identifiers. Every function runs the call frame (no bracket) and
// records no current error.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_PersAttrib_DecodeFeatureId(int featureCode, int* featureId, int* flag);
// found: the handle of the first entity of the list with the identifier (a null handle when
// none). 0 when found, 1 when not.
int cax_PersAttrib_FindComponent(cax_ENTITY_LIST* list, cax_PersId* id, cax_ENTITY* found);
int cax_PersAttrib_GetCurrentContext(int* context);
int cax_PersAttrib_SetContext(int context);
// 0 and the identifier written when the entity has the attribute; 1 (record untouched) when not.
int cax_PersAttrib_PersId(cax_ENTITY* entity, cax_PersId* id);
int cax_PersAttrib_ParentId(cax_ENTITY* entity, cax_PersId* id);
// The identifier (parent identifier), the null identifier when none; 0.
int cax_PersAttrib_GetPersId(cax_ENTITY* entity, cax_PersId* id);
int cax_PersAttrib_GetParentPersId(cax_ENTITY* entity, cax_PersId* id);
// Sets both identifiers of the entity's attribute (state 2) or makes one (state 1).
int cax_PersAttrib_CreateOrSetPersIds(cax_ENTITY* entity, int number, int featureCode, int parentNumber,
                                      int parentFeatureCode);
int cax_PersAttrib_NewOrChanged(cax_ENTITY* entity, bool* answer);
int cax_PersAttrib_ResetBody(cax_BODY* body);
