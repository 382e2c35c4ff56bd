#pragma once
// The process-wide flag that marks a cell split in progress (false at load). Set and cleared
// through the flat interface; read by the Boolean clean-up, which leaves edges and vertices
// unmerged while it is set.

void aci_SetSplitCellFlag();
void aci_ClearSplitCellFlag();
bool aci_IsSplitCellFlagSet();
