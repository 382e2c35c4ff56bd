#pragma once
// Flat interface of modification marks. Each function runs the call frame, throws nothing, sets
// no error number and opens no bracket.

#include "aci/impl/aci_Handles.h"

// Sets the current operation number; the four entity counters become 1.
int cax_ModOp_Set(int operationNumber);
// The value of the entity's mark: 0. An entity without a mark (or a null handle) leaves the
// value untouched and answers 1.
int cax_ModOp_Get(cax_ENTITY* entity, int* value);
// The four counters in this order: faces, coedges, vertices, cells.
int cax_ModOp_GetGlobalCounts(int* faces, int* coedges, int* vertices, int* cells);
// Sets the four counters; returns 1 on every call.
int cax_ModOp_SetGlobalCounts(int faces, int coedges, int vertices, int cells);
