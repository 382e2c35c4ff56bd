/*
 * Keeps the flag as a plain boolean: one clear undoes several sets.
 */
#include "aci/impl/aci_SplitCellFlag.h"

namespace {
bool g_splitCell = false;
}

void aci_SetSplitCellFlag() { g_splitCell = true; }
void aci_ClearSplitCellFlag() { g_splitCell = false; }
bool aci_IsSplitCellFlagSet() { return g_splitCell; }
