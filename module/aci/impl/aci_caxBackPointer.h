#pragma once
// Flat interface of back pointers. Every function runs the call frame without hooks, records no
// current error except where said and returns 0. Interface objects travel as untyped pointers.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// A new back pointer (changed flag false) on the entity, without looking for one already there.
int cax_BackPointer_Create(cax_ENTITY* entity, void* current, void* original);
int cax_BackPointer_Get(cax_ENTITY* entity, void** current);
int cax_BackPointer_GetOriginal(cax_ENTITY* entity, void** original);
// Sets the pointers of the entity's back pointer or makes one; inBracket 1: inside one
// modifying bracket.
int cax_BackPointer_Change(cax_ENTITY* entity, void* current, void* original, int inBracket);
// The pieces of a split entity (aci_BackPointer::GetSplitGCs); the item array is released by the
// caller with mem_Free. Errors are recorded as the current error text and give count 0.
int cax_BackPointer_GetSplitGCs(cax_ENTITY* entity, cax_VoidArray* pieces);
