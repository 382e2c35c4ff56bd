#pragma once
// The small operations on persistent identifiers that need no kernel.

#include "cax/impl/cax_Types.h"

cax_PersId cax_CreatePersId(int first, int second);
int cax_IsEqualPersId(cax_PersId a, cax_PersId b);  // 1 when both halves are equal
// Old single-int identifier: first = low 20 bits; second = (x >> 21) * 2 + bit 20.
cax_PersId cax_ConvertOldStylePersId(int oldId);
